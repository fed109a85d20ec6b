#include "platform/input/collider.h"

#include <algorithm>
#include <cmath>

namespace plat {

BoxCollider2D::BoxCollider2D(const BoxCollider2D& o) : Behaviour(o), size_(o.size_), offset_(o.offset_), trigger_(o.trigger_) {
    if (o.place_ != kNoPlace) o.world().areaSwept(o.place_, copiedSwept_, copiedHasSwept_);
}

void BoxCollider2D::setSize(Vec2 size) {
    size_ = size;
    if (place_ != kNoPlace) world().areaChanged(place_);
}

void BoxCollider2D::setOffset(Vec2 offset) {
    offset_ = offset;
    if (place_ != kNoPlace) world().areaChanged(place_);
}

void BoxCollider2D::setTrigger(bool on) {
    if (on == trigger_) return;
    trigger_ = on;
    if (place_ != kNoPlace) world().areaSwitched();
}

Rect BoxCollider2D::worldRect() const {
    const GameObject& o = gameObject();
    Vec3 c = o.transformPoint({offset_.x, offset_.y, 0});
    Vec3 s = o.lossyScale();
    float w = std::fabs(size_.x * s.x), h = std::fabs(size_.y * s.y);
    return Rect{c.x - w / 2, c.y - h / 2, w, h};
}

void BoxCollider2D::jumped(GameObject& obj) {
    for (auto& c : obj.components())
        if (auto* b = dynamic_cast<BoxCollider2D*>(c.get()); b && b->place_ != kNoPlace) obj.world().areaJumped(b->place_);
    for (GameObject* ch : obj.children()) jumped(*ch);
}

namespace {

// Narrows [lo, hi] to the moments t in [0, 1] where g0 + (g1 - g0) t < 0.
void below(float g0, float g1, float& lo, float& hi) {
    if (g0 < 0 && g1 < 0) return;
    if (g0 >= 0 && g1 >= 0) {
        hi = -1;  // never
        return;
    }
    float t = g0 / (g0 - g1);
    if (g0 < 0) hi = std::min(hi, t);  // true from the start until t
    else lo = std::max(lo, t);         // true from t to the end
}

}  // namespace

bool sweptOverlap(const Rect& a0, const Rect& a1, const Rect& b0, const Rect& b1) {
    if (a1.overlaps(b1)) return true;
    // Overlap is four edge tests, each linear in t: a.left < b.right, b.left < a.right, and
    // the same upwards. They hold together on one interval of the frame, if any.
    float lo = 0, hi = 1;
    below(a0.x - (b0.x + b0.w), a1.x - (b1.x + b1.w), lo, hi);
    below(b0.x - (a0.x + a0.w), b1.x - (a1.x + a1.w), lo, hi);
    below(a0.y - (b0.y + b0.h), a1.y - (b1.y + b1.h), lo, hi);
    below(b0.y - (a0.y + a0.h), b1.y - (a1.y + a1.h), lo, hi);
    return lo < hi;
}

}  // namespace plat
