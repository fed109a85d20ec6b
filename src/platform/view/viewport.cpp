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

Viewport computeViewport(const CameraView& camera, int windowW, int windowH) {
    Viewport v;
    v.center = camera.center;
    const float ww = static_cast<float>(std::max(windowW, 1));
    const float wh = static_cast<float>(std::max(windowH, 1));
    v.rect = {0, 0, ww, wh};
    const float aspect = camera.aspect > 0 ? camera.aspect : kDesignAspect;
    if (ww / wh > aspect) {  // wider than the box: room left and right
        const float w = std::min(ww, std::max(1.0f, std::round(wh * aspect)));
        v.box = {std::floor((ww - w) * 0.5f), 0, w, wh};
    } else {  // taller than the box: room above and below
        const float h = std::min(wh, std::max(1.0f, std::round(ww / aspect)));
        v.box = {0, std::floor((wh - h) * 0.5f), ww, h};
    }
    const float orthoSize = camera.orthoSize > 0 ? camera.orthoSize : 1.0f;
    v.pixelsPerUnit = v.box.h / (2.0f * orthoSize);
    v.boxHalf = {v.box.w / v.pixelsPerUnit * 0.5f, orthoSize};
    return v;
}

}  // namespace plat
