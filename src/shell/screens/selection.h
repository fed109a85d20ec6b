#pragma once
// Scene 1: level selection. One card per level of the trip (assets/scenes/levels.json, laid
// out by level_cards.h); the first is always open and each further one opens when its key
// holds 1. An open card stores the index of its level's first scene and goes through the
// loading screen. The newest open level pulses: that is where the child goes on.
#include "interaction/controller.h"
#include "platform/scene/world.h"

namespace game {

class SelectionS : public Controller<SelectionS> {
public:
    static constexpr const char* kType = "SelectionS";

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
