#include "levels/foodcourt/burger.h"

#include <cstdio>

#include "interaction/drop_zone_drag.h"
#include "interaction/effects.h"
#include "interaction/kit.h"
#include "platform/services/device.h"
#include "platform/view/animator.h"
#include "platform/view/sprite.h"

namespace game {

using plat::Ease;
namespace Tween = plat::Tween;

namespace {

constexpr int kBurgerDecoration = 7;

// How much of the patty turns each pass of the frying.
constexpr float kFryStep = 0.005f;

template <class... Effects>
void attach(plat::World& w, const char* name) {
    if (plat::GameObject* o = obj(w, name)) (o->addComponent<Effects>(), ...);
}

void playClip(plat::World& w, const char* name, const char* clip) {
    plat::GameObject* o = obj(w, name);
    if (!o) return;
    if (auto* a = o->getComponent<plat::Animator>()) {
        a->setEnabled(true);
        a->play(clip);
    } else {
        w.log().warning("\"" + std::string(name) + "\" has no animator to play " + clip);
    }
}

float alphaOf(plat::World& w, const char* name) {
    auto* s = sprite(w, name);
    return s ? s->color.a : 0;
}

// White, with the alpha moved by `by` and kept as it comes out (no clamping).
void nudgeAlpha(plat::World& w, const char* name, float by) {
    if (auto* s = sprite(w, name)) s->color = {1, 1, 1, s->color.a + by};
}

}  // namespace

const plat::StepTableBase* Burger::steps() const {
    static const plat::StepTable<Burger> t{
        {"AddDragKnife", &Burger::AddDragKnife}, {"KnifeCut1", &Burger::KnifeCut1},
        {"BurgerDrop", &Burger::BurgerDrop},     {"BgTwoOn", &Burger::BgTwoOn},
        {"AddDragLighter", &Burger::AddDragLighter}, {"LighterBack", &Burger::LighterBack},
        {"AddDragPan", &Burger::AddDragPan},     {"AddDragOil", &Burger::AddDragOil},
        {"AddOil", &Burger::AddOil},             {"StartOil", &Burger::StartOil},
        {"OilBack", &Burger::OilBack},           {"OilOut", &Burger::OilOut},
        {"AddDragMeat", &Burger::AddDragMeat},   {"AddDragMeat2", &Burger::AddDragMeat2},
        {"Bg2Off", &Burger::Bg2Off},             {"AddDragMeat3", &Burger::AddDragMeat3},
        {"NextCome", &Burger::NextCome},         {"clickNext", &Burger::clickNext},
        {"MeatAgain", &Burger::MeatAgain},       {"A", &Burger::startA}};
    return &t;
}

void Burger::Start() {
    check = false;
    plat::World& w = world();
    if (plat::GameObject* knife = obj(w, "knife"))
        w.tween(*knife, Tween::move().x(3.6f).y(-1.67f).time(1).ease(Ease::linear).then("AddDragKnife", gameObject().handle()));
}

void Burger::Update() {
    plat::World& w = world();
    w.device().setOrientation(plat::Orientation::LandscapeLeft);
    // The timer has run out: the cooked patty may go to the plate, once.
    if (alphaOf(w, "knifeee") < 0 && !check) {
        w.runAfter(gameObject(), "AddDragMeat2", 2);
        check = true;
    }
}

void Burger::AddDragKnife() { attach<ItemsThrowDrag, ButtonEffect>(world(), "knife"); }

// The cutting stroke, right through the bun.
void Burger::KnifeCut1() {
    plat::World& w = world();
    if (plat::GameObject* knife = obj(w, "knife"))
        w.tween(*knife, Tween::move().x(-1.17f).y(-2.11f).time(2).ease(Ease::linear).then("BurgerDrop", gameObject().handle()));
}

void Burger::BurgerDrop() {
    plat::World& w = world();
    sound(w, "task1");
    sound(w, "task");
    particles(w, "Particle1");
    playClip(w, "Burger2", "burgerdrop");
    if (plat::GameObject* knife = obj(w, "knife"))
        w.tween(*knife, Tween::move().x(-7.84f).y(-1.59f).time(1).delay(1).ease(Ease::linear).then("BgTwoOn", gameObject().handle()));
}

void Burger::BgTwoOn() {
    plat::World& w = world();
    if (plat::GameObject* bg = Bg2.get()) bg->setActive(true);
    playClip(w, "blackbg", "bganim");
    w.runAfter(gameObject(), "AddDragLighter", 2.5);
}

void Burger::AddDragLighter() { attach<ItemsThrowDrag, ButtonEffect>(world(), "Lighter"); }

void Burger::LighterBack() {
    plat::World& w = world();
    if (plat::GameObject* lighter = obj(w, "Lighter"))
        w.tween(*lighter, Tween::move().x(6.2f).y(-1.73f).time(1).delay(1).ease(Ease::linear).then("AddDragPan", gameObject().handle()));
    sound(w, "task2");
    sound(w, "task");
    particles(w, "Particle3");
}

void Burger::AddDragPan() { attach<ItemsThrowDrag, ButtonEffect>(world(), "Pan"); }

void Burger::AddDragOil() { attach<ItemsThrowDrag, ScaleBtnEffect>(world(), "Oil"); }

// The bottle tips over the pan.
void Burger::AddOil() {
    plat::World& w = world();
    if (plat::GameObject* oil = obj(w, "Oil"))
        w.tween(*oil, Tween::rotate().z(-70).time(1).delay(0.7f).ease(Ease::linear).then("StartOil", gameObject().handle()));
}

// The oil runs; the pool in the pan keeps growing a while after the bottle stops pouring.
void Burger::StartOil() {
    plat::World& w = world();
    particles(w, "OilParticle");
    sound(w, "PouringSound");
    if (plat::GameObject* layer = obj(w, "OilL")) w.tween(*layer, Tween::scale().x(1).y(1).time(2).delay(1).ease(Ease::linear));
    w.runAfter(gameObject(), "OilBack", 1.8);
}

void Burger::OilBack() {
    plat::World& w = world();
    stopParticles(w, "OilParticle");
    stopSound(w, "PouringSound");
    if (plat::GameObject* oil = obj(w, "Oil"))
        w.tween(*oil, Tween::rotate().z(0).time(1).delay(1).ease(Ease::linear).then("OilOut", gameObject().handle()));
}

void Burger::OilOut() {
    plat::World& w = world();
    if (plat::GameObject* oil = obj(w, "Oil")) w.tween(*oil, Tween::move().x(6.2f).time(1).delay(0.3f).ease(Ease::linear));
    if (plat::GameObject* plate = obj(w, "Plate2"))
        w.tween(*plate, Tween::move().x(-4.5f).y(-2.31f).local().time(1).delay(0.8f).ease(Ease::linear).then("AddDragMeat", gameObject().handle()));
}

void Burger::AddDragMeat() {
    attach<ItemsThrowDrag>(world(), "Meat");
    show(world(), "Arrow1");
}

plat::Sequence Burger::A() {
    plat::World& w = world();
    co_await plat::waitSeconds(1);
    char line[32];
    std::snprintf(line, sizeof line, "%g", w.time());
    w.log().debug(line);
    // Stored as it comes out: the cooked patty ends a hair over 1 and the timer under 0.
    while (alphaOf(w, "Meat2") < 1) {
        nudgeAlpha(w, "Meat2", kFryStep);
        nudgeAlpha(w, "Meat", -kFryStep);
        nudgeAlpha(w, "knifeee", -kFryStep);
        co_await plat::waitSeconds(0.01);
    }
}

void Burger::startA() { world().startSequence(*this, A()); }

void Burger::MeatAgain() { startA(); }

void Burger::AddDragMeat2() {
    attach<ItemsThrowDrag>(world(), "Meat2");
    show(world(), "Arrow2");
}

void Burger::Bg2Off() {
    plat::World& w = world();
    if (plat::GameObject* bg = Bg3.get()) bg->setActive(true);
    if (plat::GameObject* bg = Bg2.get()) bg->setActive(false);
    playClip(w, "blackbg2", "bganim");
    w.runAfter(gameObject(), "AddDragMeat3", 3.5);
}

void Burger::AddDragMeat3() {
    attach<ItemsThrowDrag>(world(), "Meat3");
    show(world(), "Arrow3");
}

void Burger::NextCome() {
    plat::World& w = world();
    if (plat::GameObject* next = obj(w, "Next")) w.tween(*next, Tween::move().x(3.5f).y(-2.33f).time(5).ease(Ease::linear));
}

void Burger::clickNext() { world().loadScene(kBurgerDecoration); }

}  // namespace game
