#pragma once
// Scene 1: level selection. Six level buttons; level n + 1 opens when its key "L<n+1>"
// holds 1. An open button stores its scene index and goes through the loading screen. The
// newest open level pulses: that is where the child goes on.
#include <array>

#include "interaction/controller.h"
#include "platform/scene/world.h"

namespace game {

class SelectionS : public Controller<SelectionS> {
public:
    static constexpr const char* kType = "SelectionS";

    // Level buttons of levels 2..6, their lock pictures and their second overlays.
    std::array<plat::ObjectHandle, 5> Lock;       // Lock1 .. Lock5
    std::array<plat::ObjectHandle, 5> lockImage;  // lock1Image .. lock5Image
    std::array<plat::ObjectHandle, 5> overlay;    // Lock11 .. Lock55

    // The open levels show open from the first frame drawn.
    void Awake() override;
    void Start() override;
    void onUpdate();
    void LoadingScene(int i);
    // A tap on the locked card of level n: its padlock shakes a little, with a soft sound.
    void LockedCard(int level);

    const plat::StepTableBase* steps() const override;

    static const plat::Cast& sceneCast();
};

}  // namespace game
