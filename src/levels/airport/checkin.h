#pragma once
// Level 2: the traveller brings the bags to the check-in desk. Each of the four bags rides
// the belt to the scanner, the thing that may not fly goes into the bin, the bag is closed
// and sent off; then the traveller walks on and "Next" slides in.
#include "interaction/controller.h"

namespace game {

class CheckIn : public Controller<CheckIn> {
public:
    static constexpr const char* kType = "CheckIn";

    int counter = 0;  // bags started in this visit: 1 to 4 while they are handled, 5 ends the level

    void Start() override;

    void BagTrue();
    void clickBag11();
    void ConveyorMove();
    void ScanningBag();
    void ThrowItemsDrag();
    void MoveInBin();
    void BagsOut();
    void BagsDrop();
    void clickBagOut();
    void ThrowBagsDrag();
    void MoveOut();
    void characterOut();
    void clickNext();

    const plat::StepTableBase* steps() const override;

    static const plat::Cast& sceneCast();
};

}  // namespace game
