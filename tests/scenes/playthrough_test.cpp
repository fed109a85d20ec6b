// Every level played end to end by its script through the headless player: it ends on the
// scene it should, stores its next level's key once, and the scene set-up never warns.
// A new level adds a row here and a script next to this file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/levels.h"
#include "support/player.h"

namespace {

struct Level {
    const char* name;    // the test's name
    const char* script;  // in tests/scenes/
    int startScene;      // -1: from the main menu
    std::vector<std::pair<std::string, int>> open;  // level keys already stored
    const char* stores;  // the key the level stores at its end; null: none
    int endsOn;          // the scene it ends on
};

const Level kLevels[] = {
    {"Packing", "packing_playthrough.script", -1, {}, "L2", 1},
    {"Burger", "burger_playthrough.script", -1, {{"L4", 1}}, nullptr, 8},
    {"PastaMaking", "pasta_playthrough.script", 8, {}, nullptr, 9},
    {"SandwichToDecoration", "sandwich_playthrough.script", 9, {}, "L5", 1},
    {"WaitingHall", "waiting_hall_playthrough.script", -1, {{"L5", 1}}, "L6", 1},
    {"CheckIn", "checkin_playthrough.script", 1, {{"L2", 1}}, "L3", 1},
    {"TicketingCounter", "ticketing_playthrough.script", 1, {{"L2", 1}, {"L3", 1}}, "L4", 1},
};

// Test names and messages show the level by its name, never as raw bytes.
void PrintTo(const Level& l, std::ostream* os) { *os << l.name; }

class Playthrough : public ::testing::TestWithParam<Level> {};

TEST_P(Playthrough, EndsWhereItShouldAndOpensTheNextLevelOnce) {
    const Level& l = GetParam();
    testing_support::PlayOptions o{.dataDir = testing_support::dataDirWith(l.name, l.open), .scene = l.startScene};
    auto r = testing_support::play(testing_support::sceneScript(l.script), o);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.state["scene"], l.endsOn);
    if (l.stores) {
        EXPECT_EQ(r.state["prefs"][l.stores], 1);
        EXPECT_EQ(testing_support::countLines(r.state["log"], "kuch"), 1);
    }
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
}

INSTANTIATE_TEST_SUITE_P(Levels, Playthrough, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& i) { return std::string(i.param.name); });

}  // namespace
