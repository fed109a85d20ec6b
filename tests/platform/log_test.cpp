// The debug log keeps its latest lines only, and the state dump shows what it keeps.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "support/player.h"

namespace {

TEST(Log, ALongSessionKeepsTheLatestLinesInOrder) {
    plat::Log log;
    // Going past the limit three times makes the log drop lines repeatedly, and the odd 17 keeps
    // the total off a multiple of it.
    const size_t total = 3 * plat::Log::kKeptLines + 17;
    for (size_t i = 0; i < total; ++i) {
        log.debug("line " + std::to_string(i));
        log.warning("warning " + std::to_string(i));
    }
    const auto& lines = log.lines();
    ASSERT_LE(lines.size(), plat::Log::kKeptLines);
    // The lower bound leaves room to drop old lines in blocks, up to a quarter of the limit at
    // once.
    EXPECT_GE(lines.size(), plat::Log::kKeptLines * 3 / 4);
    // As many warnings were written as debug lines, yet the sum matches the debug lines alone, so
    // dropped() does not count warnings.
    EXPECT_EQ(lines.size() + log.dropped(), total);
    EXPECT_EQ(lines.back(), "line " + std::to_string(total - 1));
    // Lines are numbered from 0, so the count of dropped lines is also the number of the oldest
    // one kept.
    EXPECT_EQ(lines.front(), "line " + std::to_string(log.dropped()));
    EXPECT_TRUE(log.contains("line " + std::to_string(total - 1)));
    EXPECT_FALSE(log.contains("line 0\n"));
    EXPECT_LE(log.warnings().size(), plat::Log::kKeptLines);
    EXPECT_EQ(log.warnings().back(), "warning " + std::to_string(total - 1));
}

TEST(Log, TheStateDumpShowsWhatTheLogHolds) {
    testing_support::Session s({.assetsDir = testing_support::fixtures() + "/cli"});
    ASSERT_TRUE(s.started()) << s.startError();
    for (size_t i = 0; i < 2 * plat::Log::kKeptLines; ++i) s.game().log().debug("tick " + std::to_string(i));
    nlohmann::json state = s.game().dumpState();
    EXPECT_EQ(state["log"].size(), s.game().log().lines().size());
    EXPECT_EQ(state["log"].back(), "tick " + std::to_string(2 * plat::Log::kKeptLines - 1));
    EXPECT_EQ(state["logDropped"], s.game().log().dropped());
    EXPECT_GT(s.game().log().dropped(), 0u);
}

}  // namespace
