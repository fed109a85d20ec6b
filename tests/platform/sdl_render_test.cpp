// Draws a small scene through SDL's offscreen driver and reads the PNG back.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/backend/sdl/sdl_frontend.h"
#include "platform/core/log.h"
#include "support/temp_dir.h"

namespace plat {
namespace {

PicturePtr shape(PictureKind kind, float w, float h, Color color) {
    return shapePicture("shape", kind, w, h, color);
}

DrawItem item(PicturePtr p, float x, float y) {
    DrawItem it;
    it.picture = std::move(p);
    it.position = {x, y};
    return it;
}

struct Rgb {
    int r, g, b;
};

// A screenshot read back from its PNG, addressed in world units (1280x720: 120 px a unit).
class Shot {
public:
    explicit Shot(const std::string& path) {
        if (SDL_Surface* s = IMG_Load(path.c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
            SDL_FreeSurface(s);
        }
    }
    ~Shot() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool ok() const { return surface_ && surface_->w == 1280 && surface_->h == 720; }
    Rgb px(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 3;
        return {p[0], p[1], p[2]};
    }
    Rgb at(float wx, float wy) const {
        return px(static_cast<int>(640 + wx * 120), static_cast<int>(360 - wy * 120));
    }
    // Share of pixels in a world box that differ from a colour.
    float differing(float cx, float cy, float half, Rgb from) const {
        int n = 0, total = 0;
        for (int y = static_cast<int>(360 - (cy + half) * 120); y < static_cast<int>(360 - (cy - half) * 120); ++y)
            for (int x = static_cast<int>(640 + (cx - half) * 120); x < static_cast<int>(640 + (cx + half) * 120); ++x) {
                const Rgb c = px(x, y);
                n += std::abs(c.r - from.r) + std::abs(c.g - from.g) + std::abs(c.b - from.b) > 30;
                ++total;
            }
        return static_cast<float>(n) / static_cast<float>(total);
    }

private:
    SDL_Surface* surface_ = nullptr;
};

void expectColor(Rgb got, Rgb want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 4) << what;
    EXPECT_NEAR(got.g, want.g, 4) << what;
    EXPECT_NEAR(got.b, want.b, 4) << what;
}

const Color kBackground{0.2f, 0.4f, 0.6f, 1};

// A small scene of each kind of picture: a gradient sky, a tinted outlined card and an emoji.
DrawList skyCardAndGlyph(bool skyIsBackdrop) {
    DrawList list;
    list.camera.background = kBackground;
    auto sky = std::make_shared<Picture>(*shape(PictureKind::Gradient, 12, 7, {1, 0.9f, 0.5f, 1}));
    sky->color2 = {0.3f, 0.6f, 1, 1};
    sky->backdrop = skyIsBackdrop;
    list.items.push_back(item(std::move(sky), 0, 0));
    auto card = std::const_pointer_cast<Picture>(shape(PictureKind::RoundRect, 2.3f, 1.1f, {0.9f, 0.3f, 0.2f, 1}));
    card->radius = 0.3f;
    card->outline = {{1, 1, 1, 1}, 0.08f};
    list.items.push_back(item(card, -1.21f, 0.37f));
    list.items.back().tint = {1, 0.8f, 0.8f, 0.6f};
    auto glyph = std::const_pointer_cast<Picture>(shape(PictureKind::Glyph, 0, 1.3f, {1, 1, 1, 1}));
    glyph->text = "🍔";
    list.items.push_back(item(glyph, 1.52f, -0.43f));
    return list;
}

const Rgb kBg{51, 102, 153};

class SdlRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        front_ = new SdlFrontEnd;
        SdlOptions o;
        o.headless = true;
        o.log = &log_;
        std::string error;
        ASSERT_TRUE(front_->open(o, error)) << error;
    }
    static void TearDownTestSuite() {
        delete front_;
        front_ = nullptr;
    }
    // The front end is shared by the suite; each test starts with an empty log.
    void SetUp() override { log_.clear(); }
    // In a folder of this run's own: other runs on the machine draw the same names.
    static std::string tempPng(const char* name) {
        static const testing_support::TempDir dir("render-test");
        return dir.path() + "/" + name + ".png";
    }

    static inline SdlFrontEnd* front_ = nullptr;
    static inline Log log_;
};

