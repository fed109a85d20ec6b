/*
 * Starts one endless back-and-forth tween per effect, on the object the component sits on. The
 * arrow moves take their target from the position found at Start, so the object has to be placed
 * first.
 */
#include "interaction/effects.h"

namespace game {

using plat::Ease;
using plat::LoopType;
namespace Tween = plat::Tween;

void ButtonEffect::Start() {
    plat::GameObject& o = gameObject();
    plat::Vec3 e = o.localEulerAngles();
    // From z 0 the object jumps to 5 and then swings 10 degrees to -5, about 0.22 seconds each way
    // at speed 45.
    o.setLocalEulerAngles({e.x, e.y, e.z + 5});
    world().tween(o, Tween::rotate().z(-5).speed(45).ease(Ease::linear).loop(LoopType::PingPong));
}

void ScaleBtnEffect::Start() {
    world().tween(gameObject(), Tween::scale().x(1.1f).y(1.1f).time(0.5f).ease(Ease::easeOutElastic).loop(LoopType::PingPong));
}

void DownArrowEffect::Start() {
    plat::Vec3 p = gameObject().position();
    world().tween(gameObject(), Tween::move().to({p.x, p.y - 0.2f, 0}).time(0.5f).ease(Ease::easeOutSine).loop(LoopType::PingPong));
}

void LeftArrowEffect::Start() {
    plat::Vec3 p = gameObject().position();
    world().tween(gameObject(), Tween::move().to({p.x + 0.2f, p.y, 0}).time(0.5f).ease(Ease::easeOutSine).loop(LoopType::PingPong));
}

void ArrowEffect::Start() {
    world().tween(gameObject(), Tween::scale().x(0.98f).speed(0.1f).ease(Ease::linear).loop(LoopType::PingPong));
}

}  // namespace game
