#include "platform/view/turn_hint.h"

#include <algorithm>
#include <cmath>

namespace plat {
namespace {

Color hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, 1};
}

std::shared_ptr<Picture> shape(PictureKind kind, float w, float h, float radius, unsigned fill) {
    auto p = std::make_shared<Picture>();
    p->kind = kind;
    p->name = "turn the screen";
    p->w = w;
    p->h = h;
    p->radius = radius;
    p->color = hex(fill);
    return p;
}

PicturePart part(PicturePtr picture, Vec2 at, float rotation = 0) {
    PicturePart q;
    q.picture = std::move(picture);
    q.at = at;
    q.rotation = rotation;
    return q;
}

PicturePtr phone(bool star) {
    auto g = std::make_shared<Picture>();
    g->kind = PictureKind::Group;
    g->name = "turn the screen";
    auto body = shape(PictureKind::RoundRect, 0.78f, 1.4f, 0.16f, 0x9B7BFF);
    body->outline = {hex(0xFFFFFF), 0.06f};
    g->parts.push_back(part(body, {0, 0}));
    g->parts.push_back(part(shape(PictureKind::RoundRect, 0.56f, 1.04f, 0.08f, 0xD6F1FF), {0, 0}));
    if (star) {
        auto glyph = std::make_shared<Picture>();
        glyph->kind = PictureKind::Glyph;
        glyph->name = "turn the screen";
        glyph->text = "⭐";
        glyph->w = 0;
        glyph->h = 0.42f;
        g->parts.push_back(part(glyph, {0, 0}, -90));  // upright once the phone lies on its side
    }
    g->w = 0.78f;
    g->h = 1.4f;
    return g;
}

// A band along an arc, clockwise from `from` to `to` degrees, ending in an arrow head.
PicturePtr arcArrow(float radius, float thickness, float from, float to, Vec2& centreOut) {
    std::vector<Vec2> pts;
    const float ro = radius + thickness * 0.5f, ri = radius - thickness * 0.5f;
    const int steps = 14;
    auto at = [](float r, float deg) { return Vec2{r * std::cos(deg * kDeg2Rad), r * std::sin(deg * kDeg2Rad)}; };
    const float headStart = to + 16;  // the band stops where the head begins
    for (int i = 0; i <= steps; ++i) pts.push_back(at(ro, from + (headStart - from) * static_cast<float>(i) / steps));
    pts.push_back(at(ro + thickness * 0.7f, headStart));
    pts.push_back(at(radius, to));  // the tip
    pts.push_back(at(ri - thickness * 0.7f, headStart));
    for (int i = steps; i >= 0; --i) pts.push_back(at(ri, from + (headStart - from) * static_cast<float>(i) / steps));
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Vec2& p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    centreOut = {(minX + maxX) * 0.5f, (minY + maxY) * 0.5f};
    for (Vec2& p : pts) p = {p.x - centreOut.x, p.y - centreOut.y};
    auto a = std::make_shared<Picture>();
    a->kind = PictureKind::Polygon;
    a->name = "turn the screen";
    a->color = hex(0xFF3D7F);
    a->outline = {hex(0xFFFFFF), 0.05f};
    a->points = std::move(pts);
    a->w = maxX - minX;
    a->h = maxY - minY;
    return a;
}

}  // namespace

PicturePtr turnScreenPicture() {
    auto g = std::make_shared<Picture>();
    g->kind = PictureKind::Group;
    g->name = "turn the screen";
    g->backdrop = true;  // drawn beside the box
    auto card = shape(PictureKind::RoundRect, 4.6f, 2.3f, 0.45f, 0xFFF6E5);
    card->outline = {hex(0xF2A65A), 0.07f};
    g->parts.push_back(part(card, {0, 0}));
    g->parts.push_back(part(phone(false), {-1.45f, -0.15f}));
    g->parts.push_back(part(phone(true), {1.4f, -0.35f}, 90));
    Vec2 c{};
    PicturePtr arrow = arcArrow(1.15f, 0.2f, 150, 35, c);
    g->parts.push_back(part(arrow, {c.x, c.y - 0.55f}));
    g->w = 4.6f;
    g->h = 2.3f;
    return g;
}

}  // namespace plat
