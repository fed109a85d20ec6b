// The burger kitchen and the burger decoration, played through the headless player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "levels/foodcourt/burger_decoration.h"
#include "interaction/drop_zone_drag.h"
#include "interaction/offer.h"
#include "platform/scene/world.h"
#include "platform/view/sprite.h"
#include "state/game_manager.h"
#include "support/levels.h"
#include "support/player.h"

using testing_support::alphaOf;
using testing_support::Session;

namespace {

constexpr int kKitchen = 6;
constexpr int kDecoration = 7;

// The part of the level's script from one "# -- " marker to the one named, as the child
// plays it (markers: "the kitchen", "light the stove", "the raw patty", "the cooked patty",
// "Next" slides in", "the decoration", "three tomato slices", "three pickles", "the
// lettuce", "the ketchup", "\"Next\" slides in; on").
std::string scriptPart(const std::string& from, const std::string& to) {
    std::string s = testing_support::sceneScript("burger_playthrough.script");
    auto a = s.find("# -- " + from);
    auto b = s.find("# -- " + to);
    return s.substr(a, b - a);
}

plat::Vec3 at(plat::World& w, const std::string& name) { return w.find(name)->position(); }

int drags(plat::World& w, const std::string& name) {
    int n = 0;
    for (auto& c : w.find(name)->components()) n += !c->destroyed() && c->typeName() == "ItemsThrowDrag";
    return n;
}

// What the scene asks of the child now, as "drag knife ..." / "tap G1" lines.
std::vector<std::string> asked(plat::World& w) {
    std::vector<std::string> out;
    for (auto& o : game::offersNow(w)) out.push_back(o.what);
    return out;
}

const std::string& frameOf(plat::World& w, const std::string& name) {
    return w.find(name)->getComponent<plat::SpriteRenderer>()->frameName();
}

}  // namespace

TEST(BurgerKitchen, ThingsLetGoOutsideTheirZoneGoHomeAndTheKitchenWaits) {
    Session s({.scene = kKitchen});
    plat::World& w = s.world();
    // The knife carried over the bun and let go on the wall: home again, the bun uncut, and no
    // stove after a long wait.
    ASSERT_EQ(s.run("wait 1.1\npress 3.6 -1.67\nmove 3.6 1.5 0.3\nmove -3 1.5 0.5\nrelease\nwait 9\n"), 0) << s.err();
    EXPECT_FLOAT_EQ(at(w, "knife").x, 3.6f);
    EXPECT_FLOAT_EQ(at(w, "knife").y, -1.67f);
    EXPECT_EQ(frameOf(w, "Burger2"), "bunWhole");
    EXPECT_FALSE(w.find("Bg2")->activeSelf());
    EXPECT_EQ(drags(w, "knife"), 1);
    ASSERT_EQ(asked(w).size(), 1u);
    EXPECT_EQ(asked(w)[0].rfind("drag knife", 0), 0u) << asked(w)[0];
    // Tried again, it cuts, and the chain goes on.
    ASSERT_EQ(s.run("drag-object knife 1.2 -1.5\nwait 6.7\n" + scriptPart("light the stove", "the raw patty")), 0) << s.err();
    EXPECT_EQ(frameOf(w, "Burger2"), "bunCut");
    ASSERT_EQ(drags(w, "Meat"), 1);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 1.0f);

    // The raw patty let go short of the pan: back on its dish, its arrow shown again, no frying.
    const plat::Vec3 home = at(w, "Meat");
    ASSERT_EQ(s.run("press -2.3 1.39\nmove -1 0.8 0.3\n"), 0);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 0.0f);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow"), 1.0f);
    ASSERT_EQ(s.run("release\nwait 3\n"), 0);
    EXPECT_FLOAT_EQ(at(w, "Meat").x, home.x);
    EXPECT_FLOAT_EQ(at(w, "Meat").y, home.y);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 1.0f);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow"), 0.0f);
    EXPECT_FLOAT_EQ(alphaOf(w, "Meat2"), 0.0f);
    EXPECT_EQ(w.sequenceCount(), 0u);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

