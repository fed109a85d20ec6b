/*
 * Leads the ticket-desk scene through a chain of named steps, from the traveller's arrival to
 * finish("L4"). Tweens and timers carry the name of the step that follows and send it to this
 * object's handle. The chain pauses where the child must act: at the three offerToCarry() calls,
 * at the purse button and during the typing, since those steps schedule no successor. The scene's
 * objects are reached partly by name and partly through the bound handles.
 */
#include "levels/airport/ticketing.h"

#include "interaction/kit.h"
#include "interaction/life.h"
#include "levels/airport/airport_steps.h"
#include "levels/airport/desk_voice.h"
#include "platform/data/registry.h"

namespace game {

using plat::Ease;
namespace Tween = plat::Tween;

namespace {

// A handle that yields no object is passed over, so the rest of the calling step still runs.
void setActive(const plat::ObjectHandle& h, bool on) {
    if (plat::GameObject* o = h.get()) o->setActive(on);
}

// Both axes get the same target, which keeps the proportions: callers pass 1 to bring a thing up
// to full size and 0 to shrink it away.
plat::TweenCommand scaleTo(float s, float time) { return Tween::scale().x(s).y(s).time(time).ease(Ease::linear); }

}  // namespace

AT_CAST(TicketingCounter,
        "chracter4", "Passport", "voilet", "Cash1", "Ticket2", "Arrow", "Arrow1", "Next", "task", "task2", "Particle2",
        plat::optional("DeskVoice"))

const plat::StepTableBase* TicketingCounter::steps() const {
    static const plat::StepTable<TicketingCounter> table{
        AT_STEP(FrontCahrOn), AT_STEP(PassportShow), AT_STEP(DragPassport), AT_STEP(VoiletCome), AT_STEP(VoiletOn),
        AT_STEP(clickVoilet), AT_STEP(CashRecv), AT_STEP(VoiletBack), AT_STEP(EnteringStart), AT_STEP(TicketOn),
        AT_STEP(TicketIssue), AT_STEP(ChracterOut), AT_STEP(clickNext)};
    return &table;
}

// The methods here read these handles but do not assign them; the objects arrive through the field
// names given below.
void TicketingCounter::bind(plat::TypeBuilder<TicketingCounter>& t) {
    t.field("Character", &TicketingCounter::Character)
        .field("Character2", &TicketingCounter::Character2)
        .field("LS", &TicketingCounter::LS)
        .field("Keyboard", &TicketingCounter::Keyboard)
        .field("Word", &TicketingCounter::Word)
        .field("RightArrow", &TicketingCounter::RightArrow)
        .field("LeftArrow", &TicketingCounter::LeftArrow);
}

// The traveller walks up to the desk.
void TicketingCounter::Start() {
    instance = this;
    tweenNamed("chracter4", Tween::move().x(-0.27f).y(-0.57f).time(3).ease(Ease::linear).then("FrontCahrOn", gameObject().handle()));
    playAnimation(w(), "chracter4", "char3N");
}

void TicketingCounter::OnDestroy() {
    // Clears the pointer only if it is still this controller's. If another one has already run
    // Start() and taken over, a late destruction here must not wipe out its entry.
    if (instance == this) instance = nullptr;
}

void TicketingCounter::FrontCahrOn() {
    // Swaps the walking figure for the one facing us; ChracterOut() makes the opposite swap before
    // the walk to the plane.
    setActive(Character, true);
    setActive(Character2, false);
    after(1.5, "PassportShow");
}

// The traveller holds out the passport.
void TicketingCounter::PassportShow() { tweenNamed("Passport", scaleTo(1, 1.4f).then("DragPassport", gameObject().handle())); }

void TicketingCounter::DragPassport() {
    offerToCarry(w(), "Passport", true);
}

// The passport is on the desk: out comes the purse.
void TicketingCounter::VoiletCome() { tweenNamed("voilet", scaleTo(1, 1.4f).then("VoiletOn", gameObject().handle())); }

void TicketingCounter::VoiletOn() {
    enableButton(w(), "voilet", true);
    downArrow(1.9f, 0.8f);
}

// A tap takes the cash out and the purse shuts.
void TicketingCounter::clickVoilet() {
    plat::World& w = this->w();
    sound(w, "task");
    // Switched off at the first tap, as a second one would schedule CashRecv again.
    enableButton(w, "voilet", false);
    hide(w, "Arrow");
    setFrame(w, "voilet", "close-purse");
    show(w, "Cash1");
    after(1.5, "CashRecv");
}

void TicketingCounter::CashRecv() {
    offerToCarry(w(), "Cash1", true);
}

// Paid: the purse goes away and the travel document comes up to be typed.
void TicketingCounter::VoiletBack() { tweenNamed("voilet", scaleTo(0, 1.4f).then("EnteringStart", gameObject().handle())); }

void TicketingCounter::EnteringStart() {
    setActive(LS, true);
    setActive(RightArrow, true);
    if (plat::GameObject* r = RightArrow.get()) r->setPosition({1.824f, 0.9965193f, 0});
    setActive(Word, true);
    setActive(Keyboard, true);
    sound(w(), "task");
    // The voice is optional in the cast, so a scene without it still opens the typing, only
    // without the spoken prompt.
    if (DeskVoice* voice = DeskVoice::of(w())) voice->sayPrompt(0);  // "name"
}

// The last detail is typed: the ticket comes out of the printer.
void TicketingCounter::TicketOn() {
    setActive(LS, false);
    setActive(Word, false);
    setActive(Keyboard, false);
    show(w(), "Ticket2");
    after(1.4, "TicketIssue");
}

void TicketingCounter::TicketIssue() {
    offerToCarry(w(), "Ticket2", false);
    show(w(), "Arrow1");
}

// Ticket in hand, the traveller walks on to the plane.
void TicketingCounter::ChracterOut() {
    plat::World& w = this->w();
    setActive(Character, false);
    setActive(Character2, true);
    // The walk waits 2.5 s and takes 3, ending 5.5 s after this step. "Next" starts at once and
    // takes 5 s, so it is in place half a second earlier.
    tweenNamed("chracter4", Tween::move().x(5.94f).y(-0.57f).time(3).delay(2.5f).ease(Ease::linear));
    sound(w, "task2");
    sound(w, "task");
    particles(w, "Particle2");
    celebrate(w);
    tweenNamed("Next", Tween::move().x(3.5f).y(-2.33f).time(5).ease(Ease::linear));
}

void TicketingCounter::clickNext() { finish("L4"); }

void TicketingCounter::ActiveFalse(plat::GameObject* o) {
    if (o) o->setActive(false);
}

}  // namespace game
