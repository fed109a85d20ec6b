#pragma once
// The two ad networks, as the game uses them. The primary network loads banners, a medium
// rectangle, interstitials and rewarded ads by ad unit id; the second network is initialised
// with a game id and shows full-screen ads by placement, reporting to a listener.
//
// Threads: calls come from the main thread. Every callback and every listener report may
// come from any thread; whoever receives one hands it to the main thread before it touches
// the game. Any call may throw (a network's own fault); callers catch it.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plat::ads {

enum class Size { Banner, SmartBanner, MediumRectangle };  // standard, adaptive width, 300 x 250
enum class Position { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// A loaded interstitial or rewarded ad of the primary network.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual bool canShow() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
    // What the network said of the loaded ad (its creative, for the log).
    virtual std::string responseInfo() const = 0;

    // Set before show(); called from any thread.
    std::function<void()> onClosed;  // the full-screen content was closed
    std::function<void()> onReward;  // a rewarded ad: the child earned the reward
};
using FullScreenAdPtr = std::shared_ptr<FullScreenAd>;

// The load's answer, from any thread: the ad, or null with the network's error.
using LoadDone = std::function<void(FullScreenAdPtr ad, const std::string& error)>;

// A banner or medium-rectangle view. A loaded view shows itself until hidden.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void load() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;

    // Set before load(); called from any thread.
    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onLoadFailed;
};
using BannerViewPtr = std::shared_ptr<BannerView>;

class PrimaryNetwork {
public:
    virtual ~PrimaryNetwork() = default;
    // `done` from any thread once the network is ready.
    virtual void initialize(std::function<void()> done) = 0;
    virtual void loadInterstitial(const std::string& unitId, LoadDone done) = 0;
    virtual void loadRewarded(const std::string& unitId, LoadDone done) = 0;
    virtual BannerViewPtr createBanner(const std::string& unitId, Size size, Position at) = 0;
};

// How a full-screen ad of the second network ended.
enum class ShowCompletion { Completed, Skipped, Unknown };

class SecondNetworkListener {
public:
    virtual ~SecondNetworkListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(const std::string& error) = 0;
    virtual void OnAdLoaded(const std::string& placement) = 0;
    virtual void OnAdFailedToLoad(const std::string& placement, const std::string& error) = 0;
    virtual void OnShowStart(const std::string& placement) = 0;
    virtual void OnShowClick(const std::string& placement) = 0;
    virtual void OnShowFailure(const std::string& placement, const std::string& error) = 0;
    virtual void OnShowComplete(const std::string& placement, ShowCompletion state) = 0;
};
// The network keeps the listener until its last report: shared, so it outlives a caller gone.
using ListenerPtr = std::shared_ptr<SecondNetworkListener>;

// A record of settings handed to the second network ("gdpr" > "consent" = "true").
struct MetaData {
    std::string category;
    std::vector<std::pair<std::string, std::string>> values;
    void Set(const std::string& key, const std::string& value) { values.emplace_back(key, value); }
};

class SecondNetwork {
public:
    virtual ~SecondNetwork() = default;
    virtual void SetMetaData(const MetaData& data) = 0;
    virtual void Initialize(const std::string& gameId, bool testMode, ListenerPtr listener) = 0;
    virtual bool isInitialized() const = 0;  // any thread
    virtual void Load(const std::string& placement, ListenerPtr listener) = 0;
    virtual void Show(const std::string& placement, ListenerPtr listener) = 0;
};

// The networks a launch provides to its world (world.provided<Networks>()).
struct Networks {
    PrimaryNetwork* primary = nullptr;
    SecondNetwork* second = nullptr;
    std::string name = "none";  // which serves this launch ("house", "none"): the privacy card tells
};

}  // namespace plat::ads
