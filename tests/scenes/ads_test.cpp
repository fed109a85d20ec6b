// Ads and analytics in the real game, through the headless player: the start-up once per
// launch, the parent's switch, the exit report, and the house network's cards on the loading
// screen and the level-selection screen.
#include <gtest/gtest.h>

#include "platform/scene/world.h"
#include "platform/sdk/house_ads.h"
#include "platform/services/prefs.h"
#include "platform/view/ui.h"
#include "support/player.h"

using testing_support::Session;

namespace {

// Matches whole lines only: a log line with an extra prefix or suffix is not counted. Each entry
// must be a string, because get throws on any other JSON type.
int count(const nlohmann::json& log, const std::string& line) {
    int n = 0;
    for (auto& l : log) n += l.get<std::string>() == line;
    return n;
}

// Gives null when the session runs another network, and callers use the result unchecked, so call
// it only in sessions started with .ads = "house".
plat::ads::HouseAds* house(Session& s) { return dynamic_cast<plat::ads::HouseAds*>(s.game().ads()); }

// A missing object reads as not interactable. An object that is found must carry a UIButton, since
// the component is used without a check.
bool interactable(plat::World& w, const char* name) {
    plat::GameObject* o = w.find(name);
    return o && o->getComponent<plat::UIButton>()->interactable;
}

}  // namespace

TEST(AdsInTheGame, ThreeMenuVisitsStartTheAdsOnce) {
    Session s;
    ASSERT_EQ(s.run("wait 1.2\ntap-object play\nwait 0.3\nkey back\nwait 0.3\ntap-object play\nwait 0.3\nkey back\nwait 1.2\n"
                    "expect-scene 0\n"),
              0)
        << s.err();
    const nlohmann::json state = s.game().dumpState();
    EXPECT_EQ(count(state["log"], "Loading the rewarded ad."), 1);
    EXPECT_EQ(count(state["log"], "Loading the interstitial ad1."), 1);
    // Without a network every load failed, quietly: no warning for a scene test to trip on.
    EXPECT_EQ(count(state["log"], "Rewarded ad failed to load an ad with error : No network connection (no fill)"), 1);
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
    EXPECT_EQ(state["ads"]["network"], "none");
}

TEST(AdsInTheGame, RemovedAdsStartNothingShowNoInterstitialButAllowTheRewardedAd) {
    std::string dir = testing_support::freshDir("removeads");
    {
        // The inner scope ends this session before the next one opens the same directory, so the
        // setting can reach it only through what was stored there.
        Session first({.dataDir = dir});
        first.world().prefs().setInt("removeads", 1);
    }
    Session s({.dataDir = dir, .ads = "house"});
    // The last wait runs 2.5 s past the tap on L1. With ads on, the interstitial is up by 2.2 s
    // after that tap (0.2 + 0.6 + 1.4 in the loading screen test), so its absence here means
    // something.
    ASSERT_EQ(s.run("wait 1.5\ntap-object play\nwait 0.5\ntap-object L1\nwait 2.5\n"), 0) << s.err();
    nlohmann::json state = s.game().dumpState();
    EXPECT_EQ(count(state["log"], "Loading the rewarded ad."), 0);
    EXPECT_EQ(count(state["log"], "No Interstital was Loaded"), 0);
    EXPECT_TRUE(state["ads"]["requested"].empty()) << state["ads"];
    EXPECT_FALSE(house(s)->fullScreenUp());
    EXPECT_EQ(house(s)->bannersShowing(), 0);
    // Level selection again: the ad button still asks for a rewarded ad; none was loaded.
    ASSERT_EQ(s.run("wait-scene 3 3\n"), 0);
    s.world().loadScene(1);
    ASSERT_EQ(s.run("wait 0.3\ntap-object AdL2\nwait 0.1\n"), 0) << s.err();
    EXPECT_TRUE(s.world().find("nointernet")->activeSelf());
    ASSERT_EQ(s.run("wait 1.1\n"), 0);
    EXPECT_FALSE(s.world().find("nointernet")->activeSelf());
    // The earlier state is a snapshot, so it must be taken again to include the tap on AdL2.
    state = s.game().dumpState();
    EXPECT_EQ(count(state["log"], "Adcall Show Rewarded Video Called"), 1);
    // Comparing the whole array also proves that this tap made the session's only request.
    EXPECT_EQ(state["ads"]["requested"], nlohmann::json::array({"rewarded ca-app-pub-3940256099942544/5224354917"}));
}

TEST(AdsInTheGame, QuittingFromLevelSelectionReportsTheExitWithThatScene) {
    Session s;
    ASSERT_EQ(s.run("wait 0.5\ntap-object play\nwait 0.3\nexpect-scene 1\n"), 0) << s.err();
    s.game().quit();
    const nlohmann::json events = s.game().dumpState()["analytics"];
    // An ASSERT, because the lines below index both events and a const JSON array does not check
    // its bounds.
    ASSERT_EQ(events.size(), 2u) << events;
    EXPECT_EQ(events[0]["event"], "level_start");
    EXPECT_EQ(events[0]["params"]["level"], "MainMenu");
    EXPECT_EQ(events[1]["event"], "GameExitted");
    EXPECT_EQ(events[1]["params"], (nlohmann::json{{"SelectionS", 1.0}}));
}

