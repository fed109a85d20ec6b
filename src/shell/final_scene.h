#pragma once
// Scene 13: the doors open, the traveller walks through to the gate, the doors close and
// the home and replay buttons drop in.
#include "interaction/controller.h"
#include "platform/scene/world.h"

namespace game {

class FinalScene : public Controller<FinalScene> {
public:
    static constexpr const char* kType = "FinalScene";

    plat::ObjectHandle Ch;  // the walking traveller

    void Start() override;
    void DoorOpen();
    void NeweO();
    void BtnCome();
    void clickHome();
    void clickReply();

    const plat::StepTableBase* steps() const override;
};

}  // namespace game
