#pragma once
// The touch area of an object: a box around its centre, in its own units (scaled with it).
#include "platform/core/math.h"
#include "platform/scene/world.h"

namespace plat {

class BoxCollider2D : public Behaviour<BoxCollider2D> {
public:
    static constexpr const char* kType = "BoxCollider2D";
    Vec2 size{1, 1};
    Vec2 offset{};
    bool isTrigger = false;

    // The world rectangle it covers (rotation is ignored: touch areas stay upright).
    Rect worldRect() const;
};

}  // namespace plat
