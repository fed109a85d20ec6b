#pragma once
// The touch area of an object: a box around its centre, in its own units (scaled with it).
#include "platform/core/math.h"
#include "platform/scene/world.h"

namespace plat {

class BoxCollider2D final : public Behaviour<BoxCollider2D> {
public:
    static constexpr const char* kType = "BoxCollider2D";
    Vec2 size{1, 1};
    Vec2 offset{};
    bool isTrigger = false;

    // The world rectangle it covers (rotation is ignored: touch areas stay upright).
    Rect worldRect() const;

    // Trigger contacts are tested along the path an area swept since the last frame, so a
    // fast move cannot jump over another area. A jump is not a move: this area and those of
    // the objects under its object sweep nothing on the way to where they are now.
    static void jumped(GameObject& obj);

private:
    friend class World;
    Rect swept_{};           // where it was at the last contact test
    bool hasSwept_ = false;  // false: new, switched off, or it jumped since
};

// Whether a and b, each moving straight from its first rectangle to its second over one
// frame (edges moving evenly), overlap at some moment of that frame.
bool sweptOverlap(const Rect& a0, const Rect& a1, const Rect& b0, const Rect& b1);

}  // namespace plat
