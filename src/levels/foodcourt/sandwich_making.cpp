#include "levels/foodcourt/sandwich_making.h"

#include "interaction/effects.h"
#include "interaction/kit.h"
#include "levels/foodcourt/kitchen.h"
#include "platform/input/collider.h"

namespace game {

using plat::Ease;
namespace Tween = plat::Tween;

namespace {
constexpr std::string_view kSandwichDec = "SandwichDec";  // the food court's scenes open each other
}

AT_CAST(SandwichMaking,
        "Lighter", "Pan", "Oil", "OilL", "OilParticle", "plate", "kbab1", "salt", "saltP", "paper", "blackP", "Next",
        "task", "task1", "task3", "task4", "tick", "PouringSound", "Particle1", "Particle3", "Particle4")

const plat::StepTableBase* SandwichMaking::steps() const {
    static const plat::StepTable<SandwichMaking> table{
        AT_STEP(AddDragLighter), AT_STEP(PanCome), AT_STEP(AddDragPan), AT_STEP(AddDragOil), AT_STEP(OilRotate),
        AT_STEP(OilStart), AT_STEP(OilBack), AT_STEP(OilOut), AT_STEP(PlateCome), AT_STEP(AddDragkbab),
        AT_STEP(Salt1), AT_STEP(SaltR), AT_STEP(AddS), AT_STEP(SaltRB), AT_STEP(Paper1), AT_STEP(PaperR),
        AT_STEP(AddS2), AT_STEP(PaperRB), AT_STEP(KbabDrag), AT_STEP(NextCome), AT_STEP(clickNext)};
    return &table;
}

void SandwichMaking::Start() {
    // The next kitchen's pictures are drawn ahead while this one plays.
    w().prepareScene(kSandwichDec);
    after(0.3, "AddDragLighter");
}

void SandwichMaking::AddDragLighter() { attach<TicketingDrag, ButtonEffect>("Lighter"); }

// The fire is lit: the lighter goes away and the pan may come.
void SandwichMaking::PanCome() {
    tweenNamed("Lighter", Tween::move().x(5.99f).time(1).ease(Ease::linear).then("AddDragPan", gameObject().handle()));
    kitchen::cheer(w(), "task1", "Particle1");
}

void SandwichMaking::AddDragPan() { attach<TicketingDrag, ScaleBtnEffect>("Pan"); }

void SandwichMaking::AddDragOil() { attach<TicketingDrag, ScaleBtnEffect>("Oil"); }

// The bottle tips over the pan.
void SandwichMaking::OilRotate() { kitchen::tipOil(*this, -52.9f, 0, "OilStart"); }

// The oil pours; the layer in the pan goes on growing a little after the pouring stops.
void SandwichMaking::OilStart() { kitchen::pourOil(*this); }

void SandwichMaking::OilBack() {
    kitchen::standOilUp(*this);
    kitchen::cheer(w(), "task3", "Particle3");
}

void SandwichMaking::OilOut() {
    tweenNamed("Oil", Tween::move().x(-6.2f).time(1).delay(0.3f).ease(Ease::linear).then("PlateCome", gameObject().handle()));
}

// The plate slides in with the kebab on it.
void SandwichMaking::PlateCome() {
    tweenNamed("plate", Tween::move().x(-1.86f).y(-1.81f).time(1).ease(Ease::linear).then("AddDragkbab", gameObject().handle()));
}

void SandwichMaking::AddDragkbab() { attach<TicketingDrag, ScaleBtnEffect>("kbab1"); }

void SandwichMaking::Salt1() { attach<TicketingDrag, ScaleBtnEffect>("salt"); }

// A shaker lies down over the pan, shakes once, stands up again and, 2 s later, goes to its
// resting place.
void SandwichMaking::lieDown(std::string_view shaker, const char* then) {
    tweenNamed(shaker, Tween::rotate().z(-90).time(1).ease(Ease::linear).then(then, gameObject().handle()));
}

void SandwichMaking::shake(std::string_view shaker, std::string_view grains, const char* then) {
    tweenNamed(shaker, Tween::punch().y(0.5f).time(0.5f).then(then, gameObject().handle()));
    particles(w(), grains);
    sound(w(), "tick");
}

void SandwichMaking::standUp(std::string_view shaker, std::string_view grains, plat::Vec2 rest, const char* then) {
    stopParticles(w(), grains);
    tweenNamed(shaker, Tween::rotate().z(0).time(1).ease(Ease::linear));
    tweenNamed(shaker, Tween::move().x(rest.x).y(rest.y).time(1).delay(2).ease(Ease::linear).then(then, gameObject().handle()));
}

void SandwichMaking::SaltR() { lieDown("salt", "AddS"); }
void SandwichMaking::AddS() { shake("salt", "saltP", "SaltRB"); }

void SandwichMaking::SaltRB() {
    standUp("salt", "saltP", {4.07f, -1.93f}, "Paper1");
    kitchen::cheer(w(), "task4", "Particle4");
}

void SandwichMaking::Paper1() { attach<TicketingDrag, ScaleBtnEffect>("paper"); }

void SandwichMaking::PaperR() { lieDown("paper", "AddS2"); }
void SandwichMaking::AddS2() { shake("paper", "blackP", "PaperRB"); }

// Seasoned: the kebab shows its fried look while the pepper goes back.
void SandwichMaking::PaperRB() {
    standUp("paper", "blackP", {4.12f, -1.13f}, "KbabDrag");
    setFrame(w(), "kbab1", "fried-meat");
    sound(w(), "task1");
    sound(w(), "task");
}

// The fried kebab onto the plate. Its touch area went when it arrived in the pan; the
// second one it carries, off until now, takes the finger from here on.
void SandwichMaking::KbabDrag() {
    if (plat::GameObject* kebab = obj(w(), "kbab1")) {
        if (auto* touch = kebab->getComponent<plat::BoxCollider2D>()) touch->setEnabled(true);
        else w().log().warning("\"kbab1\" has no second touch area for the plate");
    }
    attach<ItemsThrowDrag, ScaleBtnEffect>("kbab1");
}

void SandwichMaking::NextCome() { tweenNamed("Next", Tween::move().x(3.5f).y(-2.33f).time(5).ease(Ease::linear)); }

void SandwichMaking::clickNext() { w().loadScene(kSandwichDec); }

}  // namespace game
