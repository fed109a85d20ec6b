#include "levels/airport/ticketing.h"

#include "interaction/drop_zone_drag.h"
#include "interaction/effects.h"
#include "interaction/kit.h"
#include "platform/services/device.h"
#include "platform/view/animator.h"

namespace game {

using plat::Ease;
namespace Tween = plat::Tween;

namespace {

void setActive(const plat::ObjectHandle& h, bool on) {
    if (plat::GameObject* o = h.get()) o->setActive(on);
}

void scaleTo(plat::World& w, std::string_view name, float s, float time, const char* step, plat::ObjectHandle target) {
    if (plat::GameObject* o = obj(w, name))
        w.tween(*o, Tween::scale().x(s).y(s).time(time).ease(Ease::linear).then(step, target));
}

}  // namespace

const plat::StepTableBase* TicketingCounter::steps() const {
    static const plat::StepTable<TicketingCounter> t{
        {"FrontCahrOn", &TicketingCounter::FrontCahrOn},     {"PassportShow", &TicketingCounter::PassportShow},
        {"DragPassport", &TicketingCounter::DragPassport},   {"VoiletCome", &TicketingCounter::VoiletCome},
        {"VoiletOn", &TicketingCounter::VoiletOn},           {"clickVoilet", &TicketingCounter::clickVoilet},
        {"CashRecv", &TicketingCounter::CashRecv},           {"VoiletBack", &TicketingCounter::VoiletBack},
        {"EnteringStart", &TicketingCounter::EnteringStart}, {"TicketOn", &TicketingCounter::TicketOn},
        {"TicketIssue", &TicketingCounter::TicketIssue},     {"ChracterOut", &TicketingCounter::ChracterOut},
        {"clickNext", &TicketingCounter::clickNext}};
    return &t;
}

// The traveller walks up to the desk.
void TicketingCounter::Start() {
    plat::World& w = world();
    instance = this;
    if (plat::GameObject* traveller = obj(w, "chracter4")) {
        w.tween(*traveller, Tween::move().x(-0.27f).y(-0.57f).time(3).ease(Ease::linear).then("FrontCahrOn", gameObject().handle()));
        if (auto* a = traveller->getComponent<plat::Animator>()) {
            a->setEnabled(true);
            a->play("char3N");
        }
    }
}

void TicketingCounter::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void TicketingCounter::Update() { world().device().setOrientation(plat::Orientation::LandscapeLeft); }

void TicketingCounter::FrontCahrOn() {
    setActive(Character, true);
    setActive(Character2, false);
    world().runAfter(gameObject(), "PassportShow", 1.5);
}

// The traveller holds out the passport.
void TicketingCounter::PassportShow() { scaleTo(world(), "Passport", 1, 1.4f, "DragPassport", gameObject().handle()); }

void TicketingCounter::DragPassport() {
    if (plat::GameObject* p = obj(world(), "Passport")) {
        p->addComponent<ItemsThrowDrag>();
        p->addComponent<ButtonEffect>();
    }
}

// The passport is on the desk: out comes the purse.
void TicketingCounter::VoiletCome() { scaleTo(world(), "voilet", 1, 1.4f, "VoiletOn", gameObject().handle()); }

void TicketingCounter::VoiletOn() {
    enableButton(world(), "voilet", true);
    downArrow(1.9f, 0.8f);
}

// A tap takes the cash out and the purse shuts.
void TicketingCounter::clickVoilet() {
    plat::World& w = world();
    sound(w, "task");
    enableButton(w, "voilet", false);
    hide(w, "Arrow");
    setFrame(w, "voilet", "close-purse");
    show(w, "Cash1");
    w.runAfter(gameObject(), "CashRecv", 1.5);
}

void TicketingCounter::CashRecv() {
    if (plat::GameObject* c = obj(world(), "Cash1")) {
        c->addComponent<ItemsThrowDrag>();
        c->addComponent<ButtonEffect>();
    }
}

// Paid: the purse goes away and the travel document comes up to be typed.
void TicketingCounter::VoiletBack() { scaleTo(world(), "voilet", 0, 1.4f, "EnteringStart", gameObject().handle()); }

void TicketingCounter::EnteringStart() {
    setActive(LS, true);
    setActive(RightArrow, true);
    if (plat::GameObject* r = RightArrow.get()) r->setPosition({1.824f, 0.9965193f, 0});
    setActive(Word, true);
    setActive(Keyboard, true);
    sound(world(), "task");
}

// The last detail is typed: the ticket comes out of the printer.
void TicketingCounter::TicketOn() {
    setActive(LS, false);
    setActive(Word, false);
    setActive(Keyboard, false);
    show(world(), "Ticket2");
    world().runAfter(gameObject(), "TicketIssue", 1.4);
}

void TicketingCounter::TicketIssue() {
    if (plat::GameObject* t = obj(world(), "Ticket2")) t->addComponent<ItemsThrowDrag>();
    show(world(), "Arrow1");
}

// Ticket in hand, the traveller walks on to the plane.
void TicketingCounter::ChracterOut() {
    plat::World& w = world();
    setActive(Character, false);
    setActive(Character2, true);
    if (plat::GameObject* traveller = obj(w, "chracter4"))
        w.tween(*traveller, Tween::move().x(5.94f).y(-0.57f).time(3).delay(2.5f).ease(Ease::linear));
    sound(w, "task2");
    sound(w, "task");
    particles(w, "Particle2");
    if (plat::GameObject* next = obj(w, "Next"))
        w.tween(*next, Tween::move().x(3.5f).y(-2.33f).time(5).ease(Ease::linear));
}

void TicketingCounter::clickNext() { finishLevel(world(), "L4"); }

void TicketingCounter::downArrow(float pX, float pY) { game::downArrow(world(), pX, pY); }

void TicketingCounter::ActiveFalse(plat::GameObject* o) {
    if (o) o->setActive(false);
}

}  // namespace game
