#pragma once
// The grown-up gate: nothing leaves the game (a store page, another game's page) before a
// grown-up has passed a small card. "Ask a grown-up" over an instruction in words ("Tap
// seven, two, five") and nine big digit buttons: the right three digits in order run the
// action; a wrong digit or the close button closes the card and nothing happens. Every
// card has a fresh instruction. A deployment setting ("grownUpGate": false) switches the
// gate off; then the action runs at once.
//
//   game::askGrownUp(world(), [this] { ... });          // any action behind the gate
//   game::linkOut(world(), url);                        // an address, checked, behind the gate
//
// The card is built in code on top of whatever scene is playing and ends with it. Its
// objects, for tests and the headless player: "GrownUpGate" (the card's root),
// "GateInstruction" (a text: `print GateInstruction` shows the words in "frame"),
// "GateDigit1" to "GateDigit9" and "GateClose".
#include <array>
#include <functional>
#include <string>

#include "platform/scene/steps.h"
#include "platform/scene/world.h"

namespace game {

class GrownUpGate final : public plat::Behaviour<GrownUpGate> {
public:
    static constexpr const char* kType = "GrownUpGate";

    // The digits asked for, in order, and the words that ask for them.
    const std::array<int, 3>& sequence() const { return sequence_; }
    const std::string& instruction() const { return instruction_; }
    bool closing() const { return closing_; }

    void digit(int d);  // a digit button
    void close();       // the close button, or a wrong digit

    const plat::StepTableBase* steps() const override;

private:
    friend bool askGrownUp(plat::World& w, std::function<void()> action);
    std::array<int, 3> sequence_{};
    std::string instruction_;
    int entered_ = 0;
    bool closing_ = false;
    std::function<void()> action_;
};

// Shows the gate, and runs `action` once the grown-up has tapped the right digits. With the
// gate switched off the action runs at once. False (and nothing shown) while a card is
// already open.
bool askGrownUp(plat::World& w, std::function<void()> action);
// Whether a gate card is open in the scene playing (and not closing this frame).
bool grownUpGateOpen(const plat::World& w);

// A link out of the game: only an https address is opened, through the gate. Anything else
// (javascript:, file:, intent:, data:, a bare path, an address with spaces or control
// characters) is refused with a debug line and never reaches the device. False when the
// address was refused or a card is already open.
bool linkOut(plat::World& w, const std::string& url);

// The words of an instruction in the chosen language: {7, 2, 5} gives "Tap seven, two, five"
// ("Touche sept, deux, cinq" in French).
std::string gateInstruction(const std::array<int, 3>& digits);

}  // namespace game
