/*
 * Puts a card with a spelled-out instruction between a request and its action. askGrownUp builds
 * the card under one root object and stores the action in the gate component; the buttons reach
 * that component through a handle and feed digit() or close(). The third right digit takes the
 * action out, closes the card and then runs it, while close() alone drops it. linkOut checks the
 * address first and then goes the same way. The digits last asked for and the random generator
 * outlive a card.
 */
#include "interaction/grown_up_gate.h"

#include "interaction/card_pieces.h"

#include <memory>
#include <random>
#include <utility>

#include "platform/input/collider.h"
#include "platform/services/device.h"
#include "platform/services/language.h"
#include "platform/services/web_address.h"
#include "platform/view/sprite.h"
#include "platform/view/ui.h"
#include "state/deployment.h"

namespace game {
namespace {

using plat::Color;
using plat::GameObject;
using plat::Picture;
using plat::PictureKind;
using plat::PicturePtr;

using card::button;
using card::group;
using card::piece;
using card::rgb;
using card::shape;
using card::words;

constexpr const char* kRoot = "GrownUpGate";
constexpr int kOrder = 900;  // above every scene's own pop-ups

// Its own generator, seeded by the system: the instruction is not the same on every launch,
// and drawing it does not shift the scenes' own random numbers.
std::mt19937& gateRandom() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}

// Draws three different digits from 1 to 9 that are not the last three in the same order. Eight
// draws are tried at most; if the eighth still matches, swapping the ends settles it: {7, 2, 5}
// becomes {5, 2, 7}.
std::array<int, 3> freshDigits(const std::array<int, 3>& last) {
    std::uniform_int_distribution<int> pick(1, 9);
    std::array<int, 3> d{};
    for (int attempt = 0; attempt < 8; ++attempt) {
        d[0] = pick(gateRandom());
        do d[1] = pick(gateRandom()); while (d[1] == d[0]);
        do d[2] = pick(gateRandom()); while (d[2] == d[0] || d[2] == d[1]);
        if (d != last) break;
    }
    if (d == last) std::swap(d[0], d[2]);  // distinct digits: the swap differs
    return d;
}

// The digits' words, looked up in the chosen language's catalogue.
constexpr const char* kDigitContext = "digit";
// The index is the digit. The entries stay catalogue keys here and are translated when an
// instruction is built, so a change of language takes effect on the next card.
const char* const kNames[] = {AT_NC_("digit", "zero"), AT_NC_("digit", "one"),   AT_NC_("digit", "two"),
                              AT_NC_("digit", "three"), AT_NC_("digit", "four"), AT_NC_("digit", "five"),
                              AT_NC_("digit", "six"),   AT_NC_("digit", "seven"), AT_NC_("digit", "eight"),
                              AT_NC_("digit", "nine")};

// A gate that is closing counts as none, because its object may still be found after close() has
// asked for its destruction.
GrownUpGate* openGate(const plat::World& w) {
    thread_local const plat::NameWatch gate(kRoot);  // asked every frame
    GameObject* root = gate.find(w);
    auto* g = root ? root->getComponent<GrownUpGate>() : nullptr;
    return g && !g->closing() ? g : nullptr;
}

}  // namespace

const plat::StepTableBase* GrownUpGate::steps() const {
    static const plat::StepTable<GrownUpGate> table{AT_STEP(close), AT_STEP(digit)};
    return &table;
}

void GrownUpGate::digit(int d) {
    // Taps may still arrive between close() and the end of the object; this return also keeps
    // entered_ from indexing past the third digit.
    if (closing_) return;
    if (d != sequence_[static_cast<size_t>(entered_)]) {
        world().log().debug("grown-up gate: a wrong digit, closed");
        close();
        return;
    }
    // With {7, 2, 5}, the taps 7 and 2 bring entered_ to 1 and 2 and return; 5 brings it to 3 and
    // goes on.
    if (++entered_ < static_cast<int>(sequence_.size())) return;
    // Moved out before close(), which clears action_. The action runs last, so it finds this gate
    // already closing and openGate no longer counts it.
    std::function<void()> action = std::move(action_);
    close();
    if (action) action();
}

void GrownUpGate::close() {
    if (closing_) return;
    closing_ = true;
    action_ = nullptr;
    world().destroy(gameObject());
}

std::string gateInstruction(const std::array<int, 3>& digits) {
    // The sentence is the language's own ("Tap {1}, {2}, {3}"): each puts the words in its order.
    std::string s = plat::tr("gate", "Tap {1}, {2}, {3}");
    for (size_t i = 0; i < digits.size(); ++i) {
        const std::string mark = "{" + std::to_string(i + 1) + "}";
        const size_t at = s.find(mark);
        const std::string word = plat::tr(kDigitContext, kNames[digits[i] % 10]);
        if (at == std::string::npos) s += " " + word;  // a catalogue that lost a mark still asks for every digit
        else s.replace(at, mark.size(), word);
    }
    return s;
}

