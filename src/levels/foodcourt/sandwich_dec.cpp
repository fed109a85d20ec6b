/*
 * Runs the topping loop as a chain of named steps, where the end of one tween starts the next
 * step. A press on a group's button sends the tray in, its topping is made draggable, and PlateOut
 * takes the tray away and returns to BtnsTrue for the next group. ItemssCount in the GameManager
 * is the current group, shared by the button and its topping, while n counts the toppings made
 * draggable. GridOut leaves the loop and leads to the last button.
 */
#include "levels/foodcourt/sandwich_dec.h"

#include "interaction/arrangement_drag.h"
#include "interaction/effects.h"
#include "interaction/kit.h"
#include "interaction/life.h"
#include "state/game_manager.h"

namespace game {

using plat::Ease;
namespace Tween = plat::Tween;

AT_CAST(SandwichDec,
        "Grid", counted("G", 1, 6), "plate2", counted("item", 1, 6), "Arrow1", "Next")

const plat::StepTableBase* SandwichDec::steps() const {
    static const plat::StepTable<SandwichDec> table{
        AT_STEP(BtnsTrue), AT_STEP(clickG1), AT_STEP(AddDragitems), AT_STEP(PlateOut), AT_STEP(GridOut),
        AT_STEP(NextCome), AT_STEP(clickNext)};
    return &table;
}

void SandwichDec::Start() {
    GameManager& gm = GameManager::Instance();
    n = 0;
    gm.ItemssCount = 0;
    // The toppings count from none, however the last visit of this scene ended: the sixth
    // placement is what brings "Next".
    gm.ItemssCount2 = 0;
    tweenNamed("Grid", Tween::move().x(4.07f).y(-0.33f).time(1).ease(Ease::linear).then("BtnsTrue", gameObject().handle()));
}

// The next group's button may be pressed, and wobbles to say so.
void SandwichDec::BtnsTrue() {
    // Counted up before use, so after Start's 0 the first pass opens group 1. clickG1 and
    // AddDragitems read the same number without changing it.
    const int k = ++GameManager::Instance().ItemssCount;
    const std::string button = named("G", k);
    enableColumnButton(w(), button, true);
    if (plat::GameObject* g = obj(w(), button)) g->addComponent<ButtonEffect>()->setEnabled(true);
}

// The tray brings the group's topping.
void SandwichDec::clickG1() {
    const int k = GameManager::Instance().ItemssCount;
    const std::string button = named("G", k);
    enableColumnButton(w(), button, false);
    stopTweens(w(), button);
    tweenNamed("plate2", Tween::move().x(-3.02f).y(-1.71f).time(1).ease(Ease::linear).then("AddDragitems", gameObject().handle()));
    show(w(), named("item", k));
}

void SandwichDec::AddDragitems() {
    // The sixth call makes n 6 and still attaches a drag; a seventh would make it 7 and stop here.
    if (++n > 6) {
        w().log().debug("Decoration Completet Yaho");
        return;
    }
    attach<ItemsOfSandwich>(named("item", GameManager::Instance().ItemssCount));
    show(w(), "Arrow1");
}

// The empty tray goes for the next topping.
void SandwichDec::PlateOut() {
    tweenNamed("plate2", Tween::move().x(-6.96f).y(-1.71f).time(1).ease(Ease::linear).then("BtnsTrue", gameObject().handle()));
}

void SandwichDec::GridOut() {
    // No step follows the tray this time, so BtnsTrue does not run again and the group count stays
    // where it is; the column's tween carries on to NextCome.
    tweenNamed("plate2", Tween::move().x(-6.96f).y(-1.71f).time(1).ease(Ease::linear));
    tweenNamed("Grid", Tween::move().x(6.11f).y(-0.33f).time(1).ease(Ease::linear).then("NextCome", gameObject().handle()));
}

void SandwichDec::NextCome() {
    celebrate(w());
    tweenNamed("Next", Tween::move().x(3.5f).y(-2.33f).time(5).ease(Ease::linear));
    GameManager& gm = GameManager::Instance();
    gm.itemsCounter2 = 0;
    gm.ItemssCount2 = 0;
}

void SandwichDec::clickNext() { finish("L5"); }

}  // namespace game