TEST(BurgerKitchen, FryingEndsJustPastItsMarksAndBringsThePattyDragOnceTwoSecondsLater) {
    Session s({.scene = kKitchen});
    plat::World& w = s.world();
    ASSERT_EQ(s.run(scriptPart("the kitchen", "the raw patty") + "drag-object Meat 1.7 -1.25\n"), 0) << s.err();
    ASSERT_EQ(w.sequenceCount(), 1u);

    // Frame by frame until the timer goes below 0, then until the cooked patty may be dragged.
    int frames = 0;
    while (!(alphaOf(w, "knifeee") < 0) && frames < 600) frames += s.run("wait 0.01\n") == 0;
    ASSERT_LT(frames, 600);
    const double runOut = w.time();
    EXPECT_EQ(drags(w, "Meat2"), 0);
    while (drags(w, "Meat2") == 0 && frames < 1200) frames += s.run("wait 0.01\n") == 0;
    EXPECT_NEAR(w.time() - runOut, 2.0, 1.0 / 60 + 1e-6);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow2"), 1.0f);

    // The watch keeps seeing a negative timer, but nothing more is scheduled.
    ASSERT_EQ(s.run("wait 5\n"), 0);
    EXPECT_EQ(drags(w, "Meat2"), 1);
    EXPECT_EQ(w.timerCount(), 0u);

    // 201 passes of 0.005 in single precision: a hair past 1 and past 0, left as they are.
    EXPECT_GT(alphaOf(w, "Meat2"), 1.0f);
    EXPECT_NEAR(alphaOf(w, "Meat2"), 1.005f, 1e-4);
    EXPECT_NEAR(alphaOf(w, "knifeee"), -0.005f, 1e-4);
    EXPECT_NEAR(alphaOf(w, "Meat"), -0.005f, 1e-4);
    EXPECT_EQ(w.sequenceCount(), 0u);
    // A second later than the landing, the time went to the log: one line that is a number.
    auto log = s.game().dumpState()["log"];
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NO_THROW((void)std::stod(log[0].get<std::string>()));
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

TEST(BurgerDecoration, GroupButtonsWakeOneAtATimeAndWorkOnce) {
    Session s({.scene = kDecoration});
    plat::World& w = s.world();
    auto enabled = [&](int k) { return w.find("G" + std::to_string(k))->getComponent<plat::Button>()->enabled(); };
    // The column is still on its way: no button works yet.
    ASSERT_EQ(s.run("wait 0.8\ntap-object G1\nwait 0.1\n"), 0) << s.err();
    EXPECT_FALSE(enabled(1));
    EXPECT_TRUE(w.tweens().tweensOf(*w.find("plate2")).empty());
    ASSERT_EQ(s.run("wait 0.2\n"), 0);
    EXPECT_EQ(game::GameManager::Instance().ItemsCount, 1);
    EXPECT_TRUE(enabled(1));
    for (int k = 2; k <= 5; ++k) EXPECT_FALSE(enabled(k)) << k;
    EXPECT_EQ(asked(w), std::vector<std::string>{"tap G1"});

    // A later group's button does nothing; the first one brings the cheese, once.
    ASSERT_EQ(s.run("tap-object G2\nwait 0.1\n"), 0);
    EXPECT_TRUE(w.tweens().tweensOf(*w.find("plate2")).empty());
    ASSERT_EQ(s.run("tap-object G1\nwait 1.1\ntap-object G1\nwait 1.1\n"), 0);
    EXPECT_FALSE(enabled(1));
    EXPECT_FLOAT_EQ(at(w, "plate2").x, -3.19f);
    EXPECT_NE(w.find("item1")->getComponent("ItemOfBurger"), nullptr);
    EXPECT_EQ(game::GameManager::Instance().ItemsCount, 1);
    ASSERT_EQ(asked(w).size(), 1u);  // the pressed button no longer counts
    EXPECT_EQ(asked(w)[0].rfind("drag item1", 0), 0u) << asked(w)[0];

    // The cheese let go beside the burger: back on the tray, still draggable, its place
    // invisible again and the first arrow gone for good.
    const plat::Vec3 home = at(w, "item1");
    ASSERT_EQ(s.run("press -3.19 -1.61\nmove -1 0.5 0.3\n"), 0);
    EXPECT_FLOAT_EQ(alphaOf(w, "item1a"), 0.5f);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 0.0f);
    ASSERT_EQ(s.run("release\nwait 0.1\n"), 0);
    EXPECT_FLOAT_EQ(at(w, "item1").x, home.x);
    EXPECT_FLOAT_EQ(at(w, "item1").y, home.y);
    EXPECT_FLOAT_EQ(alphaOf(w, "item1a"), 0.0f);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 0.0f);
    EXPECT_EQ(game::GameManager::Instance().itemsCounter2, 0);

    // Placed, the tray leaves and the tomatoes' button wakes, and only it.
    ASSERT_EQ(s.run("drag-object item1 0.3 -1.6\nwait 1.1\n"), 0);
    EXPECT_EQ(game::GameManager::Instance().itemsCounter2, 1);
    EXPECT_FLOAT_EQ(alphaOf(w, "item1a"), 1.0f);
    EXPECT_FLOAT_EQ(at(w, "plate2").x, -6.96f);
    EXPECT_TRUE(enabled(2));
    EXPECT_FALSE(enabled(3));
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// Entered again after the child went back to the map half-way: the buttons and the toppings
// count from none, so the cheese sends the tray off and wakes the tomatoes' button, whatever
// count the last visit left (a count past the first stop would leave the tray for good).
TEST(BurgerDecoration, EnteredAgainBothCountsStartFromNone) {
    for (int left : {1, 5, 9}) {
        SCOPED_TRACE(left);
        Session s({.scene = kDecoration});
        auto& g = game::GameManager::Instance();
        g.ItemsCount = 4;
        g.itemsCounter2 = left;
        ASSERT_TRUE(s.world().loadSceneNow(kDecoration));
        ASSERT_EQ(s.run("wait 1.1\n"), 0);
        EXPECT_EQ(g.ItemsCount, 1);
        EXPECT_EQ(g.itemsCounter2, 0);
        ASSERT_EQ(s.run("tap-object G1\nwait 1.1\ndrag-object item1 0.3 -1.6\nwait 1.1\n"), 0) << s.err();
        EXPECT_EQ(g.itemsCounter2, 1);
        EXPECT_FLOAT_EQ(s.world().find("plate2")->position().x, -6.96f);
        EXPECT_TRUE(s.world().find("G2")->getComponent<plat::Button>()->enabled());
        EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
    }
}

