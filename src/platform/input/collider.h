#pragma once
// The touch area of an object: a box around its centre, in its own units (scaled with it).
#include <cstdint>

#include "platform/core/math.h"
#include "platform/scene/world.h"

namespace plat {

class BoxCollider2D final : public Behaviour<BoxCollider2D> {
public:
    static constexpr const char* kType = "BoxCollider2D";
    BoxCollider2D() = default;
    // A copy carries on from where the original was at the last contact test.
    BoxCollider2D(const BoxCollider2D& o);

    // Its box and whether it is a trigger. The world keeps what each area covers and works
    // it out again only when the area or its object changes: set them here, never behind it.
    Vec2 size() const { return size_; }
    void setSize(Vec2 size);
    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 offset);
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool on);

    // The world rectangle it covers (rotation is ignored: touch areas stay upright).
    Rect worldRect() const;

    // Trigger contacts are tested along the path an area swept since the last frame, so a
    // fast move cannot jump over another area. A jump is not a move: this area and those of
    // the objects under its object sweep nothing on the way to where they are now.
    static void jumped(GameObject& obj);

private:
    friend class World;
    static constexpr uint32_t kNoPlace = UINT32_MAX;
    Vec2 size_{1, 1};
    Vec2 offset_{};
    bool trigger_ = false;
    uint32_t place_ = kNoPlace;  // its place among the world's touch areas, once it is on an object
    // What the original had of its last contact test, for a copy (see the copy above).
    Rect copiedSwept_{};
    bool copiedHasSwept_ = false;
};

// Whether a and b, each moving straight from its first rectangle to its second over one
// frame (edges moving evenly), overlap at some moment of that frame.
bool sweptOverlap(const Rect& a0, const Rect& a1, const Rect& b0, const Rect& b1);

}  // namespace plat
