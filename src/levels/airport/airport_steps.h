#pragma once
// Small pieces the airport levels' steps share: the animator of a named object (the
// traveller's walk, the belt), and handing a thing to the child to carry.
#include <string>
#include <string_view>

#include "interaction/drop_zone_drag.h"
#include "interaction/effects.h"
#include "interaction/kit.h"
#include "platform/view/animator.h"

namespace game {

// Enables the object's animator and plays the state from its start.
inline void playAnimation(plat::World& w, std::string_view name, const std::string& state) {
    if (plat::GameObject* o = obj(w, name)) {
        if (auto* a = o->getComponent<plat::Animator>()) {
            a->setEnabled(true);
            a->play(state);
        } else {
            w.log().warning("\"" + std::string(name) + "\" has no animator to play " + state);
        }
    }
}

// Disables it: the picture stays as the last frame left it.
inline void stopAnimation(plat::World& w, std::string_view name) {
    if (plat::GameObject* o = obj(w, name))
        if (auto* a = o->getComponent<plat::Animator>()) a->setEnabled(false);
}

// The named object may now be carried to its drop zone; with a wobble that says "take me".
inline void offerToCarry(plat::World& w, std::string_view name, bool wobble) {
    if (wobble) attach<ItemsThrowDrag, ButtonEffect>(w, name);
    else attach<ItemsThrowDrag>(w, name);
}

}  // namespace game
