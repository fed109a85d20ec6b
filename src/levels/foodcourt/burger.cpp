#include "levels/foodcourt/burger.h"

#include <cstdio>

#include "interaction/drop_zone_drag.h"
#include "interaction/effects.h"
#include "interaction/kit.h"
#include "levels/foodcourt/kitchen.h"
#include "platform/data/registry.h"
#include "platform/view/sprite.h"

namespace game {

using plat::Ease;
namespace Tween = plat::Tween;

namespace {

constexpr std::string_view kBurgerDecoration = "BurgerDecoration";  // the food court's scenes open each other

// How much of the patty turns each pass of the frying.
constexpr float kFryStep = 0.005f;

float alphaOf(plat::World& w, const char* name) {
    auto* s = sprite(w, name);
    return s ? s->color.a : 0;
}

// White, with the alpha moved by `by` and kept as it comes out (no clamping).
void nudgeAlpha(plat::World& w, const char* name, float by) {
    if (auto* s = sprite(w, name)) s->color = {1, 1, 1, s->color.a + by};
}

}  // namespace

AT_CAST(Burger,
        "knife", "knifeee", "Burger2", "blackbg", "blackbg2", "Lighter", "Pan", "Oil", "OilL", "OilParticle", "Plate2",
        "Meat", "Meat2", "Meat3", counted("Arrow", 1, 3), "Next", "task", "task1", "task2", "PouringSound", "Particle1",
        "Particle3")

const plat::StepTableBase* Burger::steps() const {
    static const plat::StepTable<Burger> table{
        AT_STEP(AddDragKnife), AT_STEP(KnifeCut1), AT_STEP(BurgerDrop), AT_STEP(BgTwoOn), AT_STEP(AddDragLighter),
        AT_STEP(LighterBack), AT_STEP(AddDragPan), AT_STEP(AddDragOil), AT_STEP(AddOil), AT_STEP(StartOil),
        AT_STEP(OilBack), AT_STEP(OilOut), AT_STEP(AddDragMeat), AT_STEP(AddDragMeat2), AT_STEP(Bg2Off),
        AT_STEP(AddDragMeat3), AT_STEP(NextCome), AT_STEP(clickNext), AT_STEP(MeatAgain), AT_STEP(A)};
    return &table;
}

void Burger::bind(plat::TypeBuilder<Burger>& t) { t.field("Bg2", &Burger::Bg2).field("Bg3", &Burger::Bg3); }

// The knife slides in beside the bun.
void Burger::Start() {
    // The next kitchen's pictures are drawn ahead while this one plays.
    w().prepareScene(kBurgerDecoration);
    check = false;
    tweenNamed("knife", Tween::move().x(3.6f).y(-1.67f).time(1).ease(Ease::linear).then("AddDragKnife", gameObject().handle()));
}

void Burger::onUpdate() {
    // The timer has run out: the cooked patty may go to the plate, once.
    if (alphaOf(w(), "knifeee") < 0 && !check) {
        after(2, "AddDragMeat2");
        check = true;
    }
}

void Burger::AddDragKnife() { attach<ItemsThrowDrag, ButtonEffect>("knife"); }

// The cutting stroke, right through the bun.
void Burger::KnifeCut1() {
    tweenNamed("knife", Tween::move().x(-1.17f).y(-2.11f).time(2).ease(Ease::linear).then("BurgerDrop", gameObject().handle()));
}

// The bun falls open and the knife goes away; then the stove.
void Burger::BurgerDrop() {
    kitchen::cheer(w(), "task1", "Particle1");
    playAnimation(w(), "Burger2", "burgerdrop");
    tweenNamed("knife",
               Tween::move().x(-7.84f).y(-1.59f).time(1).delay(1).ease(Ease::linear).then("BgTwoOn", gameObject().handle()));
}

void Burger::BgTwoOn() {
    if (plat::GameObject* bg = Bg2.get()) bg->setActive(true);
    playAnimation(w(), "blackbg", "bganim");
    after(2.5, "AddDragLighter");
}

void Burger::AddDragLighter() { attach<ItemsThrowDrag, ButtonEffect>("Lighter"); }

// The fire burns; the lighter goes back where it came from.
void Burger::LighterBack() {
    tweenNamed("Lighter",
               Tween::move().x(6.2f).y(-1.73f).time(1).delay(1).ease(Ease::linear).then("AddDragPan", gameObject().handle()));
    kitchen::cheer(w(), "task2", "Particle3");
}

void Burger::AddDragPan() { attach<ItemsThrowDrag, ButtonEffect>("Pan"); }

void Burger::AddDragOil() { attach<ItemsThrowDrag, ScaleBtnEffect>("Oil"); }

// The bottle tips over the pan.
void Burger::AddOil() { kitchen::tipOil(*this, -70, 0.7f, "StartOil"); }

// The oil runs; the pool in the pan keeps growing a while after the bottle stops pouring.
void Burger::StartOil() { kitchen::pourOil(*this); }

void Burger::OilBack() { kitchen::standOilUp(*this); }

// The bottle leaves and the plate for the cooked patty slides in.
void Burger::OilOut() {
    tweenNamed("Oil", Tween::move().x(6.2f).time(1).delay(0.3f).ease(Ease::linear));
    tweenNamed("Plate2",
               Tween::move().x(-4.5f).y(-2.31f).local().time(1).delay(0.8f).ease(Ease::linear).then("AddDragMeat", gameObject().handle()));
}

void Burger::AddDragMeat() {
    attach<ItemsThrowDrag>("Meat");
    show(w(), "Arrow1");
}

void Burger::A() { w().startSequence(*this, frying()); }

void Burger::MeatAgain() { A(); }

plat::Sequence Burger::frying() {
    plat::World& w = this->w();
    co_await plat::waitSeconds(1);
    char line[32];
    std::snprintf(line, sizeof line, "%g", w.time());
    w.log().debug(line);
    // Kept as it comes out: the cooked patty ends a hair over 1 and the timer under 0.
    while (alphaOf(w, "Meat2") < 1) {
        nudgeAlpha(w, "Meat2", kFryStep);
        nudgeAlpha(w, "Meat", -kFryStep);
        nudgeAlpha(w, "knifeee", -kFryStep);
        co_await plat::waitSeconds(0.01);
    }
}

void Burger::AddDragMeat2() {
    attach<ItemsThrowDrag>("Meat2");
    show(w(), "Arrow2");
}

// From the stove to the table where the bun waits.
void Burger::Bg2Off() {
    if (plat::GameObject* bg = Bg3.get()) bg->setActive(true);
    if (plat::GameObject* bg = Bg2.get()) bg->setActive(false);
    playAnimation(w(), "blackbg2", "bganim");
    after(3.5, "AddDragMeat3");
}

void Burger::AddDragMeat3() {
    attach<ItemsThrowDrag>("Meat3");
    show(w(), "Arrow3");
}

void Burger::NextCome() { tweenNamed("Next", Tween::move().x(3.5f).y(-2.33f).time(5).ease(Ease::linear)); }

void Burger::clickNext() { w().loadScene(kBurgerDecoration); }

}  // namespace game
