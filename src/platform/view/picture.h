#pragma once
// Pictures are data: an emoji glyph, a shape, a text, or a group of these, sized in world
// units. Scene files define them by name; sprites show one of them as their frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace plat {

enum class PictureKind { Glyph, Rect, RoundRect, Ellipse, Polygon, Gradient, Text, Group, Pixels };

// A picture that arrived as pixels (a downloaded one): straight-alpha 0xAARRGGBB, rows top to
// bottom.
struct PixelGrid {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
};

struct Outline {
    Color color{0, 0, 0, 0};
    float width = 0;  // world units; 0 = none
};

struct Picture;

struct PicturePart {
    std::shared_ptr<const Picture> picture;
    Vec2 at{};          // offset of the part's centre from the group's centre
    float rotation = 0;  // degrees
    Vec2 scale{1, 1};
};

struct Picture {
    PictureKind kind = PictureKind::Rect;
    std::string name;        // for messages and caches
    // Glyph: the emoji as UTF-8 (one emoji, possibly several code points). Text: the words.
    std::string text;
    // Size in world units: w x h of the shape's box; for a glyph and a text, h is the height
    // and w is 0 (the width follows the glyph's own proportions) unless given.
    float w = 1, h = 1;
    float radius = 0;                // RoundRect corner radius
    Color color{1, 1, 1, 1};         // fill (Text: the letters)
    Color color2{1, 1, 1, 1};        // Gradient: bottom colour (color is the top)
    Outline outline;
    std::vector<Vec2> points;        // Polygon: corners around the centre, world units
    std::vector<PicturePart> parts;  // Group
    std::shared_ptr<const PixelGrid> pixels;  // Pixels: stretched over the w x h box
    bool flipX = false;              // Glyph: mirror (a traveller walking the other way)
    // Part of the scene's backdrop (sky, walls, floors, a shade over everything): it shows
    // past the design box on windows of other shapes, and a plain box of it runs on to the
    // window's edge in its edge colour.
    bool backdrop = false;
};

using PicturePtr = std::shared_ptr<const Picture>;

// A colour from its hex code: rgb(0xFFF6E5).
constexpr Color rgb(unsigned hex, float a = 1) {
    return {float((hex >> 16) & 0xff) / 255.0f, float((hex >> 8) & 0xff) / 255.0f, float(hex & 0xff) / 255.0f, a};
}

// Pictures made in code (cards, hints, particle looks, rings of light) in one call each. The
// name is for messages. Each comes back still open to changes (a backdrop flag, an outline)
// until it is shared.

// A rect, rounded rect or ellipse: w x h, the corner radius, the fill and the outline.
std::shared_ptr<Picture> shapePicture(std::string name, PictureKind kind, float w, float h, Color fill,
                                      float radius = 0, Outline outline = {});
// An emoji glyph h tall; its width follows the glyph.
std::shared_ptr<Picture> glyphPicture(std::string name, std::string emoji, float h);
// Words h tall in that colour; their width follows the words.
std::shared_ptr<Picture> textPicture(std::string name, std::string words, float h, Color color);
// Corners around the centre; the 1 x 1 box is the caller's to change.
std::shared_ptr<Picture> polygonPicture(std::string name, std::vector<Vec2> points, Color fill, Outline outline = {});
// Parts drawn in order, in a w x h box.
std::shared_ptr<Picture> groupPicture(std::string name, std::vector<PicturePart> parts, float w = 1, float h = 1);
// A ring: an ellipse `size` across drawn only as its outline.
std::shared_ptr<Picture> ringPicture(std::string name, float size, Outline line);

}  // namespace plat
