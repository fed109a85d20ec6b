#pragma once
// Small life in every scene, drawn only. None of these changes an object's place, turn,
// scale, colour or sorting order, a step, a counter, a log line or a preference: they change
// the drawn copies of what the scene shows, or draw things of their own that nothing in the
// scene can see or touch. With the world's flourishes off (--no-flourishes) they draw nothing;
// in calm play (World::calm) nothing jumps. The touch feedback, the game's own, is one of the
// shell's keepers.
//
// - Breathe, on a traveller: a slight stretch while standing, a bob while walking, a soft
//   shadow at the feet.
// - Drift, Spin, FlyBy, on backdrop objects: a cloud sways, a fan turns, a plane passes a
//   window now and then (clipped to the window's picture).
// - Celebration, in a level's last scene: when the level ends (the step that brings its
//   closing "Next"), the traveller pops up and jumps for joy and a bright chord sounds.
#include <string>

#include "platform/core/math.h"
#include "platform/scene/world.h"
#include "platform/view/picture.h"

namespace game {

class Breathe : public plat::Behaviour<Breathe> {
public:
    static constexpr const char* kType = "Breathe";
    float depth = 0.025f;     // how much taller at the top of a breath
    float seconds = 2.8f;     // one breath
    bool shadow = true;       // a soft shadow at the feet
    static void bind(plat::TypeBuilder<Breathe>& t);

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
    static void bind(plat::TypeBuilder<Drift>& t);
    void decorate(std::vector<plat::Drawn>& items, size_t first) const override;
};

class Spin : public plat::Behaviour<Spin> {
public:
    static constexpr const char* kType = "Spin";
    float speed = 120;  // degrees per second, counter-clockwise (negative: clockwise)
    static void bind(plat::TypeBuilder<Spin>& t);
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
    static void bind(plat::TypeBuilder<FlyBy>& t);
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
    static void bind(plat::TypeBuilder<Celebration>& t);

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
