/*
 * Plays and stops sounds by the name of the object carrying them, through one controller made on
 * first use and kept across scene loads.
 */
#include "shell/keepers/sound.h"

#include "platform/services/audio_source.h"

namespace game {

SoundController* SoundController::inst = nullptr;

SoundController& SoundController::Inst(plat::World& w) {
    // A controller belonging to another world does not serve this one, so a new one replaces it.
    if (!inst || &inst->world() != &w) {
        plat::GameObject& o = w.create("SoundController");
        w.keepAcrossLoads(o);
        inst = o.addComponent<SoundController>();
    }
    return *inst;
}

void SoundController::SoundPlaying(const std::string& SName) {
    plat::GameObject* o = world().find(SName);
    if (!o) return;
    // A sound already playing goes on instead of starting over.
    if (auto* a = o->getComponent<plat::AudioSource>(); a && !a->isPlaying()) a->play();
}

void SoundController::SoundStop(const std::string& SName) {
    plat::GameObject* o = world().find(SName);
    if (!o) return;
    if (auto* a = o->getComponent<plat::AudioSource>(); a && a->isPlaying()) a->stop();
}

void SoundController::OnDestroy() {
    if (inst == this) inst = nullptr;
}

}  // namespace game
