/*
 * Supplies the shapes and arithmetic for drawn-only motion: soft pictures, an easing curve, and
 * the scaling, measuring and making of frame items. It keeps no state; reshape changes the item it
 * is given.
 */
#include "interaction/life_drawing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace game::life {

float smooth(float f) {
    f = std::clamp(f, 0.0f, 1.0f);
    return f * f * (3 - 2 * f);
}

plat::PicturePtr softBlot(const char* name, plat::Color c, float w, float h) {
    std::vector<plat::PicturePart> parts;
    // The six ellipses overlap at the centre, so their alphas add up there, while the rim has just
    // the largest one.
    for (float k : {1.0f, 0.86f, 0.72f, 0.58f, 0.44f, 0.3f})
        parts.push_back({plat::shapePicture(std::string(name) + "-part", plat::PictureKind::Ellipse, w * k, h * k, c)});
    return plat::groupPicture(name, std::move(parts), w, h);
}

void reshape(plat::Drawn& d, plat::Vec3 pivot, float sx, float sy, float dy) {
    plat::Vec3& p = d.item.position;
    p.x = pivot.x + (p.x - pivot.x) * sx;
    p.y = pivot.y + (p.y - pivot.y) * sy + dy;
    d.item.scale.x *= sx;
    d.item.scale.y *= sy;
    // The clip rectangle takes the same scaling and lift, or the picture would slide out from
    // under its own window.
    if (d.item.clipped) {
        d.item.clip.x = pivot.x + (d.item.clip.x - pivot.x) * sx;
        d.item.clip.y = pivot.y + (d.item.clip.y - pivot.y) * sy + dy;
        d.item.clip.w *= sx;
        d.item.clip.h *= sy;
    }
}

plat::Vec2 sizeOf(const plat::Drawn& d) {
    const plat::Picture& p = *d.item.picture;
    // A picture without a width of its own is measured as wide as it is high.
    const float w = p.w > 0 ? p.w : p.h;
    return {w * std::fabs(d.item.scale.x), p.h * std::fabs(d.item.scale.y)};
}

plat::Drawn extra(const plat::PicturePtr& pic, plat::Vec3 at, float scale, float alpha, int order, float z, uint64_t seq) {
    plat::Drawn d;
    d.order = order;
    d.z = z;
    d.seq = seq;
    d.item.picture = pic;
    d.item.position = at;
    d.item.scale = {scale, scale};
    d.item.tint = {1, 1, 1, alpha};
    return d;
}

}  // namespace game::life
