#pragma once
// Scene 13: the doors open, the traveller walks through to the gate, the doors close and
// the home and replay buttons drop in, and wait to be tapped: the trip's end is no dead stop.
#include <vector>

#include "interaction/controller.h"
#include "interaction/offer.h"
#include "platform/scene/world.h"

namespace game {

class FinalScene : public Controller<FinalScene>, public Offering {
public:
    static constexpr const char* kType = "FinalScene";

    plat::ObjectHandle Ch;  // the walking traveller

    void Start() override;
    void DoorOpen();
    void NeweO();
    void BtnCome();
    void clickHome();
    void clickReply();

    // Once they have dropped in: the replay button, then the home button.
    bool offer(Offer& out) const override;
    void offers(std::vector<Offer>& out) const override;

    static void bind(plat::TypeBuilder<FinalScene>& t);
    const plat::StepTableBase* steps() const override;

    static const plat::Cast& sceneCast();
};

}  // namespace game