TEST_F(SdlRender, DrawsEveryKindOfPictureWhereItBelongs) {
    ASSERT_EQ(front_->width(), 1280);
    ASSERT_EQ(front_->height(), 720);
    DrawList list;
    list.camera.background = kBackground;
    auto& items = list.items;
    // Top row: one of each picture kind.
    items.push_back(item(shape(PictureKind::Rect, 1, 1, {1, 0, 0, 1}), -4.5f, 2));
    auto round = std::const_pointer_cast<Picture>(shape(PictureKind::RoundRect, 1, 1, {0, 1, 0, 1}));
    round->radius = 0.4f;
    items.push_back(item(round, -3, 2));
    items.push_back(item(shape(PictureKind::Ellipse, 1.2f, 0.8f, {0, 0, 1, 1}), -1.5f, 2));
    auto tri = std::const_pointer_cast<Picture>(shape(PictureKind::Polygon, 0, 0, {1, 1, 0, 1}));
    tri->points = {{-0.5f, -0.4f}, {0.5f, -0.4f}, {0, 0.5f}};
    items.push_back(item(tri, 0, 2));
    auto grad = std::const_pointer_cast<Picture>(shape(PictureKind::Gradient, 1, 1.6f, {1, 0, 0, 1}));
    grad->color2 = {0, 0, 1, 1};
    items.push_back(item(grad, 1.5f, 2));
    auto glyph = std::const_pointer_cast<Picture>(shape(PictureKind::Glyph, 0, 1, {1, 1, 1, 1}));
    glyph->text = "🍔";
    items.push_back(item(glyph, 3, 2));
    auto text = std::const_pointer_cast<Picture>(shape(PictureKind::Text, 0, 0.8f, {0, 0, 0, 1}));
    text->text = "Hi";
    items.push_back(item(text, 4.6f, 2));

    // Middle row: a group turned a quarter counter-clockwise, the same group mirrored, a
    // clipped sprite and a half-filled bar.
    auto group = std::make_shared<Picture>();
    group->kind = PictureKind::Group;
    group->parts = {{shape(PictureKind::Rect, 0.4f, 0.4f, {1, 0, 1, 1}), {0, 0}, 0, {1, 1}},
                    {shape(PictureKind::Rect, 0.4f, 0.4f, {0, 1, 1, 1}), {0.6f, 0}, 0, {1, 1}}};
    DrawItem turned = item(group, -4, 0);
    turned.rotation = 90;
    items.push_back(turned);
    DrawItem mirrored = item(group, -2, 0);
    mirrored.scale = {-1, 1};
    items.push_back(mirrored);
    DrawItem clipped = item(shape(PictureKind::Rect, 2, 1, {0, 1, 0, 1}), 0.5f, 0);
    clipped.clipped = true;
    clipped.clip = {-0.5f, -0.5f, 1, 1};  // the left half only
    items.push_back(clipped);
    DrawItem bar = item(shape(PictureKind::Rect, 2, 0.5f, {1, 1, 0, 1}), 3, 0);
    bar.fill = 0.5f;
    items.push_back(bar);

    // Bottom row: tints. Alpha 0 and below hide, above 1 counts as 1, a tint multiplies.
    auto white = shape(PictureKind::Rect, 1, 1, {1, 1, 1, 1});
    DrawItem hidden = item(white, -4, -2);
    hidden.tint = {1, 1, 1, 0};
    items.push_back(hidden);
    DrawItem below = item(white, -4, -2);
    below.tint = {1, 1, 1, -1};
    items.push_back(below);
    DrawItem green = item(white, -2, -2);
    green.tint = {0, 1, 0, 5};
    items.push_back(green);
    auto outlined = std::const_pointer_cast<Picture>(shape(PictureKind::Rect, 1, 1, {1, 1, 1, 1}));
    outlined->outline = {{0, 0, 0, 1}, 0.1f};
    items.push_back(item(outlined, 0, -2));
    DrawItem half = item(white, 2, -2);
    half.tint = {1, 1, 1, 0.5f};
    items.push_back(half);

    const std::string path = tempPng("kinds");
    std::string error;
    ASSERT_TRUE(front_->screenshot(list, path, &error)) << error;
    Shot shot(path);
    ASSERT_TRUE(shot.ok());

    expectColor(shot.px(0, 0), kBg, "background at the corner");
    expectColor(shot.at(-4.5f, 2), {255, 0, 0}, "rect");
    expectColor(shot.at(-3, 2), {0, 255, 0}, "round rect");
    expectColor(shot.at(-3.48f, 2.48f), kBg, "round rect's cut corner");
    expectColor(shot.at(-1.5f, 2), {0, 0, 255}, "ellipse");
    expectColor(shot.at(-1.5f + 0.55f, 2 + 0.35f), kBg, "outside the ellipse, inside its box");
    expectColor(shot.at(0, 2), {255, 255, 0}, "polygon");
    expectColor(shot.at(-0.4f, 2.4f), kBg, "beside the triangle's tip");
    const Rgb top = shot.at(1.5f, 2.75f), bottom = shot.at(1.5f, 1.25f);
    EXPECT_GT(top.r, 220);
    EXPECT_LT(top.b, 35);
    EXPECT_GT(bottom.b, 220);
    EXPECT_LT(bottom.r, 35);
    EXPECT_GT(shot.differing(3, 2, 0.4f, kBg), 0.6f) << "the glyph";
    EXPECT_GT(shot.differing(4.6f, 2, 0.3f, kBg), 0.1f) << "the text";

    expectColor(shot.at(-4, 0), {255, 0, 255}, "group centre");
    expectColor(shot.at(-4, 0.6f), {0, 255, 255}, "turned part above");
    expectColor(shot.at(-3.4f, 0), kBg, "nothing left where it was before the turn");
    expectColor(shot.at(-2.6f, 0), {0, 255, 255}, "mirrored part on the left");
    expectColor(shot.at(-1.4f, 0), kBg, "mirrored: nothing on the right");
    expectColor(shot.at(0, 0), {0, 255, 0}, "inside the clip");
    expectColor(shot.at(1, 0), kBg, "clipped away");
    expectColor(shot.at(2.5f, 0), {255, 255, 0}, "filled half of the bar");
    expectColor(shot.at(3.5f, 0), kBg, "empty half of the bar");

    expectColor(shot.at(-4, -2), kBg, "alpha 0 and below");
    expectColor(shot.at(-2, -2), {0, 255, 0}, "tint, alpha above 1");
    expectColor(shot.at(0, -2), {255, 255, 255}, "outlined rect's fill");
    expectColor(shot.at(0.45f, -2), {0, 0, 0}, "its outline");
    expectColor(shot.at(2, -2), {(51 + 255) / 2, (102 + 255) / 2, (153 + 255) / 2}, "half alpha");

    // A second frame draws from the cache only.
    const size_t made = front_->pictures().rasterisations();
    front_->render(list);
    EXPECT_EQ(front_->pictures().rasterisations(), made);
    EXPECT_TRUE(log_.warnings().empty()) << log_.warnings().front();
    std::filesystem::remove(path);
}

