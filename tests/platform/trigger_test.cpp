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
        b->setSize({0.1f, 0.1f});
        b->setTrigger(true);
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
    head.getComponent<BoxCollider2D>()->setTrigger(false);  // the spot is the only trigger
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

TEST_F(TriggerTest, ACopyMadeOnTheWaySweepsFromWhereItsOriginalWas) {
    moveTo({-1, 0, 0});
    head.setPosition({1, 0, 0});
    GameObject& copy = w.instantiate(head);
    tw.frame();
    EXPECT_EQ(entries->count, 2);  // the spot on the way, and the copy where it lands
    EXPECT_EQ(copy.getComponent<Entries>()->count, 2);  // the spot too, and the head
}

TEST_F(TriggerTest, AnAreaGoingInTheFrameItIsReachedIsNotEntered) {
    for (bool wholeObject : {false, true}) {
        GameObject& target = area(wholeObject ? "going" : "losing its area", {3, 0, 0});
        moveTo({2, 0, 0});
        const int before = entries->count;
        if (wholeObject) w.destroy(target);
        else target.destroyComponent<BoxCollider2D>();
        moveTo({3.02f, 0, 0});
        EXPECT_EQ(entries->count, before) << (wholeObject ? "object destroyed" : "area destroyed");
        moveTo({2, 0, 0});
    }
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
        b->setSize({size(rng), size(rng)});
        b->setTrigger(i % 3 == 0);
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
            if (!boxes[t]->isTrigger()) continue;
            for (size_t o = 0; o < boxes.size(); ++o) {
                if (o == t || (boxes[o]->isTrigger() && o < t)) continue;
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

// What the world should report of a set of areas: every live trigger tested in turn against
// every other live area, in the order they were made, each along the path it swept since the
// last test, its rectangle worked out afresh every time.
struct Referee {
    struct Seen {
        BoxCollider2D* box;
        plat::Rect last{};
        bool swept = false;
    };
    std::vector<Seen> areas;
    std::set<std::pair<uint64_t, uint64_t>> touching;

    static bool live(const BoxCollider2D& b) { return !b.destroyed() && b.enabled() && b.gameObject().activeInHierarchy(); }
    Seen* find(const BoxCollider2D* b) {
        for (Seen& a : areas)
            if (a.box == b) return &a;
        return nullptr;
    }
    // The object jumped: its areas start from where they are.
    void jumped(const GameObject& o) {
        for (Seen& a : areas)
            if (&a.box->gameObject() == &o) a.swept = false;
    }
    // A copy of an area goes on from where its original was.
    void copied(const BoxCollider2D* original, BoxCollider2D* copy) {
        const Seen* from = find(original);
        areas.push_back({copy, from->last, from->swept});
    }
    std::vector<std::string> frame() {
        std::vector<std::string> want;
        std::erase_if(areas, [](const Seen& a) { return a.box->destroyed(); });  // gone at the end of the frame
        const bool anyTrigger = std::any_of(areas.begin(), areas.end(), [](const Seen& a) { return live(*a.box) && a.box->isTrigger(); });
        std::vector<plat::Rect> now(areas.size()), was(areas.size());
        for (size_t i = 0; i < areas.size(); ++i) {
            now[i] = areas[i].box->worldRect();
            was[i] = areas[i].swept && anyTrigger ? areas[i].last : now[i];
        }
        std::set<std::pair<uint64_t, uint64_t>> still;
        for (size_t t = 0; t < areas.size() && anyTrigger; ++t) {
            if (!live(*areas[t].box) || !areas[t].box->isTrigger()) continue;
            for (size_t o = 0; o < areas.size(); ++o) {
                if (o == t || !live(*areas[o].box) || (areas[o].box->isTrigger() && o < t)) continue;
                const bool endsIn = now[t].overlaps(now[o]);
                if (!endsIn && !plat::sweptOverlap(was[t], now[t], was[o], now[o])) continue;
                // A pair is the same pair whichever of the two is the trigger.
                const uint64_t st = areas[t].box->serial(), so = areas[o].box->serial();
                const std::pair key{std::min(st, so), std::max(st, so)};
                if (endsIn) still.insert(key);
                if (!touching.count(key)) {
                    want.push_back(areas[t].box->gameObject().name() + ">" + areas[o].box->gameObject().name());
                    want.push_back(areas[o].box->gameObject().name() + ">" + areas[t].box->gameObject().name());
                }
            }
        }
        touching = still;
        for (size_t i = 0; i < areas.size(); ++i) {
            areas[i].swept = anyTrigger && live(*areas[i].box);
            areas[i].last = now[i];
        }
        return want;
    }
};

// A world whose every entry is written down, and the referee that says what they should be.
struct Refereed {
    testing_support::TestWorld tw;
    plat::World& w = tw.world;
    std::vector<std::string> got;
    Referee ref;
    void giveArea(GameObject& o, bool trigger, plat::Vec2 size) {
        auto* b = o.addComponent<BoxCollider2D>();
        b->setSize(size);
        b->setTrigger(trigger);
        if (!o.getComponent<EntryLog>()) o.addComponent<EntryLog>()->out = &got;
        ref.areas.push_back({b});
    }
    // One frame, and whether its entries were those of every area tested in turn.
    ::testing::AssertionResult frameAsRefereed() {
        const std::vector<std::string> want = ref.frame();
        got.clear();
        tw.frame();
        if (got == want) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "entered " << ::testing::PrintToString(got) << ", should be " << ::testing::PrintToString(want);
    }
};

TEST(TriggerCrowd, AreasMovedThroughWhatTheyHangFromOrChangedInPlaceEnterAsIfWorkedOutAfresh) {
    // Touch areas on objects hanging from others, which move, turn, grow, take other
    // children, switch off and on; the areas themselves change size, offset and kind, jump,
    // go, come and are copied. Every frame the entries must be those of every area worked
    // out afresh and tested in turn.
    Refereed r;
    plat::World& w = r.w;
    Referee& ref = r.ref;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-3, 3), step(-0.25f, 0.25f), size(0.2f, 1.0f), turn(-40, 40), grow(0.6f, 1.4f);
    std::vector<GameObject*> roots, hung;
    int made = 0;
    auto giveArea = [&](GameObject& o, bool trigger) { r.giveArea(o, trigger, {size(rng), size(rng)}); };
    for (int k = 0; k < 5; ++k) {
        GameObject& root = w.create("r" + std::to_string(k));
        root.setPosition({u(rng), u(rng), 0});
        if (k % 2 == 0) giveArea(root, k == 0);  // some of what things hang from are areas too
        roots.push_back(&root);
        for (int c = 0; c < 4; ++c) {
            GameObject& child = w.create("c" + std::to_string(made++), &root);
            child.setLocalPosition({step(rng) * 4, step(rng) * 4, 0});
            giveArea(child, c == 0);
            hung.push_back(&child);
        }
    }
    auto any = [&](const std::vector<GameObject*>& v) { return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)]; };
    auto areaOf = [&]() { return ref.areas[std::uniform_int_distribution<size_t>(0, ref.areas.size() - 1)(rng)].box; };
    for (int frame = 0; frame < 900; ++frame) {
        for (int k = 0; k < 3; ++k) {
            GameObject* root = any(roots);
            GameObject* child = any(hung);
            switch (std::uniform_int_distribution<int>(0, 12)(rng)) {
                case 0: root->setPosition({std::clamp(root->position().x + step(rng), -3.0f, 3.0f), std::clamp(root->position().y + step(rng), -3.0f, 3.0f), 0}); break;
                case 1: root->setLocalEulerAngles({0, 0, root->localEulerAngles().z + turn(rng)}); break;
                case 2: root->setLocalScale({grow(rng), grow(rng), 1}); break;
                case 3: child->setParent(any(roots), frame % 2 == 0); break;
                case 4: child->setLocalPosition(child->localPosition() + Vec3{step(rng), step(rng), 0}); break;
                case 5: areaOf()->setSize({size(rng), size(rng)}); break;
                case 6: areaOf()->setOffset({step(rng), step(rng)}); break;
                case 7: { auto* b = areaOf(); b->setTrigger(!b->isTrigger()); break; }
                case 8: (frame % 3 ? child : root)->setActive(!(frame % 3 ? child : root)->activeSelf()); break;
                case 9: { auto* b = areaOf(); b->setEnabled(!b->enabled()); break; }
                case 10:
                    child->setPosition({u(rng), u(rng), 0});
                    BoxCollider2D::jumped(*child);
                    ref.jumped(*child);
                    break;
                case 11:  // an area goes, and another comes on an object that has none
                    if (frame % 4 == 0 && child->getComponent<BoxCollider2D>()) child->destroyComponent<BoxCollider2D>();
                    else if (!child->getComponent<BoxCollider2D>()) giveArea(*child, frame % 5 == 0);
                    break;
                case 12:
                    if (frame % 6 == 0 && child->getComponent<BoxCollider2D>() && hung.size() < 40) {
                        child->setPosition(child->position() + Vec3{step(rng) * 4, 0, 0});  // the copy sweeps from where it was
                        GameObject& copy = w.instantiate(*child);
                        copy.setName("c" + std::to_string(made++));
                        hung.push_back(&copy);
                        ref.copied(child->getComponent<BoxCollider2D>(), copy.getComponent<BoxCollider2D>());
                    }
                    break;
            }
        }
        ASSERT_TRUE(r.frameAsRefereed()) << "frame " << frame;
    }
}

