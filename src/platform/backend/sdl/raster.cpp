/*
 * Works out pictures as plain 32-bit pixels on the CPU. A shape goes from its canvas through a
 * signed distance per pixel to a coverage, which weighs fill and outline before they are packed.
 * Other routines blend, tint, shrink, cut and turn finished pixels, doing fractional colour work
 * in floats and the free-angle turn in fixed point. Nothing is shared but the buffers passed in,
 * so separate bands of rows can be drawn independently. Tinting and blending expect premultiplied
 * pixels, so the conversion to straight alpha belongs after them.
 */
#include "platform/backend/sdl/raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace plat::sdl {
namespace {

// Floats keep the fractions between unpack() and pack(), so a blend is rounded once, at the end.
// With colour already multiplied by alpha, layers combine by plain sums.
struct Px {
    float a = 0, r = 0, g = 0, b = 0;  // premultiplied, 0..1
};

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Rounds to the nearest step after clamping, so slight overshoot from float sums cannot spill into
// the neighbouring channel: 0.5 becomes 127.5 + 0.5 = 128, and 1.0001 stays 255.
uint32_t pack(const Px& p) {
    auto ch = [](float v) { return static_cast<uint32_t>(clamp01(v) * 255.0f + 0.5f); };
    const uint32_t a = ch(p.a);
    // Premultiplied: a colour channel never exceeds alpha.
    const uint32_t r = std::min(ch(p.r), a), g = std::min(ch(p.g), a), b = std::min(ch(p.b), a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Undoes pack(): a byte v becomes v / 255, and packing it again gives v, so pixels that pass
// through unchanged do not drift.
Px unpack(uint32_t v) {
    constexpr float k = 1.0f / 255.0f;
    return {static_cast<float>(v >> 24) * k, static_cast<float>((v >> 16) & 255) * k,
            static_cast<float>((v >> 8) & 255) * k, static_cast<float>(v & 255) * k};
}

// Coverage scales alpha first and the colour follows it: red 1 at alpha 0.5 and coverage 0.5 gives
// alpha 0.25 and red 0.25.
Px premul(Color c, float coverage) {
    const float a = clamp01(c.a) * coverage;
    return {a, clamp01(c.r) * a, clamp01(c.g) * a, clamp01(c.b) * a};
}

// Mixes straight colours, before premul() is applied; t of 0 gives a and t of 1 gives b.
Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Coverage of a pixel whose centre is at signed distance d (pixels, negative inside).
float coverage(float d) { return clamp01(0.5f - d); }

// Measures from an inner box shrunk by r, then takes r off again, which rounds the corners. Beyond
// a corner of that inner box the distance is the diagonal one; within it the nearer side decides.
// For half sizes 10 and 5 and r 2, the centre gives max(-8, -3) - 2 = -5, the way to the nearest
// edge. r must not exceed either half size, which rasterShapeRows() sees to by clamping.
float roundBoxDistance(float px, float py, float hw, float hh, float r) {
    const float qx = std::fabs(px) - (hw - r), qy = std::fabs(py) - (hh - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// An estimate that divides how far the point is past the unit circle by how fast that value
// changes. It is exact for a circle: radius 10 at px 12 gives 1.2 * 0.2 / 0.12 = 2. An ellipse
// without extent answers a huge distance, so nothing of it is covered.
float ellipseDistance(float px, float py, float a, float b) {
    if (a <= 0 || b <= 0) return 1e9f;
    const float k0 = std::sqrt((px / a) * (px / a) + (py / b) * (py / b));
    const float k1 = std::sqrt((px / (a * a)) * (px / (a * a)) + (py / (b * b)) * (py / (b * b)));
    // At the centre both terms are zero and the division would be 0 / 0; the nearest edge there is
    // the shorter half axis away.
    if (k1 <= 0) return -std::min(a, b);
    return k0 * (k0 - 1.0f) / k1;
}

// The nearest edge gives the size of the distance and the even-odd rule gives its sign, so corners
// may run in either direction and the outline may be concave. Fewer than three corners enclose
// nothing and count as far away.
float polygonDistance(float px, float py, const std::vector<Vec2>& pts) {
    const size_t n = pts.size();
    if (n < 3) return 1e9f;
    float best = 1e18f;
    bool inside = false;
    // j trails i and starts at the last corner, so the closing edge is visited as well.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = pts[j], b = pts[i];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float wx = px - a.x, wy = py - a.y;
        const float len2 = ex * ex + ey * ey;
        // Clamping keeps the nearest point on the edge itself rather than on its endless line. A
        // repeated corner makes an edge of no length, which is measured as a point instead of
        // dividing by zero.
        const float t = len2 > 0 ? clamp01((wx * ex + wy * ey) / len2) : 0.0f;
        const float dx = wx - ex * t, dy = wy - ey * t;
        best = std::min(best, dx * dx + dy * dy);
        // Only an edge with one end above py and the other not above it counts. A corner exactly
        // at py is therefore not counted twice, and the division below never meets a level edge.
        if ((a.y > py) != (b.y > py)) {
            const float xCross = a.x + (py - a.y) / (b.y - a.y) * (b.x - a.x);
            if (px < xCross) inside = !inside;
        }
    }
    // Squared distances are enough for comparing, so one root at the end serves all edges.
    const float d = std::sqrt(best);
    return inside ? -d : d;
}

Px sampleBilinear(const Image& img, float x, float y) {
    // x, y in pixel units where pixel centres sit at +0.5.
    const float fx = x - 0.5f, fy = y - 0.5f;
    // floor, not a bare cast, because positions left of the first centre are negative: -0.5 must
    // give -1 with a weight of 0.5, where a cast would give 0.
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    auto get = [&](int xx, int yy) -> Px {
        // Outside counts as clear, so the picture's border fades out: at x = 0 the sample is half
        // clear and half the first column. Being premultiplied, the clear half adds no dark
        // fringe.
        if (xx < 0 || yy < 0 || xx >= img.w || yy >= img.h) return {};
        return unpack(img.at(xx, yy));
    };
    const Px p00 = get(x0, y0), p10 = get(x0 + 1, y0), p01 = get(x0, y0 + 1), p11 = get(x0 + 1, y0 + 1);
    auto mix = [&](float c00, float c10, float c01, float c11) {
        return (c00 * (1 - tx) + c10 * tx) * (1 - ty) + (c01 * (1 - tx) + c11 * tx) * ty;
    };
    return {mix(p00.a, p10.a, p01.a, p11.a), mix(p00.r, p10.r, p01.r, p11.r),
            mix(p00.g, p10.g, p01.g, p11.g), mix(p00.b, p10.b, p01.b, p11.b)};
}

}  // namespace

// Draws the whole picture in one call; shapeCanvas() followed by rasterShapeRows() over every band
// gives the same pixels.
Image rasterShape(const ShapeSpec& s, int margin) {
    Image img = shapeCanvas(s, margin);
    rasterShapeRows(s, img, 0, img.h);
    return img;
}

Image shapeCanvas(const ShapeSpec& s, int margin) {
    // The small allowance keeps float noise from adding a column: 20.0004 gives 20, while 20.5
    // gives 21. A shape with no size still gets one pixel.
    const int cw = std::max(1, static_cast<int>(std::ceil(s.w - 1e-3f)));
    const int ch = std::max(1, static_cast<int>(std::ceil(s.h - 1e-3f)));
    return Image(cw + 2 * margin, ch + 2 * margin);
}

// Overwrites its rows instead of blending into them, and each row depends only on the spec and the
// image's size, so bands may come in any order. Bands reaching past the image are cut to it.
void rasterShapeRows(const ShapeSpec& s, Image& img, int rowFrom, int rowTo) {
    const float cx = static_cast<float>(img.w) * 0.5f, cy = static_cast<float>(img.h) * 0.5f;
    const float hw = s.w * 0.5f, hh = s.h * 0.5f;
    // Shapes other than RoundRect get radius 0, so a plain Rect can use the same distance
    // function. The cap at the shorter half side turns an oversized radius into a pill shape.
    const float radius = std::clamp(s.kind == ShapeKind::RoundRect ? s.radius : 0.0f, 0.0f,
                                    std::min(hw, hh));
    const float ow = std::max(0.0f, s.outlineWidth);
    const bool flat = s.top == s.bottom;
    // A box or an ellipse is convex: between two pixels of a row that lie wholly inside the
    // fill, every pixel does too, so only the edges of a row need their distance worked out.
    // (The ellipse's distance is an estimate that keeps this only while the outline leaves
    // most of the ellipse to the fill.)
    const bool convex = s.kind == ShapeKind::Rect || s.kind == ShapeKind::RoundRect ||
                        (s.kind == ShapeKind::Ellipse && 3.0f * (ow + 0.5f) < std::min(hw, hh));
    for (int y = std::max(0, rowFrom); y < std::min(img.h, rowTo); ++y) {
        const float py = cy - (static_cast<float>(y) + 0.5f);  // y up
        // The blend runs from 0 at the top edge to 1 at the bottom: with height 10 and py 2.5 it
        // is (5 - 2.5) / 10 = 0.25. Margin rows fall outside that range and are clamped; the lower
        // limit on the height avoids dividing by zero.
        const Color fill = flat ? s.top : lerp(s.top, s.bottom, clamp01((hh - py) / std::max(s.h, 1e-6f)));
        uint32_t* row = img.px.data() + static_cast<size_t>(y) * img.w;
        // The pixel's value; `whole` tells that it lies wholly inside the fill.
        auto shade = [&](int x, bool& whole) {
            const float px = static_cast<float>(x) + 0.5f - cx;
            float d;
            switch (s.kind) {
                case ShapeKind::Ellipse: d = ellipseDistance(px, py, hw, hh); break;
                case ShapeKind::Polygon: d = polygonDistance(px, py, s.points); break;
                default: d = roundBoxDistance(px, py, hw, hh, radius); break;
            }
            // At this depth both coverages are 1 and the outline's share is 0, so the pixel is
            // pure fill. The fill varies by row only, which is why one such pixel can stand for
            // the others between the two ends.
            whole = d + ow <= -0.5f;
            const float outer = coverage(d);
            if (outer <= 0) return 0u;
            // Splits the covered part between fill and outline. With d = -1 and an outline of 1.2,
            // outer is 1 and inner is 0.5 - 0.2 = 0.3, leaving 0.7 to the outline.
            const float inner = ow > 0 ? coverage(d + ow) : outer;
            const Px f = premul(fill, inner);
            const Px o = premul(s.outline, outer - inner);
            // Fill and outline cover separate shares of the pixel, so they are added; blending one
            // over the other would let the background through along their seam.
            return pack({f.a + o.a, f.r + o.r, f.g + o.g, f.b + o.b});
        };
        bool whole = false;
        int left = 0;
        for (; left < img.w; ++left) {
            row[left] = shade(left, whole);
            // A polygon may have gaps within a row, so it never stops here and has every pixel
            // shaded.
            if (whole && convex) break;
        }
        // The scan reached the end of the row, so every pixel is already written.
        if (left >= img.w) continue;
        int right = img.w - 1;
        // Comes in from the right and stops at the first wholly filled pixel, or next to left when
        // there is none.
        for (; right > left; --right) {
            row[right] = shade(right, whole);
            if (whole) break;
        }
        // Only the gap is filled: with left at 3 and right at 12, pixels 4 to 11 take the value of
        // pixel 3.
        if (right > left + 1) std::fill(row + left + 1, row + right, row[left]);
    }
}

// The pitch counts pixels, not bytes, and may exceed w when source rows are padded; the result is
// packed tightly.
Image fromStraightArgb(const uint32_t* pixels, int w, int h, int pitchPixels) {
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t v = pixels[static_cast<size_t>(y) * pitchPixels + x];
            const uint32_t a = v >> 24;
            // The new image starts clear, so skipping leaves 0 and drops whatever colour lay under
            // zero alpha.
            if (a == 0) continue;
            // Adding 127 rounds to the nearest: 200 at alpha 128 gives 25727 / 255 = 100.
            auto m = [a](uint32_t c) { return (c * a + 127) / 255; };
            img.px[static_cast<size_t>(y) * w + x] =
                (a << 24) | (m((v >> 16) & 255) << 16) | (m((v >> 8) & 255) << 8) | m(v & 255);
        }
    }
    return img;
}

namespace {

// Pixel by pixel, so `out` may be `in` itself.
void straighten(const uint32_t* in, uint32_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const uint32_t v = in[i];
        const uint32_t a = v >> 24;
        // Alpha 0 must be caught here, since the division below is by alpha.
        if (a == 0 || a == 255) {  // nothing to undo
            out[i] = a ? v : 0;
            continue;
        }
        // The cap holds a channel larger than its alpha at 255. Eight bits lose a little on the
        // way: the 100 made from 200 at alpha 128 comes back as 25564 / 128 = 199.
        auto u = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        out[i] = (a << 24) | (u((v >> 16) & 255) << 16) | (u((v >> 8) & 255) << 8) | u(v & 255);
    }
}

}  // namespace

