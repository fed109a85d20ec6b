// The gentle play-time limit, played through the headless player: `clock` lets the minutes
// pass in one line.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>

#include "platform/services/prefs.h"
#include "platform/view/sprite.h"
#include "platform/view/ui.h"
#include "shell/keepers/play_time.h"
#include "shell/keepers/switch_play.h"
#include "support/grown_up.h"
#include "support/levels.h"
#include "support/player.h"

namespace {

using testing_support::Session;

std::string tenMinutes(const std::string& tag, std::vector<std::pair<std::string, int>> more = {}) {
    more.emplace_back("playMinutes", 10);
    return testing_support::dataDirWith(tag, more);
}

game::PlayTime& clock(Session& s) { return *game::playTime(s.world()); }
bool resting(Session& s) { return s.world().find("RestTime") != nullptr; }
const char* kToTheMap = "wait 1\ntap-object play\nwait 0.5\nexpect-scene 1\n";

}  // namespace

// The time runs out in the middle of a level: the level goes on to its end as ever, and only
// back on the map does the rest begin: a shade, a sleepy sign on every card, the traveller
// yawning, and no card answers.
TEST(PlayTime, ALevelFinishingAfterTheTimeIsUpEndsOnTheMapAtRest) {
    Session s({.dataDir = tenMinutes("level")});
    std::string packing = testing_support::sceneScript("packing_playthrough.script");
    const std::string mid = "drag-object item1";
    packing.insert(packing.find(mid), "clock 601\nwait 0.1\nexpect-log play time is up\n");
    ASSERT_EQ(s.run(packing), 0) << s.err();
    EXPECT_EQ(s.world().prefs().getInt("L2", 0), 1) << "the level ended as ever";
    ASSERT_TRUE(resting(s));
    EXPECT_TRUE(clock(s).resting());
    for (const char* asleep : {"AsleepL1", "AsleepL2", "AsleepL6", "RestTraveller", "RestWords", "RestGrownUp"})
        EXPECT_NE(s.world().find(asleep), nullptr) << asleep;
    auto* traveller = s.world().find("RestTraveller")->getComponent<plat::SpriteRenderer>();
    std::set<std::string> looks;
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(s.run("wait 0.5\n"), 0);
        looks.insert(traveller->frameName());
    }
    EXPECT_EQ(looks, (std::set<std::string>{"awake", "yawn"})) << "the traveller yawns now and then";
    ASSERT_EQ(s.run("tap-object L2\nwait 0.5\ntap-object L1\nwait 0.5\nexpect-scene 1\n"), 0) << s.err();
    EXPECT_NE(s.world().prefs().getInt("restSince", 0), 0) << "the rest is kept";
    // Back to the menu and in again: still resting.
    ASSERT_EQ(s.run("key back\nwait 0.5\nexpect-scene 0\ntap-object play\nwait 0.5\nexpect-scene 1\n"), 0) << s.err();
    EXPECT_TRUE(resting(s));
    // The switch lights no sleeping card, and its presses open nothing.
    s.world().prefs().setInt("oneSwitch", 1);
    ASSERT_EQ(s.run("wait 3\nkey switch\nwait 3\nkey switch\nwait 2\nexpect-scene 1\n"), 0) << s.err();
    EXPECT_EQ(game::litMove(s.world()), nullptr);
    EXPECT_TRUE(resting(s));
}

// Only the time played counts: not the time the game spent left in the background.
TEST(PlayTime, PausedTimeDoesNotCount) {
    Session s({.dataDir = tenMinutes("paused")});
    ASSERT_EQ(s.run(std::string(kToTheMap) + "pause\nclock 900\nwait 2\nresume\nwait 0.5\n"), 0) << s.err();
    EXPECT_FALSE(resting(s));
    EXPECT_LT(clock(s).played(), 10.0);
    // The frames themselves count too, on the map as in a level.
    ASSERT_EQ(s.run("clock 595\nwait 2\n"), 0);
    EXPECT_FALSE(resting(s));
    ASSERT_EQ(s.run("wait 4\n"), 0);
    EXPECT_TRUE(resting(s)) << "the time ran out on the map itself";
}

