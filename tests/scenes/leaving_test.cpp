// Leaving the game and coming back, and the way back from a level to the map, on the real
// scenes through the headless player.
#include <gtest/gtest.h>

#include "platform/scene/world.h"
#include "support/levels.h"
#include "support/player.h"

using testing_support::countLines;
using testing_support::Session;

namespace {

const char* kFolds = "wait 0.5\ntap-object item2\ntap-object item3\ntap-object item4\ntap-object item8\nwait 1.2\n";

}  // namespace

// The child holds the teddy mid-drag when the window is left: it goes home as if let go, and
// while the game is away nothing moves; back again, the scene goes on from the same moment.
TEST(Leaving, MidDragTheItemGoesHomeAndTheSceneWaits) {
    Session s({.scene = 3});
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_EQ(s.run(kFolds), 0) << s.err();
    plat::World& w = s.world();
    const plat::Vec3 home = w.find("item1")->position();
    ASSERT_EQ(s.run("press -4.45 -0.45\nmove 0 0 0.3\n"), 0);
    ASSERT_NE(w.find("item1")->position(), home);
    const double time = w.sceneTime();
    ASSERT_EQ(s.run("pause\nwait 2\nrelease\ntap-object item1\n"), 0) << s.err();
    EXPECT_EQ(w.find("item1")->position(), home);
    EXPECT_FALSE(w.pointerHeld());
    EXPECT_EQ(w.sceneTime(), time);
    ASSERT_EQ(s.run("resume\nwait 0.5\n"), 0);
    EXPECT_NEAR(w.sceneTime(), time + 0.5 + 1.0 / 60, 1e-9) << "resume is a frame of its own, like every event";
    // The child can pick it up again and pack it.
    ASSERT_EQ(s.run("drag-object item1 1.25 -1.0\nwait 0.3\nexpect-log Arrangments Number Counter 2 =  1\n"), 0) << s.err();
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// Back in a level: the pop-up slides in once (a second Back changes nothing), the level under
// it cannot be touched but goes on playing; no slides it away and the child plays on.
TEST(BackToMap, NoClosesItAndTheLevelGoesOnUnchanged) {
    Session s({.scene = 3});
    ASSERT_EQ(s.run("wait 0.5\nkey back\nwait 0.1\nkey back\nprint BackPop\n"), 0) << s.err();
    plat::World& w = s.world();
    ASSERT_EQ(s.lastPrint()["tweens"].size(), 1u);
    EXPECT_NEAR(s.lastPrint()["tweens"][0]["remaining"].get<double>(), 1.5 - 8.0 / 60.0, 1e-6);
    EXPECT_TRUE(w.find("BackPopShade")->activeSelf());
    // Under the shade a fold tap does nothing; the scene's own time runs on.
    const double time = w.sceneTime();
    ASSERT_EQ(s.run("wait 1.5\ntap-object item2\nwait 0.5\n"), 0);
    EXPECT_EQ(countLines(s.game().dumpState()["log"], "Contineo Folding"), 0);
    EXPECT_GT(w.sceneTime(), time + 1.9);
    ASSERT_EQ(s.run("tap-object BackPopNo\nwait 1.6\nprint BackPop\nexpect-scene 3\n" + std::string(kFolds)), 0) << s.err();
    EXPECT_NEAR(s.lastPrint()["position"][0].get<float>(), 10.6f, 1e-4f);
    EXPECT_FALSE(w.find("BackPopShade")->activeSelf());
    EXPECT_EQ(countLines(s.game().dumpState()["log"], "Contineo Folding"), 3) << "the level plays on (the fourth fold starts the packing)";
    EXPECT_NE(w.find("item1")->getComponent("PackingDrag"), nullptr);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// Every scene after the loading screen has the way back, with no code or data of its own; the
// menu, level selection and the loading screen keep their own Back.
TEST(BackToMap, EveryLevelSceneHasItAndYesGoesToLevelSelection) {
    Session probe;
    const int scenes = probe.world().sceneSource()->sceneCount();
    for (int n = 0; n < scenes; ++n) {
        SCOPED_TRACE(n);
        Session s({.scene = n});
        ASSERT_TRUE(s.started()) << s.startError();
        ASSERT_EQ(s.run("wait 0.3\nkey back\nwait 1.6\n"), 0) << s.err();
        plat::GameObject* pop = s.world().find("BackPop");
        if (n <= 2) {
            EXPECT_EQ(pop, nullptr);
            continue;
        }
        ASSERT_NE(pop, nullptr);
        EXPECT_NEAR(pop->position().x, s.world().camera().center.x, 0.05f);
        ASSERT_EQ(s.run("tap-object BackPopYes\nwait 0.1\nexpect-scene 1\n"), 0) << s.err();
    }
}
