/*
 * Composes the hint from shapes: a card, an upright phone, the same phone turned with a star, and
 * a curved arrow between them. The arrow is computed as a polygon and moved to its own centre, and
 * that centre is handed back so the group can put it where the arc belongs.
 */
#include "platform/view/turn_hint.h"

#include <algorithm>
#include <cmath>

namespace plat {
namespace {

constexpr const char* kName = "turn the screen";

PicturePtr phone(bool star) {
    std::vector<PicturePart> parts{
        {shapePicture(kName, PictureKind::RoundRect, 0.78f, 1.4f, rgb(0x9B7BFF), 0.16f, {rgb(0xFFFFFF), 0.06f})},
        {shapePicture(kName, PictureKind::RoundRect, 0.56f, 1.04f, rgb(0xD6F1FF), 0.08f)}};
    // The star stands upright once the phone lies on its side.
    if (star) parts.push_back({glyphPicture(kName, "⭐", 0.42f), {0, 0}, -90});
    // Parts draw in order, so the body comes first, then the screen, then the star.
    return groupPicture(kName, std::move(parts), 0.78f, 1.4f);
}

// A band along an arc, clockwise from `from` to `to` degrees, ending in an arrow head.
PicturePtr arcArrow(float radius, float thickness, float from, float to, Vec2& centreOut) {
    std::vector<Vec2> pts;
    // For radius 1.15 and thickness 0.2 the band runs from 1.05 to 1.25.
    const float ro = radius + thickness * 0.5f, ri = radius - thickness * 0.5f;
    const int steps = 14;
    auto at = [](float r, float deg) { return Vec2{r * std::cos(deg * kDeg2Rad), r * std::sin(deg * kDeg2Rad)}; };
    // The angles fall from `from` to `to`, so the head starts at a larger angle than the tip: 51
    // degrees for a tip at 35.
    const float headStart = to + 16;  // the band stops where the head begins
    for (int i = 0; i <= steps; ++i) pts.push_back(at(ro, from + (headStart - from) * static_cast<float>(i) / steps));
    pts.push_back(at(ro + thickness * 0.7f, headStart));
    pts.push_back(at(radius, to));  // the tip
    pts.push_back(at(ri - thickness * 0.7f, headStart));
    // The inner edge runs backwards, from the head to the tail, so the outline closes without
    // crossing itself.
    for (int i = steps; i >= 0; --i) pts.push_back(at(ri, from + (headStart - from) * static_cast<float>(i) / steps));
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Vec2& p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Polygon corners are relative to the picture's centre, so the middle of their bounding box
    // becomes the origin.
    centreOut = {(minX + maxX) * 0.5f, (minY + maxY) * 0.5f};
    for (Vec2& p : pts) p = {p.x - centreOut.x, p.y - centreOut.y};
    auto a = polygonPicture(kName, std::move(pts), rgb(0xFF3D7F), {rgb(0xFFFFFF), 0.05f});
    // The builder leaves a 1 x 1 box, so the real extent is set here.
    a->w = maxX - minX;
    a->h = maxY - minY;
    return a;
}

}  // namespace

PicturePtr turnScreenPicture() {
    Vec2 c{};
    // This must run before the group is built, because it fills in `c`. Adding `c` back places the
    // arc's own centre at (0, -0.55), with its top near 1.25 - 0.55 = 0.7, inside the card's upper
    // edge at 1.15.
    PicturePtr arrow = arcArrow(1.15f, 0.2f, 150, 35, c);
    auto g = groupPicture(kName,
                          {{shapePicture(kName, PictureKind::RoundRect, 4.6f, 2.3f, rgb(0xFFF6E5), 0.45f, {rgb(0xF2A65A), 0.07f})},
                           {phone(false), {-1.45f, -0.15f}},
                           {phone(true), {1.4f, -0.35f}, 90},
                           {arrow, {c.x, c.y - 0.55f}}},
                          4.6f, 2.3f);
    g->backdrop = true;  // drawn beside the box
    return g;
}

}  // namespace plat
