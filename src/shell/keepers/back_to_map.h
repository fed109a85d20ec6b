#pragma once
// The way back from a level: in every level scene the Back key (Escape) opens a small
// pop-up, "Back to the map?", in the style of the menu's exit pop-up. Yes goes to level
// selection; no slides it away again and the level goes on. Nothing else of the scene changes:
// it keeps playing under the dimmed shade, which only catches the taps meant for it.
//
// One keeper, made at launch, watches the Back key in every scene after the loading screen,
// so no level has code or data of its own for it. The pop-up is built in code the first time
// it is asked for in a scene and ends with the scene. Its objects: "BackPop" (the card, which
// slides), "BackPopShade", "BackPopYes", "BackPopNo".
#include "platform/scene/world.h"

namespace game {

class BackToMap : public plat::Behaviour<BackToMap> {
public:
    static constexpr const char* kType = "BackToMap";
    void Update() override;
};

// The pop-up on the card itself: open, yes and no.
class BackPopUp final : public plat::Behaviour<BackPopUp> {
public:
    static constexpr const char* kType = "BackPopUp";

    plat::ObjectHandle shade;
    bool open = false;

    void slideIn();
    void Yes();
    void No();
};

// The keeper, made once at launch and kept across scene loads.
void startBackToMap(plat::World& w);
// Whether the pop-up is open in the scene playing.
bool backToMapOpen(const plat::World& w);

}  // namespace game
