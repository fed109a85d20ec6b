#pragma once
// The travel-document keyboard: every key carries one `keyboard`, named by what it types
// ("A", "7") or by what it does ("Space", "Backspace", "Enter"). All progress lives in the
// game state, shared by the keys: the line typed so far, which detail comes next, which
// prompt shows. "Enter" checks the line against the traveller's detail; a right answer
// moves the prompt and the pointer on, a wrong one clears the line and says "Enter Again".
// A hardware keyboard's keys type too: each one works as a tap on the key of its name.
#include <string>

#include "interaction/offer.h"
#include "platform/choreo/sequence.h"
#include "platform/scene/world.h"

namespace game {

class keyboard : public plat::Behaviour<keyboard>, public Offering {
public:
    static constexpr const char* kType = "keyboard";

    std::string name;  // the text this key last appended

    void Start() override;
    void Update() override;
    // The key's click: the key is handled on a later frame.
    void OnAlphasClick();
    void Pop();  // the key springs back after its press
    // The key to tap next for the detail asked for: its next letter, Enter once the line is
    // whole, Backspace while the line has gone astray.
    bool offer(Offer& out) const override;

    const plat::StepTableBase* steps() const override;
    const plat::Cast* cast() const override;

private:
    plat::Sequence alphasClick();
    void handle();
    void enter();
    bool answers(const plat::TypedKey& k) const;
};

}  // namespace game
