// The sandwich scenes of the food court (toasting, making, decoration), played through the
// headless player.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/app.h"
#include "interaction/drop_zone_drag.h"
#include "platform/scene/world.h"
#include "platform/view/sprite.h"
#include "support/player.h"

using testing_support::Session;

namespace {

constexpr int kToasting = 9;

float alphaOf(plat::World& w, const std::string& name) { return w.find(name)->getComponent<plat::SpriteRenderer>()->color.a; }
plat::Vec3 at(plat::World& w, const std::string& name) { return w.find(name)->position(); }
bool carries(plat::World& w, const std::string& name, const std::string& type) {
    return w.find(name)->getComponent(type) != nullptr;
}

// Both loose slices into the toaster, as a child does it.
const char* kSlicesIn = "wait 0.5\ndrag-object bread 1.6 0.2\nwait 1.1\ndrag-object bread2 1.6 0.2\n";

}  // namespace

TEST(SandwichToasting, LeverWorksOnlyOnceBothSlicesHaveSunk) {
    Session s({.scene = kToasting});
    plat::World& w = s.world();
    // One slice in: the lever does nothing yet.
    ASSERT_EQ(s.run("wait 0.5\ndrag-object bread 1.6 0.2\nwait 1.1\ntap-object btn\n"), 0) << s.err();
    EXPECT_FLOAT_EQ(at(w, "btn").y, -0.55f);
    // The second slice in, but still sinking: nothing either.
    ASSERT_EQ(s.run("drag-object bread2 1.6 0.2\nwait 0.5\ntap-object btn\n"), 0) << s.err();
    EXPECT_FLOAT_EQ(at(w, "btn").y, -0.55f);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 0.0f);
    ASSERT_EQ(s.run("wait 0.6\n"), 0);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 1.0f);
    EXPECT_FLOAT_EQ(at(w, "bread1a").y, -0.68f);
    EXPECT_FLOAT_EQ(at(w, "bread2a").y, -0.68f);

    // Pressed: the lever goes down, the slices come up toasted 3 s later, and a second press
    // while it works changes nothing.
    ASSERT_EQ(s.run("tap-object btn\nwait 1.2\n"), 0);
    EXPECT_FLOAT_EQ(at(w, "btn").y, -1.15f);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 0.0f);
    ASSERT_EQ(s.run("tap-object btn\nwait 1.9\n"), 0);
    EXPECT_EQ(w.find("bread1a")->getComponent<plat::SpriteRenderer>()->frameName(), "b1");
    EXPECT_EQ(w.find("bread2a")->getComponent<plat::SpriteRenderer>()->frameName(), "b1");
    EXPECT_EQ(w.timerCount(), 1u);  // one AddDragB11 on its way, not two
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

TEST(SandwichToasting, ToastedSliceLetGoOutsideGoesBackToWhereItWasOnItsWayUp) {
    Session s({.scene = kToasting});
    plat::World& w = s.world();
    // The lever at 0.5 s after BtnTrue; OffBtn 3 s later; the first slice draggable 2 s after that.
    ASSERT_EQ(s.run(std::string(kSlicesIn) + "wait 1.1\ntap-object btn\nwait 4.95\n"), 0) << s.err();
    EXPECT_FALSE(carries(w, "bread1a", "ItemsThrowDrag"));
    ASSERT_EQ(s.run("wait 0.05\n"), 0);
    ASSERT_TRUE(carries(w, "bread1a", "ItemsThrowDrag"));
    EXPECT_FALSE(carries(w, "bread2a", "ItemsThrowDrag"));  // one at a time, the first one first
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow2"), 1.0f);
    ASSERT_EQ(s.run("wait 0.05\n"), 0);  // the drag has started and taken its home
    const plat::Vec3 home = w.find("bread1a")->getComponent<game::ItemsThrowDrag>()->position;
    EXPECT_GT(std::abs(home.y - -0.12f), 0.01f);  // a point on the way up, not where it stops

    ASSERT_EQ(s.run("press 2.16 -0.1\nmove 0 1.5 0.3\n"), 0);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow2"), 0.0f);
    ASSERT_EQ(s.run("wait 0.5\nrelease\nwait 0.1\n"), 0);
    EXPECT_FLOAT_EQ(at(w, "bread1a").x, home.x);
    EXPECT_FLOAT_EQ(at(w, "bread1a").y, home.y);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow2"), 1.0f);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow"), 0.0f);

    // Still draggable: onto the plate, then the second, then "Next" comes.
    ASSERT_EQ(s.run("drag-object bread1a -2.8 -1.8\n"), 0);
    EXPECT_FLOAT_EQ(alphaOf(w, "bread11"), 1.0f);
    ASSERT_EQ(s.run("wait 0.05\ndrag-object bread2a -2.8 -1.8\nwait 5.1\n"), 0);
    EXPECT_FLOAT_EQ(alphaOf(w, "bread22"), 1.0f);
    EXPECT_FLOAT_EQ(at(w, "Next").x, 3.5f);
    ASSERT_EQ(s.run("tap-object Next\nwait 0.1\nexpect-scene 10\n"), 0) << s.err();
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}
