#pragma once
// What the scenes call to ask for ads and to report to analytics. Both classes are static
// and keep no state of their own: the ads go to the one AdCalls, the events to the analytics
// service of the process.
#include <string>

#include "platform/scene/world.h"
#include "platform/sdk/analytics.h"

namespace game {

class TamskAdHandler {
public:
    // Once per process: hands the consent to the second network and starts the ads, unless
    // the parent removed them. Every later call does nothing.
    static void initializeSDK(bool consent);
    static void showBanner();
    static void hideBanner();
    static void showMREC();
    static void hideMREC();
    static void showSuccessInterstitial();
    static void showPlayButtonInterstitial();
    static void showExitInterstitial();
    static void showFailureInterstitial();
    static void showPauseInterstitial();
    // At launch, before the first scene: the exit is reported when the game quits.
    static void RunOnStart(plat::World& world);
    // The game quits: "GameExitted" with the scene playing.
    static void Quit(plat::World& world);
};

class Analytics {
public:
    static void LogEvent(const std::string& eventCategory, const std::string& eventName, float value);
    static void LogLevelStart(const std::string& SceneSequnce);
    static void LogGamePlay(const std::string& SceneSequnce);
};

// Starts the analytics service: checks what it needs and, when it is there, switches
// collection on and keeps the service in `app`.
class AnalyticsInit : public plat::Behaviour<AnalyticsInit> {
public:
    static constexpr const char* kType = "AnalyticsInit";
    plat::AnalyticsSink* app = nullptr;
    void Start() override;
};

}  // namespace game
