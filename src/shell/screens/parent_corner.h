#pragma once
// The parent corner, on the main menu behind the grown-up gate: a card of choices kept in the
// preferences (music, sounds, ...), "start the trip again", which closes levels 2 to 6 after a
// second question, and a close button. Big buttons, a card built in code over the menu,
// nothing a child reaches without passing the gate.
//
// A choice is one row of cornerRows() (parent_corner.cpp): its label, the preference it keeps
// and the values a tap on its button steps through. The card lays out up to eight rows in two
// columns on every window shape.
//
// "language": a language with words, packed by plat::packLanguage (absent or 0: the desktop's).
// Preferences: "musicOff", "soundsOff" and "voiceOff" (the ticket desk's voice) (1: off;
// absent or 0: on); one-switch play, "oneSwitch" and "oneSwitchMs" (shell/keepers/switch_play.h);
// "calm" (1: calm play, see World::setCalm);
// "playMinutes" (0: no limit, else minutes; see shell/keepers/play_time.h).
// Its objects: "ParentCorner" (the card's root), one button per row (named by the row:
// "CornerMusic", "CornerSounds", ...), "CornerReset", "CornerClose", and while the second
// question is asked "CornerConfirm" with "CornerConfirmYes" and "CornerConfirmNo".
#include <vector>

#include "platform/scene/world.h"

namespace game {

inline constexpr const char* kMusicOff = "musicOff";
inline constexpr const char* kSoundsOff = "soundsOff";
inline constexpr const char* kVoiceOff = "voiceOff";
inline constexpr const char* kCalm = "calm";

// One value of a choice: what is stored, what the button says, and whether it shows as on
// (green) or off (grey).
struct CornerValue {
    int stored = 0;
    const char* shown = "";
    bool on = false;
};

struct CornerRow {
    const char* button;  // the button's object, "Corner" and a word
    const char* icon;    // an emoji beside the label
    const char* label;
    const char* key;     // the preference
    // In the order a tap steps through them, round again after the last. A stored value that
    // is none of them (an absent key is 0) shows as the first.
    std::vector<CornerValue> values;
    void (*apply)(plat::World&) = nullptr;  // after a change: puts the choice to work at once
    // What the row holds now when that is more than its preference (the language the game
    // speaks, which without a choice is the desktop's); none: the preference.
    int (*current)(const plat::World&) = nullptr;
};

// Every choice of the corner, in the order of the card: down the left column, then the right.
const std::vector<CornerRow>& cornerRows();
inline constexpr size_t kCornerRowsMost = 8;  // what the card has room for

// The index into row.values of what the preferences hold now.
size_t cornerChoice(const plat::World& w, const CornerRow& row);

class ParentCorner final : public plat::Behaviour<ParentCorner> {
public:
    static constexpr const char* kType = "ParentCorner";

    // The row's next value: stored, shown and applied.
    void step(size_t row);
    void askReset();
    void reset();
    void keepLevels();
    // Closes the card; a menu whose words were changed under it is loaded again in them.
    void close();

private:
    friend bool openParentCorner(plat::World& w);
    uint64_t sceneWords_ = 0;  // the language the scene under the card was built in (plat::languageGeneration)
};

// Opens the card (the caller has passed the gate); false when it is open already.
bool openParentCorner(plat::World& w);
bool parentCornerOpen(const plat::World& w);
// Every row's stored choice put to work: at start.
void applyCornerChoices(plat::World& w);
// The stored choices to the world's sound switches, and to its calm: after each change.
void applySoundChoices(plat::World& w);
void applyCalm(plat::World& w);

}  // namespace game
