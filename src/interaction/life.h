#pragma once
// Small life in every scene, drawn only. None of these changes an object's place, turn,
// scale, colour or sorting order, a step, a counter, a log line or a preference: they change
// the drawn copies of what the scene shows, or draw things of their own that nothing in the
// scene can see or touch. With the world's flourishes off (--no-flourishes) they draw nothing.
//
// - TouchFeedback, one for the game: a held item lifts (a soft shadow under it, a glow), a
//   snap squashes and settles the picture with a ring of light, a tap shows a ripple.
// - Breathe, on a traveller: a slight stretch while standing, a bob while walking, a soft
//   shadow at the feet.
// - Drift, Spin, FlyBy, on backdrop objects: a cloud sways, a fan turns, a plane passes a
//   window now and then (clipped to the window's picture).
// - Celebration, in a level's last scene: when the level ends (the step that brings its
//   closing "Next"), the traveller pops up and jumps for joy and a bright chord sounds.
#include <array>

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

class Breathe : public plat::Behaviour<Breathe> {
public:
    static constexpr const char* kType = "Breathe";
    float depth = 0.025f;     // how much taller at the top of a breath
    float seconds = 2.8f;     // one breath
    bool shadow = true;       // a soft shadow at the feet

    void Start() override;
    void Update() override;
    void decorate(std::vector<plat::Drawn>& items, size_t first) const override;
    // A happy jump (the level's end); drawn only.
    void jump();
    bool walking() const;

private:
    plat::Vec3 last_{};
    double movedAt_ = -10, jumpAt_ = -10;
    plat::PicturePtr shadowPic_;
};

class Drift : public plat::Behaviour<Drift> {
public:
    static constexpr const char* kType = "Drift";
    plat::Vec2 by{0.35f, 0.0f};  // the farthest it sways each way, world units
    float seconds = 14;          // one sway there and back
    void decorate(std::vector<plat::Drawn>& items, size_t first) const override;
};

class Spin : public plat::Behaviour<Spin> {
public:
    static constexpr const char* kType = "Spin";
    float speed = 120;  // degrees per second, counter-clockwise (negative: clockwise)
    void decorate(std::vector<plat::Drawn>& items, size_t first) const override;
};

class FlyBy : public plat::Behaviour<FlyBy> {
public:
    static constexpr const char* kType = "FlyBy";
    plat::PicturePtr picture;  // what passes (a plane)
    float every = 11;          // seconds from one pass to the next
    float seconds = 4.5f;      // one pass across
    float climb = 0.25f;       // how far it rises on the way, world units
    plat::Vec2 inset{};        // the window's frame: how far in from the picture's edges it shows
    void decorate(std::vector<plat::Drawn>& items, size_t first) const override;
};

class Celebration : public plat::Behaviour<Celebration> {
public:
    static constexpr const char* kType = "Celebration";
    static constexpr double kPop = 0.25, kHop = 0.42;
    static constexpr int kHops = 3;
    plat::PicturePtr traveller;  // the traveller who jumps for joy
    plat::Vec2 at{-4.4f, -1.9f}; // where the traveller stands, world
    std::string clip = "cheer";  // the bright chord

    // The level is done: once per scene.
    void play();
    void emit(std::vector<plat::Drawn>& out) const override;
    bool celebrating() const { return start_ >= 0; }

private:
    double start_ = -1;
};

// The level's end: every Celebration of the scene plays.
void celebrate(plat::World& w);

}  // namespace game