// A 1:1 box in the 16:9 window (720 x 720 in the middle): beside it only the backdrop shows,
// and a plain box of it runs on to the window's edge.
TEST_F(SdlRender, BesideTheDesignBoxOnlyTheBackdropShows) {
    DrawList list;
    list.camera.background = kBackground;
    list.camera.aspect = 1;
    auto wall = std::const_pointer_cast<Picture>(shape(PictureKind::Rect, 4, 6, {0, 1, 0, 1}));
    wall->backdrop = true;  // from the box's left edge to x 1, the box's whole height
    auto cloud = std::const_pointer_cast<Picture>(shape(PictureKind::Ellipse, 1, 1, {0, 0, 1, 1}));
    cloud->backdrop = true;
    list.items.push_back(item(wall, -1, 0));
    auto floor = std::const_pointer_cast<Picture>(shape(PictureKind::Rect, 8, 1, {1, 1, 0, 1}));
    floor->backdrop = true;  // past both sides of the box, but not the window's: x -4 to 4 along the bottom
    list.items.push_back(item(floor, 0, -2.5f));
    list.items.push_back(item(cloud, 4.5f, 2));
    list.items.push_back(item(shape(PictureKind::Rect, 1, 1, {1, 0, 0, 1}), 3.5f, 0));  // parked beside the box
    list.items.push_back(item(shape(PictureKind::Rect, 1, 1, {1, 0, 0, 1}), 2, 0));
    const std::string path = tempPng("box");
    ASSERT_TRUE(front_->screenshot(list, path));
    Shot shot(path);
    ASSERT_TRUE(shot.ok());
    expectColor(shot.at(-0.5f, 0), {0, 255, 0}, "the wall in the box");
    expectColor(shot.at(-5, 0), {0, 255, 0}, "the wall running on to the window's left edge");
    expectColor(shot.px(1, 560), {0, 255, 0}, "down to the floor");
    expectColor(shot.px(2, 660), {255, 255, 0}, "the floor running on to the left edge");
    expectColor(shot.px(1277, 660), {255, 255, 0}, "and to the right edge");
    expectColor(shot.at(4.5f, 2), {0, 0, 255}, "a backdrop picture beside the box");
    expectColor(shot.at(4.5f, 0), kBg, "which does not run on: the scene's colour");
    expectColor(shot.at(3.5f, 0), kBg, "nothing parked beside the box shows");
    expectColor(shot.at(2, 0), {255, 0, 0}, "an item in the box");
    std::filesystem::remove(path);
}

TEST_F(SdlRender, FaultyPicturesWarnOnceAndDrawNothing) {
    log_.clear();
    DrawList list;
    list.camera.background = kBackground;
    auto notEmoji = std::const_pointer_cast<Picture>(shape(PictureKind::Glyph, 0, 1, {1, 1, 1, 1}));
    notEmoji->name = "letter";
    notEmoji->text = "A";
    list.items.push_back(item(notEmoji, 0, 0));
    front_->render(list);
    front_->render(list);
    ASSERT_EQ(log_.warnings().size(), 1u);
    EXPECT_NE(log_.warnings()[0].find("letter"), std::string::npos);
}

TEST_F(SdlRender, DeadPicturesLeaveTheCache) {
    front_->pictures().purgeUnused();  // what earlier frames left behind
    const PicturePtr kept = shape(PictureKind::Ellipse, 1, 1, {1, 0, 0, 1});
    DrawList list;
    list.items.push_back(item(kept, 0, 0));
    list.items.push_back(item(shape(PictureKind::Ellipse, 1, 1, {0, 1, 0, 1}), 1, 0));
    front_->render(list);
    EXPECT_EQ(front_->pictures().size(), 2u);
    list.items.pop_back();  // the only owner of the green one lets go
    front_->pictures().purgeUnused();
    EXPECT_EQ(front_->pictures().size(), 1u);
    const size_t made = front_->pictures().rasterisations();
    front_->render(list);
    EXPECT_EQ(front_->pictures().rasterisations(), made);

    // A scene change: the old scene's pictures die, new ones come in; the frame that draws
    // them lets go of the dead ones' textures by itself.
    list.items.push_back(item(shape(PictureKind::Ellipse, 1, 1, {1, 1, 1, 1}), -1, 0));
    front_->render(list);
    EXPECT_EQ(front_->pictures().size(), 2u);
    list.items.clear();  // the white one's last owner lets go; the red one is still kept
    list.items.push_back(item(shape(PictureKind::Ellipse, 1, 1, {0, 0, 1, 1}), 0, 0));
    list.items.push_back(item(shape(PictureKind::Rect, 1, 1, {1, 1, 0, 1}), 1, 0));
    front_->render(list);
    EXPECT_EQ(front_->pictures().size(), 3u);
}

TEST_F(SdlRender, GrowingSpriteRasterisesOnlyAFewTimes) {
    DrawList list;
    list.items.push_back(item(shape(PictureKind::RoundRect, 1, 1, {1, 0, 0, 1}), 0, 0));
    const size_t before = front_->pictures().rasterisations();
    for (int frame = 0; frame <= 30; ++frame) {  // a pop-in from nothing to a little over full size
        const float s = 1.2f * static_cast<float>(frame) / 30.0f;
        list.items[0].scale = {s, s};
        front_->render(list);
    }
    EXPECT_LE(front_->pictures().rasterisations() - before, 4u);
}

