#include "shell/screens/main_menu.h"

#include "shell/screens/parent_corner.h"

#include "interaction/grown_up_gate.h"
#include "interaction/kit.h"
#include "monetisation/ad_facade.h"
#include "monetisation/cross_promotion.h"
#include "platform/data/registry.h"
#include "platform/sdk/ad_network.h"
#include "platform/services/audio_source.h"
#include "platform/services/device.h"
#include "platform/services/prefs.h"
#include "platform/view/ui.h"
#include "state/deployment.h"

namespace game {

using plat::Ease;
namespace Tween = plat::Tween;

AT_CAST(MainMenu,
        "bgS", "play", "rate", "PrivacyPolicies", "MoreGames", "MoreGamesPanel", "MoreGamesShield", "pop", "PopDim",
        "PolicyAdsHouse", "PolicyAdsNone", "PolicyPromo", "PolicyNoPromo")

const plat::StepTableBase* MainMenu::steps() const {
    static const plat::StepTable<MainMenu> table{
        AT_STEP(ShowBanner), AT_STEP(clickPlay), AT_STEP(clickRate), AT_STEP(Yes), AT_STEP(No),
        AT_STEP(PrivacyPolicy), AT_STEP(CloseBtn), AT_STEP(ParentCornerBtn), AT_STEP(MoreGames),
        AT_STEP(CloseMoreGames)};
    return &table;
}

void MainMenu::bind(plat::TypeBuilder<MainMenu>& t) {
    t.field("Policy", &MainMenu::Policy).field("CloseBtns", &MainMenu::CloseBtns);
}

void MainMenu::Start() {
    w().prepareScene(kLevelSelection);  // what play opens, drawn ahead
    plat::World& w = world();
    w.device().setFullScreen(false);
    if (plat::GameObject* music = obj(w, "bgS"))
        if (auto* a = music->getComponent<plat::AudioSource>(); a && !a->isPlaying()) a->play();
    check = true;
    // The "more games" button shows only when there are games to show and ads are not removed.
    if (plat::GameObject* more = w.find("MoreGames"))
        if (deployment(w).crossPromotion.empty() || w.prefs().getInt("removeads") == 1) more->setActive(false);
    privacyCardForThisLaunch();
    w.runAfter(gameObject(), "ShowBanner", 1.0);
    TamskAdHandler::initializeSDK(true);
}

// The privacy card says what is true of this launch: the words of the ad network that serves
// it (removed ads still allow a rewarded one, so the network's words stay), and the note about
// our other games only when their pictures are fetched.
void MainMenu::privacyCardForThisLaunch() {
    plat::World& w = world();
    const auto* networks = w.provided<plat::ads::Networks>();
    const std::string network = networks ? networks->name : "none";
    bool told = false;
    for (const auto& [name, words] : {std::pair{"house", "PolicyAdsHouse"}, {"none", "PolicyAdsNone"}})
        if (plat::GameObject* o = w.find(words)) {
            o->setActive(network == name);
            told = told || network == name;
        }
    if (!told) w.log().warning("the privacy card has no words for the ad network \"" + network + "\"");
    const bool promoted = !deployment(w).crossPromotion.empty();
    if (plat::GameObject* promo = w.find("PolicyPromo")) promo->setActive(promoted);
    if (plat::GameObject* plain = w.find("PolicyNoPromo")) plain->setActive(!promoted);
}

void MainMenu::onUpdate() {
    plat::World& w = world();
    if (check && w.backReleased() && !grownUpGateOpen(w) && !parentCornerOpen(w)) {
        check = false;
        if (plat::GameObject* pop = obj(w, "pop"))
            w.tween(*pop, Tween::move().x(0).y(0).time(1.5f).ease(Ease::easeOutElastic));
        menuButtons(false);
        // The menu behind the pop-up dims, as behind the privacy panel.
        if (plat::GameObject* dim = obj(w, "PopDim")) dim->setActive(true);
    }
}

void MainMenu::menuButtons(bool on) {
    plat::World& w = world();
    enableButton(w, "play", on);
    enableButton(w, "rate", on);
    for (const char* name : {"PrivacyPolicies", "MoreGames"})
        if (plat::GameObject* p = w.find(name))
            if (auto* b = p->getComponent<plat::UIButton>()) b->interactable = on;
}

void MainMenu::ShowBanner() { TamskAdHandler::showBanner(); }

void MainMenu::clickPlay() {
    Analytics::LogLevelStart("MainMenu");
    world().loadScene(kLevelSelection);
}

void MainMenu::clickRate() {
    const std::string& url = deployment(world()).store.page;
    if (url.empty()) world().log().debug("the store page could not be opened");
    else linkOut(world(), url);
}

void MainMenu::Yes() { world().device().quit(); }

void MainMenu::No() {
    plat::World& w = world();
    check = true;
    if (plat::GameObject* pop = obj(w, "pop"))
        w.tween(*pop, Tween::move().x(10.6f).y(0).time(1.5f).ease(Ease::easeOutElastic));
    menuButtons(true);
    if (plat::GameObject* dim = obj(w, "PopDim")) dim->setActive(false);
}

void MainMenu::PrivacyPolicy() {
    if (auto* p = Policy.get()) p->setActive(true);
    if (auto* c = CloseBtns.get()) c->setActive(true);
    check = false;
    menuButtons(false);
}

void MainMenu::CloseBtn() {
    if (auto* p = Policy.get()) p->setActive(false);
    if (auto* c = CloseBtns.get()) c->setActive(false);
    menuButtons(true);
    check = true;
}

// The parent corner, behind the grown-up gate; only from the idle menu.
void MainMenu::ParentCornerBtn() {
    plat::World& w = world();
    if (!check) return;
    askGrownUp(w, [&w] { openParentCorner(w); });
}

// Our other games are for grown-ups: the panel opens behind the grown-up gate, and only from
// the idle menu.
void MainMenu::MoreGames() {
    plat::World& w = world();
    if (!check) return;
    askGrownUp(w, [self = gameObject().handle()] {
        if (plat::GameObject* o = self.get())
            if (auto* menu = o->getComponent<MainMenu>()) menu->openMoreGames();
    });
}

void MainMenu::openMoreGames() {
    if (auto* cp = gameObject().getComponent<CrossPromotion>()) cp->CallCrossPromoAd();
    check = false;
    menuButtons(false);
}

void MainMenu::CloseMoreGames() {
    plat::World& w = world();
    if (plat::GameObject* panel = w.find("MoreGamesPanel")) panel->setActive(false);
    // The shield is ready for the next opening.
    if (plat::GameObject* shield = w.find("MoreGamesShield")) shield->setActive(true);
    menuButtons(true);
    check = true;
}

}  // namespace game
