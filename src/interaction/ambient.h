/*
 * Declares small scene components that work independently: each derives from plat::Behaviour with
 * itself as the argument and gives its type name in kType. What a component can react to shows in
 * the hooks it overrides. The first four override Start alone, the three scrollers do their work
 * through Update, and the rest answer pointer or trigger events. Only the scrollers declare bind,
 * and they are also the ones with tunable speeds.
 */
#pragma once
// Small self-running decorations and input handlers that scenes carry: blinking, a ready
// light, spinning, scrolling backgrounds, a dial turned by the finger, a tap that leaves a
// copy behind, a bare drag, and a trigger that clears what touches it.
#include <functional>

#include "platform/core/math.h"
#include "platform/scene/world.h"

namespace game {

class BlinkEffect : public plat::Behaviour<BlinkEffect> {
public:
    static constexpr const char* kType = "BlinkEffect";
    float time = 0;  // the current random wait
    void Start() override;
};

class ReadyEffect : public plat::Behaviour<ReadyEffect> {
public:
    static constexpr const char* kType = "ReadyEffect";
    void Start() override;
};

class LoopRotate : public plat::Behaviour<LoopRotate> {
public:
    static constexpr const char* kType = "LoopRotate";
    void Start() override;
};

class Rotation : public plat::Behaviour<Rotation> {
public:
    static constexpr const char* kType = "Rotation";
    void Start() override;
};

class ScrollScript : public plat::Behaviour<ScrollScript> {
public:
    static constexpr const char* kType = "ScrollScript";
    plat::Vec2 speed{3, 0};
    plat::Vec2 direction{-1, 0};
    static void bind(plat::TypeBuilder<ScrollScript>& t);
    // There is no Start and no saved origin here, unlike in the next two scrollers: speed and
    // direction are all the state this class adds.
    void Update() override;
};

class Done_BGScroller : public plat::Behaviour<Done_BGScroller> {
public:
    static constexpr const char* kType = "Done_BGScroller";
    float scrollSpeed = 1;
    float tileSizeZ = 10;
    plat::Vec3 startPosition{};
    static void bind(plat::TypeBuilder<Done_BGScroller>& t);
    void Start() override;
    void Update() override;
};

class bgScrollling : public plat::Behaviour<bgScrollling> {
public:
    static constexpr const char* kType = "bgScrollling";
    float speed = 0.1f;
    plat::Vec2 savedOffset{};
    static void bind(plat::TypeBuilder<bgScrollling>& t);
    void Start() override;
    void Update() override;
    void OnDisable() override;
};

class RotateAxix : public plat::Behaviour<RotateAxix> {
public:
    static constexpr const char* kType = "RotateAxix";
    float baseAngle = 0;
    void OnPointerDown() override;
    // No pointer-up is overridden, so lifting the finger runs no code of this class and baseAngle
    // stays as the last handler left it.
    void OnPointerDrag() override;

private:
    // Const, so reading the angle cannot change baseAngle; that is left to the two pointer
    // handlers.
    float pointerAngle() const;
};

class click : public plat::Behaviour<click> {
public:
    static constexpr const char* kType = "click";
    void OnPointerDown() override;
};

class Drag : public plat::Behaviour<Drag> {
public:
    static constexpr const char* kType = "Drag";
    plat::Vec3 offset{};
    // Empty until someone assigns them. Calling an empty std::function throws, so test each one
    // before the call.
    std::function<void()> ActionDownEvent, ActionMoveEvent, ActionUpEvent;
    void OnPointerDown() override;
    void OnPointerDrag() override;
    void OnPointerUp() override;
};

class CollisionScript : public plat::Behaviour<CollisionScript> {
public:
    static constexpr const char* kType = "CollisionScript";
    void OnTriggerEnter(plat::GameObject& other) override;
};

}  // namespace game
