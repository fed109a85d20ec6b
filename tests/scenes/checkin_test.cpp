// The check-in level, played through the headless player.
#include <gtest/gtest.h>

#include "app/app.h"
#include "interaction/offer.h"
#include "platform/scene/world.h"
#include "platform/view/sprite.h"
#include "state/game_manager.h"
#include "support/levels.h"
#include "support/player.h"

using testing_support::Session;

namespace {

std::string frameOf(plat::World& w, const std::string& name) {
    return w.find(name)->getComponent<plat::SpriteRenderer>()->frameName();
}

// Walk-in, the bag onto the belt, and the first bag in the scanner with its item draggable.
const char* kFirstScan = "wait 3.2\ntap-object Bag11\nwait 5.4\n";

}  // namespace

TEST(CheckInLevel, AReplayStartsAtTheFirstBagAndStoresNothingAgain) {
    Session s({.dataDir = testing_support::dataDirWith("checkin", {{"L2", 1}}), .scene = 1});
    std::string playthrough = testing_support::sceneScript("checkin_playthrough.script");
    ASSERT_EQ(s.run(playthrough), 0) << s.err();
    EXPECT_EQ(game::GameManager::Instance().BagsCounter, 5);

    // Back in the same launch: the bags count from the first again, and "L3", already
    // stored, is neither written again nor logged.
    ASSERT_EQ(s.run("tap-object L2\nwait-scene 4 6\nwait 0.1\n"), 0) << s.err();
    EXPECT_EQ(game::GameManager::Instance().BagsCounter, 0);
    std::string again = playthrough.substr(playthrough.find("wait 3.2"));
    again.erase(again.find("expect-log kuch\n"), std::string("expect-log kuch\n").size());
    ASSERT_EQ(s.run(again), 0) << s.err();
    EXPECT_EQ(testing_support::countLines(s.game().dumpState()["log"], "kuch"), 1);
    EXPECT_EQ(game::GameManager::Instance().SelectionJ, 1);
    EXPECT_EQ(s.world().sceneIndex(), 1);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

TEST(CheckInLevel, ThingsLetGoOutsideTheirZoneGoBackAndCanBeCarriedAgain) {
    Session s({.scene = 4});
    ASSERT_EQ(s.run(std::string(kFirstScan)), 0) << s.err();
    plat::World& w = s.world();
    EXPECT_EQ(frameOf(w, "Red"), "red-glow-button");
    EXPECT_EQ(frameOf(w, "Scan1"), "bag1");
    auto offers = game::offersNow(w);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].what, "drag item1 into its zone");

    // The bag in the hand went onto the belt once: a second tap does nothing.
    ASSERT_EQ(s.run("tap-object Bag11\nwait 3\n"), 0);
    EXPECT_EQ(game::GameManager::Instance().BagsCounter, 1);

    // The scissors let go beside the bin: back at the scanner, still draggable.
    const plat::Vec3 home = w.find("item1")->position();
    ASSERT_EQ(s.run("drag-object item1 0.5 -2.5\nwait 0.1\n"), 0);
    EXPECT_FLOAT_EQ(w.find("item1")->position().x, home.x);
    EXPECT_FLOAT_EQ(w.find("item1")->position().y, home.y);
    EXPECT_NE(w.find("item1")->getComponent("ItemsThrowDrag"), nullptr);
    EXPECT_EQ(frameOf(w, "Green"), "green-button");
    // The next bag's item is no part of this drag.
    EXPECT_EQ(w.find("item2")->getComponent("ItemsThrowDrag"), nullptr);

    ASSERT_EQ(s.run("drag-object item1 2.9 -0.7\nwait 0.1\n"), 0);
    EXPECT_EQ(frameOf(w, "Green"), "green-glow-button");
    EXPECT_EQ(frameOf(w, "Red"), "red-button");
    EXPECT_EQ(w.find("item1")->getComponent("ItemsThrowDrag"), nullptr);

    // The bag opens at the end of the belt, shuts at a tap, and goes back home when let go short.
    ASSERT_EQ(s.run("wait 2.5\n"), 0);
    EXPECT_EQ(frameOf(w, "Bag1"), "open1");
    ASSERT_EQ(s.run("tap-object Bag1\nwait 1.7\n"), 0);
    EXPECT_EQ(frameOf(w, "Bag1"), "close1");
    const plat::Vec3 bagHome = w.find("Bag1")->position();
    ASSERT_EQ(s.run("drag-object Bag1 0 1.5\nwait 0.1\n"), 0);
    EXPECT_FLOAT_EQ(w.find("Bag1")->position().x, bagHome.x);
    ASSERT_EQ(s.run("drag-object Bag1 3.6 -0.5\nwait 3\n"), 0);
    EXPECT_EQ(game::GameManager::Instance().BagsCounter, 2);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}