TEST(AdsInTheGame, TheLoadingScreenStandsStillUnderItsInterstitialUntilItIsClosed) {
    Session s({.ads = "house"});
    ASSERT_EQ(s.run("wait 1.5\ntap-object play\nwait 0.5\ntap-object L1\nwait 0.2\nexpect-scene 2\n"), 0) << s.err();
    plat::World& w = s.world();
    ASSERT_EQ(s.run("wait 0.6\n"), 0);
    EXPECT_EQ(house(s)->bannersShowing(), 2);  // a fresh banner and the medium rectangle
    ASSERT_EQ(s.run("wait 1.4\n"), 0);
    ASSERT_TRUE(house(s)->fullScreenUp());
    EXPECT_TRUE(w.sceneHeld());
    // Kept to compare after the ten-second wait: scene time must not have moved while the card was
    // up.
    const double held = w.sceneTime();
    // Ten seconds under the card: the bar waits, taps reach only the card, whose close shows by 5 s.
    ASSERT_EQ(s.run("tap 0 0\nwait 10\nexpect-scene 2\n"), 0) << s.err();
    EXPECT_DOUBLE_EQ(w.sceneTime(), held);
    EXPECT_TRUE(w.find("AdClose")->activeSelf());
    ASSERT_EQ(s.run("tap-object AdClose\nwait 0.1\n"), 0) << s.err();
    EXPECT_FALSE(house(s)->fullScreenUp());
    EXPECT_FALSE(w.sceneHeld());
    ASSERT_EQ(s.run("wait 2.0\nexpect-scene 3\n"), 0) << s.err();
    const nlohmann::json state = s.game().dumpState();
    EXPECT_EQ(count(state["log"], "Interstitial ad1 full screen content closed."), 1);
    // Two banners were up earlier, yet the list holds one entry: it counts the full-screen card
    // alone.
    EXPECT_EQ(state["ads"]["shown"].size(), 1u);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

TEST(AdsInTheGame, AWatchedAdOnLevelFourOpensItNowAndOnTheNextStart) {
    std::string dir = testing_support::freshDir("rewarded");
    {
        Session s({.dataDir = dir, .ads = "house"});
        ASSERT_EQ(s.run("wait 1.5\ntap-object play\nwait 0.5\ntap-object AdL4\nwait 4\n"), 0) << s.err();
        EXPECT_TRUE(house(s)->fullScreenUp());
        EXPECT_EQ(s.world().prefs().getInt("L4", 0), 0);  // the countdown is not over
        ASSERT_EQ(s.run("wait 1.8\nexpect-pref L4 1\n"), 0) << s.err();
        EXPECT_FALSE(house(s)->fullScreenUp());
        EXPECT_TRUE(interactable(s.world(), "L4"));
        EXPECT_FALSE(s.world().find("AdL4")->activeSelf());
        EXPECT_FALSE(s.world().find("Lock4Picture")->activeSelf());
        // The reward opens just the level whose ad was watched; the one before it stays locked.
        EXPECT_FALSE(interactable(s.world(), "L3"));
    }
    // Starts directly in level selection on the same directory, so L4 can be open only from the
    // stored pref. AdL5 still showing proves that ad buttons do appear in this session.
    Session again({.dataDir = dir, .scene = 1});
    ASSERT_EQ(again.run("wait 0.1\n"), 0);
    EXPECT_TRUE(interactable(again.world(), "L4"));
    EXPECT_FALSE(again.world().find("AdL4")->activeSelf());
    EXPECT_FALSE(again.world().find("Shade4")->activeSelf());
    EXPECT_TRUE(again.world().find("AdL5")->activeSelf());
}

TEST(AdsInTheGame, ARewardedAdClosedEarlyGivesNothing) {
    Session s({.ads = "house"});
    // Waits 6 s in all after the tap (2 + 4). A fully watched ad has paid out by 5.8 s (4 + 1.8 in
    // the test above), so a countdown still running after the close would be caught.
    ASSERT_EQ(s.run("wait 1.5\ntap-object play\nwait 0.5\ntap-object AdL2\nwait 2\ntap-object AdClose\nwait 4\n"), 0) << s.err();
    EXPECT_EQ(s.world().prefs().getInt("L2", 0), 0);
    EXPECT_FALSE(interactable(s.world(), "L2"));
    EXPECT_TRUE(s.world().find("AdL2")->activeSelf());
}

TEST(AdsInTheGame, TheGamePlayingItselfClosesEveryInterstitialOnItsWay) {
    Session s({.ads = "house"});
    std::string why;
    ASSERT_EQ(app::autoplayToTheEnd(s.game(), why), 0) << why;
    EXPECT_GE(s.game().dumpState()["ads"]["shown"].size(), 10u);
    // An interstitial holds the scene until it is closed, so a free scene here means the last one
    // was closed too.
    EXPECT_FALSE(s.world().sceneHeld());
}
