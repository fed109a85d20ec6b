#include "shell/selection.h"

#include "interaction/kit.h"
#include "platform/services/device.h"
#include "platform/services/prefs.h"
#include "platform/view/ui.h"
#include "state/game_manager.h"

namespace game {

AT_STEPS_INT(SelectionS, (), (LoadingScene))

void SelectionS::Start() {
    plat::World& w = world();
    w.camera().aspect = 1.5f;
    for (int n = 1; n <= 5; ++n) {
        if (w.prefs().getInt("L" + std::to_string(n + 1), 0) != 1) continue;
        size_t i = static_cast<size_t>(n - 1);
        if (auto* b = Lock[i].get())
            if (auto* ui = b->getComponent<plat::UIButton>()) ui->interactable = true;
        if (auto* l = lockImage[i].get()) l->setActive(false);
        if (auto* o = overlay[i].get()) o->setActive(false);
    }
}

void SelectionS::onUpdate() {
    if (w().backReleased()) w().loadScene(kMainMenu);
}

void SelectionS::LoadingScene(int i) {
    GameManager::Instance().SelectionJ = i;
    world().loadScene(kLoading);
}

}  // namespace game
