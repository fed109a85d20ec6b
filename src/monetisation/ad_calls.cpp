/*
 * Keeps ads of the primary network loaded ahead, shows them on request and turns to the second
 * network when the primary has none to offer. initializeSDK starts both networks, and their
 * answers set off the first requests. Answers pass through a Relay to the main thread before they
 * touch the slots, and a full-screen ad that closes has its slot requested again. onKept has to
 * run before initializeSDK, since it fills in the ids and makes the listener handed to the second
 * network.
 */
#include "monetisation/ad_calls.h"

#include <exception>

#include "platform/services/prefs.h"
#include "state/game_manager.h"

namespace game {

namespace {

using plat::ads::FullScreenAdPtr;
using plat::ads::Position;
using plat::ads::Size;

// The switch has no default, so a compiler can warn when a new ScreenPosition is left out; a value
// outside the enumerators ends at Top.
Position positionOf(ScreenPosition p) {
    switch (p) {
        case ScreenPosition::Top: return Position::Top;
        case ScreenPosition::Bottom: return Position::Bottom;
        case ScreenPosition::TopLeft: return Position::TopLeft;
        case ScreenPosition::TopRight: return Position::TopRight;
        case ScreenPosition::BottomLeft: return Position::BottomLeft;
        case ScreenPosition::BottomRight: return Position::BottomRight;
        case ScreenPosition::Center: return Position::Center;
    }
    return Position::Top;
}

// The second network's reports, handed to the main thread; gone quiet once AdCalls is gone.
class Listener : public plat::ads::SecondNetworkListener {
public:
    explicit Listener(AdCalls::Relay r) : relay_(r) {}
    void OnInitializationComplete() override {
        relay_([](AdCalls& a) { a.OnInitializationComplete(); });
    }
    void OnInitializationFailed(const std::string& error) override {
        // The text is captured by copy, here and in the reports below, because the work runs later
        // from the queue, when the network's own string may be gone.
        relay_([error](AdCalls& a) { a.OnInitializationFailed(error); });
    }
    void OnAdLoaded(const std::string& p) override {
        relay_([p](AdCalls& a) { a.OnAdLoaded(p); });
    }
    void OnAdFailedToLoad(const std::string& p, const std::string& error) override {
        relay_([p, error](AdCalls& a) { a.OnAdFailedToLoad(p, error); });
    }
    void OnShowStart(const std::string& p) override {
        relay_([p](AdCalls& a) { a.OnShowStart(p); });
    }
    void OnShowClick(const std::string& p) override {
        relay_([p](AdCalls& a) { a.OnShowClick(p); });
    }
    void OnShowFailure(const std::string& p, const std::string& error) override {
        relay_([p, error](AdCalls& a) { a.OnShowFailure(p, error); });
    }
    void OnShowComplete(const std::string& p, plat::ads::ShowCompletion s) override {
        relay_([p, s](AdCalls& a) { a.OnShowComplete(p, s); });
    }

private:
    AdCalls::Relay relay_;
};

}  // namespace

void AdCalls::onKept() {
    // The two placement names of the second network are not among these settings; they keep the
    // values given in the header.
    const AdSettings& s = deployment(world()).ads;
    SecondNetIdAndroid = s.secondNetworkGameId;
    Primary_Interstitial_Android = s.interstitialIds[0];
    Primary_Interstitial2_Android = s.interstitialIds[1];
    Primary_Interstitial3_Android = s.interstitialIds[2];
    Primary_Banner_Android1 = s.bannerIds[0];
    Primary_Banner_Android2 = s.bannerIds[1];
    Primary_Big_Banner_Android = s.bigBannerId;
    Primary_Rewarded_Android = s.rewardedId;
    _bannerType = s.bannerType;
    _bannerPosition1 = s.bannerPositions[0];
    _bannerPosition2 = s.bannerPositions[1];
    TestAds = s.testMode;
    TwoBanners = s.twoBanners;
    // Has to come after the copying above, or the deployment's ids would overwrite the test ones.
    // The three interstitial slots then share one id, and so do both banners and the big banner.
    // The second network keeps its game id and is told of test mode in initializeSDK.
    if (TestAds) {
        Primary_Interstitial_Android = Primary_Interstitial2_Android = Primary_Interstitial3_Android = kTestInterstitial;
        Primary_Banner_Android1 = Primary_Banner_Android2 = Primary_Big_Banner_Android = kTestBanner;
        Primary_Rewarded_Android = kTestRewarded;
    }
    listener_ = std::make_shared<Listener>(relay());
}

void AdCalls::onKeeperDestroy() {
    // Each view has its own try, so one that throws does not keep the others from being destroyed,
    // and the reset after the catch empties the slot either way. The loop goes over pointers so
    // that the members themselves are reset.
    for (auto* b : {&bannerView1, &bannerView2, &BigBannerView}) {
        try {
            if (*b) (*b)->destroy();
        } catch (const std::exception&) {
        }
        b->reset();
    }
}

bool AdCalls::adsRemoved() const { return world().prefs().getInt(GameConstants::removeAds, 0) == 1; }

// Null when the world provides no Networks or when this network is not set in it, so callers test
// the result before using it. The same holds for second().
plat::ads::PrimaryNetwork* AdCalls::primary() const {
    const auto* n = world().provided<plat::ads::Networks>();
    return n ? n->primary : nullptr;
}

plat::ads::SecondNetwork* AdCalls::second() const {
    const auto* n = world().provided<plat::ads::Networks>();
    return n ? n->second : nullptr;
}

// --- start-up ----------------------------------------------------------------------------

void AdCalls::initializeSDK() {
    // The catch below covers only the two initialize calls. The requests run later from the queue,
    // outside this try, and each has its own.
    if (adsRemoved()) return;
    try {
        if (auto* p = primary()) {
            Relay r = relay();
            // The rest runs in the next frame, on the main thread.
            p->initialize([r] {
                r([](AdCalls& a) {
                    a.RequestRewardedAd();
                    // Looked up again because the flag can change between the call and the
                    // network's answer. The rewarded ad is requested ahead of this check, the
                    // interstitials and banners only after it.
                    if (a.adsRemoved()) return;
                    a.RequestInterstitial(1);
                    a.RequestInterstitial(2);
                    a.RequestInterstitial(3);
                    a.RequestBanner(1);
                    a.RequestBigBanner();
                    if (a.TwoBanners) a.RequestBanner(2);
                });
            });
        }
        // Nothing is loaded from the second network yet; that waits for its
        // OnInitializationComplete report.
        if (auto* s = second()) s->Initialize(SecondNetIdAndroid, TestAds, listener_);
    } catch (const std::exception& e) {
        world().log().debug(e.what());
    }
}

// --- requests ----------------------------------------------------------------------------

FullScreenAdPtr& AdCalls::interstitial(int n) { return n == 1 ? interstitial1 : n == 2 ? interstitial2 : interstitial3; }

// Pairs with interstitial(n): 1 and 2 name their own slot and id, and any other number means the
// third, so both functions must keep the same mapping.
const std::string& AdCalls::interstitialId(int n) const {
    return n == 1 ? Primary_Interstitial_Android : n == 2 ? Primary_Interstitial2_Android : Primary_Interstitial3_Android;
}

void AdCalls::RequestInterstitial(int n) {
    plat::World& w = world();
    const std::string num = std::to_string(n);
    try {
        // The slot is a reference to the member, so the reset empties the member itself. The old
        // ad is destroyed before the primary network is looked up, so without a network the slot
        // ends up empty.
        if (FullScreenAdPtr& slot = interstitial(n)) {
            slot->destroy();
            slot.reset();
        }
        w.log().debug("Loading the interstitial ad" + num + ".");
        auto* p = primary();
        if (!p) return;
        Relay r = relay();
        p->loadInterstitial(interstitialId(n), [r, n](FullScreenAdPtr ad, const std::string& error) {
            r([n, ad, error](AdCalls& a) {
                const std::string num = std::to_string(n);
                plat::Log& log = a.world().log();
                // A failed load is not repeated from here. The next try comes when
                // showInterstitial finds no primary ad to show and requests all three slots.
                if (!ad) {
                    log.debug("interstitial ad" + num + " failed to load an ad with error : " + error);
                    return;
                }
                log.debug("Interstitial ad" + num + " loaded with response : " + ad->responseInfo());
                FullScreenAdPtr& slot = a.interstitial(n);
                // Two requests for one slot can be under way together, for instance after two
                // calls of showInterstitial with nothing ready. The first answer fills the slot;
                // the second destroys that ad and takes its place, so the last answer wins.
                if (slot && slot != ad) slot->destroy();  // an older request answered late
                slot = ad;
                Relay again = a.relay();
                // Captures the relay and the slot number but not the ad, since the ad holds this
                // callback and would otherwise keep itself alive. Closing the ad starts the next
                // load, which first destroys the ad just shown.
                ad->onClosed = [again, n] {
                    again([n](AdCalls& b) {
                        b.world().log().debug("Interstitial ad" + std::to_string(n) + " full screen content closed.");
                        b.RequestInterstitial(n);
                    });
                };
            });
        });
    } catch (const std::exception& e) {
        w.log().debug(e.what());
    }
}

void AdCalls::RequestRewardedAd() {
    plat::World& w = world();
    try {
        if (rewardedAd) {
            rewardedAd->destroy();
            rewardedAd.reset();
        }
        w.log().debug("Loading the rewarded ad.");
        auto* p = primary();
        if (!p) return;
        Relay r = relay();
        p->loadRewarded(Primary_Rewarded_Android, [r](FullScreenAdPtr ad, const std::string& error) {
            r([ad, error](AdCalls& a) {
                plat::Log& log = a.world().log();
                if (!ad) {
                    log.debug("Rewarded ad failed to load an ad with error : " + error);
                    // ShowRewardedAd looks at this flag first: while it is false the call goes to
                    // the second network, and a successful load below sets it together with the
                    // slot.
                    a.isRewardedAdLoaded = false;
                    return;
                }
                log.debug("Rewarded ad loaded with response : " + ad->responseInfo());
                if (a.rewardedAd && a.rewardedAd != ad) a.rewardedAd->destroy();
                a.rewardedAd = ad;
                a.isRewardedAdLoaded = true;
                Relay again = a.relay();
                ad->onClosed = [again] {
                    again([](AdCalls& b) {
                        b.RequestRewardedAd();
                        b.world().log().debug("Rewarded ad full screen content closed.");
                    });
                };
            });
        });
    } catch (const std::exception& e) {
        w.log().debug(e.what());
    }
}

void AdCalls::RequestBanner(int n) {
    plat::World& w = world();
    try {
        w.log().debug("Banner Ad " + std::to_string(n) + " Req");
        const Size size = _bannerType == AdSizes::SmartBanner ? Size::SmartBanner : Size::Banner;
        // Only 1 means the first banner; any other number means the second, and the id and
        // position below are chosen in the same way.
        plat::ads::BannerViewPtr& slot = n == 1 ? bannerView1 : bannerView2;
        if (slot) {
            slot->destroy();
            slot.reset();
        }
        auto* p = primary();
        if (!p) return;
        // Unlike a full-screen ad, the view is made at once and sits in its slot before it has
        // loaded. A failed load is only logged, and the view stays there until the next request,
        // RemoveBanner or the end of this object.
        slot = p->createBanner(n == 1 ? Primary_Banner_Android1 : Primary_Banner_Android2, size,
                               positionOf(n == 1 ? _bannerPosition1 : _bannerPosition2));
        if (!slot) return;
        Relay r = relay();
        slot->onLoadFailed = [r, n](const std::string& error) {
            r([n, error](AdCalls& a) { a.world().log().debug("Banner Ad " + std::to_string(n) + " failed to load : " + error); });
        };
        slot->load();
    } catch (const std::exception& e) {
        w.log().debug(e.what());
    }
}

void AdCalls::RequestBigBanner() {
    plat::World& w = world();
    try {
        w.log().debug("Big Banner Ad Req");
        if (BigBannerView) {
            BigBannerView->destroy();
            BigBannerView.reset();
        }
        auto* p = primary();
        if (!p) return;
        BigBannerView = p->createBanner(Primary_Big_Banner_Android, Size::MediumRectangle, Position::BottomLeft);
        if (!BigBannerView) return;
        Relay r = relay();
        // The view holds the callback that uses this pointer, so a shared pointer here would make
        // the view own itself and never be freed.
        std::weak_ptr<plat::ads::BannerView> view = BigBannerView;
        BigBannerView->onLoaded = [r, view] {
            r([view](AdCalls& a) {
                if (a.BigBannerView != view.lock()) return;  // replaced since
                a.world().log().debug("Big Banner Ad Loaded");
                // Hidden as soon as it has loaded, so that it stays out of sight until
                // showBigBanner. The flag set next is what lets showBigBanner and hideBigBanner
                // act.
                a.BigBannerView->hide();
                a.isBigBannerLoaded = true;
            });
        };
        BigBannerView->onLoadFailed = [r](const std::string& error) {
            r([error](AdCalls& a) { a.world().log().debug("Big Banner Ad failed to load : " + error); });
        };
        BigBannerView->load();
    } catch (const std::exception& e) {
        w.log().debug(e.what());
    }
}

// --- what the facade asks for --------------------------------------------------------------

void AdCalls::ShowBanner() {
    if (adsRemoved()) return;
    // Showing means requesting a fresh view, because RemoveBanner destroys the old ones instead of
    // hiding them. RequestBanner also destroys a view still in the slot, so repeated calls do not
    // pile banners up.
    RequestBanner(1);
    if (TwoBanners) RequestBanner(2);
}

void AdCalls::RemoveBanner() {
    try {
        // There is no check of adsRemoved here, so banners already on screen can be taken down
        // after the flag is set. The big banner is left alone.
        for (auto* b : {&bannerView1, &bannerView2})
            if (*b) {
                (*b)->destroy();
                b->reset();
            }
    } catch (const std::exception& e) {
        world().log().debug(e.what());
    }
}

void AdCalls::showBigBanner() {
    if (adsRemoved() || !isBigBannerLoaded || !BigBannerView) return;
    try {
        BigBannerView->show();
    } catch (const std::exception& e) {
        world().log().debug(e.what());
    }
}

void AdCalls::hideBigBanner() {
    if (adsRemoved() || !isBigBannerLoaded || !BigBannerView) return;
    try {
        BigBannerView->hide();
    } catch (const std::exception& e) {
        world().log().debug(e.what());
    }
}

void AdCalls::showInterstitial() {
    if (adsRemoved()) return;
    plat::Log& log = world().log();
    try {
        // The first slot that can show wins. If 1 is not ready and 2 is, 2 is shown, 3 stays
        // loaded for later, and only slot 2 is requested again when the ad closes.
        for (int n = 1; n <= 3; ++n) {
            const FullScreenAdPtr& slot = interstitial(n);
            if (slot && slot->canShow()) {
                slot->show();
                return;
            }
        }
        auto* s = second();
        // Reached only when no primary slot could show. Before its initialisation is done the
        // second network is just asked to load, and nothing is shown this time.
        if (s && s->isInitialized()) {
            s->Show(myIntPlacementId, listener_);
        } else {
            log.debug("No Interstital was Loaded");
            if (s) s->Load(myIntPlacementId, listener_);
        }
        // All three are requested again whether or not the second network had something to show,
        // so that a later call can find a primary ad.
        RequestInterstitial(1);
        RequestInterstitial(2);
        RequestInterstitial(3);
        log.debug("The primary network had no interstitial loaded");
    } catch (const std::exception& e) {
        log.debug(e.what());
    }
}

void AdCalls::ShowRewardedAd(Action success, Action fail) {
    plat::Log& log = world().log();
    // Stored before anything is shown, because the reward arrives later through the queue. A new
    // call replaces the actions and the scope of the one before, so only the latest caller can be
    // answered.
    successAction = std::move(success);
    failAction = std::move(fail);
    actionScope_ = world().mainQueue().scene();
    log.debug("Adcall Show Rewarded Video Called");
    try {
        if (!isRewardedAdLoaded) {
            log.debug("The primary network has no rewarded ad loaded");
            auto* s = second();
            if (s && s->isInitialized()) {
                s->Show(myRewPlacementId, listener_);
                log.debug("Showing the second network's rewarded ad");
            } else {
                // Runs at once, inside this call, so a caller must be ready for its fail action
                // before ShowRewardedAd returns. The new request follows it and serves a later
                // call.
                runCallerAction(failAction, "failure");
                RequestRewardedAd();
                log.debug("No rewarded ad on either network: a new one is asked for");
            }
            return;
        }
        if (rewardedAd && rewardedAd->canShow()) {
            Relay r = relay();
            // Set just before showing, so the reward goes to the actions stored above. It is
            // separate from onClosed, which was set at load time and only requests the next ad.
            rewardedAd->onReward = [r] {
                r([](AdCalls& a) {
                    a.runCallerAction(a.successAction, "success");
                    a.world().log().debug("Rewarded Ad Reward Given");
                });
            };
            rewardedAd->show();
            log.debug("The rewarded ad could be shown");
        }
    } catch (const std::exception& e) {
        log.debug(e.what());
        log.debug("Inside Show Rewarded Exception");
    }
}

void AdCalls::runCallerAction(const Action& a, const char* which) {
    // A caller may pass no action; calling an empty std::function would throw.
    if (!a) return;
    // The scope was taken when the ad was asked for. If another scene has begun by now, the action
    // could reach objects of the old one, so it is dropped and logged.
    if (world().mainQueue().scene() != actionScope_) {
        world().log().debug(std::string("The rewarded ad's ") + which + " came after its scene ended: dropped");
        return;
    }
    a();
}

// --- the second network's reports ---------------------------------------------------------

void AdCalls::OnInitializationComplete() {
    try {
        // The first loads for both placements start here, since Initialize can return before the
        // network is ready to take them.
        if (auto* s = second()) {
            s->Load(myIntPlacementId, listener_);
            s->Load(myRewPlacementId, listener_);
        }
    } catch (const std::exception& e) {
        world().log().debug(e.what());
    }
    world().log().debug("Second network initialisation complete");
}

void AdCalls::OnInitializationFailed(const std::string& error) {
    world().log().debug("Second network initialisation failed: " + error);
}

void AdCalls::OnAdLoaded(const std::string& placement) { world().log().debug("Second network loaded " + placement); }

void AdCalls::OnAdFailedToLoad(const std::string& placement, const std::string& error) {
    world().log().debug("Second network failed to load " + placement + ": " + error);
}

void AdCalls::OnShowStart(const std::string& placement) { world().log().debug("Second network show started: " + placement); }

void AdCalls::OnShowClick(const std::string& placement) { world().log().debug("Second network show clicked: " + placement); }

void AdCalls::OnShowFailure(const std::string& placement, const std::string& error) {
    world().log().debug("Second network show failed: " + placement + ": " + error);
}

void AdCalls::OnShowComplete(const std::string& placement, plat::ads::ShowCompletion) {
    try {
        // Each branch reloads the placement that was just used, as onClosed does for the primary
        // network. For a rewarded ad the caller's action runs before the reload. An unknown
        // placement gets only the log line at the end.
        if (placement == myIntPlacementId) {
            if (auto* s = second()) s->Load(myIntPlacementId, listener_);
            world().log().debug("Second network interstitial closed: loading another");
        } else if (placement == myRewPlacementId) {
            // Watched to the end or skipped, the child gets the level.
            runCallerAction(successAction, "success");
            if (auto* s = second()) s->Load(myRewPlacementId, listener_);
            world().log().debug("Second network rewarded ad closed: reward given, loading another");
        }
    } catch (const std::exception& e) {
        world().log().debug(e.what());
    }
    world().log().debug("Second network show complete: " + placement);
}

}  // namespace game