TEST(TriggerCrowd, StillAreasSetAsideEnterAsIfWorkedOutAfreshWhenOneOfThemChanges) {
    // A field of areas that keep still, narrow and wide, some hanging from others, while
    // triggers roam over it every frame. Now and then, after long quiet stretches, one still
    // area or what it hangs from changes. Every frame the entries must be those of every
    // area worked out afresh and tested in turn.
    Refereed r;
    plat::World& w = r.w;
    Referee& ref = r.ref;
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> u(-4, 4), step(-0.2f, 0.2f), size(0.1f, 0.8f);
    std::vector<GameObject*> still, holders, roamers;
    auto giveArea = [&](GameObject& o, bool trigger, plat::Vec2 sz) { r.giveArea(o, trigger, sz); };
    int made = 0;
    for (int h = 0; h < 3; ++h) {
        GameObject& holder = w.create("h" + std::to_string(h));
        holder.setPosition({u(rng), u(rng), 0});
        holders.push_back(&holder);
    }
    for (int i = 0; i < 40; ++i) {
        GameObject* parent = i % 5 == 0 ? holders[static_cast<size_t>(i) % holders.size()] : nullptr;
        GameObject& o = w.create("s" + std::to_string(made++), parent);
        o.setPosition({u(rng), u(rng), 0});
        // Mostly small, a few many times wider: they are looked up by width too.
        const float wide = i % 13 == 0 ? 6.0f : i % 7 == 0 ? 2.0f : size(rng);
        giveArea(o, false, {wide, size(rng)});
        still.push_back(&o);
    }
    for (int t = 0; t < 4; ++t) {
        GameObject& o = w.create("t" + std::to_string(t));
        o.setPosition({u(rng), u(rng), 0});
        giveArea(o, true, {size(rng), size(rng)});
        roamers.push_back(&o);
    }
    auto any = [&](const std::vector<GameObject*>& v) { return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)]; };
    for (int frame = 0; frame < 1500; ++frame) {
        for (GameObject* m : roamers) {
            const Vec3 p = m->position();
            m->setPosition({std::clamp(p.x + step(rng) * 3, -4.5f, 4.5f), std::clamp(p.y + step(rng), -4.5f, 4.5f), 0});
        }
        if (frame == 700) roamers[0]->setPosition({std::numeric_limits<float>::infinity(), 0, 0});  // off beyond the numbers
        if (frame == 760) roamers[0]->setPosition({0, 0, 0});
        if (frame % 29 == 0 && frame > 0) {
            GameObject* s = any(still);
            auto* b = s->getComponent<BoxCollider2D>();
            switch ((frame / 29) % 12) {
                case 0: s->setPosition(s->position() + Vec3{step(rng), step(rng), 0}); break;
                case 1: any(holders)->setPosition({u(rng), u(rng), 0}); break;
                case 2: s->setLocalScale({1.5f, 0.5f, 1}); break;
                case 3: if (b) b->setSize({size(rng), size(rng)}); break;
                case 4: if (b) b->setTrigger(!b->isTrigger()); break;
                case 5: s->setActive(!s->activeSelf()); break;
                case 6: if (b) b->setEnabled(!b->enabled()); break;
                case 7:
                    s->setPosition({u(rng), u(rng), 0});
                    BoxCollider2D::jumped(*s);
                    ref.jumped(*s);
                    break;
                case 8:
                    if (b) s->destroyComponent<BoxCollider2D>();
                    else giveArea(*s, false, {size(rng), size(rng)});
                    break;
                case 9: s->setParent(any(holders), true); break;
                case 10:
                    if (b) {
                        GameObject& copy = w.instantiate(*s);
                        copy.setName("s" + std::to_string(made++));
                        still.push_back(&copy);
                        ref.copied(b, copy.getComponent<BoxCollider2D>());
                    }
                    break;
                case 11: {  // a new object, given an area and moved before the next test
                    GameObject& fresh = w.create("s" + std::to_string(made++));
                    giveArea(fresh, false, {size(rng), size(rng)});
                    fresh.setPosition({u(rng), u(rng), 0});
                    still.push_back(&fresh);
                    break;
                }
            }
        }
        ASSERT_TRUE(r.frameAsRefereed()) << "frame " << frame;
    }
}

}  // namespace
