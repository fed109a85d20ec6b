/*
 * Builds picture descriptions from plain values; nothing is drawn here. Every builder starts from
 * one helper that sets the kind and name, directly or through another builder, and then fills in
 * the fields its kind needs. Fields left alone keep the defaults of `Picture`.
 */
#include "platform/view/picture.h"

#include <utility>

namespace plat {

namespace {

std::shared_ptr<Picture> made(PictureKind kind, std::string name) {
    auto p = std::make_shared<Picture>();
    p->kind = kind;
    p->name = std::move(name);
    return p;
}

}  // namespace

std::shared_ptr<Picture> shapePicture(std::string name, PictureKind kind, float w, float h, Color fill, float radius,
                                      Outline outline) {
    auto p = made(kind, std::move(name));
    p->w = w;
    p->h = h;
    p->radius = radius;
    p->color = fill;
    p->outline = outline;
    return p;
}

std::shared_ptr<Picture> glyphPicture(std::string name, std::string emoji, float h) {
    auto p = made(PictureKind::Glyph, std::move(name));
    p->text = std::move(emoji);
    // Zero overrides the default width of 1, which would otherwise count as a given width.
    p->w = 0;
    p->h = h;
    return p;
}

std::shared_ptr<Picture> textPicture(std::string name, std::string words, float h, Color color) {
    // Borrows the glyph's set-up for its text and zero width, then changes the kind.
    auto p = glyphPicture(std::move(name), std::move(words), h);
    p->kind = PictureKind::Text;
    p->color = color;
    return p;
}

std::shared_ptr<Picture> polygonPicture(std::string name, std::vector<Vec2> points, Color fill, Outline outline) {
    auto p = made(PictureKind::Polygon, std::move(name));
    p->points = std::move(points);
    p->color = fill;
    p->outline = outline;
    return p;
}

std::shared_ptr<Picture> groupPicture(std::string name, std::vector<PicturePart> parts, float w, float h) {
    auto p = made(PictureKind::Group, std::move(name));
    p->parts = std::move(parts);
    p->w = w;
    p->h = h;
    return p;
}

std::shared_ptr<Picture> ringPicture(std::string name, float size, Outline line) {
    // The fill's alpha is 0, so the outline alone is visible; a line of width 0 would leave
    // nothing to see.
    return shapePicture(std::move(name), PictureKind::Ellipse, size, size, {1, 1, 1, 0}, 0, line);
}

}  // namespace plat
