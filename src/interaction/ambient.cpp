/*
 * Small behaviours for scene objects: sprites that blink, things that spin or scroll, and things
 * that answer the pointer or a trigger. The blinking and spinning ones start a sequence or a tween
 * in Start and leave the rest to the world, while the scrollers work out a new place or texture
 * offset in each Update. The dial and the draggable object store an angle or an offset on pointer
 * down that their drag handlers read, so the down has to come first.
 */
#include "interaction/ambient.h"

#include <cmath>

#include "interaction/effects.h"
#include "interaction/kit.h"
#include "platform/data/registry.h"
#include "platform/services/device.h"
#include "platform/view/particles.h"
#include "platform/view/sprite.h"

namespace game {

using plat::Ease;
using plat::LoopType;
namespace Tween = plat::Tween;

namespace {
// Sets the whole colour, so a tint on the sprite is replaced by white. Objects without a sprite
// are left alone.
void setAlpha(plat::GameObject& o, float a) {
    if (auto* s = o.getComponent<plat::SpriteRenderer>()) s->color = {1, 1, 1, a};
}
}  // namespace

void BlinkEffect::Start() {
    // The object comes in as a parameter and not as a capture: a coroutine keeps its parameters in
    // its own frame, while captures would die with this temporary lambda.
    world().startSequence(*this, [](BlinkEffect& self) -> plat::Sequence {
        for (;;) {
            setAlpha(self.gameObject(), 0);
            self.time = self.world().random().range(0.0f, 1.0f);
            co_await plat::waitSeconds(self.time);
            setAlpha(self.gameObject(), 1);
            self.time = self.world().random().range(0.0f, 1.0f);
            co_await plat::waitSeconds(self.time);
        }
    }(*this));
}

void ReadyEffect::Start() {
    world().startSequence(*this, [](ReadyEffect& self) -> plat::Sequence {
        for (;;) {
            // The first wait comes before any change, so the sprite keeps its own look for 0.2 s
            // and then blinks with a period of 0.4 s.
            co_await plat::waitSeconds(0.2);
            setAlpha(self.gameObject(), 1);
            co_await plat::waitSeconds(0.2);
            setAlpha(self.gameObject(), 0);
        }
    }(*this));
}

void LoopRotate::Start() {
    // -1080 is three whole turns (3 x 360), so an object that starts at angle 0 has the same pose
    // when the loop begins again.
    world().tween(gameObject(), Tween::rotate().z(-1080).speed(45).ease(Ease::linear).loop(LoopType::Loop));
}

void Rotation::Start() {
    plat::Vec3 e = gameObject().localEulerAngles();
    gameObject().setLocalEulerAngles({e.x, e.y, e.z + 5});
    // No loop is set here, unlike in LoopRotate: this is one long turn.
    world().tween(gameObject(), Tween::rotate().z(-15000).speed(20).ease(Ease::linear));
}

void ScrollScript::bind(plat::TypeBuilder<ScrollScript>& t) {
    t.field("speed", &ScrollScript::speed).field("direction", &ScrollScript::direction);
}

void ScrollScript::Update() {
    float dt = world().deltaTime();
    plat::Vec3 p = gameObject().position();
    // Scaling by the frame time makes the pace independent of the frame rate: speed.x 2,
    // direction.x -1 and a step of 0.5 s move it by -1. z is kept.
    gameObject().setPosition({p.x + speed.x * direction.x * dt, p.y + speed.y * direction.y * dt, p.z});
}

void Done_BGScroller::bind(plat::TypeBuilder<Done_BGScroller>& t) {
    t.field("scrollSpeed", &Done_BGScroller::scrollSpeed).field("tileSizeZ", &Done_BGScroller::tileSizeZ);
}

void Done_BGScroller::Start() { startPosition = gameObject().position(); }

void Done_BGScroller::Update() {
    // Taken from the clock and the start position, so no error builds up: at 7 s with scrollSpeed
    // 2 and tileSizeZ 10, 14 wraps to 4 and the object stands 4 left of its start. tileSizeZ must
    // not be 0, as fmod would give NaN.
    float along = static_cast<float>(std::fmod(world().time() * scrollSpeed, static_cast<double>(tileSizeZ)));
    gameObject().setPosition({startPosition.x - along, startPosition.y, startPosition.z});
}

void bgScrollling::bind(plat::TypeBuilder<bgScrollling>& t) { t.field("speed", &bgScrollling::speed); }

void bgScrollling::Start() {
    // Kept so that OnDisable can put the sprite's texture back as it was.
    if (auto* s = gameObject().getComponent<plat::SpriteRenderer>()) savedOffset = s->textureOffset;
    plat::World& w = world();
    for (const char* name : {"collision", "partical1"}) {
        plat::GameObject* o = w.find(name);
        if (!o) continue;
        if (auto* s = o->getComponent<plat::SpriteRenderer>()) s->sortingOrder = 50;
        if (auto* p = o->getComponent<plat::ParticleSystem>()) {
            p->settings.sortingOrder = 50;
            p->play();
        }
    }
}

void bgScrollling::Update() {
    // Only the fraction counts, because a whole unit of offset is one full texture: 1.5 becomes
    // 0.5.
    float x = static_cast<float>(std::fmod(world().time() * speed, 1.0));
    if (auto* s = gameObject().getComponent<plat::SpriteRenderer>()) s->textureOffset = {x, 0};
    world().log().debug("X1 :" + std::to_string(x));
}

void bgScrollling::OnDisable() {
    if (auto* s = gameObject().getComponent<plat::SpriteRenderer>()) s->textureOffset = savedOffset;
}

float RotateAxix::pointerAngle() const {
    // Angles in the world's frame (y up), the way a child sees the dial turn.
    plat::Vec3 p = world().screenToWorld(world().pointerScreen());
    plat::Vec3 o = gameObject().position();
    return std::atan2(p.y - o.y, p.x - o.x) * plat::kRad2Deg;
}

void RotateAxix::OnPointerDown() {
    world().log().debug("123");
    // Stores the gap between pointer and object, so the dial does not jump when touched: pointer
    // at 30 and object at 10 give 20, and a drag to 50 then turns it to 30.
    baseAngle = pointerAngle() - gameObject().localEulerAngles().z;
}

void RotateAxix::OnPointerDrag() {
    plat::Vec3 e = gameObject().localEulerAngles();
    gameObject().setLocalEulerAngles({e.x, e.y, pointerAngle() - baseAngle});
}

void click::OnPointerDown() {
    plat::World& w = world();
    if (auto* s = gameObject().getComponent<plat::SpriteRenderer>()) s->sortingOrder = 50;
    plat::GameObject& copy = w.instantiate(gameObject());
    copy.setPosition(gameObject().position());
    copy.destroyComponent<ScaleBtnEffect>();
    w.tweens().stop(copy);
}

void Drag::OnPointerDown() {
    plat::Vec3 p = world().screenToWorld(world().pointerScreen());
    // Keeps the grabbed point under the finger: an object at x = 3 taken at x = 2 has offset 1,
    // and with the pointer at 5 it goes to 6.
    offset = gameObject().position() - p;
    if (ActionDownEvent) ActionDownEvent();
}

void Drag::OnPointerDrag() {
    plat::Vec3 p = world().screenToWorld(world().pointerScreen()) + offset;
    gameObject().setPosition({p.x, p.y, 0});
    // Called after the move, so a listener finds the object at its new place.
    if (ActionMoveEvent) ActionMoveEvent();
}

void Drag::OnPointerUp() {
    world().device().setCursorVisible(true);
    if (ActionUpEvent) ActionUpEvent();
}

void CollisionScript::OnTriggerEnter(plat::GameObject& other) {
    plat::World& w = world();
    w.log().debug("Trigger " + gameObject().name());
    w.log().debug("Trigger " + other.name());
    // A copy of the name, since the table is searched after other has been handed to destroy.
    std::string name = other.name();
    w.destroy(other);
    struct Crack {
        const char* name;
        std::vector<const char*> systems;
    };
    static const Crack cracks[] = {
        {"crack1", {"crackParticle1", "crackParticle2"}},
        {"crack2", {"crackParticle3", "crackParticle4", "crackParticle5"}},
        {"crack3", {"crackParticle6"}},
        {"crack4", {"crackParticle7", "crackParticle8"}},
        {"crack5", {"crackParticle9"}},
        {"crack6", {"crackParticle10", "crackParticle11", "crackParticle12"}},
        {"crack7", {"crackParticle13", "crackParticle14"}},
        {"crack8", {"crackParticle15"}},
        {"crack9", {"crackParticle16"}},
        {"crack10", {"crackParticle17", "crackParticle18"}},
        {"crack11", {"crackParticle19", "crackParticle20"}},
    };
    for (const Crack& c : cracks) {
        // The whole name has to match, so "crack1" does not set off "crack10". A name outside the
        // table plays nothing, though its object has been destroyed all the same.
        if (name != c.name) continue;
        if (name == "crack1") w.log().debug("crack1*******");
        bool first = true;
        for (const char* sys : c.systems) {
            plat::GameObject* o = w.find(sys);
            // A missing object, one without particles, or a system already playing is passed over,
            // so a running burst is not started again.
            if (auto* p = o ? o->getComponent<plat::ParticleSystem>() : nullptr; p && !p->isPlaying()) p->play();
            if (name == "crack2" && first) w.log().debug("crack2");
            first = false;
        }
    }
}

}  // namespace game
