#include "platform/view/viewport.h"

#include <algorithm>
#include <cmath>

namespace plat {

Rect Viewport::worldRect() const {
    const Vec2 a = screenToWorld(Vec2{rect.x, rect.y + rect.h});  // bottom-left
    return {a.x, a.y, worldWidth(), worldHeight()};
}

Vec2 Viewport::clampToBox(Vec2 world) const {
    return {std::clamp(world.x, center.x - boxHalf.x, center.x + boxHalf.x),
            std::clamp(world.y, center.y - boxHalf.y, center.y + boxHalf.y)};
}

PixelRect Viewport::worldRectToScreen(const Rect& world) const {
    const Vec2 a = worldToScreen(Vec2{world.x, world.y + world.h});  // top-left
    const Vec2 b = worldToScreen(Vec2{world.x + world.w, world.y});  // bottom-right
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

namespace {

// The largest box of that shape in the area, centred in it, on whole pixels.
PixelRect fit(float aspect, const PixelRect& area) {
    if (area.w / area.h > aspect) {  // wider than the box: room left and right
        const float w = std::min(area.w, std::max(1.0f, std::round(area.h * aspect)));
        return {area.x + std::floor((area.w - w) * 0.5f), area.y, w, area.h};
    }
    const float h = std::min(area.h, std::max(1.0f, std::round(area.w / aspect)));  // room above and below
    return {area.x, area.y + std::floor((area.h - h) * 0.5f), area.w, h};
}

// A strip's content of `size` pixels on the row at `y`, along [x0, x0 + along) by its alignment.
PixelRect place(const Strip& s, Vec2 size, float x0, float along, float y) {
    if (!s.any()) return {};
    const float w = s.w > 0 ? std::min(size.x, along) : along;
    const float x = s.align < 0 ? x0 : s.align > 0 ? x0 + along - w : x0 + std::floor((along - w) * 0.5f);
    return {x, y, w, size.y};
}

}  // namespace

Viewport computeViewport(const CameraView& camera, int windowW, int windowH) {
    Viewport v;
    v.center = camera.center;
    const float ww = static_cast<float>(std::max(windowW, 1));
    const float wh = static_cast<float>(std::max(windowH, 1));
    v.rect = {0, 0, ww, wh};
    const float aspect = camera.aspect > 0 ? camera.aspect : kDesignAspect;
    const float orthoSize = camera.orthoSize > 0 ? camera.orthoSize : 1.0f;
    v.box = fit(aspect, v.rect);
    v.stripPixelsPerUnit = v.box.h / (2.0f * orthoSize);

    const Strip &top = camera.top, &bottom = camera.bottom;
    if (top.any() || bottom.any()) {
        const float k = v.stripPixelsPerUnit;
        const Vec2 topSize{top.w * k, top.any() ? std::ceil(top.h * k) : 0};
        const Vec2 bottomSize{bottom.w * k, bottom.any() ? std::ceil(bottom.h * k) : 0};
        const PixelRect whole = v.box;
        const float above = whole.y, below = wh - whole.y - whole.h;
        const float left = whole.x, right = ww - whole.x - whole.w;
        auto beside = [&](const Strip& s, Vec2 size) {
            return !s.any() || (s.w > 0 && size.x <= (s.align > 0 ? right : left));
        };
        if (topSize.y <= above && bottomSize.y <= below) {  // above and below the box
            v.top = place(top, topSize, 0, ww, 0);
            v.bottom = place(bottom, bottomSize, 0, ww, wh - bottomSize.y);
        } else if (beside(top, topSize) && beside(bottom, bottomSize) && topSize.y + bottomSize.y <= wh) {
            // In the room at the box's side: the right one for a strip aligned right.
            auto at = [&](const Strip& s, Vec2 size, float y) {
                return s.align > 0 ? place(s, size, whole.x + whole.w, right, y) : place(s, size, 0, left, y);
            };
            v.top = at(top, topSize, 0);
            v.bottom = at(bottom, bottomSize, wh - bottomSize.y);
        } else {  // the box gives way
            v.box = fit(aspect, {0, topSize.y, ww, std::max(1.0f, wh - topSize.y - bottomSize.y)});
            v.top = place(top, topSize, 0, ww, 0);
            v.bottom = place(bottom, bottomSize, 0, ww, wh - bottomSize.y);
        }
    }
    v.pixelsPerUnit = v.box.h / (2.0f * orthoSize);
    v.boxHalf = {v.box.w / v.pixelsPerUnit * 0.5f, orthoSize};
    return v;
}

}  // namespace plat
