#pragma once
// Where the world shows in the window. Every scene is laid out in its design box: 2 * orthoSize
// world units tall and `aspect` times as wide (16:9 unless the camera says otherwise). On any
// window the whole box shows, as large as fits, centred; nothing is ever stretched: one world
// unit is the same number of pixels across and up.
//
// The world goes on around the box at the same scale, but only the scene's backdrop pictures
// are drawn there (and nothing there can be touched): a wider phone shows more sky, not the
// buttons that wait beside the scene.
//
// A strip the camera keeps clear (a banner's) takes room beside the box where there is
// enough: above or below it (a tablet, a phone held upright), else in the room at its side
// (a very long window). Where neither has room the box shrinks, just enough, and moves away
// from the strip. The strip's content keeps the size it would have on the whole box, so a
// banner is the same on every window; it never lies over the box.
//
// Screen pixels: origin at the window's top-left corner, y down. World: y up.
#include "platform/core/math.h"
#include "platform/view/drawlist.h"

namespace plat {

// The shape of the design box when the camera names none: a 16:9 phone held sideways.
constexpr float kDesignAspect = 16.0f / 9.0f;

struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;  // top-left corner and size, pixels
    constexpr bool operator==(const PixelRect&) const = default;
    constexpr bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct Viewport {
    PixelRect rect;              // the whole window: the backdrop may show anywhere in it
    PixelRect box;               // the design box, on whole pixels
    float pixelsPerUnit = 1;     // same across and up
    Vec2 center{};               // world point at the middle of the box
    Vec2 boxHalf{};              // half the box's size, world units
    // Where each kept strip's content goes (w 0: no strip), and the scale it is drawn at
    // there: the pixels per unit of the box without any strip.
    PixelRect top, bottom;
    float stripPixelsPerUnit = 1;

    // The window is not the box's shape: there is room beside or above the box.
    bool framed() const { return box.w < rect.w || box.h < rect.h; }
    // A window taller than wide: the box sits across its width.
    bool portrait() const { return rect.h > rect.w; }

    float worldHeight() const { return rect.h / pixelsPerUnit; }
    float worldWidth() const { return rect.w / pixelsPerUnit; }
    // The world rectangle the whole window shows, and the one of the design box (lower-left
    // corner and size).
    Rect worldRect() const;
    Rect boxWorld() const { return {center.x - boxHalf.x, center.y - boxHalf.y, 2 * boxHalf.x, 2 * boxHalf.y}; }
    bool inBox(Vec2 world) const {
        return world.x >= center.x - boxHalf.x && world.x <= center.x + boxHalf.x && world.y >= center.y - boxHalf.y &&
               world.y <= center.y + boxHalf.y;
    }
    // The nearest point of the design box.
    Vec2 clampToBox(Vec2 world) const;

    Vec2 worldToScreen(Vec2 world) const {
        return {box.x + box.w * 0.5f + (world.x - center.x) * pixelsPerUnit,
                box.y + box.h * 0.5f - (world.y - center.y) * pixelsPerUnit};
    }
    Vec2 screenToWorld(Vec2 screen) const {
        return {center.x + (screen.x - box.x - box.w * 0.5f) / pixelsPerUnit,
                center.y - (screen.y - box.y - box.h * 0.5f) / pixelsPerUnit};
    }
    // A world rectangle as the pixel rectangle it covers.
    PixelRect worldRectToScreen(const Rect& world) const;
};

// The viewport of a camera in a window of windowW x windowH pixels: the design box is the
// largest centred rectangle of its shape, on whole pixels, that leaves the camera's strips
// clear.
Viewport computeViewport(const CameraView& camera, int windowW, int windowH);

}  // namespace plat
