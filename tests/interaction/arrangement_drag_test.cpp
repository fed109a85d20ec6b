// The arrangement drags, played through the headless player on small fixture scenes: the
// item follows the finger, lands on its silhouette within 0.4, counts, calls its controller
// at the right counts, and goes back home when let go elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "interaction/arrangement_drag.h"
#include "platform/choreo/tween.h"
#include "platform/services/headless_device.h"
#include "platform/services/silent_audio.h"
#include "platform/view/particles.h"
#include "platform/view/sprite.h"
#include "state/game_manager.h"
#include "support/player.h"

namespace {

using game::GameManager;
using testing_support::Session;

constexpr int kArrange = 0;  // two loose items and their silhouettes
constexpr int kPacking = 1;  // twelve items that carry PackingDrag from the start

testing_support::PlayOptions at(int scene) {
    testing_support::PlayOptions o;
    o.assetsDir = testing_support::fixtures() + "/drag";
    o.scene = scene;
    return o;
}

plat::SpriteRenderer& spriteOf(Session& s, const std::string& name) {
    plat::GameObject* o = s.world().find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o->getComponent<plat::SpriteRenderer>();
}

float alpha(Session& s, const std::string& name) { return spriteOf(s, name).color.a; }

// Clips started since the last clearCalls().
std::vector<std::string> played(Session& s) {
    std::vector<std::string> v;
    for (auto& c : dynamic_cast<plat::SilentAudio&>(s.world().audio()).calls())
        if (c.kind == plat::SilentAudio::Call::Play) v.push_back(c.clip);
    return v;
}
void clearPlayed(Session& s) { dynamic_cast<plat::SilentAudio&>(s.world().audio()).clearCalls(); }

std::vector<std::string> emitting(Session& s) {
    std::vector<std::string> v;
    for (const char* n : {"Particle1", "Particle2", "Particle3", "Particle4"})
        if (s.world().find(n)->getComponent<plat::ParticleSystem>()->isEmitting()) v.push_back(n);
    return v;
}

std::vector<std::string> logSince(Session& s, size_t from) {
    const auto& l = s.game().log().lines();
    return {l.begin() + static_cast<long>(std::min(from, l.size())), l.end()};
}

template <class Member>
void attach(plat::GameObject& o) {
    o.addComponent<Member>();
}

struct MemberCase {
    const char* type;
    std::function<void(plat::GameObject&)> attach;
    int GameManager::*counter;
    int preset;                      // the counter before the scene starts
    int after;                       // the counter after one placement
    std::vector<std::string> lines;  // what the placement writes to the log, in order
    std::vector<std::string> sounds;  // the clips the placement plays, in order
    std::vector<std::string> particles;
    float arrow1Held, arrow1Released;  // "Arrow1" starts shown
};

// One item is picked up and let go elsewhere, the other is placed; the counters are set
// just before the scene's first frame, so a member that resets at its start wipes them.
TEST(ArrangementDrag, MembersDifferOnlyByTheirProfile) {
    const std::string line = " Arrangments Number Counter 2 =  ";
    const MemberCase cases[] = {
        {"PackingDrag", attach<game::PackingDrag>, &GameManager::ObjectsCounter2, 7, 1,
         {line + "1"}, {"task"}, {"Particle1"}, 1, 1},
        {"WaitingAd", attach<game::WaitingAd>, &GameManager::itemsCounter22, 2, 3,
         {"step Item2Come", line + "3"}, {"task4", "task"}, {"Particle4"}, 0, 0},
        // The burger's line prints the packing counter (5 here), not its own.
        {"ItemOfBurger", attach<game::ItemOfBurger>, &GameManager::itemsCounter2, 8, 9,
         {"step NextCome", "burger is ready", line + "5"}, {"task1", "task"}, {"Particle1"}, 0, 0},
        {"ItemsOfSandwich", attach<game::ItemsOfSandwich>, &GameManager::ItemssCount2, 5, 6,
         {"step GridOut", "SAndwich is ready"}, {"task3", "task"}, {"Particle3"}, 0, 1},
        {"PastaItemsD", attach<game::PastaItemsD>, &GameManager::itemsCounter2, 7, 1,
         {"step PlateOut", line + "5"}, {}, {}, 0, 1},
    };
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(c.type);
        Session s(at(kArrange));
        ASSERT_TRUE(s.started()) << s.startError();
        GameManager& gm = GameManager::Instance();
        gm.ObjectsCounter2 = 5;
        gm.*c.counter = c.preset;
        c.attach(*s.world().find("item1"));
        c.attach(*s.world().find("item2"));

        // Picked up: the silhouette shows as a guide, the item rides on top.
        clearPlayed(s);
        ASSERT_EQ(s.run("wait 0.05\npress -3 -1.5\nmove -1 -1 0.2"), 0) << s.err();
        EXPECT_FLOAT_EQ(alpha(s, "item1a"), 0.5f);
        EXPECT_EQ(spriteOf(s, "item1").sortingOrder, 200);
        EXPECT_EQ(alpha(s, "Arrow1"), c.arrow1Held);
        EXPECT_EQ(played(s), std::vector<std::string>{"click"});

        // Let go away from the silhouette: home at once, guide gone, order back.
        ASSERT_EQ(s.run("release"), 0);
        EXPECT_EQ(s.world().find("item1")->position(), (plat::Vec3{-3, -1.5f, 0}));
        EXPECT_EQ(alpha(s, "item1a"), 0);
        EXPECT_EQ(spriteOf(s, "item1").sortingOrder, 7);
        EXPECT_EQ(alpha(s, "Arrow1"), c.arrow1Released);
        EXPECT_EQ(gm.*c.counter, c.after - 1);

        // Placed in one move: the item goes, the silhouette stays opaque, the count acts.
        const size_t mark = s.game().log().lines().size();
        ASSERT_EQ(s.run("press -3 1.5"), 0);
        clearPlayed(s);
        ASSERT_EQ(s.run("move 2.5 1.5 0"), 0);
        EXPECT_EQ(s.world().find("item2"), nullptr);
        EXPECT_EQ(alpha(s, "item2a"), 1);
        EXPECT_EQ(alpha(s, "Arrow"), 0);
        EXPECT_EQ(alpha(s, "Arrow1"), std::string(c.type) == "PackingDrag" ? 1 : 0);
        EXPECT_EQ(gm.*c.counter, c.after);
        EXPECT_EQ(logSince(s, mark), c.lines);
        EXPECT_EQ(played(s), c.sounds);
        EXPECT_EQ(emitting(s), c.particles);
        ASSERT_EQ(s.run("release\nwait 0.1"), 0);
        EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
    }
}

