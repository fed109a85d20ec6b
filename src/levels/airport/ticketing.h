#pragma once
// Level 3: at the ticket desk the child hands over the passport, takes the cash out of the
// purse and pays, types the travel document on the keyboard, and gives the printed ticket
// to the traveller, who walks on to the plane.
#include "interaction/controller.h"

namespace game {

class TicketingCounter : public Controller<TicketingCounter> {
public:
    static constexpr const char* kType = "TicketingCounter";

    // The controller of the running scene (null when none runs); the keyboard moves the
    // pointers through it.
    static inline TicketingCounter* instance = nullptr;

    plat::ObjectHandle Character;   // the traveller at the desk, facing us
    plat::ObjectHandle Character2;  // the traveller walking
    plat::ObjectHandle LS;          // the panel behind the typing
    plat::ObjectHandle Keyboard;    // the on-screen keys
    plat::ObjectHandle Word;        // the prompt panel ("words" is inside it)
    plat::ObjectHandle RightArrow;  // the pointer at the first line
    plat::ObjectHandle LeftArrow;   // the pointer that walks down the document

    void Start() override;
    void OnDestroy() override;

    void FrontCahrOn();
    void PassportShow();
    void DragPassport();
    void VoiletCome();
    void VoiletOn();
    void clickVoilet();
    void CashRecv();
    void VoiletBack();
    void EnteringStart();
    void TicketOn();
    void TicketIssue();
    void ChracterOut();
    void clickNext();
    // For events bound in the scene: switches the given object off.
    void ActiveFalse(plat::GameObject* o);

    static void bind(plat::TypeBuilder<TicketingCounter>& t);
    const plat::StepTableBase* steps() const override;

    static const plat::Cast& sceneCast();
};

}  // namespace game