TEST_F(SdlRender, PicturesBesideTheViewAreDrawnOnlyOnceTheyComeIn) {
    DrawList list;
    list.camera.background = kBackground;
    auto panel = std::const_pointer_cast<Picture>(shape(PictureKind::RoundRect, 2, 1, {1, 0, 0, 1}));
    panel->radius = 0.2f;
    list.items.push_back(item(panel, 7, 0));  // the view ends at x = 5.33
    DrawItem bar = item(shape(PictureKind::Rect, 4, 0.4f, {0, 1, 0, 1}), 0, 5.5f);  // above the top
    list.items.push_back(bar);
    const size_t before = front_->pictures().rasterisations();
    front_->render(list);
    EXPECT_EQ(front_->pictures().rasterisations(), before);

    list.items[0].position = {5.8f, 0};  // slid in: its left part shows
    list.items[1].rotation = 90;         // turned on end, it reaches down into the view
    list.items[1].position = {-4, 4};
    const std::string path = tempPng("beside");
    ASSERT_TRUE(front_->screenshot(list, path));
    EXPECT_EQ(front_->pictures().rasterisations(), before + 2);
    Shot shot(path);
    ASSERT_TRUE(shot.ok());
    expectColor(shot.at(5.1f, 0), {255, 0, 0}, "the panel's left part");
    expectColor(shot.at(-4, 2.6f), {0, 255, 0}, "the turned bar's lower end");
    std::filesystem::remove(path);
}

// A first frame: a round rect on the left, a burger on the right.
DrawList roundAndBurger() {
    DrawList first;
    first.camera.background = kBackground;
    auto round = std::const_pointer_cast<Picture>(shape(PictureKind::RoundRect, 2, 1, {0, 1, 0, 1}));
    round->radius = 0.3f;
    first.items.push_back(item(round, -2, 0));
    auto glyph = std::const_pointer_cast<Picture>(shape(PictureKind::Glyph, 0, 1, {1, 1, 1, 1}));
    glyph->text = "🍔";
    first.items.push_back(item(glyph, 2, 0));
    return first;
}

TEST_F(SdlRender, TheFirstFrameIsDrawnAheadWhileTheWindowOpens) {
    DrawList first = roundAndBurger();
    auto notEmoji = std::const_pointer_cast<Picture>(shape(PictureKind::Glyph, 0, 1, {1, 1, 1, 1}));
    notEmoji->name = "letter";
    notEmoji->text = "A";
    first.items.push_back(item(notEmoji, 0, 2));

    Log log;
    SdlFrontEnd front;
    SdlOptions o;
    o.headless = true;
    o.log = &log;
    std::string error;
    ASSERT_TRUE(front.open(o, error, &first)) << error;
    ASSERT_EQ(log.warnings().size(), 1u);  // told on this thread, once the window is open
    EXPECT_NE(log.warnings()[0].find("letter"), std::string::npos);
    const std::string path = tempPng("ahead");
    ASSERT_TRUE(front.screenshot(first, path));
    EXPECT_EQ(front.pictures().rasterisations(), 3u);  // each made once
    EXPECT_EQ(log.warnings().size(), 1u);
    Shot shot(path);
    ASSERT_TRUE(shot.ok());
    expectColor(shot.at(-2, 0), {0, 255, 0}, "the round rect");
    expectColor(shot.at(-2.97f, 0.47f), kBg, "its cut corner");
    EXPECT_GT(shot.differing(2, 0, 0.4f, kBg), 0.6f) << "the glyph";
    std::filesystem::remove(path);
}

TEST_F(SdlRender, TheFirstFramesPicturesAreKeptForTheNextLaunch) {
    const DrawList first = roundAndBurger();
    const testing_support::TempDir kept("render-kept");
    auto launch = [&](const std::string& png) {
        SdlFrontEnd front;
        SdlOptions o;
        o.headless = true;
        o.pictureCache = kept.path();
        std::string error;
        ASSERT_TRUE(front.open(o, error, &first)) << error;
        ASSERT_TRUE(front.screenshot(first, png));
    };
    const std::string drawn = tempPng("kept-drawn"), read = tempPng("kept-read");
    launch(drawn);
    size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(kept.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);
    launch(read);
    Shot a(drawn), b(read);
    ASSERT_TRUE(a.ok() && b.ok());
    for (float x : {-2.5f, -2.0f, -2.97f, 1.8f, 2.0f, 2.2f})
        for (float y : {-0.4f, 0.0f, 0.47f}) {
            const Rgb p = a.at(x, y), q = b.at(x, y);
            EXPECT_TRUE(p.r == q.r && p.g == q.g && p.b == q.b) << x << ", " << y;
        }
    std::filesystem::remove(drawn);
    std::filesystem::remove(read);
}