void toStraightArgb(const Image& img, std::vector<uint32_t>& out) {
    out.resize(img.px.size());
    straighten(img.px.data(), out.data(), img.px.size());
}

// Afterwards the image no longer holds premultiplied pixels, so multiply() and drawTransformed()
// must not be given it.
void toStraightArgb(Image& img) { toStraightArgb(img.px.data(), img.px.size()); }

void toStraightAbgr(Image& img) { toStraightAbgr(img.px.data(), img.px.size()); }

void toStraightArgb(uint32_t* px, size_t n) { straighten(px, px, n); }

void toStraightAbgr(uint32_t* px, size_t n) {
    straighten(px, px, n);
    // Alpha and green stay while the outer two colours trade places: 0x80112233 becomes
    // 0x80332211.
    for (size_t i = 0; i < n; ++i) px[i] = (px[i] & 0xFF00FF00u) | ((px[i] >> 16) & 0xFFu) | ((px[i] & 0xFFu) << 16);
}

void multiply(Image& img, Color c) { multiply(img.px.data(), img.px.size(), c); }

void multiply(uint32_t* px, size_t n, Color c) {
    // White at full alpha changes nothing, so the pass over the pixels is skipped.
    if (c == Color{1, 1, 1, 1}) return;
    const float a = clamp01(c.a);
    for (size_t i = 0; i < n; ++i) {
        const Px p = unpack(px[i]);
        // The tint's alpha scales the colour channels too, keeping them premultiplied: 0x80800000
        // at alpha 0.5 becomes 0x40400000.
        px[i] = pack({p.a * a, p.r * clamp01(c.r) * a, p.g * clamp01(c.g) * a, p.b * clamp01(c.b) * a});
    }
}

