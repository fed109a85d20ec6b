#include "platform/input/collider.h"

#include <cmath>

namespace plat {

Rect BoxCollider2D::worldRect() const {
    const GameObject& o = gameObject();
    Vec3 c = o.transformPoint({offset.x, offset.y, 0});
    Vec3 s = o.lossyScale();
    float w = std::fabs(size.x * s.x), h = std::fabs(size.y * s.y);
    return Rect{c.x - w / 2, c.y - h / 2, w, h};
}

}  // namespace plat
