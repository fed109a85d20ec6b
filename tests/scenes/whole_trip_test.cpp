// The whole trip by its script from a fresh start: every level once, in order, and home.
#include <gtest/gtest.h>

#include "support/levels.h"
#include "support/player.h"

namespace {

TEST(WholeTrip, FromTheMenuThroughSixLevelsToTheGateAndHome) {
    auto r = testing_support::play(testing_support::sceneScript("whole_trip.script"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.state["scene"], 0);
    for (const char* key : {"L2", "L3", "L4", "L5", "L6"}) EXPECT_EQ(r.state["prefs"][key], 1) << key;
    // Each key is stored once: "kuch" is written only when a key is stored.
    EXPECT_EQ(testing_support::countLines(r.state["log"], "kuch"), 5);
    // What the final scene resets.
    for (const char* counter : {"BagsCounter", "itemsCounter2", "ItemssCount2"}) EXPECT_EQ(r.state["game"][counter], 0) << counter;
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
}

}  // namespace