TEST_F(SdlRender, MouseAndTouchAreTheOneFinger) {
    InputEvents drained;
    front_->poll(drained);  // whatever the window said on opening
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto mouse = [&](Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        push(e);
    };
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    };
    auto key = [&](Uint32 type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        push(e);
    };
    mouse(SDL_MOUSEMOTION, 5, 5);                      // not held: no move
    mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    mouse(SDL_MOUSEMOTION, 110, 210);
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);             // a second finger while the mouse holds
    mouse(SDL_MOUSEBUTTONUP, 120, 220);
    mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID);  // the copy SDL makes of a touch
    finger(SDL_FINGERDOWN, 3, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 4, 0.9f, 0.9f);             // second finger: ignored
    finger(SDL_FINGERMOTION, 4, 0.8f, 0.8f);
    finger(SDL_FINGERMOTION, 3, 0.5f, 0.25f);
    finger(SDL_FINGERUP, 3, 0.5f, 0.25f);
    key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);              // the Back key counts on release
    key(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    key(SDL_KEYUP, SDL_SCANCODE_AC_BACK);
    key(SDL_KEYUP, SDL_SCANCODE_A);
    auto window = [&](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(front_->window());
        push(e);
    };
    mouse(SDL_MOUSEBUTTONDOWN, 50, 60);
    window(SDL_WINDOWEVENT_FOCUS_LOST);                // leaving pauses; the world lets go of the finger
    mouse(SDL_MOUSEBUTTONUP, 50, 60);                  // so this release belongs to nobody
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_RESTORED);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);

    InputEvents got;
    front_->poll(got);
    struct Want {
        InputKind kind;
        float x, y;
    };
    const Want want[] = {{InputKind::PointerDown, 100, 200}, {InputKind::PointerMove, 110, 210},
                         {InputKind::PointerUp, 120, 220},   {InputKind::PointerDown, 320, 360},
                         {InputKind::PointerMove, 640, 180}, {InputKind::PointerUp, 640, 180},
                         {InputKind::BackKey, 0, 0},         {InputKind::BackKey, 0, 0},
                         {InputKind::PointerDown, 50, 60},   {InputKind::Pause, 0, 0},
                         {InputKind::Pause, 0, 0},           {InputKind::Resume, 0, 0},
                         {InputKind::Quit, 0, 0}};
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << "event " << i;
        EXPECT_FLOAT_EQ(got[i].x, want[i].x) << "event " << i;
        EXPECT_FLOAT_EQ(got[i].y, want[i].y) << "event " << i;
    }
}

// A controller's A is a press of the switch and its d-pad a push of the pad; its other buttons
// do nothing. The mouse's other buttons are presses of the switch, and never the pointer.
TEST_F(SdlRender, ControllerButtonsAndTheMousesOtherButtonsAreTheSwitch) {
    InputEvents drained;
    front_->poll(drained);
    auto pad = [](Uint8 button, Uint32 type = SDL_CONTROLLERBUTTONDOWN) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.which = 0;
        e.cbutton.button = button;
        e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    pad(SDL_CONTROLLER_BUTTON_A);
    pad(SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLERBUTTONUP);  // a press is its going down
    pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    pad(SDL_CONTROLLER_BUTTON_B);
    pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    SDL_Event right{};
    right.type = SDL_MOUSEBUTTONDOWN;
    right.button.button = SDL_BUTTON_RIGHT;
    right.button.x = 10;
    right.button.y = 10;
    SDL_PushEvent(&right);
    right.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&right);

    InputEvents got;
    front_->poll(got);
    const std::pair<InputKind, Pad> want[] = {{InputKind::Switch, Pad::None},
                                              {InputKind::Pad, Pad::Left},
                                              {InputKind::Pad, Pad::Down},
                                              {InputKind::Switch, Pad::None}};
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].first) << "event " << i;
        EXPECT_EQ(got[i].pad, want[i].second) << "event " << i;
    }
}

TEST_F(SdlRender, MissingEmojiFontNamesThePackage) {
    sdl::Fonts fonts;
    std::string error;
    EXPECT_FALSE(fonts.open("/nonexistent/NotoColorEmoji.ttf", "", error));
    EXPECT_NE(error.find("fonts-noto-color-emoji"), std::string::npos) << error;
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

// A still bottom under a sprite that moves: after a few frames the bottom is copied from the
// still layer, and the picture is the one drawn whole, pixel for pixel.
TEST_F(SdlRender, TheStillLayerLooksAsTheWholeDrawingAndFollowsAChange) {
    DrawList list;
    list.camera.background = kBackground;
    auto sky = std::make_shared<Picture>(*shape(PictureKind::Gradient, 12, 7, {1, 0.9f, 0.5f, 1}));
    sky->color2 = {0.3f, 0.6f, 1, 1};
    list.items.push_back(item(std::move(sky), 0, 0));
    list.items.push_back(item(shape(PictureKind::Rect, 3, 1, {0.9f, 0.3f, 0.2f, 1}), -2, -1));  // a solid box
    list.items.push_back(item(shape(PictureKind::RoundRect, 1.5f, 1.5f, {0.2f, 0.8f, 0.4f, 1}), 2, 1));
    list.items.back().rotation = 20;
    list.items.back().tint.a = 0.6f;
    list.items.push_back(item(shape(PictureKind::Ellipse, 1, 1, {1, 1, 0.2f, 1}), 0, 0));  // the one that moves
    // A still box above it, which it comes to pass under: it must stay on top.
    list.items.push_back(item(shape(PictureKind::Rect, 0.6f, 0.6f, {0.5f, 0.2f, 0.7f, 1}), -1.3f, 0));
    front_->setStillLayers(true);
    const size_t builds = front_->layerBuilds(), used = front_->layerFrames();
    for (int f = 0; f < 30; ++f) {  // it ends under the box
        list.items[3].position.x = -3 + 0.06f * static_cast<float>(f);
        front_->draw(list);
    }
    EXPECT_GE(front_->layerBuilds(), builds + 1);
    EXPECT_GE(front_->layerFrames(), used + 15);
    ASSERT_TRUE(front_->screenshot(list, tempPng("layered")));
    front_->setStillLayers(false);
    ASSERT_TRUE(front_->screenshot(list, tempPng("whole")));
    const Shot layered(tempPng("layered")), whole(tempPng("whole"));
    ASSERT_TRUE(layered.ok() && whole.ok());
    int differing = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const Rgb a = layered.px(x, y), b = whole.px(x, y);
            differing += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 1;
        }
    EXPECT_EQ(differing, 0);
    expectColor(layered.at(-1.3f, 0), {128, 51, 179}, "the still box over the moving ellipse");

    // A change under the moving sprite is drawn at once: the layer is not copied stale.
    front_->setStillLayers(true);
    for (int f = 0; f < 20; ++f) front_->draw(list);
    list.items[1].tint = {0.2f, 0.2f, 1, 1};
    ASSERT_TRUE(front_->screenshot(list, tempPng("changed")));
    const Shot changed(tempPng("changed"));
    ASSERT_TRUE(changed.ok());
    expectColor(changed.at(-2, -1), {46, 15, 51}, "the box under its new tint");
}

