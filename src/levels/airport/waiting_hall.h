#pragma once
// Level 5, the waiting hall: throw the ten bits of litter into the basket, mop the three
// puddles away, put the four things back in their places in the hall, and press "Next".
#include "interaction/controller.h"
#include "levels/airport/hall_drag.h"

namespace game {

class WaitingHall : public Controller<WaitingHall> {
public:
    static constexpr const char* kType = "WaitingHall";

    bool check = false;   // the basket has gone: the litter is done
    bool check2 = false;  // the mop has gone: the floor is dry
    int counter = 0;      // how many of the four things have been made draggable

    void Start() override;
    void onUpdate();
    void T111();
    void MopCome();
    void AddDragMop();
    void Adjust();
    void Item1Come();
    void Item2Come();
    void NextCome();
    void clickNext();
    // A bit of litter just let go over the basket bounces down into it.
    void T1Move(plat::GameObject& litter);

    const plat::StepTableBase* steps() const override;

    static const plat::Cast& sceneCast();
};

// A bit of litter the child carries to the basket. Let go over the basket it drops in and
// stays there; let go anywhere else it jumps back home.
class WaitingDrag : public HallDrag<WaitingDrag> {
public:
    static constexpr const char* kType = "WaitingDrag";

    void OnPointerDown() override;
    void OnPointerDrag() override;
    void OnPointerUp() override;
    bool offer(Offer& out) const override;
};

}  // namespace game
