// Trigger contacts: an entry when two areas start touching, tested along the path each area
// swept since the last frame, so a quick swipe cannot jump over a small area unnoticed.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/collider.h"
#include "test_world.h"

namespace {

using plat::BoxCollider2D;
using plat::GameObject;
using plat::Vec3;

// Counts the entries of its object into others.
class Entries : public plat::Behaviour<Entries> {
public:
    static constexpr const char* kType = "Entries";
    int count = 0;
    void OnTriggerEnter(GameObject&) override { ++count; }
};

struct TriggerTest : ::testing::Test {
    testing_support::TestWorld tw;
    plat::World& w = tw.world;
    GameObject& spot = area("spot", {0, 0, 0});
    GameObject& head = area("head", {-1, 0, 0});
    Entries* entries = head.addComponent<Entries>();

    // Small on purpose: at 15 units per second both frame rates step over them whole.
    GameObject& area(const char* name, Vec3 at) {
        GameObject& o = w.create(name);
        o.setPosition(at);
        auto* b = o.addComponent<BoxCollider2D>();
        b->size = {0.1f, 0.1f};
        b->isTrigger = true;
        return o;
    }
    void moveTo(Vec3 p, double dt = 1.0 / 60.0) {
        head.setPosition(p);
        w.frame(dt, {});
    }
};

// Back and forth between x -1 and 1, across the spot.
float zigzag(float travelled) {
    float s = std::fmod(travelled, 4.0f);
    return s < 2 ? -1 + s : 3 - s;
}

TEST_F(TriggerTest, EverySwipeAcrossIsOneEntryAtBothFrameRates) {
    struct Case {
        int fps;
        float phase;  // where in a frame's step the swipe starts
    };
    for (Case c : {Case{30, 0.0f}, Case{30, 0.5f}, Case{30, 0.13f}, Case{60, 0.0f}, Case{60, 0.5f}, Case{60, 0.77f}}) {
        moveTo({-1, 0.5f, 0});  // well apart first
        const int before = entries->count;
        const double dt = 1.0 / c.fps;
        const float step = 15.0f * static_cast<float>(dt);
        // Six passes, twelve units of travel.
        const int frames = static_cast<int>(12.0f / step);
        for (int k = 0; k <= frames; ++k) moveTo({zigzag(c.phase * step + k * step), 0, 0}, dt);
        EXPECT_EQ(entries->count - before, 6) << c.fps << " fps, phase " << c.phase;
    }
}

TEST_F(TriggerTest, AMoveThatOnlyPassesByTheCornerIsNoEntry) {
    // One frame from above-left to below-right: the box around the path covers the spot,
    // the path itself stays clear of it.
    moveTo({-0.5f, 0.15f, 0});
    moveTo({0.15f, -0.5f, 0});
    EXPECT_EQ(entries->count, 0);
}

TEST_F(TriggerTest, HoldingStillInsideIsOneEntryAndComingBackIsAnother) {
    moveTo({0.02f, 0, 0});
    for (int i = 0; i < 30; ++i) moveTo({0.02f, 0, 0});
    EXPECT_EQ(entries->count, 1);
    moveTo({0.5f, 0, 0});
    moveTo({0.02f, 0, 0});
    EXPECT_EQ(entries->count, 2);
}

TEST_F(TriggerTest, AJumpSweepsNothingButLandingInsideEnters) {
    moveTo({-1, 0, 0});
    head.setPosition({1, 0, 0});
    BoxCollider2D::jumped(head);
    tw.frame();
    EXPECT_EQ(entries->count, 0);

    // An area switched off does not sweep from where it went dark either.
    head.getComponent<BoxCollider2D>()->setEnabled(false);
    tw.frame();
    head.setPosition({-1, 0, 0});
    head.getComponent<BoxCollider2D>()->setEnabled(true);
    tw.frame();
    EXPECT_EQ(entries->count, 0);

    head.setPosition({0, 0.02f, 0});
    BoxCollider2D::jumped(head);
    tw.frame();
    EXPECT_EQ(entries->count, 1);
}

}  // namespace
