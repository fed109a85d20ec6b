/*
 * Turns every load, show and second-network start into a failure that the courier delivers after
 * delay_, not from inside the call. Only initialize ends well: its done runs after the same delay.
 * Loads and createBanner note the request in the journal straight away, before any answer is due.
 */
#include "platform/sdk/local_ads.h"

namespace plat::ads {

namespace {

class NoBanner : public BannerView {
public:
    NoBanner(Courier& c, double delay) : courier_(c), delay_(delay) {}
    void load() override {
        // The handler is copied when load() is called, so the report needs nothing from the banner
        // itself, and a handler set later is not heard.
        courier_.after(delay_, [f = onLoadFailed] {
            if (f) f(NoAds::kNoNetwork);
        });
    }
    void show() override {}
    void hide() override {}
    void destroy() override {}

private:
    Courier& courier_;
    double delay_;
};

}  // namespace

void NoAds::initialize(std::function<void()> done) { courier_.after(delay_, std::move(done)); }

void NoAds::loadInterstitial(const std::string& unitId, LoadDone done) {
    journal_.request("interstitial " + unitId);
    courier_.after(delay_, [done = std::move(done)] { done(nullptr, kNoNetwork); });
}

void NoAds::loadRewarded(const std::string& unitId, LoadDone done) {
    journal_.request("rewarded " + unitId);
    courier_.after(delay_, [done = std::move(done)] { done(nullptr, kNoNetwork); });
}

BannerViewPtr NoAds::createBanner(const std::string& unitId, Size size, Position) {
    journal_.request((size == Size::MediumRectangle ? "mrec " : "banner ") + unitId);
    return std::make_shared<NoBanner>(courier_, delay_);
}

void NoAds::Initialize(const std::string&, bool, ListenerPtr listener) {
    // secondReady_ is left alone here, so isInitialized() stays false.
    courier_.after(delay_, [listener] {
        if (listener) listener->OnInitializationFailed(kNoNetwork);
    });
}

void NoAds::Load(const std::string& placement, ListenerPtr listener) {
    journal_.request("second " + placement);
    courier_.after(delay_, [listener, placement] {
        if (listener) listener->OnAdFailedToLoad(placement, kNoNetwork);
    });
}

void NoAds::Show(const std::string& placement, ListenerPtr listener) {
    courier_.after(delay_, [listener, placement] {
        if (listener) listener->OnShowFailure(placement, kNoNetwork);
    });
}

}  // namespace plat::ads
