/*
 * Looks up a scene object by name, takes one component from it and acts on it, so a scene's steps
 * can be short calls on names. The lookups go through obj, which warns when the name is missing;
 * the caller then does nothing. No pointer is kept between calls, so a call works on whatever
 * bears the name at that moment. The last functions deal with scenes and progress: they store a
 * level's key and lead back to level selection.
 */
#include "interaction/kit.h"

#include "platform/input/collider.h"

#include "interaction/effects.h"
#include "platform/services/audio_source.h"
#include "platform/services/prefs.h"
#include "platform/view/animator.h"
#include "platform/view/particles.h"
#include "state/game_manager.h"

namespace game {

plat::GameObject* obj(plat::World& w, std::string_view name) {
    plat::GameObject* o = w.find(name);
    if (!o) w.log().warning("the scene has no object named \"" + std::string(name) + "\"");
    return o;
}

void playAnimation(plat::World& w, std::string_view name, const std::string& state) {
    plat::GameObject* o = obj(w, name);
    if (!o) return;
    if (auto* a = o->getComponent<plat::Animator>()) {
        // stopAnimation may have left the animator disabled, so it is switched on before the state
        // is played.
        a->setEnabled(true);
        a->play(state);
    } else {
        w.log().warning("\"" + std::string(name) + "\" has no animator to play " + state);
    }
}

// A missing object is still warned about by obj, but a missing animator is passed over: there is
// nothing to stop.
void stopAnimation(plat::World& w, std::string_view name) {
    if (plat::GameObject* o = obj(w, name))
        if (auto* a = o->getComponent<plat::Animator>()) a->setEnabled(false);
}

plat::SpriteRenderer* sprite(plat::World& w, std::string_view name) {
    plat::GameObject* o = obj(w, name);
    if (!o) return nullptr;
    auto* s = o->getComponent<plat::SpriteRenderer>();
    if (!s) w.log().warning("\"" + std::string(name) + "\" has no sprite");
    return s;
}

// Replaces the whole colour, so show and hide also wipe an earlier tint: a red sprite hidden and
// shown again comes back white.
void tint(plat::World& w, std::string_view name, plat::Color c) {
    if (auto* s = sprite(w, name)) s->color = c;
}
void show(plat::World& w, std::string_view name) { tint(w, name, {1, 1, 1, 1}); }
void hide(plat::World& w, std::string_view name) { tint(w, name, {1, 1, 1, 0}); }

void setFrame(plat::World& w, std::string_view name, std::string_view frame) {
    if (auto* s = sprite(w, name)) s->setFrame(frame);
}

void setOrder(plat::World& w, std::string_view name, int order) {
    if (auto* s = sprite(w, name)) s->sortingOrder = order;
}

void sound(plat::World& w, std::string_view name) {
    plat::GameObject* o = obj(w, name);
    if (!o) return;
    if (auto* a = o->getComponent<plat::AudioSource>()) a->play();
    else w.log().warning("\"" + std::string(name) + "\" has no audio source");
}

void stopSound(plat::World& w, std::string_view name) {
    if (plat::GameObject* o = obj(w, name))
        if (auto* a = o->getComponent<plat::AudioSource>()) a->stop();
}

void particles(plat::World& w, std::string_view name) {
    plat::GameObject* o = obj(w, name);
    if (!o) return;
    if (auto* p = o->getComponent<plat::ParticleSystem>()) p->play();
    else w.log().warning("\"" + std::string(name) + "\" has no particle system");
}

void stopParticles(plat::World& w, std::string_view name) {
    if (plat::GameObject* o = obj(w, name))
        if (auto* p = o->getComponent<plat::ParticleSystem>()) p->stop();
}

void stopTweens(plat::World& w, std::string_view name) {
    if (plat::GameObject* o = obj(w, name)) w.tweens().stop(*o);
}
void pauseTweens(plat::World& w, std::string_view name) {
    if (plat::GameObject* o = obj(w, name)) w.tweens().pause(*o);
}
void resumeTweens(plat::World& w, std::string_view name) {
    if (plat::GameObject* o = obj(w, name)) w.tweens().resume(*o);
}

void enableButton(plat::World& w, std::string_view name, bool on) {
    plat::GameObject* o = obj(w, name);
    if (!o) return;
    if (auto* b = o->getComponent<plat::Button>()) b->setEnabled(on);
    else w.log().warning("\"" + std::string(name) + "\" has no button");
}

void enableColumnButton(plat::World& w, std::string_view name, bool on) {
    enableButton(w, name, on);
    if (plat::GameObject* o = obj(w, name))
        if (auto* c = o->getComponent<plat::BoxCollider2D>()) c->setEnabled(on);
}

void downArrow(plat::World& w, float pX, float pY) {
    plat::GameObject* arrow = obj(w, "Arrow");
    if (!arrow) return;
    hide(w, "Arrow");
    // Old tweens and effects go before the arrow is placed, or a running tween could carry it off
    // again. The new effect is added last, when the arrow already stands at (pX, pY).
    w.tweens().stop(*arrow);
    arrow->destroyComponent<DownArrowEffect>();
    arrow->destroyComponent<LeftArrowEffect>();
    arrow->setPosition({pX, pY, 0});
    arrow->addComponent<DownArrowEffect>();
    show(w, "Arrow");
}

bool inShellScene(const plat::World& w) {
    const std::string& name = w.sceneName();
    return name == kMainMenu || name == kLevelSelection || name == kLoading;
}

void openLevel(plat::World& w, const std::string& key) {
    // A key never stored reads as 0 and gets the 1; a key that already holds another number is
    // left as it is.
    if (w.prefs().getInt(key, 0) == 0) {
        // A write that fails keeps the key for the rest of the run; the store says why, once.
        w.prefs().setInt(key, 1);
        w.log().debug("kuch");
    }
}

void finishLevel(plat::World& w, const std::string& key) {
    openLevel(w, key);
    // The target is set before the loading scene is requested, so it is in place when that scene
    // starts. Replaying a level stores nothing new but still takes this way back.
    GameManager::Instance().SelectionJ = w.sceneIndexOf(kLevelSelection);
    w.loadScene(kLoading);
}

}  // namespace game
