#include "platform/view/viewport.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

struct ViewCase {
    const char* name;
    int w, h;
    float aspect;
    PixelRect rect;     // expected viewport in pixels
    float worldWidth;   // expected visible width in world units (height is always 6)
};

class ViewportCases : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewportCases, ShowsSixUnitsUpAndNeverStretches) {
    const ViewCase& c = GetParam();
    CameraView cam;
    cam.aspect = c.aspect;
    const Viewport v = computeViewport(cam, c.w, c.h);
    EXPECT_EQ(v.rect, c.rect);
    EXPECT_NEAR(v.worldHeight(), 6.0f, 1e-4f);
    EXPECT_NEAR(v.worldWidth(), c.worldWidth, 0.01f);
    EXPECT_EQ(v.boxed, c.aspect > 0 && (c.rect.w < c.w || c.rect.h < c.h));

    // The corners of the viewport are the corners of the world it shows, same scale both ways.
    const Rect world = v.worldRect();
    const Vec2 tl = v.worldToScreen(Vec2{world.x, world.y + world.h});
    const Vec2 br = v.worldToScreen(Vec2{world.x + world.w, world.y});
    EXPECT_NEAR(tl.x, c.rect.x, 1e-3f);
    EXPECT_NEAR(tl.y, c.rect.y, 1e-3f);
    EXPECT_NEAR(br.x, c.rect.x + c.rect.w, 1e-2f);
    EXPECT_NEAR(br.y, c.rect.y + c.rect.h, 1e-2f);
    EXPECT_NEAR(world.w / world.h, c.rect.w / c.rect.h, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ViewportCases,
    ::testing::Values(
        ViewCase{"wide16x9", 1280, 720, 0, {0, 0, 1280, 720}, 10.667f},
        ViewCase{"classic4x3", 1024, 768, 0, {0, 0, 1024, 768}, 8.0f},
        ViewCase{"ultra21x9", 2560, 1080, 0, {0, 0, 2560, 1080}, 14.222f},
        // A fixed aspect of 1.5: pillars on wider windows, a letter-box on narrower ones.
        ViewCase{"wide16x9boxed", 1280, 720, 1.5f, {100, 0, 1080, 720}, 9.0f},
        ViewCase{"classic4x3boxed", 1024, 768, 1.5f, {0, 42, 1024, 683}, 8.996f},
        ViewCase{"ultra21x9boxed", 2560, 1080, 1.5f, {470, 0, 1620, 1080}, 9.0f},
        ViewCase{"exactFit", 1500, 1000, 1.5f, {0, 0, 1500, 1000}, 9.0f}),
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
