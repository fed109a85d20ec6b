#include "levels/airport/keyboard.h"

#include "interaction/effects.h"
#include "interaction/kit.h"
#include "levels/airport/desk_voice.h"
#include "levels/airport/ticketing.h"
#include "platform/scene/cast.h"
#include "platform/services/device.h"
#include "platform/view/sprite.h"
#include "shell/keepers/idle_hint.h"
#include "state/game_manager.h"

namespace game {

using plat::Ease;
namespace Tween = plat::Tween;

namespace {

constexpr size_t kLineLength = 10;
constexpr int kDetails = 7;

// What the traveller's document says for each detail, 1 to 7; null after the last.
const std::string* expected(const GameManager& g, int detail) {
    const std::string* answers[kDetails] = {&g.Customer_Name, &g.PassportNo, &g.SeatNo, &g.CusName,
                                            &g.TravelTo,      &g.Weight,     &g.Price};
    return detail >= 1 && detail <= kDetails ? answers[detail - 1] : nullptr;
}

// The cue and the pointer's next line for the details 2 to 6 (the first and the price do more).
struct Detail {
    const char* log;
    const char* sound;
    const char* particles;
    plat::Vec2 pointer;
};
constexpr Detail kMiddle[] = {
    {" Passport no done", "task1", "Particle1", {4.46f, 0.95f}},
    {" Seat no done", "task2", "Particle2", {4.46f, 0.62f}},
    {" name done", "task3", "Particle3", {4.46f, 0.24f}},
    {" Destination done", "task4", "Particle4", {4.46f, -0.14f}},
    {" Weight done", "task1", "Particle1", {4.46f, -0.43f}},
};

void showLine(plat::World& w, const std::string& text) {
    if (plat::GameObject* o = obj(w, "NameTxt")) {
        if (auto* t = o->getComponent<plat::TextMesh>()) t->setText(text);
        else w.log().warning("\"NameTxt\" has no text");
    }
}

void cue(plat::World& w, const char* s, const char* p) {
    sound(w, s);
    sound(w, "task");
    particles(w, p);
}

// The prompt of the next detail takes the place of this one.
void advancePrompt(plat::World& w, GameManager& g) {
    plat::GameObject* words = obj(w, "words");
    if (!words) return;
    if (g.CounterK + 1 >= words->childCount()) {
        w.log().warning("\"words\" has no prompt " + std::to_string(g.CounterK + 1));
        return;
    }
    words->child(g.CounterK)->setActive(false);
    words->child(g.CounterK + 1)->setActive(true);
    g.CounterK += 1;
}

// The pointer that walks down the document, bobbing at its new line.
plat::GameObject* leftArrow() {
    return TicketingCounter::instance ? TicketingCounter::instance->LeftArrow.get() : nullptr;
}

void pointAt(plat::World& w, plat::GameObject& arrow, plat::Vec2 p) {
    w.tweens().stop(arrow);
    arrow.destroyComponent<LeftArrowEffect>();
    arrow.setPosition({p.x, p.y, 0});
    arrow.addComponent<LeftArrowEffect>();
}

}  // namespace

// What a key finds by name: the line being typed, the document and its ticket, the desk's
// controller, and the cues of each finished detail.
const plat::Cast* keyboard::cast() const {
    static const plat::Cast names{"NameTxt", "words", "openPassport", "Ticket", "TicketingCounter", "keytap", "tryAgain",
                                  "task", plat::counted("task", 1, 4), plat::counted("Particle", 1, 4),
                                  plat::optional("DeskVoice")};
    return &names;
}

const plat::StepTableBase* keyboard::steps() const {
    static const plat::StepTable<keyboard> table{AT_STEP(OnAlphasClick), AT_STEP(Pop)};
    return &table;
}

// The keys start when the keyboard first shows: the document starts again at its first detail.
void keyboard::Start() {
    GameManager& g = GameManager::Instance();
    g.solvep = 1;
    g.CounterK = 0;
    if (auto* b = gameObject().getComponent<plat::Button>()) {
        b->target = gameObject().handle();
        b->step = "OnAlphasClick";
    }
    // A line kept from an earlier visit is shown, so the next key visibly adds to it.
    showLine(world(), g.concatName);
}

void keyboard::Update() {
    for (const plat::TypedKey& k : world().typed())
        if (answers(k)) OnAlphasClick();
}

// A hardware key answers for the on-screen key of its name; letters in either case.
bool keyboard::answers(const plat::TypedKey& k) const {
    const std::string& me = gameObject().name();
    switch (k.key) {
        case plat::Key::Backspace: return me == "Backspace";
        case plat::Key::Enter: return me == "Enter";
        case plat::Key::None: break;
    }
    if (k.ch == U' ') return me == "Space";
    if (me.size() != 1 || k.ch > 0x7F) return false;
    char c = static_cast<char>(k.ch);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return me[0] == c;
}

bool keyboard::offer(Offer& out) const {
    const GameManager& g = GameManager::Instance();
    const std::string* want = expected(g, g.solvep);
    if (!want || !touchable(gameObject())) return false;
    const std::string& line = g.concatName;
    std::string next = line == *want ? "Enter" : want->compare(0, line.size(), line) == 0 && line.size() < want->size()
                                                     ? std::string(1, (*want)[line.size()])
                                                     : "Backspace";
    if (next != gameObject().name()) return false;
    out.kind = Offer::Tap;
    out.from = gameObject().position();
    out.what = "type " + next;
    return true;
}

void keyboard::OnAlphasClick() {
    plat::World& w = world();
    w.tween(gameObject(), Tween::scale().x(0.88f).y(0.88f).time(0.06f).ease(Ease::linear).then("Pop", gameObject().handle()));
    w.startSequence(*this, alphasClick());
}

void keyboard::Pop() { world().tween(gameObject(), Tween::scale().x(1).y(1).time(0.1f).ease(Ease::easeOutBack)); }

plat::Sequence keyboard::alphasClick() {
    co_await plat::waitSeconds(0);
    handle();
}

void keyboard::handle() {
    plat::World& w = world();
    GameManager& g = GameManager::Instance();
    const std::string& key = gameObject().name();
    sound(w, "keytap");
    if (key == "Enter") {
        enter();
    } else if (key == "Backspace") {
        if (g.concatName.empty()) return;
        g.concatName.pop_back();
        showLine(w, g.concatName);
    } else if (key == "Space") {
        // The document has no spaces in it: the bar types nothing.
    } else {
        if (DeskVoice* voice = DeskVoice::of(w)) voice->sayKey(key);
        if (g.concatName.size() >= kLineLength) return;
        name = key;
        g.concatName += key;
        showLine(w, g.concatName);
    }
}

void keyboard::enter() {
    plat::World& w = world();
    GameManager& g = GameManager::Instance();
    const std::string* want = expected(g, g.solvep);
    if (!want || g.concatName != *want) {
        // Not this one: the line shakes its head with a soft sound, and the hand soon shows
        // the key that starts the right answer.
        g.concatName.clear();
        w.device().vibrate();
        showLine(w, "Enter Again");
        sound(w, "tryAgain");
        if (DeskVoice* voice = DeskVoice::of(w)) voice->sayPrompt(g.CounterK);  // what the line asks for, again
        if (plat::GameObject* line = obj(w, "NameTxt")) w.tween(*line, Tween::punch().x(0.15f).time(0.5f));
        hintSoon(w);
        return;
    }
    // Right: the line stays on show until the next key, and the voice says so.
    TicketingCounter* desk = TicketingCounter::instance;
    DeskVoice* voice = DeskVoice::of(w);
    if (voice) voice->praiseAnswer();
    if (g.solvep == 1) {
        cue(w, "task2", "Particle3");
        advancePrompt(w, g);
        if (voice) voice->sayPrompt(g.CounterK);
        if (desk)
            if (plat::GameObject* r = desk->RightArrow.get()) r->setActive(false);
        if (plat::GameObject* l = leftArrow()) {
            l->setActive(true);
            pointAt(w, *l, {4.57f, 0});
        }
    } else if (g.solvep < kDetails) {
        const Detail& d = kMiddle[g.solvep - 2];
        w.log().debug(d.log);
        cue(w, d.sound, d.particles);
        if (g.solvep == 2) {
            hide(w, "openPassport");
            show(w, "Ticket");
        }
        advancePrompt(w, g);
        if (voice) voice->sayPrompt(g.CounterK);
        if (plat::GameObject* l = leftArrow()) pointAt(w, *l, d.pointer);
    } else {
        w.log().debug(" Price done, the ticket is typed");
        hide(w, "Ticket");
        if (plat::GameObject* counter = obj(w, "TicketingCounter")) w.callStep(*counter, "TicketOn");
        cue(w, "task2", "Particle2");
        if (plat::GameObject* l = leftArrow()) l->setActive(false);
    }
    g.concatName.clear();
    g.solvep += 1;
}

}  // namespace game
