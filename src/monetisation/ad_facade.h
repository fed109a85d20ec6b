#pragma once
// What the scenes call to ask for ads and to report to analytics. Both classes are static
// and keep no state of their own; until the ad networks and the analytics service are wired
// in, the requests do nothing and the game plays on the same.
#include <string>

namespace game {

class TamskAdHandler {
public:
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
};

class Analytics {
public:
    static void LogEvent(const std::string& eventCategory, const std::string& eventName, float value);
    static void LogLevelStart(const std::string& SceneSequnce);
    static void LogGamePlay(const std::string& SceneSequnce);
};

}  // namespace game
