#include "levels/airport/checkin.h"

#include "interaction/kit.h"
#include "interaction/life.h"
#include "levels/airport/airport_steps.h"
#include "state/game_manager.h"

namespace game {

using plat::Ease;
namespace Tween = plat::Tween;

namespace {

constexpr int kBags = 4;

// The bag being handled: "Bag" and "item" with this number are the ones in play.
int bag() { return GameManager::Instance().BagsCounter; }

}  // namespace

AT_CAST(CheckIn,
        "chracter4", "Bag11", counted("Bag", 1, kBags), counted("item", 1, kBags), "Line", "Red", "Scan1", "Green",
        "Arrow", "Next", "task", "task1", "task2", "task4", "beam", "Particle1", "Particle2", "Particle3")

const plat::StepTableBase* CheckIn::steps() const {
    static const plat::StepTable<CheckIn> table{
        AT_STEP(BagTrue), AT_STEP(clickBag11), AT_STEP(ConveyorMove), AT_STEP(ScanningBag),
        AT_STEP(ThrowItemsDrag), AT_STEP(MoveInBin), AT_STEP(BagsOut), AT_STEP(BagsDrop), AT_STEP(clickBagOut),
        AT_STEP(ThrowBagsDrag), AT_STEP(MoveOut), AT_STEP(characterOut), AT_STEP(clickNext)};
    return &table;
}

// The traveller walks up to the desk with the first bag.
void CheckIn::Start() {
    counter = 0;
    GameManager::Instance().BagsCounter = 0;
    tweenNamed("chracter4", Tween::move().x(-4.08f).y(0.5f).time(3).ease(Ease::linear).then("BagTrue", gameObject().handle()));
    playAnimation(w(), "chracter4", "char3N");
}

void CheckIn::BagTrue() {
    stopAnimation(w(), "chracter4");
    enableButton(w(), "Bag11", true);
    downArrow(-3.23f, 0.59f);
}

// The bag in the traveller's hand goes onto the belt.
void CheckIn::clickBag11() {
    plat::World& w = this->w();
    enableButton(w, "Bag11", false);
    hide(w, "Arrow");
    show(w, "Bag1");
    hide(w, "Bag11");
    after(1.5, "ConveyorMove");
    sound(w, "task");
    particles(w, "Particle2");
    sound(w, "task4");
}

// The next bag rides to the scanner; after the fourth the traveller may go.
void CheckIn::ConveyorMove() {
    ++counter;
    ++GameManager::Instance().BagsCounter;
    if (counter > kBags) {
        w().log().debug("Bags Complete");
        after(1.5, "characterOut");
        return;
    }
    tweenNamed(named("Bag", bag()),
               Tween::move().x(-1.12f).y(-1.35f).speed(3).delay(1).ease(Ease::linear).then("ScanningBag", gameObject().handle()));
    playAnimation(w(), "Line", "Conveyor");
}

// Inside the scanner: the red lamp glows and the screen shows what the bag holds.
void CheckIn::ScanningBag() {
    plat::World& w = this->w();
    const int n = bag();
    setFrame(w, "Red", "red-glow-button");
    show(w, named("item", n));
    show(w, "Scan1");
    sound(w, "beam");
    setFrame(w, "Scan1", named("bag", n));
    stopAnimation(w, "Line");
    after(2, "ThrowItemsDrag");
}

void CheckIn::ThrowItemsDrag() {
    offerToCarry(w(), named("item", bag()), true);
}

// The thing is in the bin: it sinks in, smaller and smaller.
void CheckIn::MoveInBin() {
    const std::string item = named("item", bag());
    tweenNamed(item, Tween::move().x(3.44f).y(-2.05f).time(1.4f).ease(Ease::linear).then("BagsOut", gameObject().handle()));
    tweenNamed(item, Tween::scale().x(0.3f).y(0.3f).time(0.9f).ease(Ease::linear));
}

// The bag leaves the scanner, open, to the end of the belt.
void CheckIn::BagsOut() {
    const int n = bag();
    hide(w(), "Scan1");
    setFrame(w(), named("Bag", n), named("open", n));
    tweenNamed(named("Bag", n), Tween::move().x(1.66f).y(-1.35f).speed(3).ease(Ease::linear).then("BagsDrop", gameObject().handle()));
    playAnimation(w(), "Line", "Conveyor");
}

void CheckIn::BagsDrop() {
    stopAnimation(w(), "Line");
    setFrame(w(), "Green", "green-button");
    enableButton(w(), named("Bag", bag()), true);
    downArrow(1.67f, -0.37f);
}

// A tap shuts the bag.
void CheckIn::clickBagOut() {
    plat::World& w = this->w();
    const int n = bag();
    enableButton(w, named("Bag", n), false);
    hide(w, "Arrow");
    sound(w, "task");
    particles(w, "Particle2");
    particles(w, "Particle1");
    sound(w, "task1");
    setFrame(w, named("Bag", n), named("close", n));
    after(1.5, "ThrowBagsDrag");
}

void CheckIn::ThrowBagsDrag() {
    offerToCarry(w(), named("Bag", bag()), true);
}

// The closed bag rides off to the plane; then the next one comes.
void CheckIn::MoveOut() {
    tweenNamed(named("Bag", bag()), Tween::move().x(6.52f).speed(3).delay(1).ease(Ease::linear).then("ConveyorMove", gameObject().handle()));
}

void CheckIn::characterOut() {
    plat::World& w = this->w();
    sound(w, "task2");
    sound(w, "task");
    particles(w, "Particle3");
    tweenNamed("chracter4", Tween::move().x(5.54f).y(0.5f).time(5).ease(Ease::linear));
    playAnimation(w, "chracter4", "char3N");
    show(w, "Bag11");
    celebrate(w);
    tweenNamed("Next", Tween::move().x(3.5f).y(-2.33f).time(5).ease(Ease::linear));
}

void CheckIn::clickNext() { finish("L3"); }

}  // namespace game
