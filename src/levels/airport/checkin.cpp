#include "levels/airport/checkin.h"

#include "interaction/drop_zone_drag.h"
#include "interaction/effects.h"
#include "interaction/kit.h"
#include "platform/services/device.h"
#include "platform/view/animator.h"
#include "state/game_manager.h"

namespace game {

using plat::Ease;
namespace Tween = plat::Tween;

namespace {

constexpr int kBags = 4;

void playAnimation(plat::World& w, std::string_view name, const std::string& state) {
    if (plat::GameObject* o = obj(w, name)) {
        if (auto* a = o->getComponent<plat::Animator>()) {
            a->setEnabled(true);
            a->play(state);
        }
    }
}

void stopAnimation(plat::World& w, std::string_view name) {
    if (plat::GameObject* o = obj(w, name))
        if (auto* a = o->getComponent<plat::Animator>()) a->setEnabled(false);
}

int bag() { return GameManager::Instance().BagsCounter; }

}  // namespace

const plat::StepTableBase* CheckIn::steps() const {
    static const plat::StepTable<CheckIn> t{
        {"BagTrue", &CheckIn::BagTrue},         {"clickBag11", &CheckIn::clickBag11},
        {"ConveyorMove", &CheckIn::ConveyorMove}, {"ScanningBag", &CheckIn::ScanningBag},
        {"ThrowItemsDrag", &CheckIn::ThrowItemsDrag}, {"MoveInBin", &CheckIn::MoveInBin},
        {"BagsOut", &CheckIn::BagsOut},         {"BagsDrop", &CheckIn::BagsDrop},
        {"clickBagOut", &CheckIn::clickBagOut}, {"ThrowBagsDrag", &CheckIn::ThrowBagsDrag},
        {"MoveOut", &CheckIn::MoveOut},         {"characterOut", &CheckIn::characterOut},
        {"clickNext", &CheckIn::clickNext}};
    return &t;
}

// The traveller walks up to the desk with the first bag.
void CheckIn::Start() {
    plat::World& w = world();
    counter = 0;
    GameManager::Instance().BagsCounter = 0;
    if (plat::GameObject* traveller = obj(w, "chracter4"))
        w.tween(*traveller, Tween::move().x(-4.08f).y(0.5f).time(3).ease(Ease::linear).then("BagTrue", gameObject().handle()));
    playAnimation(w, "chracter4", "char3N");
}

void CheckIn::Update() { world().device().setOrientation(plat::Orientation::LandscapeLeft); }

void CheckIn::BagTrue() {
    plat::World& w = world();
    stopAnimation(w, "chracter4");
    enableButton(w, "Bag11", true);
    downArrow(-3.23f, 0.59f);
}

// The bag in the traveller's hand goes onto the belt.
void CheckIn::clickBag11() {
    plat::World& w = world();
    enableButton(w, "Bag11", false);
    hide(w, "Arrow");
    show(w, "Bag1");
    hide(w, "Bag11");
    w.runAfter(gameObject(), "ConveyorMove", 1.5);
    sound(w, "task");
    particles(w, "Particle2");
    sound(w, "task4");
}

// The next bag rides to the scanner; after the fourth the traveller may go.
void CheckIn::ConveyorMove() {
    plat::World& w = world();
    ++counter;
    ++GameManager::Instance().BagsCounter;
    if (counter > kBags) {
        w.log().debug("Bags Complete");
        w.runAfter(gameObject(), "characterOut", 1.5);
        return;
    }
    if (plat::GameObject* b = obj(w, named("Bag", bag())))
        w.tween(*b, Tween::move().x(-1.12f).y(-1.35f).speed(3).delay(1).ease(Ease::linear).then("ScanningBag", gameObject().handle()));
    playAnimation(w, "Line", "Conveyor");
}

// Inside the scanner: the red lamp glows and the screen shows what the bag holds.
void CheckIn::ScanningBag() {
    plat::World& w = world();
    const int n = bag();
    setFrame(w, "Red", "red-glow-button");
    show(w, named("item", n));
    show(w, "Scan1");
    sound(w, "beam");
    setFrame(w, "Scan1", named("bag", n));
    stopAnimation(w, "Line");
    w.runAfter(gameObject(), "ThrowItemsDrag", 2);
}

void CheckIn::ThrowItemsDrag() {
    if (plat::GameObject* item = obj(world(), named("item", bag()))) {
        item->addComponent<ItemsThrowDrag>();
        item->addComponent<ButtonEffect>();
    }
}

// The thing is in the bin: it sinks in, smaller and smaller.
void CheckIn::MoveInBin() {
    plat::World& w = world();
    plat::GameObject* item = obj(w, named("item", bag()));
    if (!item) return;
    w.tween(*item, Tween::move().x(3.44f).y(-2.05f).time(1.4f).ease(Ease::linear).then("BagsOut", gameObject().handle()));
    w.tween(*item, Tween::scale().x(0.3f).y(0.3f).time(0.9f).ease(Ease::linear));
}

// The bag leaves the scanner, open, to the end of the belt.
void CheckIn::BagsOut() {
    plat::World& w = world();
    const int n = bag();
    hide(w, "Scan1");
    setFrame(w, named("Bag", n), named("open", n));
    if (plat::GameObject* b = obj(w, named("Bag", n)))
        w.tween(*b, Tween::move().x(1.66f).y(-1.35f).speed(3).ease(Ease::linear).then("BagsDrop", gameObject().handle()));
    playAnimation(w, "Line", "Conveyor");
}

void CheckIn::BagsDrop() {
    plat::World& w = world();
    stopAnimation(w, "Line");
    setFrame(w, "Green", "green-button");
    enableButton(w, named("Bag", bag()), true);
    downArrow(1.67f, -0.37f);
}

// A tap shuts the bag.
void CheckIn::clickBagOut() {
    plat::World& w = world();
    const int n = bag();
    enableButton(w, named("Bag", n), false);
    hide(w, "Arrow");
    sound(w, "task");
    particles(w, "Particle2");
    particles(w, "Particle1");
    sound(w, "task1");
    setFrame(w, named("Bag", n), named("close", n));
    w.runAfter(gameObject(), "ThrowBagsDrag", 1.5);
}

void CheckIn::ThrowBagsDrag() {
    if (plat::GameObject* b = obj(world(), named("Bag", bag()))) {
        b->addComponent<ItemsThrowDrag>();
        b->addComponent<ButtonEffect>();
    }
}

// The closed bag rides off to the plane; then the next one comes.
void CheckIn::MoveOut() {
    plat::World& w = world();
    if (plat::GameObject* b = obj(w, named("Bag", bag())))
        w.tween(*b, Tween::move().x(6.52f).speed(3).delay(1).ease(Ease::linear).then("ConveyorMove", gameObject().handle()));
}

void CheckIn::characterOut() {
    plat::World& w = world();
    sound(w, "task2");
    sound(w, "task");
    particles(w, "Particle3");
    if (plat::GameObject* traveller = obj(w, "chracter4"))
        w.tween(*traveller, Tween::move().x(5.54f).y(0.5f).time(5).ease(Ease::linear));
    playAnimation(w, "chracter4", "char3N");
    show(w, "Bag11");
    if (plat::GameObject* next = obj(w, "Next"))
        w.tween(*next, Tween::move().x(3.5f).y(-2.33f).time(5).ease(Ease::linear));
}

void CheckIn::clickNext() { finishLevel(world(), "L3"); }

void CheckIn::downArrow(float pX, float pY) { game::downArrow(world(), pX, pY); }

}  // namespace game
