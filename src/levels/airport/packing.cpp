/*
 * Lets the child fold four pieces by tapping, makes twelve things draggable, and ends with a tap
 * that shuts the suitcase. Stages hand over by step name instead of direct calls: fold() schedules
 * "DragOn", which schedules "AddDragItems" once all four flags are set. The flags t1 to t4 are the
 * shared state that decides when folding is over.
 */
#include "levels/airport/packing.h"

#include "interaction/arrangement_drag.h"
#include "interaction/effects.h"
#include "interaction/kit.h"
#include "interaction/life.h"
#include "platform/services/device.h"

namespace game {

using plat::Ease;
namespace Tween = plat::Tween;

namespace {
constexpr int kItems = 12;  // "item1" to "item12", each with its place "item1a" ... in the suitcase
constexpr const char* kFoldables[] = {"item2", "item3", "item4", "item8"};
}

AT_CAST(Packing,
        counted("item", 1, kItems), counted("item", 1, kItems, "a"), "Bag", "Arrow1", "Next", "task", "task4", "Particle1",
        "Particle3")

const plat::StepTableBase* Packing::steps() const {
    static const plat::StepTable<Packing> table{
        AT_STEP(clickS1), AT_STEP(clickS2), AT_STEP(clickS3), AT_STEP(clickS4), AT_STEP(DragOn),
        AT_STEP(AddDragItems), AT_STEP(BagClose), AT_STEP(clickBag), AT_STEP(clickNext)};
    return &table;
}

void Packing::Start() {
    t1 = t2 = t3 = t4 = false;
    for (const char* item : kFoldables) enableButton(world(), item, true);
}

// The button goes off so that a piece is folded once, and the flag, one of t1 to t4, is set well
// before the delayed check reads it.
void Packing::fold(const char* item, bool& flag) {
    plat::World& w = world();
    sound(w, "task");
    particles(w, "Particle1");
    enableButton(w, item, false);
    stopTweens(w, item);
    setFrame(w, item, item);  // each piece's folded look carries its own name
    flag = true;
    // Each fold brings its own check. With the last two taps at 2.0 and 2.3 s, the check at 2.5
    // finds all four flags set and moves on; the one at 2.8 finds them cleared and just logs.
    after(0.5, "DragOn");
}

void Packing::clickS1() { fold("item2", t1); }
void Packing::clickS2() { fold("item3", t2); }
void Packing::clickS3() { fold("item4", t3); }
void Packing::clickS4() { fold("item8", t4); }

void Packing::DragOn() {
    if (t1 && t2 && t3 && t4) {
        // Cleared at once: a late tap on a folded piece cannot start the packing twice.
        t1 = t2 = t3 = t4 = false;
        after(0.5, "AddDragItems");
    } else {
        world().log().debug("Contineo Folding");
    }
}

void Packing::AddDragItems() {
    for (int i = 1; i <= kItems; ++i) attach<PackingDrag, ScaleBtnEffect>(named("item", i));
}

void Packing::BagClose() {
    enableButton(world(), "Bag", true);
    show(world(), "Arrow1");
}

void Packing::clickBag() {
    plat::World& w = world();
    enableButton(w, "Bag", false);
    hide(w, "Arrow1");
    // The suffix selects the places "item1a" to "item12a", not the things packed into them.
    for (int i = 1; i <= kItems; ++i) hide(w, named("item", i) + "a");
    sound(w, "task");
    particles(w, "Particle3");
    sound(w, "task4");
    setFrame(w, "Bag", "CloseBag");
    celebrate(w);
    tweenNamed("Next", Tween::move().x(3.8f).y(-2.33f).time(1).ease(Ease::easeOutElastic));
}

void Packing::clickNext() { finish("L2"); }

}  // namespace game
