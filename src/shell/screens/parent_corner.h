#pragma once
// The parent corner, on the main menu behind the grown-up gate: music on or off, sounds on or
// off (kept in the preferences, applied at once and at every start), and "start the trip
// again", which closes levels 2 to 6 after a second question. Big buttons, a card built in
// code over the menu, nothing a child reaches without passing the gate.
//
// Preferences: "musicOff" and "soundsOff" (1: off; absent or 0: on).
// Its objects: "ParentCorner" (the card's root), "CornerMusic", "CornerSounds", "CornerReset",
// "CornerClose", and while the second question is asked "CornerConfirm" with
// "CornerConfirmYes" and "CornerConfirmNo".
#include "platform/scene/world.h"

namespace game {

inline constexpr const char* kMusicOff = "musicOff";
inline constexpr const char* kSoundsOff = "soundsOff";

class ParentCorner : public plat::Behaviour<ParentCorner> {
public:
    static constexpr const char* kType = "ParentCorner";

    void toggleMusic();
    void toggleSounds();
    void askReset();
    void reset();
    void keepLevels();
    void close();
};

// Opens the card (the caller has passed the gate); false when it is open already.
bool openParentCorner(plat::World& w);
bool parentCornerOpen(const plat::World& w);
// The stored choices to the world's sound switches: at start and after each change.
void applySoundChoices(plat::World& w);

}  // namespace game