void mirrorX(Image& img) {
    for (int y = 0; y < img.h; ++y) {
        auto row = img.px.begin() + static_cast<std::ptrdiff_t>(y) * img.w;
        std::reverse(row, row + img.w);
    }
}

Image shrinkTowards(const Image& src, int targetH) {
    Image img = src;
    // Height 100 with target 20 goes to 50 and then 25, where 25 < 40 stops it, leaving a final
    // scale of less than two. A target of 0 or less returns a plain copy, and no side drops below
    // one pixel. An odd last row or column is left out of the halving.
    while (targetH > 0 && img.h >= 2 * targetH && img.w >= 2 && img.h >= 2) {
        Image half(img.w / 2, img.h / 2);
        for (int y = 0; y < half.h; ++y) {
            for (int x = 0; x < half.w; ++x) {
                uint32_t sum[4] = {0, 0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    // The two bits of k pick the column and the row, visiting the four pixels of
                    // the block.
                    const uint32_t v = img.at(2 * x + (k & 1), 2 * y + (k >> 1));
                    sum[0] += v >> 24;
                    sum[1] += (v >> 16) & 255;
                    sum[2] += (v >> 8) & 255;
                    sum[3] += v & 255;
                }
                // Adding 2 before dividing by 4 rounds to nearest. Averaging premultiplied values
                // weighs each colour by its alpha, so clear pixels do not tint the result.
                half.px[static_cast<size_t>(y) * half.w + x] = (((sum[0] + 2) / 4) << 24) |
                                                               (((sum[1] + 2) / 4) << 16) |
                                                               (((sum[2] + 2) / 4) << 8) | ((sum[3] + 2) / 4);
            }
        }
        img = std::move(half);
    }
    return img;
}

