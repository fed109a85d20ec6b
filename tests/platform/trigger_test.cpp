// Trigger contacts: an entry when two areas start touching, tested along the path each area
// swept since the last frame, so a quick swipe cannot jump over a small area unnoticed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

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

TEST_F(TriggerTest, WhileNoTriggerIsLiveTheAreasStartAgainFromWhereTheyAre) {
    BoxCollider2D* spotBox = spot.getComponent<BoxCollider2D>();
    head.getComponent<BoxCollider2D>()->isTrigger = false;  // the spot is the only trigger
    moveTo({-1, 0, 0});
    spotBox->setEnabled(false);
    moveTo({0, 0.5f, 0});
    moveTo({1, 0, 0});
    // Switched on, the spot does not meet the path the head took while no trigger was live.
    spotBox->setEnabled(true);
    moveTo({1, 0, 0});
    EXPECT_EQ(entries->count, 0);

    // Switched on under the head, it is entered at once; a swipe across is one more.
    spotBox->setEnabled(false);
    moveTo({0.02f, 0, 0});
    spotBox->setEnabled(true);
    moveTo({0.02f, 0, 0});
    EXPECT_EQ(entries->count, 1);
    moveTo({-1, 0, 0});
    moveTo({1, 0, 0});
    EXPECT_EQ(entries->count, 2);
}

// Writes every entry down as "self>other", in the order they come.
class EntryLog : public plat::Behaviour<EntryLog> {
public:
    static constexpr const char* kType = "EntryLog";
    std::vector<std::string>* out = nullptr;
    void OnTriggerEnter(GameObject& other) override { out->push_back(gameObject().name() + ">" + other.name()); }
};

TEST(TriggerCrowd, ACrowdMovingAboutEntersExactlyAsEveryPairTestedInTurnWould) {
    // Sixty areas, a third of them triggers, drifting, darting and jumping about a small
    // field for ten seconds, one of them somewhere no number reaches. Each frame the entries
    // must be those, and in the order, of every trigger tested against every area in the
    // order they were made.
    testing_support::TestWorld tw;
    std::vector<std::string> got, want;
    std::vector<GameObject*> objs;
    std::vector<BoxCollider2D*> boxes;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-3, 3), size(0.1f, 1.2f), step(-0.3f, 0.3f);
    for (int i = 0; i < 60; ++i) {
        GameObject& o = tw.world.create("a" + std::to_string(i));
        o.setPosition({u(rng), u(rng), 0});
        auto* b = o.addComponent<BoxCollider2D>();
        b->size = {size(rng), size(rng)};
        b->isTrigger = i % 3 == 0;
        o.addComponent<EntryLog>()->out = &got;
        objs.push_back(&o);
        boxes.push_back(b);
    }
    objs[5]->setPosition({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    std::vector<plat::Rect> was(boxes.size());
    std::set<std::pair<size_t, size_t>> touching;
    for (int frame = 0; frame < 600; ++frame) {
        for (size_t i = 6; i < objs.size(); ++i) {
            Vec3 p = objs[i]->position();
            if (frame % 97 == static_cast<int>(i)) p = {u(rng), u(rng), 0};  // a dart right across
            objs[i]->setPosition({std::clamp(p.x + step(rng), -3.5f, 3.5f), std::clamp(p.y + step(rng), -3.5f, 3.5f), 0});
        }
        if (frame == 0)  // new areas sweep nothing: they start where they are
            for (size_t i = 0; i < boxes.size(); ++i) was[i] = boxes[i]->worldRect();
        std::set<std::pair<size_t, size_t>> now;
        want.clear();
        for (size_t t = 0; t < boxes.size(); ++t) {
            if (!boxes[t]->isTrigger) continue;
            for (size_t o = 0; o < boxes.size(); ++o) {
                if (o == t || (boxes[o]->isTrigger && o < t)) continue;
                const plat::Rect a1 = boxes[t]->worldRect(), b1 = boxes[o]->worldRect();
                const bool endsIn = a1.overlaps(b1);
                if (!endsIn && !plat::sweptOverlap(was[t], a1, was[o], b1)) continue;
                if (endsIn) now.insert({t, o});
                if (!touching.count({t, o})) {
                    want.push_back(objs[t]->name() + ">" + objs[o]->name());
                    want.push_back(objs[o]->name() + ">" + objs[t]->name());
                }
            }
        }
        touching = now;
        got.clear();
        tw.frame();
        ASSERT_EQ(got, want) << "frame " << frame;
        for (size_t i = 0; i < boxes.size(); ++i) was[i] = boxes[i]->worldRect();
    }
}

}  // namespace
