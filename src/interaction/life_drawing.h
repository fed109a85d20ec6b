#pragma once
// What the small life of the scenes and the touch feedback draw with: the drawn copies of a
// scene's objects reshaped, and items of their own (soft blots, rings) added to the frame.
#include <cstdint>

#include "platform/scene/world.h"
#include "platform/view/picture.h"

namespace game::life {

// 0 to 1, eased in and out; outside that, held at its end.
float smooth(float f);

// A soft blot: a few see-through ellipses, the smaller the denser, so its edge fades.
plat::PicturePtr softBlot(const char* name, plat::Color c, float w, float h);

// The drawn copy scaled by (sx, sy) about `pivot` and moved up by dy.
void reshape(plat::Drawn& d, plat::Vec3 pivot, float sx, float sy, float dy);

// Width and height of a drawn item, world units.
plat::Vec2 sizeOf(const plat::Drawn& d);

// An item of the frame's own: `pic` at `at`, scaled, at that alpha, order and depth.
plat::Drawn extra(const plat::PicturePtr& pic, plat::Vec3 at, float scale, float alpha, int order, float z, uint64_t seq);

}  // namespace game::life