Image crop(const Image& img, int x, int y, int w, int h) {
    // A negative size gives an empty image instead of an enormous allocation.
    Image out(std::max(w, 0), std::max(h, 0));
    for (int yy = 0; yy < out.h; ++yy) {
        const int sy = y + yy;
        if (sy < 0 || sy >= img.h) continue;
        for (int xx = 0; xx < out.w; ++xx) {
            const int sx = x + xx;
            if (sx < 0 || sx >= img.w) continue;
            out.px[static_cast<size_t>(yy) * out.w + xx] = img.at(sx, sy);
        }
    }
    return out;
}

// Walks the destination and asks where each pixel comes from, so a scaled-up or turned picture has
// no holes. A scale of zero is refused because the way back divides by it.
void drawTransformed(Image& dst, const Image& src, float cx, float cy, float sx, float sy,
                     float angleDeg, int rowFrom, int rowTo) {
    if (src.empty() || dst.empty() || sx == 0 || sy == 0) return;
    const float c = std::cos(angleDeg * kDeg2Rad), s = std::sin(angleDeg * kDeg2Rad);
    // Bounds of the turned box in dst pixels.
    const float hw = static_cast<float>(src.w) * 0.5f * std::fabs(sx);
    const float hh = static_cast<float>(src.h) * 0.5f * std::fabs(sy);
    // Half extents of the upright box around the turned one: at 90 degrees cosine is about 0 and
    // the two half sizes change places.
    const float ex = std::fabs(c) * hw + std::fabs(s) * hh, ey = std::fabs(s) * hw + std::fabs(c) * hh;
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - ex - 1)));
    const int x1 = std::min(dst.w, static_cast<int>(std::ceil(cx + ex + 1)));
    // The band only limits which rows are visited; the sampling position does not depend on it, so
    // bands join without a seam.
    const int y0 = std::max({0, rowFrom, static_cast<int>(std::floor(cy - ey - 1))});
    const int y1 = std::min({dst.h, rowTo, static_cast<int>(std::ceil(cy + ey + 1))});
    const float scx = static_cast<float>(src.w) * 0.5f, scy = static_cast<float>(src.h) * 0.5f;
    for (int y = y0; y < y1; ++y) {
        const float dy = cy - (static_cast<float>(y) + 0.5f);  // y up
        for (int x = x0; x < x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            // Undo the turn, then the scale.
            const float ux = (c * dx + s * dy) / sx;
            const float uy = (-s * dx + c * dy) / sy;
            // Rows are stored downwards while uy points up, hence the subtraction.
            const float srcX = scx + ux, srcY = scy - uy;
            if (srcX < -1 || srcY < -1 || srcX > static_cast<float>(src.w) + 1 ||
                srcY > static_cast<float>(src.h) + 1)
                continue;
            uint32_t& out = dst.px[static_cast<size_t>(y) * dst.w + x];
            // Inside a part of one colour the four texels agree: clear is nothing to add,
            // opaque covers what was there.
            const int ix = static_cast<int>(std::floor(srcX - 0.5f)), iy = static_cast<int>(std::floor(srcY - 0.5f));
            // The shortcut reads a 2x2 block directly, so all four must lie in the picture; border
            // pixels go on to sampleBilinear(), which checks each one.
            if (ix >= 0 && iy >= 0 && ix + 1 < src.w && iy + 1 < src.h) {
                const uint32_t* row = src.px.data() + static_cast<size_t>(iy) * src.w + ix;
                const uint32_t v = row[0];
                if (v == row[1] && v == row[src.w] && v == row[src.w + 1]) {
                    if (v == 0) continue;
                    if ((v >> 24) == 255) {
                        out = v;
                        continue;
                    }
                }
            }
            const Px p = sampleBilinear(src, srcX, srcY);
            if (p.a <= 0) continue;
            const Px d = unpack(out);
            // The share of the old pixel that still shows. A source alpha of 0.25 over an opaque
            // pixel gives 0.25 + 1 * 0.75 = 1, so opaque stays opaque.
            const float k = 1 - p.a;
            out = pack({p.a + d.a * k, p.r + d.r * k, p.g + d.g * k, p.b + d.b * k});
        }
    }
}