TEST_F(SdlRender, ShowPresentsOnlyAPictureThatChanged) {
    DrawList list;
    list.camera.background = kBackground;
    list.items.push_back(item(shape(PictureKind::Rect, 2, 2, {1, 0, 0, 1}), 0, 0));
    front_->show(list);
    EXPECT_FALSE(front_->show(list));
    list.items[0].position.x = 0.5f;
    EXPECT_TRUE(front_->show(list));
    EXPECT_FALSE(front_->show(list));
    list.items[0].tint.a = 0.5f;
    EXPECT_TRUE(front_->show(list));
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

// A sprite drawn at one size for a while is drawn from a texture fitted to that size: the
// picture stays the one drawn from the picture's own texture (on the software renderer pixel
// for pixel, on GL within filtering's rounding).
TEST(SdlRenderFitted, ASpriteFittedToItsSizeLooksTheSame) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver keeps allocations past its unloading, which the leak checker would blame here.
    const auto renderers = {SdlOptions::Renderer::Software};
#else
    const auto renderers = {SdlOptions::Renderer::Software, SdlOptions::Renderer::Accelerated};
#endif
    for (const auto renderer : renderers) {
        Log log;
        SdlFrontEnd front;
        SdlOptions o;
        o.headless = true;
        o.renderer = renderer;
        o.log = &log;
        std::string error;
        ASSERT_TRUE(front.open(o, error)) << error;
        const bool gl = front.rendererName() != "software";
        if (renderer == SdlOptions::Renderer::Accelerated && !gl) continue;  // no GL on the offscreen driver here
        SCOPED_TRACE(front.rendererName());
        front.setStillLayers(false);  // every frame drawn whole, through the fitted textures
        DrawList list = skyCardAndGlyph(false);
        const PicturePtr card = list.items[1].picture;
        list.items.back().scale = {0.83f, 0.83f};
        // Half off the window's edge: drawn whole, then cut.
        list.items.push_back(item(card, 5.9f, -2.1f));

        const testing_support::TempDir dir("fitted-test");
        ASSERT_TRUE(front.screenshot(list, dir.path() + "/direct.png"));
        EXPECT_EQ(front.fittedTextures(), 0u);
        for (int f = 0; f < 40; ++f) front.draw(list);
        EXPECT_GE(front.fittedTextures(), 2u);  // the card and the glyph; never the plain sky
        ASSERT_TRUE(front.screenshot(list, dir.path() + "/fitted.png"));
        const Shot direct(dir.path() + "/direct.png"), fitted(dir.path() + "/fitted.png");
        ASSERT_TRUE(direct.ok() && fitted.ok());
        int differing = 0, worst = 0;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                const Rgb a = direct.px(x, y), b = fitted.px(x, y);
                const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                differing += d > (gl ? 2 : 0);
                worst = std::max(worst, d);
            }
        EXPECT_EQ(differing, 0) << "worst difference " << worst;
        EXPECT_GT(fitted.differing(1.52f, -0.43f, 0.3f, {255, 255, 255}), 0.5f) << "the glyph is there";
    }
}