// The capture square is open: 0.39 from the silhouette's centre places, 0.4 does not.
TEST(ArrangementDrag, ReachIsStrictlyInsideFourTenths) {
    struct Case {
        float x, y;
        bool placed;
    };
    const Case cases[] = {{-0.39f, 0, true}, {-0.4f, 0, false}, {0.39f, 0, true},
                          {0.4f, 0, false},  {0, 0.39f, true},  {0, -0.4f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        Session s(at(kArrange));
        ASSERT_TRUE(s.started()) << s.startError();
        s.world().find("item1")->addComponent<game::PackingDrag>();
        ASSERT_EQ(s.run("wait 0.05\npress -3 -1.5\nmove " + std::to_string(c.x) + " " + std::to_string(c.y) + " 0"), 0);
        if (c.placed) {
            EXPECT_EQ(GameManager::Instance().ObjectsCounter2, 1);
            EXPECT_EQ(alpha(s, "item1a"), 1);
            EXPECT_EQ(s.world().find("item1"), nullptr);
        } else {
            // The item sits exactly on the edge, still held.
            plat::GameObject* item = s.world().find("item1");
            ASSERT_NE(item, nullptr) << "placed";
            EXPECT_EQ(item->position(), (plat::Vec3{c.x, c.y, 0}));
            EXPECT_EQ(GameManager::Instance().ObjectsCounter2, 0);
            EXPECT_FLOAT_EQ(alpha(s, "item1a"), 0.5f);
            ASSERT_EQ(s.run("release"), 0);
            EXPECT_EQ(item->position(), (plat::Vec3{-3, -1.5f, 0}));
        }
        EXPECT_TRUE(s.warnings().empty());
    }
}

// Every item resets the counter as it starts; the twelfth placement closes the bag, once.
TEST(ArrangementDrag, TwelfthPackedItemClosesTheBagOnce) {
    Session s(at(kPacking));
    ASSERT_TRUE(s.started()) << s.startError();
    GameManager::Instance().ObjectsCounter2 = 5;  // left over from an earlier visit
    std::string script = "wait 0.05\n";
    for (int i = 0; i < 12; ++i) {
        float x = -4.5f + static_cast<float>(i % 4), y = 1.5f - 1.5f * static_cast<float>(i / 4);
        script += "drag-object item" + std::to_string(i + 1) + " " + std::to_string(x + 5) + " " + std::to_string(y) + " 0.2\n";
    }
    ASSERT_EQ(s.run(script), 0) << s.err();
    const auto& log = s.game().log().lines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "step BagClose"), 1);
    auto close = std::find(log.begin(), log.end(), "step BagClose");
    EXPECT_NE(std::find(log.begin(), close, " Arrangments Number Counter 2 =  11"), close);
    ASSERT_NE(close + 1, log.end());
    EXPECT_EQ(*(close + 1), " Arrangments Number Counter 2 =  12");
    EXPECT_EQ(GameManager::Instance().ObjectsCounter2, 12);
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(s.world().find("item" + std::to_string(i)), nullptr) << i;
        EXPECT_EQ(alpha(s, "item" + std::to_string(i) + "a"), 1) << i;
    }
    EXPECT_TRUE(s.warnings().empty());
}

