#pragma once
// Software drawing of the shape pictures into plain pixel buffers, done once per picture and
// pixel density and then uploaded as a texture. Edges are anti-aliased by their exact
// distance to the pixel centre, so corners and curves come out soft without supersampling.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace plat::sdl {

// Premultiplied ARGB pixels, one uint32_t each (0xAARRGGBB), rows top to bottom.
struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> px;

    Image() = default;
    Image(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_, 0u) {}
    bool empty() const { return w <= 0 || h <= 0; }
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

enum class ShapeKind { Rect, RoundRect, Ellipse, Polygon };

struct ShapeSpec {
    ShapeKind kind = ShapeKind::Rect;
    float w = 0, h = 0;           // the box, pixels
    float radius = 0;             // RoundRect corner, pixels
    std::vector<Vec2> points;     // Polygon corners, pixels, y up, around the box centre
    Color top{1, 1, 1, 1};        // fill at the top edge
    Color bottom{1, 1, 1, 1};     // fill at the bottom edge (same as top: a flat fill)
    Color outline{0, 0, 0, 0};
    float outlineWidth = 0;       // pixels, drawn inside the edge
};

// Draws the shape centred in an image of size (ceil(w) + 2 margin) x (ceil(h) + 2 margin).
Image rasterShape(const ShapeSpec& spec, int margin);
// The same a band of rows at a time: the clear image, then rows rowFrom to rowTo - 1 of it.
Image shapeCanvas(const ShapeSpec& spec, int margin);
void rasterShapeRows(const ShapeSpec& spec, Image& img, int rowFrom, int rowTo);

// Straight-alpha 8-bit RGBA or ARGB rows in, premultiplied image out, and back.
Image fromStraightArgb(const uint32_t* pixels, int w, int h, int pitchPixels);
void toStraightArgb(const Image& img, std::vector<uint32_t>& out);
void toStraightArgb(Image& img);  // in place: the pixels become straight-alpha ARGB
void toStraightAbgr(Image& img);  // the same with red and blue swapped (R, G, B, A bytes in memory)
// In place, n pixels from px (a band of an image's rows).
void toStraightArgb(uint32_t* px, size_t n);
void toStraightAbgr(uint32_t* px, size_t n);

// Multiplies every pixel by a colour (its alpha too); the second n pixels from px.
void multiply(Image& img, Color c);
void multiply(uint32_t* px, size_t n, Color c);
// Mirrors left to right.
void mirrorX(Image& img);
// Halves the size (2x2 box filter) until the height is below twice targetH.
Image shrinkTowards(const Image& img, int targetH);
// Cuts out a part; parts outside the image are transparent.
Image crop(const Image& img, int x, int y, int w, int h);

// Draws src over dst: src's centre lands at (cx, cy) in dst pixels, after scaling src by
// (sx, sy) (negative mirrors) and turning it by angleDeg counter-clockwise (y up).
// Sampling is bilinear. Only dst's rows rowFrom to rowTo - 1 are drawn (a band at a time).
void drawTransformed(Image& dst, const Image& src, float cx, float cy, float sx, float sy,
                     float angleDeg, int rowFrom = 0, int rowTo = 1 << 30);

// A picture turned as SDL's software renderer turns a copy: by angleDeg clockwise (y down)
// about (cx, cy), a point of the w x h picture with its top left corner at (0, 0).
struct Turn {
    int x = 0, y = 0, w = 0, h = 0;  // the box the turned picture covers, from the same corner
    double angle = 0;
    float cx = 0, cy = 0;
    int quarter = -1;                // 0 to 3: a whole number of quarter turns; -1: any other angle
    int sine = 0, cosine = 0;        // of the turn back, in 16.16 fixed point
};
Turn turnOf(int w, int h, double angleDeg, float cx, float cy);
// Turns w x h pixels (mirrored first where asked) into the turn's box; pixels the picture
// leaves are cleared. Smooth samples between the four nearest pixels, else the nearest one.
// Every byte of a pixel is treated alike, so any order of the channels goes.
void turnPixels(const uint32_t* src, int w, int h, int srcPitch, const Turn& turn, bool mirrorX, bool mirrorY,
                bool smooth, uint32_t* dst, int dstPitch);

}  // namespace plat::sdl
