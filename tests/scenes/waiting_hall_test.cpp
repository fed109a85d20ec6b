// The waiting hall, played through the headless player: the litter into the basket, the
// puddles mopped, the four things put back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "interaction/offer.h"
#include "platform/input/collider.h"
#include "platform/view/sprite.h"
#include "state/game_manager.h"
#include "support/levels.h"
#include "support/player.h"

using testing_support::alphaOf;
using testing_support::countLines;
using testing_support::Session;

namespace {

constexpr int kHall = 12;

std::string intoTheBasket(std::initializer_list<int> pieces) {
    std::string s;
    for (int i : pieces) s += "drag-object t" + std::to_string(i) + " -3.44 -1.2\n";
    return s;
}

// Litter done, the basket gone and the mop waiting by the wall.
std::string toTheMop() { return "wait 0.5\n" + intoTheBasket({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "wait 2.3\n"; }

plat::GameObject& at(plat::World& w, const char* name) {
    plat::GameObject* o = w.find(name);
    if (!o) throw std::runtime_error(std::string("no object ") + name);
    return *o;
}
int orderOf(plat::World& w, const char* name) { return at(w, name).getComponent<plat::SpriteRenderer>()->sortingOrder; }
void setAlpha(plat::World& w, const char* name, float a) { at(w, name).getComponent<plat::SpriteRenderer>()->color.a = a; }
int entries(Session& s) { return countLines(s.game().dumpState()["log"], "ehehheh"); }

bool offered(plat::World& w, const std::string& what) {
    for (const game::Offer& o : game::offersNow(w))
        if (o.what == what) return true;
    return false;
}

TEST(WaitingHall, LitterGoesInInAnyOrderAndTheBasketLeavesWithTheTenth) {
    Session s({.scene = kHall});
    ASSERT_TRUE(s.started()) << s.startError();
    plat::World& w = s.world();
    ASSERT_EQ(s.run("wait 0.5\n"), 0);
    EXPECT_EQ(game::offersNow(w).size(), 10u);
    EXPECT_TRUE(offered(w, "drag t4 into the basket"));

    // In the hand: on top, nearer than everything, the arrow over the basket.
    const plat::Vec3 home = at(w, "t4").position();
    const int order = orderOf(w, "t4");
    ASSERT_EQ(s.run("press 1.45 -2.4\nmove 0 0 0.3\n"), 0);
    EXPECT_EQ(orderOf(w, "t4"), 60);
    EXPECT_FLOAT_EQ(at(w, "t4").position().z, -2.0f);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow"), 1.0f);
    EXPECT_NEAR(at(w, "Arrow").position().x, -3.4f, 1e-4f);
    // Let go short of the basket (its mouth ends at x -2.93): straight home, and still draggable.
    ASSERT_EQ(s.run("move -2.9 -1.2 0.3\nrelease\n"), 0);
    EXPECT_EQ(at(w, "t4").position(), home);
    EXPECT_EQ(orderOf(w, "t4"), order);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow"), 0.0f);
    EXPECT_NE(at(w, "t4").getComponent("WaitingDrag"), nullptr);

    // Nine in, in no particular order: the basket stays.
    ASSERT_EQ(s.run(intoTheBasket({10, 3, 7, 1, 9, 2, 8, 5, 6}) + "wait 2.5\n"), 0);
    plat::GameObject& basket = at(w, "basket");
    EXPECT_EQ(basket.childCount(), 10);
    EXPECT_FLOAT_EQ(basket.position().x, -3.44f);
    plat::GameObject& t7 = at(w, "t7");
    EXPECT_EQ(t7.parent(), &basket);
    EXPECT_EQ(orderOf(w, "t7"), 4);
    EXPECT_EQ(t7.getComponent<plat::BoxCollider2D>(), nullptr);
    EXPECT_EQ(t7.getComponent("WaitingDrag"), nullptr);
    EXPECT_NEAR(t7.localPosition().y, -0.14f, 1e-4f);
    EXPECT_EQ(countLines(s.game().dumpState()["log"], "in req"), 9);

    // The tenth: the basket leaves with all of it, and the mop comes to the wall.
    ASSERT_EQ(s.run(intoTheBasket({4}) + "wait 1.1\n"), 0);
    EXPECT_FLOAT_EQ(basket.position().x, -5.9f);
    EXPECT_NEAR(t7.position().x, -5.91f, 1e-4f);
    ASSERT_EQ(s.run("wait 1.1\n"), 0);
    EXPECT_NEAR(at(w, "Mop").position().x, -3.63f, 1e-4f);
    EXPECT_NE(at(w, "Mop").getComponent("MopDrag"), nullptr);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

TEST(WaitingHall, TheMopFadesAPuddleOncePerEntryAndGoesHomeWhenLetGo) {
    Session s({.scene = kHall});
    ASSERT_TRUE(s.started()) << s.startError();
    plat::World& w = s.world();
    ASSERT_EQ(s.run(toTheMop()), 0);
    const plat::Vec3 home = at(w, "Mop").position();
    const int order = orderOf(w, "Mop");

    // Pressed: over everything, a pointer over every wet puddle.
    ASSERT_EQ(s.run("press -3.63 0.54\n"), 0);
    EXPECT_EQ(orderOf(w, "Mop"), 250);
    for (const char* p : {"Arrow1", "Arrow2", "Arrow3"}) EXPECT_FLOAT_EQ(alphaOf(w, p), 1.0f) << p;

    // Held still on W1 for a second: one rub.
    ASSERT_EQ(s.run("move -1.3 -0.9 0.3\nwait 1\n"), 0);
    EXPECT_NEAR(alphaOf(w, "W1"), 0.93f, 1e-5f);
    EXPECT_EQ(entries(s), 1);

    // Let go below and right of W1: the mop jumps home over it without rubbing it.
    ASSERT_EQ(s.run("move -0.3 -1.5 0.2\nrelease\n"), 0);
    EXPECT_EQ(at(w, "Mop").position(), home);
    EXPECT_EQ(orderOf(w, "Mop"), order);
    for (const char* p : {"Arrow1", "Arrow2", "Arrow3"}) EXPECT_FLOAT_EQ(alphaOf(w, p), 0.0f) << p;
    ASSERT_EQ(s.run("wait 0.1\n"), 0);
    EXPECT_NEAR(alphaOf(w, "W1"), 0.93f, 1e-5f);
    EXPECT_EQ(entries(s), 1);

    // A pointer stays while its puddle is at exactly 0 and goes below it.
    setAlpha(w, "W2", 0.0f);
    setAlpha(w, "W3", -0.01f);
    ASSERT_EQ(s.run("press -3.63 0.54\n"), 0);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 1.0f);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow2"), 1.0f);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow3"), 0.0f);

    // Onto W3, already dry: no fading, it just stops taking the mop.
    ASSERT_EQ(s.run("move 3.55 0.5 0.3\nmove 3.55 -0.9 0.2\n"), 0);
    EXPECT_EQ(entries(s), 2);
    EXPECT_FLOAT_EQ(alphaOf(w, "W3"), -0.01f);
    EXPECT_FALSE(at(w, "W3").getComponent<plat::BoxCollider2D>()->enabled());

    // All three at 0 or below: the mop stops and leaves, then the first thing may be moved.
    setAlpha(w, "W1", 0.0f);
    ASSERT_EQ(s.run("wait 0.1\nrelease\n"), 0);
    EXPECT_EQ(at(w, "Mop").getComponent("MopDrag"), nullptr);
    EXPECT_FALSE(at(w, "Mop").getComponent<plat::BoxCollider2D>()->enabled());
    EXPECT_FALSE(at(w, "MopCollider").getComponent<plat::BoxCollider2D>()->enabled());
    ASSERT_EQ(s.run("wait 1.5\n"), 0);
    EXPECT_NEAR(at(w, "Mop").position().x, -5.95f, 1e-4f);
    EXPECT_NE(at(w, "item1").getComponent("WaitingAd"), nullptr);
    EXPECT_EQ(at(w, "item2").getComponent("WaitingAd"), nullptr);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

TEST(WaitingHall, FollowingTheMopsOfferRubsThePuddlesAway) {
    Session s({.scene = kHall});
    ASSERT_TRUE(s.started()) << s.startError();
    plat::World& w = s.world();
    ASSERT_EQ(s.run(toTheMop()), 0);
    for (const char* spot : {"W1", "W2", "W3"}) {
        // The same rub, offered again until the puddle is dry.
        for (int play = 0; alphaOf(w, spot) > 0; ++play) {
            ASSERT_LT(play, 6) << spot;
            auto offers = game::offersNow(w);
            ASSERT_EQ(offers.size(), 1u) << spot;
            const game::Offer& o = offers.front();
            ASSERT_EQ(o.kind, game::Offer::Rub) << o.what;
            EXPECT_EQ(o.what, std::string("rub ") + spot + " with the mop");
            ASSERT_EQ(o.path.front(), o.from) << o.what;  // pressed on the mop itself
            char line[96];
            std::snprintf(line, sizeof line, "press %.3f %.3f\n", o.from.x, o.from.y);
            std::string script = line;
            for (size_t i = 1; i < o.path.size(); ++i) {
                std::snprintf(line, sizeof line, "move %.3f %.3f 0.25\n", o.path[i].x, o.path[i].y);
                script += line;
            }
            ASSERT_EQ(s.run(script + "release\nwait 0.1\n"), 0);
        }
    }
    EXPECT_GE(entries(s), 45);  // fifteen rubs dry a puddle
    ASSERT_EQ(s.run("wait 1.5\n"), 0);
    EXPECT_TRUE(offered(w, "drag item1 onto item1a"));
}

// Entered again after the child went back to the map half-way: the things put back count from
// none, so each comes to where the one before lay only once that one is in its place (a
// carried count brought the next one over the unplaced second, which could then never be moved).
TEST(WaitingHall, EnteredAgainThePlacedCountStartsFromNone) {
    for (int left : {1, 2, 3}) {
        SCOPED_TRACE(left);
        Session s({.scene = kHall});
        ASSERT_TRUE(s.started()) << s.startError();
        plat::World& w = s.world();
        game::GameManager::Instance().itemsCounter22 = left;
        w.loadScene(kHall);
        ASSERT_EQ(s.run("wait 0.5\n"), 0);
        EXPECT_LT(w.sceneTime(), 0.55);  // a fresh start of the scene
        EXPECT_EQ(game::GameManager::Instance().itemsCounter22, 0);

        // Dry floor at once: the mop is sent off and the four things go back one by one.
        for (const char* spot : {"W1", "W2", "W3"}) setAlpha(w, spot, -0.05f);
        ASSERT_EQ(s.run("wait 1.6\ndrag-object item1 4.45 -0.2\ndrag-object item2 0 0.08\nwait 1.1\n"
                        "drag-object item3 -3.3 2.2\nwait 1.1\ndrag-object item4 4.4 2\nwait 5.1\n"),
                  0)
            << s.err();
        EXPECT_NEAR(at(w, "Next").position().x, 3.5f, 1e-4f);
        EXPECT_EQ(game::GameManager::Instance().itemsCounter22, 0);
        EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
    }
}

}  // namespace