TEST(BurgerDecoration, KetchupRunsOneWidthASecondAndTheTopBunComesRegardless) {
    Session s({.scene = kDecoration});
    plat::World& w = s.world();
    ASSERT_EQ(s.run(scriptPart("the decoration", "the ketchup") + "tap-object G5\nwait 1.1\n"), 0) << s.err();
    EXPECT_EQ(game::GameManager::Instance().itemsCounter2, 8);
    auto* fill = w.find("fill")->getComponent<plat::SpriteRenderer>();
    const float from = fill->clip.x;
    ASSERT_LT(from, 0.0f);

    // Carried over the burger in one frame, so the reveal starts at a known moment.
    ASSERT_EQ(s.run("drag-object item9 0.32 -0.7 0.01\nwait 0.5\n"), 0);
    auto* deco = w.find("BurgerDecoration")->getComponent<game::BurgerDecoration>();
    EXPECT_TRUE(deco->dd);
    EXPECT_NEAR(fill->clip.x, from + 0.5f, 3.0f / 60);
    EXPECT_EQ(w.find("item9")->getComponent("ItemsThrowDrag"), nullptr);
    ASSERT_EQ(s.run("wait 1.5\n"), 0);
    EXPECT_FALSE(deco->dd);
    EXPECT_GE(fill->clip.x, 0.0f);
    EXPECT_LT(fill->clip.x, 1.0f / 60 + 1e-4f);
    EXPECT_FLOAT_EQ(fill->clip.y, 0.0f);
    EXPECT_FLOAT_EQ(fill->clip.w, 1.0f);
    EXPECT_FLOAT_EQ(fill->clip.h, 1.0f);
    // The bottle is not a topping: the count stays.
    EXPECT_EQ(game::GameManager::Instance().itemsCounter2, 8);
    // 3.5 s after the bottle landed the cover is off and the top bun may go on.
    ASSERT_EQ(s.run("wait 1.43\n"), 0);
    EXPECT_TRUE(w.find("Gh")->activeSelf());
    EXPECT_EQ(w.find("item10")->getComponent("ItemOfBurger"), nullptr);
    ASSERT_EQ(s.run("wait 0.05\n"), 0);
    EXPECT_FALSE(w.find("Gh")->activeSelf());
    EXPECT_NE(w.find("item10")->getComponent("ItemOfBurger"), nullptr);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

TEST(BurgerDecoration, AFillAlreadyShownEndsTheRevealOnTheFirstFrame) {
    Session s({.scene = kDecoration});
    plat::World& w = s.world();
    ASSERT_EQ(s.run(scriptPart("the decoration", "the ketchup") + "tap-object G5\nwait 1.1\n"), 0) << s.err();
    auto* fill = w.find("fill")->getComponent<plat::SpriteRenderer>();
    fill->clip = {0.25f, 0, 1, 1};
    ASSERT_EQ(s.run("drag-object item9 0.32 -0.7\nwait 0.02\n"), 0);
    EXPECT_FALSE(w.find("BurgerDecoration")->getComponent<game::BurgerDecoration>()->dd);
    EXPECT_FLOAT_EQ(fill->clip.x, 0.25f);
}
