#pragma once
// What the food court's kitchens share: the cheer of a piece of work done, and the oil bottle
// "Oil". Carried over the pan the bottle tips, pours (the oil runs and the pool in the pan,
// "OilL", grows on a little after the bottle stops), stands up again and the kitchen's own
// "OilOut" sends it away.
#include <string_view>

#include "interaction/controller.h"

namespace game::kitchen {

// A piece of the work is done: its own chime, the shared "task" chime and a burst of sparkles.
inline void cheer(plat::World& w, std::string_view chime, std::string_view sparkles) {
    sound(w, chime);
    sound(w, "task");
    particles(w, sparkles);
}

// The bottle tips to `angle` degrees in a second, after `delay` s; then `pour` runs.
template <class T>
void tipOil(Controller<T>& c, float angle, float delay, const char* pour) {
    c.tweenNamed("Oil", plat::Tween::rotate().z(angle).time(1).delay(delay).ease(plat::Ease::linear)
                            .then(pour, c.gameObject().handle()));
}

// The oil runs for 1.8 s, then "OilBack"; the pool grows for 2 s from a second on.
template <class T>
void pourOil(Controller<T>& c) {
    plat::World& w = c.w();
    particles(w, "OilParticle");
    sound(w, "PouringSound");
    c.tweenNamed("OilL", plat::Tween::scale().x(1).y(1).time(2).delay(1).ease(plat::Ease::linear));
    c.after(1.8, "OilBack");
}

// The oil stops and, a second later, the bottle stands up in a second; then "OilOut".
template <class T>
void standOilUp(Controller<T>& c) {
    plat::World& w = c.w();
    stopParticles(w, "OilParticle");
    stopSound(w, "PouringSound");
    c.tweenNamed("Oil", plat::Tween::rotate().z(0).time(1).delay(1).ease(plat::Ease::linear).then("OilOut", c.gameObject().handle()));
}

}  // namespace game::kitchen