// The arithmetic is SDL's own, step for step, so a turned copy comes out as SDL draws it: the
// box from the turned centres of the corner pixels, the turn back in 16.16 fixed point, and
// the blend of four pixels in integers.
Turn turnOf(int w, int h, double angleDeg, float cx, float cy) {
    Turn t;
    t.angle = angleDeg;
    t.cx = cx;
    t.cy = cy;
    const double rad = angleDeg * (3.14159265358979323846 / 180.0);
    const double s = std::sin(rad), c = std::cos(rad);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (const double px : {0.5, w - 0.5})
        for (const double py : {0.5, h - 0.5}) {
            const double dx = px - cx, dy = py - cy;
            const double x = c * dx - s * dy + cx, y = s * dx + c * dy + cy;
            x0 = first ? x : std::min(x0, x);
            x1 = first ? x : std::max(x1, x);
            y0 = first ? y : std::min(y0, y);
            y1 = first ? y : std::max(y1, y);
            first = false;
        }
    t.x = static_cast<int>(std::floor(x0));
    t.y = static_cast<int>(std::floor(y0));
    t.w = static_cast<int>(std::ceil(x1)) - t.x;
    t.h = static_cast<int>(std::ceil(y1)) - t.y;
    double sine = -s, cosine = c;  // the turn back
    const int quarters = static_cast<int>(angleDeg / 90);
    // Only an exact multiple of 90 passes. For such an angle sin and cos still carry float noise,
    // so size and factors are set outright; the corner found above stays. A 4 x 2 picture turned
    // by 90 about (2, 1) gets its corner at (1, -1) and the size 2 x 4.
    if (quarters == angleDeg / 90) {  // sine and cosine exact, the box the picture's own
        // The remainder of a negative number is negative in C++, so 4 is added: -90 gives -1 and
        // then 3, the same as 270.
        t.quarter = ((quarters % 4) + 4) % 4;
        const bool across = t.quarter & 1;
        t.w = across ? h : w;
        t.h = across ? w : h;
        sine = across ? (t.quarter == 1 ? -1 : 1) : 0;
        cosine = across ? 0 : (t.quarter == 0 ? 1 : -1);
    }
    t.sine = static_cast<int>(sine * 65536.0);
    t.cosine = static_cast<int>(cosine * 65536.0);
    return t;
}

