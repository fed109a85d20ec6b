#pragma once
// What the waiting hall's two drags share: the finger's offset, where the thing was when the
// drag started (it goes back there), and whether this drag took the press.
#include <functional>

#include "interaction/kit.h"
#include "interaction/offer.h"
#include "platform/scene/world.h"
#include "platform/view/sprite.h"

namespace game {

template <class T>
class HallDrag : public plat::Behaviour<T>, public Offering {
public:
    plat::Vec3 offset{};       // object position minus the finger's world point at the press
    plat::Vec3 screenPoint{};  // the depth the finger is read at: always 0
    std::function<void()> ActionMoveEvent, ActionUpEvent, ActionDownEvent;
    plat::Vec3 position{};     // home: where it was when the drag started
    int sortingOrder = 0;      // its sorting order then

    void Start() override {
        position = this->gameObject().position();
        if (auto* s = sprite()) sortingOrder = s->sortingOrder;
    }
    void downArrow(float pX, float pY) { game::downArrow(this->world(), pX, pY); }

protected:
    plat::Vec3 finger() const { return this->world().screenToWorld(this->world().pointerScreen()); }
    // The press: this drag holds the object from here on.
    void take() {
        held_ = true;
        offset = this->gameObject().position() - finger();
    }
    plat::SpriteRenderer* sprite() const { return this->gameObject().template getComponent<plat::SpriteRenderer>(); }
    void setOrder(int order) const {
        if (auto* s = sprite()) s->sortingOrder = order;
    }

    bool held_ = false;  // this drag took the press (one attached mid-hold waits for the next)
};

}  // namespace game
