/*
 * Builds the pictures, sprites and buttons of code-made cards. The picture functions wrap the
 * platform's picture makers, and the yes and no buttons are groups composed from them. A caller
 * hands a finished picture to piece, which puts it on a new child object, and may then pass that
 * object to button to make it tappable.
 */
#include "interaction/card_pieces.h"

#include <memory>
#include <utility>

#include "platform/input/collider.h"
#include "platform/view/sprite.h"
#include "platform/view/ui.h"

namespace game::card {

using plat::PictureKind;
using plat::PicturePtr;

PicturePtr shape(PictureKind kind, float w, float h, plat::Color fill, float radius, plat::Color outline, float outlineWidth) {
    auto p = plat::shapePicture("", kind, w, h, fill, radius, {outline, outlineWidth});
    p->backdrop = kind == PictureKind::Rect;
    return p;
}

PicturePtr words(const std::string& text, float size, plat::Color color, float fit) {
    auto p = plat::textPicture("card:" + text, text, size, color);
    p->w = fit;
    return p;
}

PicturePtr glyph(const std::string& emoji, float size) { return plat::glyphPicture("card:" + emoji, emoji, size); }

PicturePtr group(std::vector<plat::PicturePart> parts) { return plat::groupPicture("", std::move(parts)); }

PicturePtr yesButton(float size) {
    // The tick is drawn for a button of 1.25, where k is 1. At size 2.5, k is 2 and the tick spans
    // x from -0.64 to 0.64, while the white rim stays 0.08 wide.
    const float k = size / 1.25f;
    std::vector<plat::Vec2> tick;
    // Corners listed in order around the tick's outline; swapping two would make its edges cross.
    for (plat::Vec2 v : {plat::Vec2{-0.32f, 0.02f}, {-0.12f, -0.2f}, {0.32f, 0.26f}, {0.22f, 0.34f}, {-0.12f, 0.0f}, {-0.24f, 0.12f}})
        tick.push_back({v.x * k, v.y * k});
    return group({{shape(PictureKind::Ellipse, size, size, rgb(0x2EC27E), 0, rgb(0xFFFFFF), 0.08f)},
                  {plat::polygonPicture("", std::move(tick), rgb(0xFFFFFF)), {0, -0.03f * k}}});
}

PicturePtr noButton(float size) {
    const float k = size / 1.25f;
    // One bar serves both strokes of the cross, turned 45 degrees each way.
    PicturePtr bar = shape(PictureKind::RoundRect, 0.7f * k, 0.16f * k, rgb(0xFFFFFF), 0.08f * k);
    return group({{shape(PictureKind::Ellipse, size, size, rgb(0xFF6B6B), 0, rgb(0xFFFFFF), 0.08f)},
                  {bar, {}, 45},
                  {bar, {}, -45}});
}

plat::GameObject& piece(plat::World& w, plat::GameObject& parent, const std::string& name, plat::Vec2 at,
                        PicturePtr pic, int order) {
    plat::GameObject& o = w.create(name, &parent);
    o.setLocalPosition({at.x, at.y, 0});
    auto* s = o.addComponent<plat::SpriteRenderer>();
    s->frames.emplace_back(name, std::move(pic));
    s->sortingOrder = order;
    return o;
}

void button(plat::GameObject& o, plat::Vec2 size, std::function<void()> onTap) {
    // The tap area comes from the caller and not from the picture, so the two sizes must be kept
    // in step by hand.
    o.addComponent<plat::BoxCollider2D>()->setSize(size);
    o.addComponent<plat::UIButton>()->onClick.push_back(std::move(onTap));
}

}  // namespace game::card
