#pragma once
// Food court, sandwich decoration, the end of the food court: a column of six topping
// buttons slides in; each press brings the tray with one topping, which the child lays on
// the sandwich. After the sixth the tray and the column leave, and "Next" opens level 5.
#include "interaction/controller.h"

namespace game {

class SandwichDec : public Controller<SandwichDec> {
public:
    static constexpr const char* kType = "SandwichDec";

    int n = 0;  // toppings made draggable so far; never more than six

    void Start() override;
    void BtnsTrue();
    void clickG1();
    void AddDragitems();
    void PlateOut();
    void GridOut();
    void NextCome();
    void clickNext();

    const plat::StepTableBase* steps() const override;

    static const plat::Cast& sceneCast();
};

}  // namespace game
