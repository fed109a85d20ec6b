// The window's own loop: a window that has just opened plays, whatever the driver says while
// it opens (SDL's off-screen driver hides and shows a new window once, and never gives it focus).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace {

TEST(WindowLoop, ANewWindowPlaysWithoutWaitingForFocus) {
    const testing_support::TempDir dir("window-clock");
    // A window draws through the system's GL drivers, whose own allocations the leak checker
    // of a sanitizer build would report at exit: they are not the game's.
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                                        "AIRPORT_TRIP_EXIT_AFTER_FRAMES=30 '") +
                            AT_PLAYER_BIN + "' --offscreen --data-dir '" + dir.path() + "' --dump-state 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string all;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) all.append(buf.data(), n);
    ASSERT_EQ(pclose(p), 0) << all;
    const auto last = all.find_last_of('\n', all.size() - 2);
    const nlohmann::json state = nlohmann::json::parse(all.substr(last == std::string::npos ? 0 : last + 1));
    // Thirty frames drawn: the game clock moved on (a paused game stays at 0).
    EXPECT_GT(state["time"].get<double>(), 0.2) << all;
}

}  // namespace
