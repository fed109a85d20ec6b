// The ad mediation against networks the test scripts: which slot shows, what falls back to
// the second network, and what a report from another thread may still change.
#include <gtest/gtest.h>

#include <thread>

#include "monetisation/ad_calls.h"
#include "platform/scene/world.h"
#include "state/deployment.h"
#include "state/game_manager.h"
#include "support/scripted_ads.h"
#include "../platform/test_world.h"

namespace {

using game::AdCalls;
using testing_support::CodeScenes;
using testing_support::ScriptedAd;
using testing_support::ScriptedAds;
using testing_support::TestWorld;

// Runs the ad mediation in a test world whose networks answer only when a test tells them to. A
// test starts the mediation through start() or ready(), settles its load requests with answer(),
// and then asks for ads. Reports from a network take effect on the next frame of the main thread,
// so a test runs a frame between a report and the check of its result, and some check before that
// frame that nothing has changed yet.
struct AdCallsTest : ::testing::Test {
    TestWorld tw;
    plat::World& w = tw.world;
    CodeScenes scenes;
    game::Deployment dep;
    ScriptedAds net;
    // The same scripted object plays both networks; what reaches the second one is read from its
    // secondLoaded and secondShown.
    plat::ads::Networks nets{&net, &net};
    int successes = 0, failures = 0;

