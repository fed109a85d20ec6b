#pragma once
// The burger kitchen, the food court's first scene: cut the bun, light the stove, put the
// pan on, pour the oil, fry the patty until it is brown, lay it on the plate and then on
// the bun, and press "Next" to decorate the burger.
#include "interaction/controller.h"

namespace game {

class Burger : public Controller<Burger> {
public:
    static constexpr const char* kType = "Burger";

    plat::ObjectHandle Bg2;  // the stove panel: on once the bun is cut, off when the patty is plated
    plat::ObjectHandle Bg3;  // the panel where the patty goes onto the bun
    bool check = false;      // the cooked patty's drag is on its way (scheduled once only)

    void Start() override;
    void onUpdate();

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
    // Starts the timed sequence of the frying; the pan calls it when the raw patty lands.
    void A();

    static void bind(plat::TypeBuilder<Burger>& t);
    const plat::StepTableBase* steps() const override;

    static const plat::Cast& sceneCast();

private:
    // The frying itself: the raw patty fades into the cooked one, a little every 0.01 s.
    plat::Sequence frying();
};

}  // namespace game
