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