    AdCallsTest() {
        game::GameManager::ResetForNewLaunch();
        // Scene 0 brings an AdCalls object and scene 1 has none, so going to 1 and back to 0
        // creates a second copy.
        scenes.scenes = {{"Menu", [](plat::World& world) { world.create("AdCalls").addComponent<AdCalls>(); }},
                         {"Other", [](plat::World& world) { world.create("Thing"); }}};
        w.setSceneSource(&scenes);
        w.provide(&dep);
        w.provide(&nets);
        dep.ads.interstitialIds = {"int-1", "int-2", "int-3"};
        dep.ads.bannerIds = {"ban-1", "ban-2"};
        dep.ads.bigBannerId = "mrec";
        dep.ads.rewardedId = "rew";
        dep.ads.testMode = false;
    }
    // Loads the menu and runs a frame, but leaves the SDK uninitialised, so no ad has been loaded
    // yet.
    AdCalls& start() {
        w.loadSceneNow(0);
        tw.frame();
        return *AdCalls::Instance();
    }
    // Started, initialised, and the primary network's ready report handed over.
    AdCalls& ready() {
        AdCalls& a = start();
        a.initializeSDK();
        net.initDone();
        tw.frame();
        return a;
    }
    // Settles one open request of this kind and returns its ad. EXPECT is used because ASSERT
    // cannot be used in a function that returns a value; with no such request the test fails and
    // the result is null.
    std::shared_ptr<ScriptedAd> answer(const char* kind, bool ok, const std::string& info = "scripted") {
        ScriptedAds::Request* l = net.pending(kind);
        EXPECT_NE(l, nullptr) << kind;
        return l ? net.answer(*l, ok, info) : nullptr;
    }
    // The callbacks only count, so a test can tell success, failure and no answer at all apart.
    void askForRewarded(AdCalls& a) {
        a.ShowRewardedAd([this] { ++successes; }, [this] { ++failures; });
    }
    int lines(const std::string& line) const {
        int n = 0;
        // Adds 1 for each log line equal to the whole text; a line that merely contains it does
        // not count.
        for (const auto& l : tw.log.lines()) n += l == line;
        return n;
    }
};

TEST_F(AdCallsTest, TestModePutsThePublishedTestIdsInEverySlot) {
    for (bool test : {false, true}) {
        SCOPED_TRACE(test ? "test mode" : "deployment ids");
        dep.ads.testMode = test;
        dep.ads.twoBanners = true;
        // Clears the requests of the first pass. The object stays at the same address, so the
        // pointers in `nets` still hold.
        net = ScriptedAds{};
        // The old mediation has to go first: a copy arriving while one lives destroys itself, and
        // the ids of the first pass would stay in use.
        if (AdCalls* old = AdCalls::Instance()) w.destroy(old->gameObject());
        ready();
        std::vector<std::string> units;
        for (auto& l : net.loads) units.push_back(l.kind + " " + l.unitId);
        const std::string i = test ? AdCalls::kTestInterstitial : "", r = test ? AdCalls::kTestRewarded : "rew";
        EXPECT_EQ(units, (std::vector<std::string>{"rewarded " + r, "interstitial " + (test ? i : "int-1"),
                                                   "interstitial " + (test ? i : "int-2"), "interstitial " + (test ? i : "int-3")}));
        // ASSERT, because the lines below index the three entries.
        ASSERT_EQ(net.bannerUnits.size(), 3u);  // banner 1, the medium rectangle, banner 2
        EXPECT_EQ(net.bannerUnits[0].second, test ? AdCalls::kTestBanner : "ban-1");
        EXPECT_EQ(net.bannerUnits[1].first, plat::ads::Size::MediumRectangle);
        EXPECT_EQ(net.bannerUnits[1].second, test ? AdCalls::kTestBanner : "mrec");
        EXPECT_EQ(net.bannerUnits[2].second, test ? AdCalls::kTestBanner : "ban-2");
    }
}

TEST_F(AdCallsTest, InterstitialsRotateAndAClosedOneReloadsWhileTheNextShows) {
    AdCalls& a = ready();
    std::shared_ptr<ScriptedAd> ads[3];
    // Counts down because the newest open request is answered first: n = 2 settles slot 3 with
    // "ad3", and n = 0 settles slot 1 with "ad1".
    for (int n = 2; n >= 0; --n) ads[n] = answer("interstitial", true, "ad" + std::to_string(n + 1));  // the last asked is slot 3
    tw.frame();
    EXPECT_EQ(lines("Interstitial ad1 loaded with response : ad1"), 1);
    a.showInterstitial();
    EXPECT_EQ(ads[0]->shown, 1);
    // Closed on the network's own thread; the reload starts on the main thread.
    std::thread([f = ads[0]->onClosed] { f(); }).join();
    // The report has arrived but waits for a frame, so no reload has been asked for.
    EXPECT_EQ(net.pending("interstitial"), nullptr);
    tw.frame();
    EXPECT_EQ(lines("Interstitial ad1 full screen content closed."), 1);
    EXPECT_TRUE(ads[0]->destroyed);
    ASSERT_NE(net.pending("interstitial"), nullptr);  // slot 1 reloading
    // Slot 1 is still waiting for its reload, so the turn passes to slot 2 and slot 3 stays
    // untouched.
    a.showInterstitial();
    EXPECT_EQ(ads[1]->shown, 1);
    EXPECT_EQ(ads[2]->shown, 0);
}

TEST_F(AdCallsTest, NothingLoadedFallsBackToTheSecondNetworkOrSaysSo) {
    AdCalls& a = ready();
    for (int n = 0; n < 3; ++n) answer("interstitial", false);
    tw.frame();
    EXPECT_EQ(lines("interstitial ad1 failed to load an ad with error : no fill"), 1);
    // Taken after the three failures, so the difference below counts only what the show itself
    // asks for.
    const size_t asked = net.loads.size();
    a.showInterstitial();
    EXPECT_EQ(lines("No Interstital was Loaded"), 1);
    EXPECT_TRUE(net.secondShown.empty());
    EXPECT_EQ(net.secondLoaded.back(), "Interstitial_Android");
    EXPECT_EQ(net.loads.size(), asked + 3);  // all three asked for again

    // Now the second network has an ad: it is shown, and the count of the "No Interstital" line
    // stays at 1.
    net.secondReady = true;
    a.showInterstitial();
    EXPECT_EQ(net.secondShown, std::vector<std::string>{"Interstitial_Android"});
    EXPECT_EQ(lines("No Interstital was Loaded"), 1);
}

TEST_F(AdCallsTest, RewardedWithNothingLoadedFailsAtOnceAndAsksForAnother) {
    // Only start(), so no rewarded ad can be there and the failure callback has to run inside the
    // call itself.
    AdCalls& a = start();
    const size_t asked = net.loads.size();
    askForRewarded(a);
    EXPECT_EQ(failures, 1);  // before any frame
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(lines("Adcall Show Rewarded Video Called"), 1);
    ASSERT_EQ(net.loads.size(), asked + 1);
    EXPECT_EQ(net.loads.back().kind, "rewarded");
}

TEST_F(AdCallsTest, TheSecondNetworksRewardedAdGivesTheRewardWhenItCompletesAndNothingWhenItFails) {
    AdCalls& a = start();
    net.secondReady = true;
    askForRewarded(a);
    EXPECT_EQ(net.secondShown, std::vector<std::string>{"Rewarded_Android"});
    // A failed show runs neither callback and does not use up the request: the completion reported
    // next still pays out, without a second ask.
    net.listener->OnShowFailure("Rewarded_Android", "gone");
    tw.frame();
    EXPECT_EQ(successes + failures, 0);
    std::thread([l = net.listener] { l->OnShowComplete("Rewarded_Android", plat::ads::ShowCompletion::Skipped); }).join();
    EXPECT_EQ(successes, 0);  // not before the main thread has it
    tw.frame();
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(net.secondLoaded.back(), "Rewarded_Android");
}

TEST_F(AdCallsTest, AWatchedRewardedAdRewardsOnceAndNothingRunsWhileItReloads) {
    AdCalls& a = ready();
    auto ad = answer("rewarded", true);
    tw.frame();
    ASSERT_TRUE(a.isRewardedAdLoaded);
    askForRewarded(a);
    EXPECT_EQ(ad->shown, 1);
    std::thread([f = ad->onReward] { f(); }).join();
    tw.frame();
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(lines("Rewarded Ad Reward Given"), 1);
    ad->onClosed();
    tw.frame();
    EXPECT_EQ(lines("Rewarded ad full screen content closed."), 1);
    // The flag follows the answer to a load, not the closing of the ad. In between, asking again
    // runs neither callback, so the sum stays at the 1 from the first reward.
    EXPECT_TRUE(a.isRewardedAdLoaded);  // until the reload answers
    askForRewarded(a);
    EXPECT_EQ(successes + failures, 1);  // neither ran
    answer("rewarded", false);
    tw.frame();
    EXPECT_FALSE(a.isRewardedAdLoaded);
    // The failed reload has cleared the flag, so this time the failure callback runs at once.
    askForRewarded(a);
    EXPECT_EQ(failures, 1);
}

TEST_F(AdCallsTest, AReportForASceneThatHasEndedChangesNothing) {
    AdCalls& a = ready();
    auto ad = answer("rewarded", true);
    tw.frame();
    askForRewarded(a);
    // Ends the scene that asked for the ad before the reward is reported. Its callbacks must not
    // run any more, and the report is logged as dropped instead.
    w.loadSceneNow(1);
    tw.frame();
    std::thread([f = ad->onReward] { f(); }).join();
    tw.frames(3);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(AdCalls::Instance(), &a);  // the mediation itself lives on
    EXPECT_EQ(lines("The rewarded ad's success came after its scene ended: dropped"), 1);
}

TEST_F(AdCallsTest, ASecondCopyArrivingWithTheMenuDestroysItself) {
    AdCalls& a = start();
    w.loadSceneNow(1);
    w.loadSceneNow(0);
    tw.frames(2);
    int copies = 0;
    // Counts by object name, since Instance() alone would not show a leftover second copy.
    w.forEachObject([&](plat::GameObject& o) { copies += o.name() == "AdCalls"; });
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(AdCalls::Instance(), &a);
}

TEST_F(AdCallsTest, ANetworkThatThrowsIsLoggedAndTheGameGoesOn) {
    AdCalls& a = ready();
    auto rewarded = answer("rewarded", true);
    auto first = answer("interstitial", true);
    tw.frame();
    rewarded->throwOnShow = true;
    askForRewarded(a);
    EXPECT_EQ(lines("the network fell over"), 1);
    EXPECT_EQ(lines("Inside Show Rewarded Exception"), 1);
    // An exception while showing counts as neither success nor failure for the caller.
    EXPECT_EQ(successes + failures, 0);
    first->throwOnShow = true;
    a.showInterstitial();
    // Both shows log the exception's own text, so the count goes from 1 to 2.
    EXPECT_EQ(lines("the network fell over"), 2);
    tw.frame();
}

// Many reports at once from several threads: each reaches its slot, on the main thread.
TEST_F(AdCallsTest, AdThreadsLoadsAnsweredFromSeveralThreadsAtOnceFillTheirSlots) {
    AdCalls& a = ready();
    std::vector<ScriptedAds::Request*> open;
    // All requests are gathered before the first thread starts: one rewarded and three
    // interstitials.
    for (auto& l : net.loads) open.push_back(&l);
    std::vector<std::thread> threads;
    for (ScriptedAds::Request* l : open) threads.emplace_back([this, l] { net.answer(*l, true); });
    for (auto& t : threads) t.join();
    // Every thread has finished, yet the slot is still empty: only the frame that follows hands
    // the answers over.
    EXPECT_FALSE(a.interstitial1);
    tw.frame();
    EXPECT_TRUE(a.interstitial1 && a.interstitial2 && a.interstitial3 && a.rewardedAd);
}

}  // namespace
