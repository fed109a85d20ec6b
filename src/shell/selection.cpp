/*
 * Shows which of six level cards are open, judged by the preferences, and leads on to the loading
 * screen or back to the main menu. Awake opens the cards, Start picks the one that pulses, and
 * LoadingScene and LockedCard are registered as steps that take a level or scene number.
 */
#include "shell/selection.h"

#include "interaction/effects.h"
#include "interaction/kit.h"
#include "platform/services/device.h"
#include "platform/services/prefs.h"
#include "platform/view/ui.h"
#include "state/game_manager.h"

namespace game {

AT_CAST(SelectionS,
        counted("L", 1, 6), "LockedSound")

AT_STEPS_INT(SelectionS, (), (LoadingScene, LockedCard))

void SelectionS::Awake() {
    plat::World& w = world();
    w.camera().aspect = 1.5f;
    for (int n = 1; n <= 5; ++n) {
        // The arrays begin at level 2, so n = 1 reads "L2" and opens Lock[0]. A missing key reads
        // 0 and its card is skipped.
        if (w.prefs().getInt("L" + std::to_string(n + 1), 0) != 1) continue;
        size_t i = static_cast<size_t>(n - 1);
        if (auto* b = Lock[i].get())
            if (auto* ui = b->getComponent<plat::UIButton>()) ui->interactable = true;
        if (auto* l = lockImage[i].get()) l->setActive(false);
        if (auto* o = overlay[i].get()) o->setActive(false);
    }
}

void SelectionS::Start() {
    w().prepareScene(kLoading);  // every card opens the loading screen
    plat::World& w = world();
    // "Tap here": the newest open level pulses, not always the first.
    int newest = 1;
    // The highest key holding 1 wins even across a gap: with L2 and L4 set, newest is 4.
    for (int n = 2; n <= 6; ++n)
        if (w.prefs().getInt("L" + std::to_string(n), 0) == 1) newest = n;
    if (plat::GameObject* card = obj(w, "L" + std::to_string(newest))) card->addComponent<ScaleBtnEffect>();
}

void SelectionS::LockedCard(int level) {
    if (level < 2 || level > 6) return;
    plat::World& w = world();
    // One shake at a time, so the padlock always comes back to its place.
    if (plat::GameObject* lock = lockImage[static_cast<size_t>(level - 2)].get(); lock && w.tweens().tweensOf(*lock).empty())
        w.tween(*lock, plat::Tween::punch().x(0.12f).time(0.5f));
    sound(w, "LockedSound");
}

void SelectionS::onUpdate() {
    if (w().backReleased()) w().loadScene(kMainMenu);
}

void SelectionS::LoadingScene(int i) {
    // Stored before the load because the loading screen reads it to know which scene comes next.
    GameManager::Instance().SelectionJ = i;
    world().loadScene(kLoading);
}

}  // namespace game
