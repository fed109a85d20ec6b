#pragma once
// The burger kitchen, the food court's first scene: cut the bun, light the stove, put the
// pan on, pour the oil, fry the patty until it is brown, lay it on the plate and then on
// the bun, and press "Next" to decorate the burger.
#include "platform/scene/world.h"

namespace game {

class Burger : public plat::Behaviour<Burger> {
public:
    static constexpr const char* kType = "Burger";

    plat::ObjectHandle Bg2;  // the stove panel: on once the bun is cut, off when the patty is plated
    plat::ObjectHandle Bg3;  // the panel where the patty goes onto the bun
    bool check = false;      // the cooked patty's drag is on its way (scheduled once only)

    void Start() override;
    void Update() override;

    void AddDragKnife();
    void KnifeCut1();
    void BurgerDrop();
    void BgTwoOn();
    void AddDragLighter();
    void LighterBack();
    void AddDragPan();
    void AddDragOil();
    void AddOil();
    void StartOil();
    void OilBack();
    void OilOut();
    void AddDragMeat();
    void AddDragMeat2();
    void Bg2Off();
    void AddDragMeat3();
    void NextCome();
    void clickNext();
    void MeatAgain();

    // The frying: the raw patty fades into the cooked one, a little every 0.01 s.
    plat::Sequence A();
    // The step the pan's drop zone calls when the raw patty lands: starts the frying.
    void startA();

    const plat::StepTableBase* steps() const override;
};

}  // namespace game
