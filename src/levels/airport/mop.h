#pragma once
// The waiting hall's mop. The child rubs the puddles away with it: every time the wet head
// comes onto a puddle, the puddle fades a little; keep the mop still and nothing more
// happens. Let go and the mop goes back to its place by the wall.
#include "levels/airport/hall_drag.h"
#include "platform/scene/world.h"

namespace game {

class MopDrag : public HallDrag<MopDrag> {
public:
    static constexpr const char* kType = "MopDrag";

    void OnPointerDown() override;
    void OnPointerDrag() override;
    void OnPointerUp() override;
    // Rub the first puddle still wet: from the mop to beside it, then the head through it and
    // back; offered again until the puddle is dry.
    bool offer(Offer& out) const override;

private:
    bool isMop() const;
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
