#pragma once
// Where the world shows in the window. The camera sees 2 * orthoSize world units from
// bottom to top; the width follows the window's shape (aspect 0) or a fixed aspect, in
// which case the picture sits in the middle between dark bars. Nothing is ever stretched:
// one world unit is the same number of pixels across and up.
//
// Screen pixels: origin at the window's top-left corner, y down. World: y up.
#include "platform/core/math.h"
#include "platform/view/drawlist.h"

namespace plat {

// The colour of the bars beside or above a letter-boxed view: a dark blue-grey.
constexpr Color kViewBarColor{0.11f, 0.13f, 0.18f, 1};

struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;  // top-left corner and size, pixels
    constexpr bool operator==(const PixelRect&) const = default;
};

struct Viewport {
    PixelRect rect;              // the part of the window that shows the world
    float pixelsPerUnit = 1;     // same across and up
    Vec2 center{};               // world point at the middle of rect
    bool boxed = false;          // bars are showing around rect

    float worldHeight() const { return rect.h / pixelsPerUnit; }
    float worldWidth() const { return rect.w / pixelsPerUnit; }
    // The world rectangle the viewport shows (lower-left corner and size).
    Rect worldRect() const;

    Vec2 worldToScreen(Vec2 world) const {
        return {rect.x + rect.w * 0.5f + (world.x - center.x) * pixelsPerUnit,
                rect.y + rect.h * 0.5f - (world.y - center.y) * pixelsPerUnit};
    }
    Vec2 screenToWorld(Vec2 screen) const {
        return {center.x + (screen.x - rect.x - rect.w * 0.5f) / pixelsPerUnit,
                center.y - (screen.y - rect.y - rect.h * 0.5f) / pixelsPerUnit};
    }
    // A world rectangle as the pixel rectangle it covers.
    PixelRect worldRectToScreen(const Rect& world) const;
};

// The viewport of a camera in a window of windowW x windowH pixels. With camera.aspect > 0 the
// view is the largest centred rectangle of that aspect, on whole pixels.
Viewport computeViewport(const CameraView& camera, int windowW, int windowH);

}  // namespace plat
