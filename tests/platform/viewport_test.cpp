#include "platform/view/viewport.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

struct ViewCase {
    const char* name;
    int w, h;
    float aspect;       // the camera's: 0 is the 16:9 design box
    PixelRect box;      // expected design box in pixels
    float worldWidth;   // expected world width of the whole window
    float worldHeight;  // and its height
};

class ViewportCases : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewportCases, ShowsTheWholeBoxAsLargeAsFitsAndNeverStretches) {
    const ViewCase& c = GetParam();
    CameraView cam;
    cam.aspect = c.aspect;
    const Viewport v = computeViewport(cam, c.w, c.h);
    EXPECT_EQ(v.box, c.box);
    EXPECT_EQ(v.rect, (PixelRect{0, 0, float(c.w), float(c.h)}));
    EXPECT_NEAR(v.worldWidth(), c.worldWidth, 0.01f);
    EXPECT_NEAR(v.worldHeight(), c.worldHeight, 0.01f);
    EXPECT_EQ(v.framed(), c.box.w < c.w || c.box.h < c.h);

    // The box is six units tall and of its own shape, whatever the window, and its corners
    // are the pixel corners of the box.
    const Rect box = v.boxWorld();
    EXPECT_NEAR(box.h, 6.0f, 1e-4f);
    EXPECT_NEAR(box.w, 6.0f * (c.aspect > 0 ? c.aspect : 16.0f / 9.0f), 0.02f);
    const Vec2 tl = v.worldToScreen(Vec2{box.x, box.y + box.h});
    const Vec2 br = v.worldToScreen(Vec2{box.x + box.w, box.y});
    EXPECT_NEAR(tl.x, c.box.x, 1e-2f);
    EXPECT_NEAR(tl.y, c.box.y, 1e-2f);
    EXPECT_NEAR(br.x, c.box.x + c.box.w, 1e-2f);
    EXPECT_NEAR(br.y, c.box.y + c.box.h, 1e-2f);
    // The whole window shows the world at the same scale around the box.
    const Rect all = v.worldRect();
    EXPECT_NEAR(all.w / all.h, float(c.w) / float(c.h), 1e-3f);
    EXPECT_NEAR(all.x + all.w * 0.5f, 0, 0.01f);
    EXPECT_TRUE(v.inBox({box.x + 0.01f, box.y + 0.01f}));
    EXPECT_FALSE(v.inBox({box.x - 0.05f, 0}));
    EXPECT_FALSE(v.inBox({0, box.y + box.h + 0.05f}));
    const Vec2 edge = v.clampToBox({box.x + box.w + 3, -10});
    EXPECT_FLOAT_EQ(edge.x, box.x + box.w);
    EXPECT_FLOAT_EQ(edge.y, box.y);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ViewportCases,
    ::testing::Values(
        ViewCase{"wide16x9", 1280, 720, 0, {0, 0, 1280, 720}, 10.667f, 6},
        // A tablet: the box across its width, room above and below.
        ViewCase{"classic4x3", 1024, 768, 0, {0, 96, 1024, 576}, 10.667f, 8},
        // Long phones: room left and right.
        ViewCase{"phone19x9", 2340, 1080, 0, {210, 0, 1920, 1080}, 13.0f, 6},
        ViewCase{"ultra21x9", 2560, 1080, 0, {320, 0, 1920, 1080}, 14.222f, 6},
        ViewCase{"portrait", 720, 1280, 0, {0, 437, 720, 405}, 10.667f, 18.963f},
        // The 1.5 box of level selection and loading.
        ViewCase{"wide16x9box15", 1280, 720, 1.5f, {100, 0, 1080, 720}, 10.667f, 6},
        ViewCase{"classic4x3box15", 1024, 768, 1.5f, {0, 42, 1024, 683}, 8.996f, 6.747f},
        ViewCase{"ultra21x9box15", 2560, 1080, 1.5f, {470, 0, 1620, 1080}, 14.222f, 6},
        ViewCase{"exactFit", 1500, 1000, 1.5f, {0, 0, 1500, 1000}, 9.0f, 6}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

TEST(Viewport, WorldYIsUpAndScreenYIsDown) {
    CameraView cam;
    cam.center = {1, 2};
    const Viewport v = computeViewport(cam, 1280, 720);
    const Vec2 mid = v.worldToScreen(Vec2{1, 2});
    EXPECT_FLOAT_EQ(mid.x, 640);
    EXPECT_FLOAT_EQ(mid.y, 360);
    const Vec2 top = v.worldToScreen(Vec2{1, 5});  // centre + orthoSize: the top edge
    EXPECT_FLOAT_EQ(top.y, 0);
    EXPECT_FLOAT_EQ(v.worldToScreen(Vec2{2, 2}).x, 640 + 120);

    const PixelRect r = v.worldRectToScreen(Rect{1, 2, 1, 0.5f});  // lower-left at the centre
    EXPECT_EQ(r, (PixelRect{640, 300, 120, 60}));
}

TEST(Viewport, ScreenAndWorldRoundTrip) {
    CameraView cam;
    cam.center = {-0.75f, 0.4f};
    for (float aspect : {0.0f, 1.5f, 4.0f / 3.0f}) {
        for (auto [w, h] : {std::pair{1280, 720}, {800, 600}, {2560, 1080}, {720, 1280}}) {
            cam.aspect = aspect;
            const Viewport v = computeViewport(cam, w, h);
            for (Vec2 p : {Vec2{0, 0}, Vec2{-5.33f, 3}, Vec2{4.2f, -2.9f}, Vec2{0.01f, 1.7f}}) {
                const Vec2 back = v.screenToWorld(v.worldToScreen(p));
                EXPECT_NEAR(back.x, p.x, 1e-4f) << w << "x" << h << " aspect " << aspect;
                EXPECT_NEAR(back.y, p.y, 1e-4f);
            }
        }
    }
}

TEST(Viewport, OddSizesStayUsable) {
    CameraView cam;
    cam.orthoSize = 0;  // a broken camera still gives a finite scale
    const Viewport v = computeViewport(cam, 0, 0);
    EXPECT_GT(v.pixelsPerUnit, 0);
    EXPECT_GT(v.rect.w, 0);
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

bool overlaps(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

struct StripCase {
    const char* name;
    int w, h;
    Strip top, bottom;
    const char* where;  // "room": beside the box as it was; "side": in the room at its side; "shrunk"
};

void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }

constexpr Strip kBanner{3.32f, 0.62f, 0};

class StripCases : public ::testing::TestWithParam<StripCase> {};

// A kept strip never lies over the box; it has the size it would have on the whole box; the
// box keeps its shape and gives way only when there is no room for the strip beside it, and
// then no more than the strip needs.
TEST_P(StripCases, TheStripLiesBesideTheBoxAtItsOwnSize) {
    const StripCase& c = GetParam();
    CameraView plain;
    const Viewport before = computeViewport(plain, c.w, c.h);
    CameraView cam;
    cam.top = c.top;
    cam.bottom = c.bottom;
    const Viewport v = computeViewport(cam, c.w, c.h);
    const PixelRect window{0, 0, float(c.w), float(c.h)};

    EXPECT_FLOAT_EQ(v.stripPixelsPerUnit, before.pixelsPerUnit);
    EXPECT_NEAR(v.box.w / v.box.h, 16.0f / 9.0f, 0.01f) << "never stretched";
    for (auto [strip, rect] : {std::pair{c.top, v.top}, {c.bottom, v.bottom}}) {
        if (!strip.any()) {
            EXPECT_EQ(rect.w, 0);
            continue;
        }
        EXPECT_NEAR(rect.h, strip.h * before.pixelsPerUnit, 1.0f);
        if (strip.w > 0) {
            EXPECT_NEAR(rect.w, strip.w * before.pixelsPerUnit, 1.0f);
        } else {
            EXPECT_EQ(rect.w, window.w) << "the whole width";
        }
        EXPECT_GE(rect.x, 0);
        EXPECT_GE(rect.y, 0);
        EXPECT_LE(rect.x + rect.w, window.w);
        EXPECT_LE(rect.y + rect.h, window.h);
        EXPECT_FALSE(overlaps(rect, v.box)) << "x " << rect.x << " y " << rect.y << " w " << rect.w << " h " << rect.h;
    }
    if (c.top.any() && c.bottom.any()) {
        EXPECT_FALSE(overlaps(v.top, v.bottom));
    }
    const std::string where = c.where;
    if (where == "room" || where == "side") {
        EXPECT_EQ(v.box, before.box) << "the box stays as it was";
    } else {
        // Shrunk just enough: the box fills the height between the strips, or the width.
        const float between = window.h - v.top.h - v.bottom.h;
        EXPECT_TRUE(std::fabs(v.box.h - between) <= 1 || v.box.w == window.w) << v.box.h << " of " << between;
        EXPECT_LT(v.box.h, before.box.h + 0.5f);
    }
    // Input and drawing still agree: a point of the box goes to the box's pixels and back.
    const Vec2 corner = v.worldToScreen({v.center.x - v.boxHalf.x, v.center.y + v.boxHalf.y});
    EXPECT_NEAR(corner.x, v.box.x, 0.01f);
    EXPECT_NEAR(corner.y, v.box.y, 0.01f);
    EXPECT_TRUE(v.framed());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, StripCases,
    ::testing::Values(StripCase{"wide16x9", 1280, 720, kBanner, {}, "shrunk"},
                      StripCase{"wide16x9Bottom", 1280, 720, {}, kBanner, "shrunk"},
                      StripCase{"wide16x9Both", 1280, 720, kBanner, kBanner, "shrunk"},
                      StripCase{"sixteenTen", 1280, 800, kBanner, {}, "shrunk"},  // some room, not enough
                      StripCase{"tablet4x3", 1024, 768, kBanner, {}, "room"},
                      StripCase{"tablet4x3Both", 1024, 768, kBanner, kBanner, "room"},
                      StripCase{"tablet4x3Smart", 1024, 768, Strip{0, 0.62f, 0}, {}, "room"},
                      StripCase{"phone19x9", 2340, 1080, kBanner, {}, "shrunk"},
                      StripCase{"phone21x9", 2520, 1080, kBanner, {}, "shrunk"},
                      StripCase{"veryLong", 3240, 1080, kBanner, {}, "side"},
                      StripCase{"veryLongRight", 3240, 1080, Strip{3.32f, 0.62f, 1}, Strip{3.32f, 0.62f, 1}, "side"},
                      StripCase{"veryLongSmart", 3240, 1080, Strip{0, 0.62f, 0}, {}, "shrunk"},
                      StripCase{"portrait", 720, 1280, kBanner, kBanner, "room"}),
    [](const ::testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plat