// A grown-up lifts the rest through the gate, or it ends by itself once it has lasted as long
// as the play; either way the count starts again from nothing.
TEST(PlayTime, TheGateLiftsTheRestOrItEndsAfterAsLongAsThePlay) {
    Session s({.dataDir = tenMinutes("lift")});
    ASSERT_EQ(s.run(std::string(kToTheMap) + "clock 600\nwait 0.2\n"), 0) << s.err();
    ASSERT_TRUE(resting(s));
    ASSERT_EQ(s.run("tap-object RestGrownUp\nwait 0.2\ntap-object GateClose\nwait 0.5\n"), 0) << s.err();
    EXPECT_TRUE(resting(s)) << "closing the gate lifts nothing";
    ASSERT_EQ(s.run("tap-object RestGrownUp\nwait 0.2\n"), 0);
    ASSERT_EQ(s.run(testing_support::gateAnswer(s) + "wait 0.2\nexpect-log a grown-up lifted the rest\n"), 0) << s.err();
    EXPECT_FALSE(resting(s));
    EXPECT_EQ(s.world().prefs().getInt("restSince", -1), 0);
    EXPECT_LT(clock(s).played(), 1.0);
    ASSERT_EQ(s.run("tap-object L1\nwait 0.5\nexpect-scene 2\nwait-scene 3 6\n"), 0) << s.err();

    // The next rest, from a level's end, waits out the time played.
    ASSERT_EQ(s.run("clock 700\nkey back\nwait 0.5\ntap-object BackPopYes\nwait 2\nexpect-scene 1\n"), 0) << s.err();
    ASSERT_TRUE(resting(s));
    ASSERT_EQ(s.run("clock 650\nwait 0.2\n"), 0);
    EXPECT_TRUE(resting(s)) << "the play was longer";
    ASSERT_EQ(s.run("clock 90\nwait 0.2\nexpect-log the rest is over\n"), 0) << s.err();
    EXPECT_FALSE(resting(s));
    ASSERT_EQ(s.run("tap-object L1\nwait 0.5\nexpect-scene 2\n"), 0) << s.err();
}

// Closed and opened again at once, the game counts on from where it was, and a rest goes on;
// a count from a game closed as long as it was played is a rest that was taken.
TEST(PlayTime, TheCountAndTheRestLastThroughARestart) {
    const std::string dir = tenMinutes("restart");
    {
        Session s({.dataDir = dir});
        ASSERT_EQ(s.run("wait 1\nclock 400\nwait 0.1\n"), 0);
    }
    {
        Session s({.dataDir = dir});
        ASSERT_EQ(s.run("wait 0.1\n"), 0);
        EXPECT_NEAR(clock(s).played(), 401, 2);
        ASSERT_EQ(s.run(std::string(kToTheMap) + "clock 200\nwait 0.2\n"), 0) << s.err();
        ASSERT_TRUE(resting(s));
    }
    {
        Session s({.dataDir = dir});
        ASSERT_EQ(s.run(kToTheMap), 0) << s.err();
        EXPECT_TRUE(resting(s)) << "the rest goes on after a restart";
    }
    using namespace std::chrono;
    const int minute = static_cast<int>(duration_cast<minutes>(system_clock::now().time_since_epoch()).count());
    Session away({.dataDir = tenMinutes("away", {{"playedSeconds", 500}, {"playedAt", minute - 9}})});
    ASSERT_EQ(away.run("wait 0.1\n"), 0);
    EXPECT_LT(clock(away).played(), 1) << "nine minutes away after eight played";
    Session soon({.dataDir = tenMinutes("soon", {{"playedSeconds", 500}, {"playedAt", minute - 2}})});
    ASSERT_EQ(soon.run("wait 0.1\n"), 0);
    EXPECT_NEAR(clock(soon).played(), 500, 1);
}

// Without a limit nothing counts and nothing is written.
TEST(PlayTime, WithoutALimitNothingCounts) {
    Session s;
    ASSERT_EQ(s.run(std::string(kToTheMap) + "clock 3600\nwait 1\n"), 0) << s.err();
    EXPECT_FALSE(resting(s));
    EXPECT_FALSE(s.world().prefs().hasKey("playedSeconds"));
}