// On the software renderer turned and mirrored sprites are turned by the game itself, into
// buffers it keeps: the picture is the very one SDL_RenderCopyEx draws, pixel for pixel.
TEST(SdlRenderTurned, TurnedAndMirroredSpritesLookAsSdlTurnsThem) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Log log;
    SdlFrontEnd front;
    SdlOptions o;
    o.headless = true;
    o.renderer = SdlOptions::Renderer::Software;
    o.log = &log;
    std::string error;
    ASSERT_TRUE(front.open(o, error)) << error;
    ASSERT_EQ(front.rendererName(), "software");
    front.setStillLayers(false);
    auto glyph = std::const_pointer_cast<Picture>(shape(PictureKind::Glyph, 0, 1.2f, {1, 1, 1, 1}));
    glyph->text = "🧸";
    auto card = std::const_pointer_cast<Picture>(shape(PictureKind::RoundRect, 1.6f, 0.9f, {0.9f, 0.3f, 0.2f, 1}));
    card->radius = 0.25f;
    card->outline = {{1, 1, 1, 1}, 0.06f};
    auto bar = shape(PictureKind::Rect, 1.8f, 0.4f, {1, 0.9f, 0.1f, 1});
    struct Case {
        const char* what;
        PicturePtr picture;
        float x, y, rotation, sx, sy;
        Color tint = {1, 1, 1, 1};
        float fill = 1;
        bool clipped = false;
        bool nearest = false;  // the texture filtered to the nearest texel
    };
    const Case cases[] = {
        {"a slight sway", glyph, -4.6f, 2.1f, 7.5f, 1, 1},
        {"mirrored only", glyph, -2.8f, 2.1f, 0, -1, 1},
        {"mirrored both ways, turned", glyph, -1, 2.1f, -61, -0.8f, -0.8f},
        {"a quarter turn, see-through and tinted", card, 1.2f, 2, 90, 1, 1, {1, 0.7f, 0.9f, 0.6f}},
        {"half a turn, mirrored", card, 3.6f, 2.1f, 180, -1.1f, 1.1f},
        {"three quarters, mirrored upside down", card, -4.2f, -0.2f, 270, 0.9f, -0.9f},
        {"a whole turn and more", glyph, -1.8f, -0.2f, 412.3f, 1.3f, 1.3f},
        {"small", glyph, 0.3f, -0.1f, 33, 0.23f, 0.23f},
        {"half out of the window on the left", glyph, -5.55f, -2.2f, 14, 1, 1},
        {"half out at the bottom right", card, 5.2f, -2.95f, -25, 1, 1},
        {"cut by its clip", card, 2.2f, -0.3f, 35, 1.2f, 1.2f, {1, 1, 1, 1}, 1, true},
        {"a bar partly filled", bar, -1.6f, -2.1f, 15, 1, 1, {1, 1, 1, 1}, 0.6f},
        {"a plain box turned", bar, 1.6f, -2.1f, -40, 0.7f, 1.4f},
        {"filtered to the nearest texel", glyph, 4.2f, 0.3f, -23, 1.1f, 1.1f, {1, 1, 1, 1}, 1, false, true},
        {"too thin to show", glyph, 4, -1.2f, 20, 0.005f, 1},
    };
    DrawList list;
    list.camera.background = kBackground;
    for (const Case& c : cases) {
        DrawItem it = item(c.picture, c.x, c.y);
        it.rotation = c.rotation;
        it.scale = {c.sx, c.sy};
        it.tint = c.tint;
        it.fill = c.fill;
        it.clipped = c.clipped;
        it.clip = {c.x - 0.2f, c.y - 0.6f, 1, 1};
        list.items.push_back(it);
    }
    SDL_Renderer* r = front.renderer();
    std::vector<uint32_t> ours(1280 * 720), sdls(1280 * 720);
    auto read = [&](std::vector<uint32_t>& into) {
        ASSERT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, into.data(), 1280 * 4), 0) << SDL_GetError();
    };
    // SDL's own drawing of the calls our renderer makes, over the background alone.
    auto drawBySdl = [&](const DrawItem& it) {
        front.render(DrawList{list.camera, {}});
        SpriteCommand c;
        if (front.command(it, front.viewport(list.camera), c)) {
            SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(c.texture, c.a);
            if (c.clipped) SDL_RenderSetClipRect(r, &c.clip);
            SDL_RenderCopyExF(r, c.texture, c.wholeTexture ? nullptr : &c.src, &c.dst, c.angle, nullptr, c.flip);
            SDL_RenderSetClipRect(r, nullptr);
        }
        read(sdls);
    };
    for (size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& it = list.items[i];
        SCOPED_TRACE(cases[i].what);
        const DrawList alone{list.camera, {it}};
        front.render(alone);
        SpriteCommand c;
        const bool shows = front.command(it, front.viewport(list.camera), c);
        SDL_ScaleMode filtering = SDL_ScaleModeLinear;
        if (shows) SDL_GetTextureScaleMode(c.texture, &filtering);
        if (shows && cases[i].nearest) SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeNearest);
        front.render(alone);
        read(ours);
        drawBySdl(it);
        if (shows) SDL_SetTextureScaleMode(c.texture, filtering);
        int differing = 0, covered = 0;
        for (size_t p = 0; p < ours.size(); ++p) {
            differing += ours[p] != sdls[p];
            covered += ours[p] != ours[0];
        }
        EXPECT_EQ(differing, 0);
        if (shows && c.dst.w >= 1) {
            EXPECT_GT(covered, 100) << "the sprite is drawn";
        }
    }
}

// The window's first frame is kept whole, and the next launch shows it as one copy: pixel for
// pixel the frame it would have drawn, and never for another frame, another window size or
// from a damaged file. The frame after it draws its pictures as always.
TEST(SdlRenderKeptFrame, TheNextLaunchShowsTheFirstFrameAsItWasDrawn) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
#if defined(__SANITIZE_ADDRESS__)
    const auto renderers = {SdlOptions::Renderer::Software};  // as above: the GL driver's allocations
#else
    const auto renderers = {SdlOptions::Renderer::Software, SdlOptions::Renderer::Accelerated};
