#pragma once
// The one object that talks to both ad networks. It lives in the first scene and survives
// every load (a copy brought by a later visit of the menu destroys itself). It keeps three
// interstitials, two banners, the medium rectangle and a rewarded ad of the primary network
// loaded, shows the interstitials in turn and falls back to the second network when the
// primary one has nothing ready.
//
// The networks answer from their own threads. Every answer is handed to the main thread
// before it touches this object or runs a caller's action; an action asked for by a scene
// that has ended since is dropped.
#include <functional>
#include <string>

#include "platform/core/main_queue.h"
#include "platform/scene/keeper.h"
#include "platform/sdk/ad_network.h"
#include "state/deployment.h"

namespace game {

using AdSizes = BannerSize;

class AdCalls : public plat::Keeper<AdCalls> {
public:
    static constexpr const char* kType = "AdCalls";
    using Action = std::function<void()>;

    // The primary network's published test ads.
    static constexpr const char* kTestInterstitial = "ca-app-pub-3940256099942544/1033173712";
    static constexpr const char* kTestBanner = "ca-app-pub-3940256099942544/6300978111";
    static constexpr const char* kTestRewarded = "ca-app-pub-3940256099942544/5224354917";

    plat::ads::FullScreenAdPtr interstitial1, interstitial2, interstitial3;
    plat::ads::BannerViewPtr bannerView1, bannerView2;
    plat::ads::BannerViewPtr BigBannerView;
    plat::ads::FullScreenAdPtr rewardedAd;

    // Settings, from the deployment when the object starts.
    std::string SecondNetIdAndroid;
    std::string myRewPlacementId = "Rewarded_Android";
    std::string myIntPlacementId = "Interstitial_Android";
    std::string Primary_Interstitial_Android, Primary_Interstitial2_Android, Primary_Interstitial3_Android;
    std::string Primary_Banner_Android1, Primary_Banner_Android2;
    std::string Primary_Big_Banner_Android;
    std::string Primary_Rewarded_Android;
    AdSizes _bannerType = AdSizes::Banner;
    ScreenPosition _bannerPosition1 = ScreenPosition::Top, _bannerPosition2 = ScreenPosition::Bottom;
    bool TestAds = true;
    bool TwoBanners = false;

    bool isRewardedAdLoaded = false;
    bool isBigBannerLoaded = false;
    Action successAction, failAction;

    void initializeSDK();
    void ShowBanner();
    void RemoveBanner();
    void showBigBanner();
    void hideBigBanner();
    void showInterstitial();
    void ShowRewardedAd(Action success, Action fail);

    void RequestInterstitial(int n);
    void RequestRewardedAd();
    void RequestBanner(int n);
    void RequestBigBanner();

    // The second network's reports, on the main thread.
    void OnInitializationComplete();
    void OnInitializationFailed(const std::string& error);
    void OnAdLoaded(const std::string& placement);
    void OnAdFailedToLoad(const std::string& placement, const std::string& error);
    void OnShowStart(const std::string& placement);
    void OnShowClick(const std::string& placement);
    void OnShowFailure(const std::string& placement, const std::string& error);
    void OnShowComplete(const std::string& placement, plat::ads::ShowCompletion state);

    bool adsRemoved() const;
    plat::ads::PrimaryNetwork* primary() const;
    plat::ads::SecondNetwork* second() const;

    // Hands work to the main thread from whichever thread a network answers on; it runs
    // there only while this AdCalls lives.
    struct Relay {
        plat::MainQueue* queue = nullptr;
        plat::ComponentHandle self;
        template <class F>
        void operator()(F f) const {
            queue->post(plat::MainQueue::kLasting, [self = self, f = std::move(f)]() mutable {
                if (auto* a = self.as<AdCalls>()) f(*a);
            });
        }
    };
    Relay relay() const { return Relay{&world().mainQueue(), handle()}; }

protected:
    void onKept() override;
    void onKeeperDestroy() override;

private:
    plat::ads::FullScreenAdPtr& interstitial(int n);
    const std::string& interstitialId(int n) const;
    // A caller's action runs only in the scene that asked for the ad.
    void runCallerAction(const Action& a, const char* which);
    plat::MainQueue::Scope actionScope_{};
    plat::ads::ListenerPtr listener_;
};

}  // namespace game
