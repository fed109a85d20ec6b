#pragma once
// Looping motion effects that steps attach to objects: a wobble, a pulse, a bobbing arrow
// and a slight squeeze. Each starts by itself and lives as long as its component.
#include "platform/scene/world.h"

namespace game {

// Wobble: +5 degrees, then swings to -5 and back at 45 degrees per second.
class ButtonEffect : public plat::Behaviour<ButtonEffect> {
public:
    static constexpr const char* kType = "ButtonEffect";
    void Start() override;
};

// Pulse: grows to 1.1 and back with an elastic ease.
class ScaleBtnEffect : public plat::Behaviour<ScaleBtnEffect> {
public:
    static constexpr const char* kType = "ScaleBtnEffect";
    void Start() override;
};

// The hint arrow's bob: 0.2 units down and up.
class DownArrowEffect : public plat::Behaviour<DownArrowEffect> {
public:
    static constexpr const char* kType = "DownArrowEffect";
    void Start() override;
};

// The same, sideways to the right.
class LeftArrowEffect : public plat::Behaviour<LeftArrowEffect> {
public:
    static constexpr const char* kType = "LeftArrowEffect";
    void Start() override;
};

// A slight horizontal squeeze.
class ArrowEffect : public plat::Behaviour<ArrowEffect> {
public:
    static constexpr const char* kType = "ArrowEffect";
    void Start() override;
};

}  // namespace game
