#include "shell/screens/selection.h"

#include "interaction/effects.h"
#include "interaction/kit.h"
#include "platform/services/device.h"
#include "platform/services/prefs.h"
#include "platform/view/ui.h"
#include "shell/keepers/play_time.h"
#include "state/game_manager.h"
#include "state/trip.h"

namespace game {

const plat::StepTableBase* SelectionS::steps() const {
    static const plat::StepTable<SelectionS> table{AT_STEP(LoadingScene), AT_STEP(LockedCard)};
    return &table;
}
// The cards are laid out from the trip when the scene is read, so they are always there.
AT_CAST(SelectionS, "LockedSound")

namespace {
bool isOpen(plat::World& w, const Level& level, size_t i) { return i == 0 || w.prefs().getInt(level.key, 0) == 1; }
}  // namespace

void SelectionS::Awake() {
    plat::World& w = world();
    w.camera().aspect = 1.5f;
    const std::vector<Level>& levels = trip(w).levels;
    for (size_t i = 1; i < levels.size(); ++i) {
        if (!isOpen(w, levels[i], i)) continue;
        const int n = static_cast<int>(i + 1);
        if (auto* b = w.find(levels[i].key))
            if (auto* ui = b->getComponent<plat::UIButton>()) ui->interactable = true;
        if (auto* l = w.find(named("Lock", n) + "Picture")) l->setActive(false);
        if (auto* o = w.find(named("Shade", n))) o->setActive(false);
    }
    restOnTheMap(w);  // time for a rest: the map is asleep from its first frame
}

void SelectionS::Start() {
    w().prepareScene(kLoading);  // every card opens the loading screen
    plat::World& w = world();
    // "Tap here": the newest open level pulses, not always the first.
    const std::vector<Level>& levels = trip(w).levels;
    const Level* newest = nullptr;
    for (size_t i = 0; i < levels.size(); ++i)
        if (isOpen(w, levels[i], i)) newest = &levels[i];
    if (!newest || restShowing(w)) return;  // asleep, no card calls
    if (plat::GameObject* card = obj(w, newest->key)) card->addComponent<ScaleBtnEffect>();
}

void SelectionS::LockedCard(int level) {
    plat::World& w = world();
    if (level < 2 || level > static_cast<int>(trip(w).levels.size())) return;
    // One shake at a time, so the padlock always comes back to its place.
    if (plat::GameObject* lock = w.find(named("Lock", level) + "Picture"); lock && w.tweens().tweensOf(*lock).empty())
        w.tween(*lock, plat::Tween::punch().x(0.12f).time(0.5f));
    sound(w, "LockedSound");
}

void SelectionS::onUpdate() {
    if (w().backReleased()) w().loadScene(kMainMenu);
}

void SelectionS::LoadingScene(int i) {
    GameManager::Instance().SelectionJ = i;
    world().loadScene(kLoading);
}

}  // namespace game
