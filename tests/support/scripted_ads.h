#pragma once
// Ad networks a test scripts: every request waits until the test answers it (on this thread or
// from another one), an ad is shown only on the test's word, and any call can be made to throw.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdk/ad_network.h"

namespace testing_support {

class ScriptedAd : public plat::ads::FullScreenAd {
public:
    explicit ScriptedAd(std::string info) : info_(std::move(info)) {}
    bool showable = true;
    bool throwOnShow = false;
    int shown = 0;
    bool destroyed = false;
    bool canShow() const override { return showable && !destroyed; }
    void show() override {
        if (throwOnShow) throw std::runtime_error("the network fell over");
        ++shown;
        showable = false;
    }
    void destroy() override { destroyed = true; }
    std::string responseInfo() const override { return info_; }

private:
    std::string info_;
};

class ScriptedBanner : public plat::ads::BannerView {
public:
    bool loaded = false, visible = false, destroyed = false;
    void load() override {}
    void show() override { visible = true; }
    void hide() override { visible = false; }
    void destroy() override { destroyed = true; }
};

class ScriptedAds : public plat::ads::PrimaryNetwork, public plat::ads::SecondNetwork {
public:
    struct Request {
        std::string kind, unitId;
        plat::ads::LoadDone done;
    };
    std::function<void()> initDone;
    std::vector<Request> loads;  // every load asked for, in order
    std::vector<std::shared_ptr<ScriptedBanner>> banners;
    std::vector<std::pair<plat::ads::Size, std::string>> bannerUnits;
    bool secondReady = false;
    std::vector<std::string> secondShown, secondLoaded;
    std::vector<plat::ads::MetaData> metaData;
    plat::ads::ListenerPtr listener;
    bool throwOnSecondShow = false;

    void initialize(std::function<void()> done) override { initDone = std::move(done); }
    void loadInterstitial(const std::string& unitId, plat::ads::LoadDone done) override {
        loads.push_back({"interstitial", unitId, std::move(done)});
    }
    void loadRewarded(const std::string& unitId, plat::ads::LoadDone done) override {
        loads.push_back({"rewarded", unitId, std::move(done)});
    }
    plat::ads::BannerViewPtr createBanner(const std::string& unitId, plat::ads::Size size, plat::ads::Position) override {
        banners.push_back(std::make_shared<ScriptedBanner>());
        bannerUnits.emplace_back(size, unitId);
        return banners.back();
    }

    void SetMetaData(const plat::ads::MetaData& d) override { metaData.push_back(d); }
    void Initialize(const std::string&, bool, plat::ads::ListenerPtr l) override { listener = std::move(l); }
    bool isInitialized() const override { return secondReady; }
    void Load(const std::string& placement, plat::ads::ListenerPtr l) override {
        listener = std::move(l);
        secondLoaded.push_back(placement);
    }
    void Show(const std::string& placement, plat::ads::ListenerPtr l) override {
        if (throwOnSecondShow) throw std::runtime_error("the second network fell over");
        listener = std::move(l);
        secondShown.push_back(placement);
    }

    // The last load of that kind (and unit), not yet answered.
    Request* pending(const std::string& kind) {
        for (auto it = loads.rbegin(); it != loads.rend(); ++it)
            if (it->kind == kind && it->done) return &*it;
        return nullptr;
    }
    // Answers a load with a fresh ad (or an error); the ad for the test to drive.
    std::shared_ptr<ScriptedAd> answer(Request& l, bool ok, const std::string& info = "scripted") {
        auto ad = ok ? std::make_shared<ScriptedAd>(info) : nullptr;
        auto done = std::move(l.done);
        l.done = nullptr;
        done(ad, ok ? "" : "no fill");
        return ad;
    }
};

}  // namespace testing_support
