// Leaving the game and coming back, and the way back from a level to the map, on the real
// scenes through the headless player.
#include <gtest/gtest.h>

#include "platform/scene/world.h"
#include "support/player.h"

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