#endif
    DrawList menu = skyCardAndGlyph(true);
    menu.items.back().rotation = 12;
    DrawList tinted = menu;
    tinted.items[1].tint = {1, 1, 1, 1};

    for (const auto renderer : renderers) {
        const testing_support::TempDir kept("kept-frame");
        struct Shown {
            bool kept = false, secondDrawn = false;
            std::vector<Uint8> first, second;  // the first frame's pixels and the next one's
        };
        bool gl = false;
        auto launch = [&](const DrawList& list, int w, int h) {
            Shown out;
            Log log;
            SdlFrontEnd front;
            SdlOptions o;
            o.offscreenOk = true;
            o.renderer = renderer;
            // The software renderer's window keeps its pixels in memory, with no GL behind them.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, renderer == SdlOptions::Renderer::Software ? "0" : "1");
            o.width = w;
            o.height = h;
            o.pictureCache = kept.path();
            o.log = &log;
            std::string error;
            EXPECT_TRUE(front.open(o, error, &list)) << error;
            gl = front.rendererName() != "software";
            auto read = [&](std::vector<Uint8>& px) {
                px.resize(size_t(front.width()) * size_t(front.height()) * 4);
                EXPECT_EQ(SDL_RenderReadPixels(front.renderer(), nullptr, SDL_PIXELFORMAT_ABGR8888, px.data(), front.width() * 4), 0);
            };
            EXPECT_TRUE(front.show(list));
            out.kept = front.firstFrameWasKept();
            read(out.first);
            out.secondDrawn = front.show(list);  // the same list again: drawn whole only after a copy
            read(out.second);
            EXPECT_TRUE(log.warnings().empty());
            return out;
        };
        auto frames = [&] {
            size_t n = 0;
            for (const auto& e : std::filesystem::recursive_directory_iterator(kept.path()))
                n += e.path().filename().string().rfind("frame-", 0) == 0;
            return n;
        };
        const Shown drawn = launch(menu, 1280, 720);
        if (renderer == SdlOptions::Renderer::Accelerated && !gl) continue;  // no GL on the offscreen driver here
        SCOPED_TRACE(gl ? "GL" : "software");
        EXPECT_FALSE(drawn.kept);
        EXPECT_FALSE(drawn.secondDrawn);
        EXPECT_TRUE(drawn.first == drawn.second);
        ASSERT_EQ(frames(), 1u);

        const Shown again = launch(menu, 1280, 720);
        EXPECT_TRUE(again.kept);
        EXPECT_TRUE(again.first == drawn.first) << "the copy is the frame, pixel for pixel";
        EXPECT_TRUE(again.secondDrawn);
        EXPECT_TRUE(again.second == drawn.first);

        const Shown other = launch(tinted, 1280, 720);
        EXPECT_FALSE(other.kept) << "another frame";
        EXPECT_FALSE(other.first == drawn.first);
        EXPECT_FALSE(launch(menu, 1024, 768).kept) << "another window size";
        EXPECT_EQ(frames(), 3u);

        // A damaged file is drawn over: the frame as drawn, and kept anew.
        for (const auto& e : std::filesystem::recursive_directory_iterator(kept.path()))
            if (e.path().filename().string().rfind("frame-", 0) == 0) std::filesystem::resize_file(e.path(), 4000);
        const Shown mended = launch(menu, 1280, 720);
        EXPECT_FALSE(mended.kept);
        EXPECT_TRUE(mended.first == drawn.first);
        EXPECT_TRUE(launch(menu, 1280, 720).kept);
    }
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
}

// A window shows a calm picture every other frame: things that drift a pixel or two a frame,
// with nothing touched for a second. A quick move, a new picture, or a finger on the screen
// is shown at once.
TEST(SdlRenderPacing, ACalmWindowShowsEveryOtherFrame) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Log log;
    SdlFrontEnd front;
    SdlOptions o;
    o.offscreenOk = true;  // a window, though the offscreen driver shows it nowhere
    o.renderer = SdlOptions::Renderer::Software;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // its pixels in memory, no GL behind them
    o.log = &log;
    std::string error;
    ASSERT_TRUE(front.open(o, error)) << error;
    DrawList list;
    list.camera.background = kBackground;
    list.items.push_back(item(shape(PictureKind::Rect, 1, 1, {1, 0, 0, 1}), 0, 0));
    list.items.push_back(item(shape(PictureKind::Ellipse, 1, 1, {0, 1, 0, 1}), 2, 0));
    front.show(list);
    // How many of eight frames are shown while the box moves so far a frame (world units).
    auto shownOf8 = [&](float step, bool touched) {
        int shown = 0;
        for (int f = 0; f < 8; ++f) {
            if (touched) {
                SDL_Event e{};
                e.type = SDL_KEYDOWN;
                e.key.keysym.sym = SDLK_RETURN;
                SDL_PushEvent(&e);
            }
            InputEvents in;
            front.poll(in);
            list.items[0].position.x += step;
            shown += front.show(list);
        }
        return shown;
    };
    EXPECT_EQ(shownOf8(0, false), 0) << "nothing changes";
    EXPECT_EQ(shownOf8(0.01f, false), 4) << "a drift of a pixel a frame";
    EXPECT_EQ(shownOf8(0.2f, false), 8) << "24 pixels a frame";
    EXPECT_EQ(shownOf8(0.01f, true), 8) << "a key pressed";
    // The key's second is not over yet.
    EXPECT_EQ(shownOf8(0.01f, false), 8);
}

// The fonts are opened while the window is made: one that cannot be opened still stops the
// window, named, and leaves nothing behind that keeps the next window from opening.
TEST(SdlRenderWindow, AFontThatCannotBeOpenedIsToldAndTheNextWindowOpens) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const testing_support::TempDir dir("no-font");
    DrawList list;
    list.camera.background = kBackground;
    list.items.push_back(item(shape(PictureKind::Rect, 1, 1, {1, 0, 0, 1}), 0, 0));
    const std::string missing = dir.path() + "/none.ttf";
    for (const std::string& font : {missing, std::string(), missing, std::string()}) {
        SCOPED_TRACE(font.empty() ? "the desktop's font" : font);
        Log log;
        SdlFrontEnd front;
        SdlOptions o;
        o.offscreenOk = true;
        o.renderer = SdlOptions::Renderer::Software;
        o.emojiFont = font;
        o.log = &log;
        std::string error;
        const bool opened = front.open(o, error, &list);
        if (!font.empty()) {
            EXPECT_FALSE(opened);
            EXPECT_NE(error.find("cannot open the emoji font " + missing), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(opened) << error;
        EXPECT_TRUE(front.show(list));
        EXPECT_TRUE(log.warnings().empty());
    }
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
}

}  // namespace
}  // namespace plat
