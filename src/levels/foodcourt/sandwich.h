#pragma once
// Food court, sandwich toasting: two slices into the toaster one after the other, press the
// toaster's lever, wait while it steams, take the two toasted slices out onto the plate, and
// press "Next" for the sandwich making.
#include "interaction/controller.h"

namespace game {

class Sandwich : public Controller<Sandwich> {
public:
    static constexpr const char* kType = "Sandwich";

    void Start() override;
    void AddDragB1();
    void Move1();
    void AddDragB2();
    void Move2();
    void BtnTrue();
    void clickBtn();
    void OffBtn();
    void AddDragB11();
    void AddDragB22();
    void NextCome();
    void clickNext();

    const plat::StepTableBase* steps() const override;

    static const plat::Cast& sceneCast();
};

}  // namespace game
