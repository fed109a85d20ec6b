#include "levels/foodcourt/sandwich.h"

#include "interaction/drop_zone_drag.h"
#include "interaction/effects.h"
#include "interaction/kit.h"
#include "levels/foodcourt/kitchen.h"
#include "monetisation/ad_facade.h"

namespace game {

using plat::Ease;
namespace Tween = plat::Tween;

namespace {
constexpr std::string_view kSandwichMaking = "SandwichMaking";  // the food court's scenes open each other
}

AT_CAST(Sandwich,
        "bread", "bread2", "bread1a", "bread2a", "btn", "Arrow1", "Arrow2", "Next", "task", "task1", "task2", "Particle1",
        "Particle2", "Steam")

const plat::StepTableBase* Sandwich::steps() const {
    static const plat::StepTable<Sandwich> table{
        AT_STEP(AddDragB1), AT_STEP(Move1), AT_STEP(AddDragB2), AT_STEP(Move2), AT_STEP(BtnTrue),
        AT_STEP(clickBtn), AT_STEP(OffBtn), AT_STEP(AddDragB11), AT_STEP(AddDragB22), AT_STEP(NextCome),
        AT_STEP(clickNext)};
    return &table;
}

void Sandwich::Start() {
    // The next kitchen's pictures are drawn ahead while this one plays.
    w().prepareScene(kSandwichMaking);
    TamskAdHandler::showBanner();
    after(0.2, "AddDragB1");
}

// The first loose slice may go into the toaster; it pulses to say so.
void Sandwich::AddDragB1() { attach<ItemsThrowDrag, ScaleBtnEffect>("bread"); }

// The slice sinks into the toaster.
void Sandwich::Move1() {
    tweenNamed("bread1a", Tween::move().y(-0.68f).time(1).ease(Ease::linear).then("AddDragB2", gameObject().handle()));
    kitchen::cheer(w(), "task2", "Particle2");
}

void Sandwich::AddDragB2() { attach<ItemsThrowDrag, ScaleBtnEffect>("bread2"); }

void Sandwich::Move2() {
    kitchen::cheer(w(), "task1", "Particle1");
    tweenNamed("bread2a", Tween::move().y(-0.68f).time(1).ease(Ease::linear).then("BtnTrue", gameObject().handle()));
}

// Both slices are down: the lever may be pressed.
void Sandwich::BtnTrue() {
    enableButton(w(), "btn", true);
    show(w(), "Arrow1");
}

// The lever goes down once; the toaster works for three seconds.
void Sandwich::clickBtn() {
    enableButton(w(), "btn", false);
    hide(w(), "Arrow1");
    tweenNamed("btn", Tween::move().x(2.39f).y(-1.15f).time(1).ease(Ease::linear));
    after(3, "OffBtn");
}

// Steam, and the slices pop up toasted, the second one first.
void Sandwich::OffBtn() {
    particles(w(), "Steam");
    setFrame(w(), "bread2a", "b1");
    setFrame(w(), "bread1a", "b1");
    tweenNamed("bread2a", Tween::move().x(1.74f).y(-0.19f).time(1).delay(1).ease(Ease::easeOutElastic));
    tweenNamed("bread1a", Tween::move().x(2.16f).y(-0.12f).time(1).delay(1.6f).ease(Ease::easeOutElastic));
    after(2, "AddDragB11");
}

// The first toasted slice may be taken out while it is still on its way up: its home is
// wherever it is at this moment.
void Sandwich::AddDragB11() {
    attach<ItemsThrowDrag>("bread1a");
    show(w(), "Arrow2");
}

void Sandwich::AddDragB22() {
    attach<ItemsThrowDrag>("bread2a");
    show(w(), "Arrow2");
}

void Sandwich::NextCome() { tweenNamed("Next", Tween::move().x(3.5f).y(-2.33f).time(5).ease(Ease::linear)); }

void Sandwich::clickNext() { w().loadScene(kSandwichMaking); }

}  // namespace game
