/*
 * Thin static entry points that pass ad requests to the AdCalls instance and pack analytics events
 * for the process-wide sink. Ad calls do nothing while there is no AdCalls, and events are dropped
 * while there is no sink. The five interstitial entry points meet in showSuccessInterstitial, and
 * the three Log methods each build one parameter and hand it to send. AnalyticsInit runs its
 * dependency check on the service's thread and brings the result back through the main queue.
 */
#include "monetisation/ad_facade.h"

#include "monetisation/ad_calls.h"
#include "monetisation/cross_promotion.h"
#include "platform/services/prefs.h"
#include "state/game_manager.h"

namespace game {

namespace {

AdCalls* ads() { return AdCalls::Instance(); }

void send(const std::string& name, plat::AnalyticsParam param) {
    plat::AnalyticsSink* sink = plat::AnalyticsSink::defaultInstance();
    if (!sink) return;
    plat::AnalyticsEvent e;
    e.name = name;
    e.params.push_back(std::move(param));
    sink->send(std::move(e));
}

}  // namespace

void TamskAdHandler::initializeSDK(bool consent) {
    AdCalls* a = ads();
    if (!a) return;  // nothing to start yet: a later call still may
    // This comes before the once-only test and sets the flag too, so a launch that finds the ads
    // removed counts as handled and later calls start nothing.
    if (a->adsRemoved()) {
        GameConstants::firstTimeCheck = true;
        return;
    }
    if (GameConstants::firstTimeCheck) return;
    GameConstants::firstTimeCheck = true;
    // The consent goes out before the ads start. An exception on the way is only logged, so
    // initializeSDK below still runs.
    try {
        if (plat::ads::SecondNetwork* s = a->second()) {
            plat::ads::MetaData gdpr;
            gdpr.category = "gdpr";
            gdpr.Set("consent", consent ? "true" : "false");
            s->SetMetaData(gdpr);
        }
    } catch (const std::exception& e) {
        a->world().log().debug(e.what());
    }
    a->initializeSDK();
}

void TamskAdHandler::showBanner() {
    if (AdCalls* a = ads()) a->ShowBanner();
}
void TamskAdHandler::hideBanner() {
    if (AdCalls* a = ads()) a->RemoveBanner();
}
void TamskAdHandler::showMREC() {
    if (AdCalls* a = ads()) a->showBigBanner();
}
void TamskAdHandler::hideMREC() {
    if (AdCalls* a = ads()) a->hideBigBanner();
}
void TamskAdHandler::showSuccessInterstitial() {
    AdCalls* a = ads();
    // Interstitials are stopped here when the ads were removed; the banner calls above leave that
    // decision to AdCalls.
    if (a && !a->adsRemoved()) a->showInterstitial();
}
void TamskAdHandler::showPlayButtonInterstitial() { showSuccessInterstitial(); }
void TamskAdHandler::showExitInterstitial() { showSuccessInterstitial(); }
void TamskAdHandler::showFailureInterstitial() { showSuccessInterstitial(); }
void TamskAdHandler::showPauseInterstitial() { showSuccessInterstitial(); }

void TamskAdHandler::RunOnStart(plat::World& world) {
    // The callback holds the world by reference and sits in that same world's quit list, so it
    // must not be copied to anything that outlives the world.
    world.onQuit.push_back([&world] { Quit(world); });
}

void TamskAdHandler::Quit(plat::World& world) { Analytics::LogEvent("GameExitted", world.sceneName(), 1); }

// The category becomes the event's name and eventName the name of its single numeric parameter.
// Quitting in a scene called "Menu" therefore sends "GameExitted" with the parameter Menu = 1.
void Analytics::LogEvent(const std::string& eventCategory, const std::string& eventName, float value) {
    plat::AnalyticsParam p;
    p.name = eventName;
    p.number = value;
    send(eventCategory, std::move(p));
}

void Analytics::LogLevelStart(const std::string& SceneSequnce) {
    plat::AnalyticsParam p;
    p.name = plat::analytics_names::kLevel;
    p.text = SceneSequnce;
    // Marks the value as text; without it the parameter would not be told apart from a numeric one
    // such as LogEvent builds.
    p.isText = true;
    send(plat::analytics_names::kLevelStart, std::move(p));
}

// Reports the end of a level, with the scene under kLevelName, whereas LogLevelStart uses kLevel.
void Analytics::LogGamePlay(const std::string& SceneSequnce) {
    plat::AnalyticsParam p;
    p.name = plat::analytics_names::kLevelName;
    p.text = SceneSequnce;
    p.isText = true;
    send(plat::analytics_names::kLevelEnd, std::move(p));
}

void AnalyticsInit::Start() {
    plat::AnalyticsSink* sink = plat::AnalyticsSink::defaultInstance();
    if (!sink) return;
    // Queue, scene and handle are taken here, on the main thread, because the callback runs on
    // another thread and must not reach into the component.
    plat::MainQueue* queue = &world().mainQueue();
    const plat::MainQueue::Scope scene = queue->scene();
    const plat::ComponentHandle self = handle();
    sink->checkDependencies([sink, queue, scene, self](plat::DependencyStatus status) {
        // On the service's thread: only the switch, which any thread may turn. The rest is
        // the main thread's, and only while this scene plays.
        if (status == plat::DependencyStatus::Available) sink->setCollectionEnabled(true);
        queue->post(scene, [sink, self, status] {
            // The component may be gone by the time the posted step runs, so it is looked up
            // through its handle and a null result ends the step.
            auto* me = self.as<AnalyticsInit>();
            if (!me) return;
            if (status == plat::DependencyStatus::Available) me->app = sink;
            else me->world().log().debug("Could not resolve all analytics dependencies: unavailable");
        });
    });
}

}  // namespace game
