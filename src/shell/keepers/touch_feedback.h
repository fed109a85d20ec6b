#pragma once
// The game's touch feedback, drawn only, like the scenes' small life: a held item lifts (a soft
// shadow under it, a glow), a snap squashes and settles the picture with a ring of light, a
// tap shows a ripple. Nothing of a scene changes; with the flourishes off it draws nothing, and
// in calm play a snap does not squash.
#include <array>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/world.h"
#include "platform/view/picture.h"

namespace game {

class TouchFeedback : public plat::Behaviour<TouchFeedback>, public plat::DrawPass {
public:
    static constexpr const char* kType = "TouchFeedback";
    static constexpr double kLiftIn = 0.10, kLiftOut = 0.14;  // seconds
    static constexpr double kSnap = 0.45;                      // squash, settle and ring
    static constexpr double kRipple = 0.38;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // The whole frame's pass; the per-object hook of Component stays the default.
    void decorate(std::vector<plat::Drawn>& items) const override;
    using plat::Component::decorate;

    // For tests: what is being shown now.
    bool lifting() const;
    bool snapping() const;
    bool squashing() const;  // the snapped picture squashes (not in calm play)
    int ripples() const;

private:
    struct Ripple {
        plat::Vec3 at{};
        double start = -1;
    };
    void ripple(plat::Vec3 at, double now);
    void snapped(plat::Vec3 at, const plat::GameObject* self, double now);
    float liftAmount(double now) const;

    plat::PicturePtr shadow_, glow_, ring_, rippleRing_;
    plat::ObjectHandle pressed_;    // what the finger pressed (none: nothing, or not held)
    bool held_ = false;
    int dragsAtPress_ = 0;          // drag behaviours on it at the press
    plat::Vec3 pressedAt_{}, lastAt_{};
    bool moved_ = false;            // carried away from where it was pressed
    plat::ObjectHandle lifted_;     // lifted, or settling back after the release
    double liftStart_ = -1, liftEnd_ = -1;
    plat::ObjectHandle squashed_;   // what shows the snap (the item, or the place it filled)
    plat::Vec3 ringAt_{};
    double snapStart_ = -1;
    std::array<Ripple, 4> ripples_{};
    size_t nextRipple_ = 0;
};

// The game's one touch feedback, kept across scene loads.
void startTouchFeedback(plat::World& w);

}  // namespace game
