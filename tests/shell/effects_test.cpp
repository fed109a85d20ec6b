// The self-running effects and small input handlers, on a fixture scene.
#include <gtest/gtest.h>

#include "platform/scene/world.h"
#include "platform/view/particles.h"
#include "platform/view/sprite.h"
#include "support/player.h"

using testing_support::Session;

namespace {

// Each test starts its own session on the effects fixture, drives it with script commands for
// waiting and touching, and then looks up objects by name to read their angle, colour, tweens or
// the game's log. Nothing is shared between tests, so each counts its time from zero. The expected
// values follow from the time the script has let pass, so changing a wait means working out the
// numbers after it again.
Session effects() { return Session({.assetsDir = testing_support::fixtures() + "/effects"}); }

// The object must exist in the fixture, as the result of find() is used unchecked.
float rotZ(plat::World& w, const char* name) { return w.find(name)->localEulerAngles().z; }

}  // namespace

TEST(Effects, WobbleSwingsBetweenPlusAndMinusFiveDegrees) {
    Session s = effects();
    plat::World& w = s.world();
    ASSERT_EQ(s.run("wait 0.0167\n"), 0);  // one frame: started at +5 and begun the swing
    float first = rotZ(w, "Wobble");
    // At 45 degrees a second, one frame of a sixtieth takes off 0.75, leaving 4.25.
    EXPECT_NEAR(first, 5.0f - 45.0f / 60.0f, 1e-3f);
    // Both start outside the swing, so the first reading replaces them.
    float lo = 10, hi = -10;
    // Sixty frames are about a second. Ten degrees at that speed take about 0.22 s, so both ends
    // are reached more than once.
    for (int i = 0; i < 60; ++i) {
        s.run("wait 0.0167\n");
        lo = std::min(lo, rotZ(w, "Wobble"));
        hi = std::max(hi, rotZ(w, "Wobble"));
    }
    EXPECT_NEAR(lo, -5.0f, 0.01f);
    EXPECT_NEAR(hi, 5.0f, 0.01f);
}

TEST(Effects, LoopRotateTurnsTwoTurnsInSixteenSecondsAndGoesOn) {
    Session s = effects();
    ASSERT_EQ(s.run("wait 8\n"), 0);
    // Two turns in 16 s are 45 degrees a second, so 8 s make one full turn, negative for clockwise
    // and not wrapped to zero.
    EXPECT_NEAR(rotZ(s.world(), "Spinner"), -360.0f, 1.0f);
    ASSERT_EQ(s.run("wait 10\n"), 0);  // past the end of the first pass: it started again
    // 18 s in all is 2 s into the second pass: -90, counted from zero again.
    EXPECT_NEAR(rotZ(s.world(), "Spinner"), -90.0f, 1.0f);
}

TEST(Effects, ReadyEffectBlinksEveryFifthOfASecond) {
    Session s = effects();
    auto alpha = [&] { return s.world().find("Ready")->getComponent<plat::SpriteRenderer>()->color.a; };
    ASSERT_EQ(s.run("wait 0.3\n"), 0);
    // 0.3 s falls in the second fifth, when it is visible; 0.5 s falls in the third, when it is
    // hidden.
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    ASSERT_EQ(s.run("wait 0.2\n"), 0);
    EXPECT_FLOAT_EQ(alpha(), 0.0f);
}

TEST(Effects, ATapLeavesAStillCopyBehind) {
    Session s = effects();
    ASSERT_EQ(s.run("wait 0.3\npress 3 2\nwait 0.1\n"), 0);
    plat::World& w = s.world();
    std::vector<plat::GameObject*> tappers;
    // The copy has the same name as the original, so all objects are searched. The original is
    // expected to be visited first.
    w.forEachObject([&](plat::GameObject& o) {
        if (o.name() == "Tapper") tappers.push_back(&o);
    });
    ASSERT_EQ(tappers.size(), 2u);
    plat::GameObject* original = tappers[0];
    plat::GameObject* copy = tappers[1];
    EXPECT_EQ(original->getComponent<plat::SpriteRenderer>()->sortingOrder, 50);
    EXPECT_EQ(copy->getComponent("ScaleBtnEffect"), nullptr);
    // Still means that no tween moves the copy, while the original goes on with its own.
    EXPECT_TRUE(w.tweens().tweensOf(*copy).empty());
    EXPECT_FALSE(w.tweens().tweensOf(*original).empty());
    EXPECT_EQ(copy->position(), original->position());
}

TEST(Effects, TheMopClearsACrackAndStartsItsParticles) {
    Session s = effects();
    ASSERT_EQ(s.run("wait 0.1\ndrag -3 -1 1 -1 0.5\nwait 0.1\n"), 0);
    plat::World& w = s.world();
    EXPECT_EQ(w.find("crack1"), nullptr);
    auto log = s.game().dumpState()["log"];
    std::vector<std::string> want = {"Trigger Mop", "Trigger crack1", "crack1*******"};
    std::vector<std::string> got(log.begin(), log.end());
    // The whole log is compared, so an extra line or another order fails too.
    EXPECT_EQ(got, want);
    EXPECT_TRUE(w.find("crackParticle1")->getComponent<plat::ParticleSystem>()->isPlaying());
    EXPECT_TRUE(w.find("crackParticle2")->getComponent<plat::ParticleSystem>()->isPlaying());
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

TEST(Effects, TheDialTurnsWithTheFinger) {
    Session s = effects();
    // Grab it to the right of its centre and go round a quarter turn, to above it.
    ASSERT_EQ(s.run("wait 0.1\npress 3.5 -1\nmove 3 -0.5 0.3\nrelease\n"), 0);
    // The finger goes from half a unit right of the centre to half a unit above it, anticlockwise,
    // which counts as positive.
    EXPECT_NEAR(rotZ(s.world(), "Dial"), 90.0f, 0.5f);
    EXPECT_TRUE(s.game().dumpState()["log"].front() == "123");
}
