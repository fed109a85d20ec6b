#pragma once
// Level 1: fold the four clothes by tapping them, pack the twelve things into the open
// suitcase, tap the suitcase shut, and press "Next".
#include "interaction/controller.h"

namespace game {

class Packing : public Controller<Packing> {
public:
    static constexpr const char* kType = "Packing";

    bool t1 = false, t2 = false, t3 = false, t4 = false;  // "item2", "item3", "item4", "item8" folded

    void Start() override;
    void clickS1();
    void clickS2();
    void clickS3();
    void clickS4();
    void DragOn();
    void AddDragItems();
    void BagClose();
    void clickBag();
    void clickNext();

    const plat::StepTableBase* steps() const override;

    static const plat::Cast& sceneCast();

private:
    void fold(const char* item, bool& flag);
};

}  // namespace game
