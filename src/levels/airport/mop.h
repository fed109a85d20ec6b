#pragma once
// The waiting hall's mop. The child rubs the puddles away with it: every time the wet head
// comes onto a puddle, the puddle fades a little; keep the mop still and nothing more
// happens. Let go and the mop goes back to its place by the wall.
#include <functional>

#include "interaction/offer.h"
#include "platform/scene/world.h"

namespace game {

class MopDrag : public plat::Behaviour<MopDrag>, public Offering {
public:
    static constexpr const char* kType = "MopDrag";

    plat::Vec3 offset{};       // mop position minus the finger's world point at the press
    plat::Vec3 screenPoint{};  // the depth the finger is read at: always 0
    std::function<void()> ActionMoveEvent, ActionUpEvent, ActionDownEvent;
    plat::Vec3 position{};     // home: where the mop stood when the drag started
    int sortingOrder = 0;      // its sorting order then

    void Start() override;
    void OnPointerDown() override;
    void OnPointerDrag() override;
    void OnPointerUp() override;
    void downArrow(float pX, float pY);
    // Rub the first puddle still wet: from the mop to beside it, then the head through it and
    // back; offered again until the puddle is dry.
    bool offer(Offer& out) const override;

private:
    bool isMop() const;
    bool held_ = false;  // this drag took the press (one attached mid-hold waits for the next)
};

// On the mop's wet head: each time it comes onto a puddle the puddle loses 0.07 of its alpha;
// a puddle that is already dry stops taking the mop at all.
class MopCollider : public plat::Behaviour<MopCollider> {
public:
    static constexpr const char* kType = "MopCollider";
    void OnTriggerEnter(plat::GameObject& other) override;
};

// A puddle froths up a little each time the mop takes some of it away: its bubbles play
// whenever its alpha drops.
class MopSuds : public plat::Behaviour<MopSuds> {
public:
    static constexpr const char* kType = "MopSuds";
    void Start() override;
    void Update() override;

private:
    float seen_ = 0;
};

// The pointer over each puddle that is still wet: shown from alpha 0 up, hidden below.
void showWetSpots(plat::World& w);

}  // namespace game
