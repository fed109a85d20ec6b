#pragma once
// The burger decoration, after the kitchen: the group buttons slide in and may be pressed
// one at a time; each brings a tray of toppings (cheese, tomatoes, pickles, lettuce) to lay
// on the burger, then the ketchup is squeezed over it and the top bun goes on. "Next" goes
// on to the pasta.
#include "interaction/controller.h"

namespace game {

class BurgerDecoration : public Controller<BurgerDecoration> {
public:
    static constexpr const char* kType = "BurgerDecoration";
    // The child may turn the phone here.
    static constexpr bool kForcesLandscape = false;

    plat::ObjectHandle Gh;  // the cover over the top bun, lifted when the bun may go on
    bool dd = false;        // the ketchup is running over the burger

    void Start() override;
    void onUpdate();

    void BtnsTrue();
    void clickG1();
    void clickG2();
    void clickG3();
    void clickG4();
    void clickG5();
    void AddDragitems();
    void AddDragitems2();
    void AddDragitems3();
    void AddDragitems4();
    void AddDragitems5();
    void AddDragitems6();
    void PlateOut();
    void MoveOutKatchup();
    void NextCome();
    void clickNext();

    static void bind(plat::TypeBuilder<BurgerDecoration>& t);
    const plat::StepTableBase* steps() const override;

    static const plat::Cast& sceneCast();

private:
    // The group button's press: it works once, then the tray comes in with `showing` on it.
    void callGroup(const char* button, const char* then, std::initializer_list<const char*> showing);
};

}  // namespace game