bool grownUpGateOpen(const plat::World& w) { return openGate(w) != nullptr; }

bool askGrownUp(plat::World& w, std::function<void()> action) {
    // Switched off, the action runs inside this call, before it returns; an empty action is
    // allowed.
    if (!deployment(w).grownUpGate) {
        if (action) action();
        return true;
    }
    if (grownUpGateOpen(w)) return false;

    static std::array<int, 3> last{};
    GameObject& root = w.create(kRoot);
    const plat::Vec2 c = w.camera().center;
    root.setPosition({c.x, c.y, 0});
    auto* gate = root.addComponent<GrownUpGate>();
    gate->sequence_ = last = freshDigits(last);
    gate->instruction_ = gateInstruction(gate->sequence_);
    gate->action_ = std::move(action);
    // The buttons keep a handle, not a pointer, so a tap that comes after the root is gone finds
    // null and does nothing.
    plat::ObjectHandle self = root.handle();

    // A shade over the whole window catches every tap that misses the card.
    GameObject& shade = piece(w, root, "GateShade", {0, 0}, shape(PictureKind::Rect, 40, 24, rgb(0x1E2A4A, 0.55f)), kOrder);
    shade.addComponent<plat::BoxCollider2D>()->setSize({40, 24});
    piece(w, root, "GateCard", {0, 0},
          shape(PictureKind::RoundRect, 7.4f, 5.8f, rgb(0xFFF6E5), 0.45f, rgb(0xF2A65A), 0.08f), kOrder + 1);
    piece(w, root, "GateTitle", {0, 2.3f}, words(plat::tr("Ask a grown-up"), 0.5f, rgb(0x5A3A22)), kOrder + 2);

    GameObject& text = w.create("GateInstruction", &root);
    text.setLocalPosition({0, 1.6f, 0});
    auto* t = text.addComponent<plat::TextMesh>();
    t->size = 0.36f;
    t->fillColor = rgb(0x5A3A22);
    t->sortingOrder = kOrder + 2;
    t->setText(gate->instruction_);

    const Color blue = rgb(0x2F8CF0), edge = rgb(0x1F6CC4), white = rgb(0xFFFFFF);
    static const char* kDigitNames[] = {"GateDigit1", "GateDigit2", "GateDigit3", "GateDigit4", "GateDigit5",
                                        "GateDigit6", "GateDigit7", "GateDigit8", "GateDigit9"};
    for (int d = 1; d <= 9; ++d) {
        // Three rows of three from the top left: 6 gets row 1, column 2 and so x 1.4, y -0.7.
        const int row = (d - 1) / 3, col = (d - 1) % 3;
        GameObject& b = piece(w, root, kDigitNames[d - 1], {-1.4f + 1.4f * float(col), 0.6f - 1.3f * float(row)},
                              group({{shape(PictureKind::RoundRect, 1.2f, 1.15f, blue, 0.3f, edge, 0.07f)},
                                     {words(std::to_string(d), 0.72f, white)}}),
                              kOrder + 3);
        button(b, {1.3f, 1.25f}, [self, d] {
            if (GameObject* o = self.get())
                if (auto* g = o->getComponent<GrownUpGate>()) g->digit(d);
        });
    }
    const PicturePtr bar = shape(PictureKind::RoundRect, 0.62f, 0.16f, white, 0.08f);  // the cross is two of them
    GameObject& x = piece(w, root, "GateClose", {3.05f, 2.25f},
                          group({{shape(PictureKind::Ellipse, 1.1f, 1.1f, rgb(0xFF6B6B), 0, rgb(0xD94848), 0.07f)},
                                 {bar, {}, 45},
                                 {bar, {}, -45}}),
                          kOrder + 3);
    button(x, {1.2f, 1.2f}, [self] {
        if (GameObject* o = self.get())
            if (auto* g = o->getComponent<GrownUpGate>()) g->close();
    });
    w.log().debug("grown-up gate: asked");
    return true;
}

bool linkOut(plat::World& w, const std::string& url) {
    if (!plat::isHttpsAddress(url)) {
        w.log().debug("refused to open a link that is not an https address: \"" + plat::loggableAddress(url) + "\"");
        return false;
    }
    // The url is captured by copy because the action may run long after this call. True means the
    // card is up or, with the gate off, the action has run; a failed openUrl is only logged.
    return askGrownUp(w, [&w, url] {
        if (!w.device().openUrl(url)) w.log().debug("could not open " + url);
    });
}

}  // namespace game
