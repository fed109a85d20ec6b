#include "monetisation/ad_facade.h"

namespace game {

void TamskAdHandler::initializeSDK(bool consent) { (void)consent; }
void TamskAdHandler::showBanner() {}
void TamskAdHandler::hideBanner() {}
void TamskAdHandler::showMREC() {}
void TamskAdHandler::hideMREC() {}
void TamskAdHandler::showSuccessInterstitial() {}
void TamskAdHandler::showPlayButtonInterstitial() { showSuccessInterstitial(); }
void TamskAdHandler::showExitInterstitial() { showSuccessInterstitial(); }
void TamskAdHandler::showFailureInterstitial() { showSuccessInterstitial(); }
void TamskAdHandler::showPauseInterstitial() { showSuccessInterstitial(); }

void Analytics::LogEvent(const std::string& eventCategory, const std::string& eventName, float value) {
    (void)eventCategory;
    (void)eventName;
    (void)value;
}
void Analytics::LogLevelStart(const std::string& SceneSequnce) { (void)SceneSequnce; }
void Analytics::LogGamePlay(const std::string& SceneSequnce) { (void)SceneSequnce; }

}  // namespace game
