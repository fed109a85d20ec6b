#pragma once
// What one frame shows: the model side fills a draw list, a back end draws it. Items come
// in the order they must be drawn (back to front).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/view/picture.h"

namespace plat {

struct DrawItem {
    PicturePtr picture;      // what to draw (a text mesh carries a Text picture made for it)
    Vec3 position{};         // world centre
    float rotation = 0;      // degrees about z, counter-clockwise
    Vec2 scale{1, 1};        // world scale of the object
    Color tint{1, 1, 1, 1};  // multiplies the picture's colours; alpha clamped only when drawn
    bool clipped = false;
    Rect clip{};             // world rectangle outside which nothing of this item shows
    float fill = 1;          // UI image fill amount, from the left edge (1 = whole)
};

// Room the window keeps clear of the scene for something shown beside it (a banner): `w` by
// `h` in units of the design box as it would be without the strip (w 0: the whole width),
// at the window's top or bottom edge, `align` -1 left, 0 centred, 1 right.
struct Strip {
    float w = 0, h = 0;
    int align = 0;
    constexpr bool any() const { return h > 0; }
    constexpr bool operator==(const Strip&) const = default;
};

struct CameraView {
    float orthoSize = 3;      // half the visible height in world units
    float aspect = 0;         // 0: follow the window; otherwise the view is letter-boxed to it
    Vec2 center{};
    Color background{0.53f, 0.81f, 0.92f, 1};
    // Strips kept clear at the top and the bottom of the window; they belong to the window,
    // not the scene, and stay through scene loads (see computeViewport).
    Strip top, bottom;
};

struct DrawList {
    CameraView camera;
    std::vector<DrawItem> items;
    // Pictures of the scene that comes next, with their scales: drawn ahead into textures
    // when a frame has time to spare. Null: none. Owned by the world.
    const std::vector<std::pair<PicturePtr, float>>* upcoming = nullptr;
};

}  // namespace plat

namespace plat {
class GameObject;
struct Drawn {
    int order = 0;     // sorting order: higher on top
    float z = 0;       // then nearer (smaller z) on top
    uint64_t seq = 0;  // then later-created on top
    DrawItem item;
    // The object whose component emitted it (the world fills this in): what a flourish that
    // decorates the drawing looks at. Never the way back into the scene's state.
    const GameObject* source = nullptr;
};

// A pass over the whole frame's drawn items before they are sorted: the game's touch
// feedback adds its shadows and rings here and lifts or squashes the drawn copy of a held
// object. It changes only what is drawn, never an object.
class DrawPass {
public:
    virtual ~DrawPass() = default;
    virtual void decorate(std::vector<Drawn>& items) const = 0;
};
}  // namespace plat
