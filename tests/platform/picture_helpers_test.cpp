// Pictures drawn into pixels on helper threads: a new frame's side by side, the next scene's
// in the background. What comes out is what the drawing thread alone draws.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/backend/sdl/sdl_frontend.h"
#include "platform/core/log.h"
#include "support/temp_dir.h"

namespace plat {
namespace {

std::shared_ptr<Picture> picture(PictureKind kind, const char* name, float w, float h, Color color) {
    return shapePicture(name, kind, w, h, color);
}

DrawItem item(PicturePtr p, float x, float y, float scale = 1) {
    DrawItem it;
    it.picture = std::move(p);
    it.position = {x, y};
    it.scale = {scale, scale};
    return it;
}

// A frame of every kind of picture the helpers draw: shapes, a group, emoji, words in both
// text fonts with an outline, and a glyph the emoji font lacks (one warning).
DrawList everyKind() {
    DrawList list;
    list.camera.background = {0.2f, 0.4f, 0.6f, 1};
    auto round = picture(PictureKind::RoundRect, "round", 1.5f, 1, {0, 1, 0, 1});
    round->radius = 0.3f;
    list.items.push_back(item(round, -4, 2));
    auto grad = picture(PictureKind::Gradient, "sky", 1, 1.6f, {1, 0, 0, 1});
    grad->color2 = {0, 0, 1, 1};
    grad->radius = 0.2f;
    list.items.push_back(item(grad, -2, 2));
    auto tri = picture(PictureKind::Polygon, "tri", 0, 0, {1, 1, 0, 1});
    tri->points = {{-0.5f, -0.4f}, {0.5f, -0.4f}, {0, 0.5f}};
    list.items.push_back(item(tri, 0, 2, 1.7f));
    auto group = picture(PictureKind::Group, "group", 0, 0, {1, 1, 1, 1});
    group->parts = {{picture(PictureKind::Ellipse, "a", 0.6f, 0.4f, {1, 0, 1, 1}), {0, 0}, 30, {1, 1}},
                    {picture(PictureKind::Glyph, "cup", 0, 0.5f, {1, 1, 1, 1}), {0.6f, 0}, 0, {-1, 1}}};
    std::const_pointer_cast<Picture>(group->parts[1].picture)->text = "☕";
    list.items.push_back(item(group, 2, 2));
    for (const char* emoji : {"🍔", "🧳", "✈"}) {
        auto glyph = picture(PictureKind::Glyph, emoji, 0, 1, {1, 1, 1, 1});
        glyph->text = emoji;
        list.items.push_back(item(glyph, -4 + 2.0f * static_cast<float>(list.items.size() - 4), 0));
    }
    for (const char* words : {"Hello", "Время отдохнуть"}) {
        auto text = picture(PictureKind::Text, words, 0, 0.6f, {1, 1, 1, 1});
        text->text = words;
        text->outline = {{0, 0, 0, 1}, 0.05f};
        list.items.push_back(item(text, list.items.size() == 7 ? -3.0f : 2.0f, -2));
    }
    auto letter = picture(PictureKind::Glyph, "letter", 0, 1, {1, 1, 1, 1});
    letter->text = "A";
    list.items.push_back(item(letter, 4, 0));
    return list;
}

std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PictureHelpers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
    bool open(SdlFrontEnd& front, int helpers) {
        SdlOptions o;
        o.headless = true;
        o.log = &log;
        o.pictureHelpers = helpers;
        std::string error;
        const bool ok = front.open(o, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    std::string shot(SdlFrontEnd& front, const DrawList& list, const char* name) {
        const std::string path = dir.path() + "/" + name + ".png";
        std::string error;
        EXPECT_TRUE(front.screenshot(list, path, &error)) << error;
        return bytes(path);
    }
    Log log;
    const testing_support::TempDir dir{"picture-helpers"};
};

TEST_F(PictureHelpers, ANewFramesPicturesDrawnSideBySideLookAsDrawnAlone) {
    const DrawList list = everyKind();
    SdlFrontEnd alone, helped;
    ASSERT_TRUE(open(alone, 0));
    const std::string want = shot(alone, list, "alone");
    ASSERT_EQ(log.warnings().size(), 1u);
    log.clear();
    ASSERT_TRUE(open(helped, 3));
    ASSERT_EQ(helped.pictures().helpers(), 3);
    const std::string got = shot(helped, list, "helped");
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(got == want) << "the pictures drawn on the helpers differ from those drawn alone";
    // Each picture drawn once, and the faulty one told of once, on this thread.
    EXPECT_EQ(helped.pictures().rasterisations(), alone.pictures().rasterisations());
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("letter"), std::string::npos);
}

// The next scene's pictures are drawn while this one's frames go on, with helpers in the
// background or a few a frame without; once it comes in it draws nothing more, and it looks
// as it does drawn cold.
TEST_F(PictureHelpers, TheNextScenesPicturesAreReadyWhenItComesIn) {
    const DrawList next = everyKind();
    std::vector<std::pair<PicturePtr, float>> upcoming;
    for (const DrawItem& it : next.items) upcoming.emplace_back(it.picture, it.scale.x);
    SdlFrontEnd cold;
    ASSERT_TRUE(open(cold, 0));
    const std::string want = shot(cold, next, "cold");

    for (int helpers : {0, 2}) {
        SCOPED_TRACE(helpers);
        SdlFrontEnd front;
        ASSERT_TRUE(open(front, helpers));
        DrawList now;
        now.camera.background = {1, 1, 1, 1};
        now.items.push_back(item(picture(PictureKind::Rect, "now", 2, 2, {1, 0, 0, 1}), 0, 0));
        now.upcoming = &upcoming;
        auto ready = [&] {
            const float unit = static_cast<float>(front.height()) / 6;  // a camera 3 units half-high
            for (const DrawItem& it : next.items)
                if (!front.pictures().has(it.picture, unit * it.scale.x)) return false;
            return true;
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            front.render(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (!ready() && std::chrono::steady_clock::now() < until);
        ASSERT_TRUE(ready());
        const size_t drawn = front.pictures().rasterisations();
        EXPECT_TRUE(shot(front, next, "ahead") == want);
        EXPECT_EQ(front.pictures().rasterisations(), drawn);
    }
}

// A big group (its parts turned, see-through, nested and an emoji) and a big shape, read
// ahead without helpers at no budget: each call draws or copies in one piece, so they take
// many calls to come in, and a frame that shows them after any number of calls finishes what
// is left and looks as they do drawn cold.
TEST_F(PictureHelpers, TheReadAheadGoesAPieceACallAndHandsOverAtAnyPiece) {
    auto big = picture(PictureKind::Group, "big", 0, 0, {1, 1, 1, 1});
    auto frame = picture(PictureKind::RoundRect, "frame", 8, 4, {1, 0.8f, 0.4f, 1});
    frame->radius = 0.4f;
    frame->outline = {{0.9f, 0.6f, 0.3f, 1}, 0.08f};
    auto glass = picture(PictureKind::Ellipse, "glass", 3, 1.5f, {0.8f, 0.9f, 1, 0.7f});
    auto cloud = picture(PictureKind::Group, "cloud", 0, 0, {1, 1, 1, 1});
    cloud->parts = {{picture(PictureKind::Ellipse, "puff", 1, 0.5f, {1, 1, 1, 1}), {0, 0}, 0, {1, 1}},
                    {picture(PictureKind::Ellipse, "puff", 0.6f, 0.45f, {1, 1, 1, 1}), {-0.45f, -0.05f}, 0, {1, 1}}};
    auto plane = picture(PictureKind::Glyph, "plane", 0, 0.8f, {1, 1, 1, 1});
    plane->text = "✈";
    big->parts = {{frame, {0, 0}, 0, {1, 1}}, {glass, {-1.5f, 0.3f}, 20, {1, 1}}, {cloud, {2, 0.8f}, 0, {1.6f, 1.6f}},
                  {plane, {1, -1}, -10, {-1, 1}}};
    auto hill = picture(PictureKind::Polygon, "hill", 0, 0, {0.4f, 0.7f, 0.3f, 1});
    hill->points = {{-4, -1}, {4, -1}, {3, 0.5f}, {0, 1}, {-3, 0.4f}};
    DrawList next;
    next.camera.background = {0.2f, 0.4f, 0.6f, 1};
    next.items.push_back(item(big, 0, 0.8f));
    next.items.push_back(item(hill, 0, -2));
    std::vector<std::pair<PicturePtr, float>> upcoming;
    for (const DrawItem& it : next.items) upcoming.emplace_back(it.picture, it.scale.x);

    SdlFrontEnd cold;
    ASSERT_TRUE(open(cold, 0));
    const std::string want = shot(cold, next, "cold");
    const float unit = static_cast<float>(cold.height()) / 6;  // a camera 3 units half-high
    std::vector<std::pair<PicturePtr, float>> wanted;
    for (const auto& [p, scale] : upcoming) wanted.emplace_back(p, unit * scale);
    auto ready = [&](SdlFrontEnd& front) {
        for (const auto& [p, texelsPerUnit] : wanted)
            if (!front.pictures().has(p, texelsPerUnit)) return false;
        return true;
    };
    int calls = 0;
    {
        SdlFrontEnd front;
        ASSERT_TRUE(open(front, 0));
        front.pictures().readAhead(wanted);
        while (!ready(front) && calls < 10000) {
            front.pictures().takeAhead(0);
            ++calls;
        }
        ASSERT_TRUE(ready(front));
        EXPECT_TRUE(shot(front, next, "whole") == want);
    }
    EXPECT_GT(calls, 40) << "the big pictures came in a few big pieces";
    for (int stop : {1, 3, calls / 4, calls / 2, calls - 12, calls - 1}) {
        SCOPED_TRACE(stop);
        SdlFrontEnd front;
        ASSERT_TRUE(open(front, 0));
        front.pictures().readAhead(wanted);
        for (int i = 0; i < stop; ++i) front.pictures().takeAhead(0);
        EXPECT_TRUE(shot(front, next, "cut") == want);
        EXPECT_EQ(front.pictures().rasterisations(), cold.pictures().rasterisations());
    }
}

}  // namespace
}  // namespace plat