// Attached while a tween still carries the item: home is where the drag started, the
// tween waits while the item is held and carries it on after the release.
TEST(ArrangementDrag, HomeIsTakenWhenTheDragStarts) {
    Session s(at(kArrange));
    ASSERT_TRUE(s.started()) << s.startError();
    plat::GameObject& item = *s.world().find("item1");
    s.world().tween(item, plat::Tween::move().x(1).time(2).ease(plat::Ease::linear));
    ASSERT_EQ(s.run("wait 0.5"), 0);
    auto* drag = item.addComponent<game::PackingDrag>();
    const plat::Vec3 home = item.position();
    // The resumed tween moves the item again in the frame of the release, so look at the
    // end of the release handling itself.
    plat::Vec3 released{};
    drag->ActionUpEvent = [&] { released = item.position(); };
    ASSERT_EQ(s.run("wait 0.25"), 0);
    const plat::Vec3 now = item.position();
    ASSERT_GT(now.x, home.x);
    ASSERT_EQ(s.run("press " + std::to_string(now.x) + " " + std::to_string(now.y) + "\nmove -4 2 0.2\nwait 0.3"), 0);
    EXPECT_NEAR(item.position().x, -4, 1e-4);  // held: the tween does not pull it away
    s.game().headlessDevice()->setCursorVisible(false);
    ASSERT_EQ(s.run("release"), 0);
    EXPECT_TRUE(s.game().headlessDevice()->cursorVisible());
    EXPECT_EQ(released, home);
    ASSERT_EQ(s.run("wait 2"), 0);
    EXPECT_EQ(item.position().x, 1);
    EXPECT_TRUE(s.warnings().empty());
}

// A drag attached while the finger already holds the item waits for the next press.
TEST(ArrangementDrag, AttachedMidHoldWaitsForTheNextPress) {
    Session s(at(kArrange));
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_EQ(s.run("press -2.8 -1.3\nmove -2.5 -1 0.1"), 0);
    plat::GameObject& item = *s.world().find("item1");
    item.addComponent<game::WaitingAd>();
    ASSERT_EQ(s.run("move -0.1 0 0.2\nrelease"), 0);  // over its silhouette
    EXPECT_EQ(item.position(), (plat::Vec3{-3, -1.5f, 0}));
    EXPECT_EQ(GameManager::Instance().itemsCounter22, 0);
    EXPECT_EQ(alpha(s, "item1a"), 0);
    EXPECT_TRUE(s.warnings().empty());
}

}  // namespace
