#pragma once
// Ad networks served on this machine: both networks in one object, their reports coming from
// a courier's worker thread after a short delay. `NoAds` is a device without a network: every
// load fails. `HouseAds` (house_ads.h) shows the studio's own cards.
#include <atomic>
#include <string>
#include <vector>

#include "platform/core/kept.h"
#include "platform/sdk/ad_network.h"
#include "platform/sdk/courier.h"

namespace plat::ads {

// What was asked of the networks and what they showed, for the headless player's state dump.
// The latest kKept of each are kept: a long session asks again and again.
struct Journal {
    static constexpr size_t kKept = 4096;
    std::vector<std::string> requested;  // "interstitial <unit id>", "banner <unit id>", "second Rewarded_Android"...
    std::vector<std::string> shown;      // "interstitial <creative>", "banner <creative>", "second Interstitial_Android"...

    void request(std::string what) {
        keepLatest(requested, kKept);
        requested.push_back(std::move(what));
    }
    void show(std::string what) {
        keepLatest(shown, kKept);
        shown.push_back(std::move(what));
    }
};

class LocalAds : public PrimaryNetwork, public SecondNetwork {
public:
    // `settle`: the headless player's exact frames (see Courier); `delay`: seconds from a
    // request to its answer.
    LocalAds(bool settle, double delay) : courier_(settle), delay_(delay) {}
    ~LocalAds() override { stop(); }

    // Main thread, once a frame, before the world's frame.
    virtual void advance(double dt) { courier_.advance(dt); }
    // No report after this: the worker is let go (before the world that hears them goes).
    void stop() { courier_.stop(); }

    const Journal& journal() const { return journal_; }
    bool isInitialized() const override { return secondReady_.load(std::memory_order_acquire); }
    void SetMetaData(const MetaData& data) override { metaData_.push_back(data); }
    const std::vector<MetaData>& metaData() const { return metaData_; }

protected:
    Courier courier_;
    double delay_;
    Journal journal_;
    std::atomic<bool> secondReady_{false};
    std::vector<MetaData> metaData_;
};

// A device without a network: the networks start (there is nothing to reach), every load
// fails after the delay, and the second network never becomes ready.
class NoAds : public LocalAds {
public:
    static constexpr const char* kNoNetwork = "No network connection (no fill)";

    explicit NoAds(bool settle, double delay = 0.5) : LocalAds(settle, delay) {}

    void initialize(std::function<void()> done) override;
    void loadInterstitial(const std::string& unitId, LoadDone done) override;
    void loadRewarded(const std::string& unitId, LoadDone done) override;
    BannerViewPtr createBanner(const std::string& unitId, Size size, Position at) override;

    void Initialize(const std::string& gameId, bool testMode, ListenerPtr listener) override;
    void Load(const std::string& placement, ListenerPtr listener) override;
    void Show(const std::string& placement, ListenerPtr listener) override;
};

}  // namespace plat::ads
