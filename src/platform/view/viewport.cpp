#include "platform/view/viewport.h"

#include <algorithm>
#include <cmath>

namespace plat {

Rect Viewport::worldRect() const {
    const float w = worldWidth(), h = worldHeight();
    return {center.x - w * 0.5f, center.y - h * 0.5f, w, h};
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
    if (camera.aspect > 0) {
        const float windowAspect = ww / wh;
        if (windowAspect > camera.aspect) {  // too wide: bars left and right
            const float w = std::max(1.0f, std::round(wh * camera.aspect));
            v.rect = {std::floor((ww - w) * 0.5f), 0, w, wh};
        } else {  // too tall: bars above and below
            const float h = std::max(1.0f, std::round(ww / camera.aspect));
            v.rect = {0, std::floor((wh - h) * 0.5f), ww, h};
        }
        v.boxed = v.rect.w < ww || v.rect.h < wh;
    }
    const float orthoSize = camera.orthoSize > 0 ? camera.orthoSize : 1.0f;
    v.pixelsPerUnit = v.rect.h / (2.0f * orthoSize);
    return v;
}

}  // namespace plat
