/*
 * Runs the timed loading screen and the hand-offs around it. A level choice is stored in
 * GameManager's SelectionJ, and half a second later the loading scene opens. Loading::Start reads
 * that number to prepare the scene, then two chained bar tweens lead to loading the same number.
 * SelectionJ must therefore be set before the loading scene starts and stay unchanged until the
 * bar is full.
 */
#include "shell/screens/loading.h"

#include "interaction/grown_up_gate.h"
#include "interaction/kit.h"
#include "monetisation/ad_facade.h"
#include "platform/data/registry.h"
#include "platform/services/device.h"
#include "platform/view/ui.h"
#include "state/deployment.h"
#include "state/deployment.h"
#include "state/game_manager.h"

namespace game {

namespace {
plat::UIImage* imageOf(const plat::ObjectHandle& h) {
    plat::GameObject* o = h.get();
    return o ? o->getComponent<plat::UIImage>() : nullptr;
}
}  // namespace

AT_CAST(Loading)  // the bar and the pictures are the scene's references; nothing is found by name

const plat::StepTableBase* Loading::steps() const {
    static const plat::StepTable<Loading> table{AT_STEP(FillBarFilling), AT_STEP(ComplateLoading)};
    return &table;
}

void Loading::bind(plat::TypeBuilder<Loading>& t) {
    t.field("fillBar", &Loading::fillBar).field("loading", &Loading::loading).field("loadingAd", &Loading::loadingAd);
}

void Loading::Start() {
    // The scene the bar leads to gets its pictures drawn ahead while the bar fills.
    w().prepareScene(GameManager::Instance().SelectionJ);
    plat::World& w = world();
    w.camera().aspect = 1.5f;
    // Only the online case swaps the captions; offline, both keep the state the scene gave them.
    if (w.device().reachability() != plat::Reachability::NotReachable) {
        if (auto* ad = imageOf(loadingAd)) ad->setEnabled(true);
        if (auto* plain = imageOf(loading)) plain->setEnabled(false);
    }
    FillBarFilling();
    TamskAdHandler::showBanner();
    TamskAdHandler::showMREC();
}

void Loading::FillBarFilling() {
    plat::UIImage* bar = imageOf(fillBar);
    if (!bar) {
        world().log().warning("the loading screen has no fill bar");
        return;
    }
    bar->fill = 0;
    // The second half starts before the interstitial is asked for, so the bar keeps time.
    world().tweens().fill(bar->handle(), 0.5f, 2.0f, handle(), [this] {
        ComplateLoading();
        TamskAdHandler::showSuccessInterstitial();
    });
}

void Loading::ComplateLoading() {
    plat::UIImage* bar = imageOf(fillBar);
    if (!bar) return;
    // Continues from 0.5 to 1.0. The scene change sits in this callback, so the MREC is hidden
    // before the next scene loads.
    world().tweens().fill(bar->handle(), 1.0f, 2.0f, handle(), [this] {
        TamskAdHandler::hideMREC();
        world().loadScene(GameManager::Instance().SelectionJ);
    });
}

const plat::StepTableBase* NextSceneCalling::steps() const {
    static const plat::StepTable<NextSceneCalling> table{
        AT_STEP(CAllingnextScene2), AT_STEP(rate_us), AT_STEP(SelectAscene)};
    return &table;
}

void NextSceneCalling::Start() { Analytics::LogGamePlay(world().sceneName()); }

void NextSceneCalling::SelectAscene(int temp) {
    GameManager::Instance().SelectionJ = temp;
    // The step is named by a string, so it must match the entry in steps() if the method is
    // renamed.
    world().runAfter(gameObject(), "CAllingnextScene2", 0.5);
}

void NextSceneCalling::CAllingnextScene2() { world().loadScene(kLoading); }

void NextSceneCalling::rate_us() {
    world().log().debug("rate");
    const std::string& url = deployment(world()).store.rateUs;
    if (!url.empty()) linkOut(world(), url);
}

void SplashPanel::Start() {
    // The world is passed as a parameter, not captured: the lambda is a temporary, and its
    // captures would be gone when the coroutine resumes after the wait.
    world().startSequence(*this, [](plat::World& w) -> plat::Sequence {
        co_await plat::waitSeconds(3);
        w.loadScene(kLevelSelection);
    }(world()));
}

}  // namespace game