// Takes the w and h that turnOf() was given. Both pitches count pixels, dst needs room for the
// turn's w by h, and it must not overlap src, which is still being read while dst is written.
void turnPixels(const uint32_t* src, int w, int h, int srcPitch, const Turn& t, bool mirrorX, bool mirrorY,
                bool smooth, uint32_t* dst, int dstPitch) {
    const auto at = [&](int x, int y) { return src[static_cast<std::ptrdiff_t>(y) * srcPitch + x]; };
    if (t.quarter >= 0) {  // each pixel lands on one pixel: the column and row it comes from step along
        // column = c0 + cx * x + cy * y and row = r0 + rx * x + ry * y, for each quarter
        int c0 = 0, cx = 1, cy = 0, r0 = 0, rx = 0, ry = 1;
        // The first output pixel is the source's bottom left one; going right climbs the source
        // and going down moves one column right.
        if (t.quarter == 1) c0 = 0, cx = 0, cy = 1, r0 = h - 1, rx = -1, ry = 0;
        if (t.quarter == 2) c0 = w - 1, cx = -1, cy = 0, r0 = h - 1, rx = 0, ry = -1;
        if (t.quarter == 3) c0 = w - 1, cx = 0, cy = -1, r0 = 0, rx = 1, ry = 0;
        // Mirroring replaces a column c by w - 1 - c, which flips the start and the sign of both
        // steps.
        if (mirrorX) c0 = w - 1 - c0, cx = -cx, cy = -cy;
        if (mirrorY) r0 = h - 1 - r0, rx = -rx, ry = -ry;
        // One output step expressed as a move of the source pointer: for quarter 1 and a pitch of
        // 4, stepX is -4 and stepY is 1.
        const std::ptrdiff_t stepX = static_cast<std::ptrdiff_t>(rx) * srcPitch + cx;
        const std::ptrdiff_t stepY = static_cast<std::ptrdiff_t>(ry) * srcPitch + cy;
        const uint32_t* rowStart = src + static_cast<std::ptrdiff_t>(r0) * srcPitch + c0;
        for (int y = 0; y < t.h; ++y, rowStart += stepY) {
            uint32_t* out = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
            const uint32_t* from = rowStart;
            for (int x = 0; x < t.w; ++x, from += stepX) out[x] = *from;
        }
        return;
    }
    const int fixedCx = static_cast<int>(t.cx * 65536.0), fixedCy = static_cast<int>(t.cy * 65536.0);
    constexpr int kHalf = 1 << 15;
    for (int y = 0; y < t.h; ++y) {
        uint32_t* out = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
        // Where this row's first pixel centre comes from, stepped along the row.
        const double fromX = t.x + 0.5 - t.cx, fromY = (t.y + y) + 0.5 - t.cy;
        // Half a pixel is taken off so that a centre such as 3.5 becomes index 3 with no fraction
        // left over.
        int sx = static_cast<int>((t.cosine * fromX - t.sine * fromY) + fixedCx - kHalf);
        int sy = static_cast<int>((t.sine * fromX + t.cosine * fromY) + fixedCy - kHalf);
        for (int x = 0; x < t.w; ++x, sx += t.cosine, sy += t.sine) {
            // The shift rounds down, so a position just below zero becomes -1 and is seen as
            // outside rather than as column 0.
            int px = sx >> 16, py = sy >> 16;
            if (!smooth) {
                // Cast to unsigned, a negative index becomes huge, so one comparison checks both
                // ends.
                const bool inside = static_cast<unsigned>(px) < static_cast<unsigned>(w) &&
                                    static_cast<unsigned>(py) < static_cast<unsigned>(h);
                out[x] = inside ? at(mirrorX ? w - 1 - px : px, mirrorY ? h - 1 - py : py) : 0;
                continue;
            }
            if (mirrorX) px = w - 1 - px;
            if (mirrorY) py = h - 1 - py;
            // The blend also reads the next column and row, so the last of each cannot be a
            // starting point.
            if (px <= -1 || py <= -1 || px >= w - 1 || py >= h - 1) {
                out[x] = 0;
                continue;
            }
            const uint32_t* p = src + static_cast<std::ptrdiff_t>(py) * srcPitch + px;
            uint32_t c00 = p[0], c01 = p[1], c10 = p[srcPitch], c11 = p[srcPitch + 1];
            if (c00 == c01 && c00 == c10 && c00 == c11) {  // one colour around (often clear): the blend is it
                out[x] = c00;
                continue;
            }
            if (mirrorX) std::swap(c00, c01), std::swap(c10, c11);
            if (mirrorY) std::swap(c00, c10), std::swap(c01, c11);
            // The low 16 bits are the way to the next pixel: 0x4000 is a quarter.
            const int ex = sx & 0xffff, ey = sy & 0xffff;
            uint32_t v = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const auto byte = [shift](uint32_t c) { return static_cast<int>((c >> shift) & 255); };
                // From 100 to 200 at 0x4000 this gives (100 * 16384 >> 16) + 100 = 125. Rows are
                // blended across first, then the two results downwards.
                const int top = ((((byte(c01) - byte(c00)) * ex) >> 16) + byte(c00)) & 0xff;
                const int bottom = ((((byte(c11) - byte(c10)) * ex) >> 16) + byte(c10)) & 0xff;
                v |= static_cast<uint32_t>(((((bottom - top) * ey) >> 16) + top) & 0xff) << shift;
            }
            out[x] = v;
        }
    }
}

}  // namespace plat::sdl
