// Pictures kept drawn between launches: read back pixel for pixel, never for another recipe,
// another density or another build, and a file that is not what its name says is not read.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>

#include "platform/backend/sdl/fonts.h"
#include "platform/backend/sdl/picture_cache.h"
#include "platform/backend/sdl/picture_store.h"
#include "support/temp_dir.h"

namespace plat {
namespace {

// Every picture gets the same "p", so two pictures in these tests differ only in kind, size, color
// and the fields a test sets afterwards.
std::shared_ptr<Picture> picture(PictureKind kind, float w, float h, Color color) {
    return shapePicture("p", kind, w, h, color);
}

// A button as the menu has them: a ringed ellipse, a polygon and a glyph in a group.
std::shared_ptr<Picture> button() {
    // Each call makes new pictures for the parts as well as for the group. The recipe test below
    // casts away const and writes into a part; with shared parts that would change the kept button
    // too.
    auto ring = picture(PictureKind::Ellipse, 2.2f, 2.2f, {0.2f, 0.8f, 0.5f, 1});
    ring->outline = {{1, 1, 1, 1}, 0.12f};
    auto arrow = picture(PictureKind::Polygon, 1, 1, {1, 1, 1, 1});
    arrow->points = {{-0.35f, 0.55f}, {0.6f, 0}, {-0.35f, -0.55f}};
    auto star = picture(PictureKind::Glyph, 0, 0.7f, {1, 1, 1, 1});
    star->text = "⭐";
    auto g = picture(PictureKind::Group, 1, 1, {1, 1, 1, 1});
    // The order counts: the recipe test reaches the ring, the arrow and the star as parts[0], [1]
    // and [2].
    g->parts = {{ring, {0, 0}, 0, {1, 1}}, {arrow, {0.1f, 0}, 15, {1, 1}}, {star, {0.5f, 0.6f}, 0, {0.8f, 0.8f}}};
    return g;
}

// Compares exactly, floats included: a size or center that came back rounded would fail as surely
// as a wrong pixel.
bool sameRaster(const sdl::Raster& a, const sdl::Raster& b) {
    return a.img.w == b.img.w && a.img.h == b.img.h && a.img.px == b.img.px && a.worldW == b.worldW &&
           a.worldH == b.worldH && a.center.x == b.center.x && a.center.y == b.center.y && a.uniformX == b.uniformX;
}

class PictureStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL_ttf has to be up before a font is opened. A failed ASSERT here makes gtest skip the
        // test body, but TearDown still runs.
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        std::string error;
        ASSERT_TRUE(fonts_.open("", "", error)) << error;
        cache_.init(nullptr, &fonts_, nullptr);
    }
    void TearDown() override {
        // The reverse of SetUp: the cache holds a pointer to fonts_, so it is cleared first, and
        // fonts must be closed before TTF_Quit.
        cache_.clear();
        fonts_.close();
        TTF_Quit();
    }
    sdl::Fonts fonts_;
    sdl::PictureCache cache_;
    const testing_support::TempDir dir_{"picture-store"};
};

TEST_F(PictureStoreTest, KeepsWhatIsDrawnAndReadsItBackAsDrawn) {
    auto sky = picture(PictureKind::Gradient, 14, 6, {0.5f, 0.8f, 1, 1});
    sky->color2 = {1, 1, 1, 1};
    auto words = picture(PictureKind::Text, 0, 0.5f, {0.1f, 0.2f, 0.6f, 1});
    words->text = "Airport Trip";
    words->outline = {{1, 1, 1, 1}, 0.05f};
    const std::shared_ptr<Picture> pictures[] = {button(), sky, words};
    for (const auto& p : pictures) {
        SCOPED_TRACE(static_cast<int>(p->kind));
        const sdl::Raster drawn = cache_.rasteriseForTexture(*p, 128);
        // Two empty rasters would compare equal, and the round trip would prove nothing.
        ASSERT_FALSE(drawn.img.empty());
        sdl::Raster read;
        const sdl::PictureStore first(dir_.path(), "build1");
        // A miss before the keep shows that the later hit comes from this round. The pictures
        // share one folder and build, so it also shows that a picture kept in an earlier round is
        // not taken for this one.
        EXPECT_FALSE(first.find(*p, 128, fonts_, read));
        ASSERT_TRUE(first.keep(*p, 128, fonts_, drawn));
        const sdl::PictureStore next(dir_.path(), "build1");  // the next launch
        ASSERT_TRUE(next.find(*p, 128, fonts_, read));
        EXPECT_TRUE(sameRaster(read, drawn));
        // Only density 128 was kept; the same recipe at 90.5 must miss although its file at 128 is
        // there.
        EXPECT_FALSE(next.find(*p, 90.5f, fonts_, read)) << "another density";
    }
}

TEST_F(PictureStoreTest, AnotherRecipeIsNeverReadForIt) {
    const auto kept = button();
    const sdl::PictureStore store(dir_.path(), "b");
    ASSERT_TRUE(store.keep(*kept, 128, fonts_, cache_.rasteriseForTexture(*kept, 128)));
    sdl::Raster read;
    // A change anywhere in the recipe, down in its parts, is another picture.
    const std::function<void(Picture&)> changes[] = {
        [](Picture& p) { p.color.a = 0.5f; },
        [](Picture& p) { std::const_pointer_cast<Picture>(p.parts[0].picture)->outline.width = 0.1f; },
        [](Picture& p) { p.parts[1].rotation = 16; },
        [](Picture& p) { std::const_pointer_cast<Picture>(p.parts[1].picture)->points[1].x = 0.61f; },
        [](Picture& p) { std::const_pointer_cast<Picture>(p.parts[2].picture)->text = "🌟"; },
        [](Picture& p) { p.parts.pop_back(); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        // A new button each round, so changes do not add up: round 2 differs from the kept one
        // only in the arrow's rotation, 16 instead of 15.
        auto other = button();
        changes[i](*other);
        EXPECT_FALSE(store.find(*other, 128, fonts_, read)) << "change " << i;
        // Even under the kept one's name: its file holds the recipe it was drawn from.
        const std::string path = store.fileOf(*other, 128, fonts_);
        // copy_file throws when source and target are the same file, so this line also needs the
        // changed recipe to have a file name of its own.
        std::filesystem::copy_file(store.fileOf(*kept, 128, fonts_), path, std::filesystem::copy_options::overwrite_existing);
        EXPECT_FALSE(store.find(*other, 128, fonts_, read)) << "change " << i << " under the kept one's name";
        // Leaves the kept picture's own file as the only one for the checks after the loop.
        std::filesystem::remove(path);
    }
    // The control for the loop: the misses above came from the changes, not from a store that
    // reads nothing.
    EXPECT_TRUE(store.find(*kept, 128, fonts_, read));

    // A file cut short is not read; another build neither, and its folder goes when the
    // new build keeps its first picture.
    const std::string path = store.fileOf(*kept, 128, fonts_);
    const auto whole = std::filesystem::file_size(path);
    // Only the last four bytes go, so a file that is nearly whole must be refused as well.
    std::filesystem::resize_file(path, whole - 4);
    EXPECT_FALSE(store.find(*kept, 128, fonts_, read));
    // Puts a whole file back under the same name. Without it the miss for build "c" could be the
    // cut's doing, and not the build's.
    ASSERT_TRUE(store.keep(*kept, 128, fonts_, cache_.rasteriseForTexture(*kept, 128)));
    const sdl::PictureStore newer(dir_.path(), "c");
    EXPECT_FALSE(newer.find(*kept, 128, fonts_, read));
    ASSERT_TRUE(newer.keep(*kept, 128, fonts_, cache_.rasteriseForTexture(*kept, 128)));
    EXPECT_FALSE(std::filesystem::exists(path));
    // The clearing of the old build's folder must spare the picture just kept.
    EXPECT_TRUE(newer.find(*kept, 128, fonts_, read));
}

// A kept frame is one recipe: every field of every item, the camera and the window's size.
// Any change is another frame, and its file holds the recipe and the drawer it was kept for.
TEST_F(PictureStoreTest, AKeptFrameIsReadOnlyForTheSameFrameAndDrawer) {
    DrawList menu;
    menu.items.resize(2);
    menu.items[0].picture = button();
    menu.items[1].picture = picture(PictureKind::Rect, 9, 5, {0.5f, 0.8f, 1, 1});
    const sdl::PictureStore store(dir_.path(), "b");
    std::string recipe;
    ASSERT_TRUE(store.frameRecipe(menu, 1280, 720, fonts_, recipe));
    const std::function<void(DrawList&)> changes[] = {
        [](DrawList& l) { l.camera.orthoSize = 3.5f; },
        [](DrawList& l) { l.camera.center.x = 0.1f; },
        [](DrawList& l) { l.camera.background.g = 0.2f; },
        [](DrawList& l) { l.camera.top.h = 0.5f; },
        [](DrawList& l) { l.items[0].position.x = 0.01f; },
        [](DrawList& l) { l.items[0].position.z = 1; },
        [](DrawList& l) { l.items[0].rotation = 1; },
        [](DrawList& l) { l.items[0].scale.y = 1.1f; },
        [](DrawList& l) { l.items[0].tint.a = 0.9f; },
        [](DrawList& l) { l.items[0].clipped = true; },
        [](DrawList& l) { l.items[0].clip.w = 1; },
        [](DrawList& l) { l.items[0].fill = 0.5f; },
        [](DrawList& l) { std::const_pointer_cast<Picture>(l.items[1].picture)->backdrop = true; },
        [](DrawList& l) { std::const_pointer_cast<Picture>(l.items[1].picture)->color.r = 0.4f; },
        [](DrawList& l) { std::swap(l.items[0], l.items[1]); },
        [](DrawList& l) { l.items.pop_back(); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        DrawList other = menu;
        // Copying a DrawList copies the pointers, not the pictures. Two of the changes write into
        // item 1's picture, so it gets its own copy; otherwise they would alter menu as well and
        // carry over into later rounds. Item 0's button stays shared, since no change writes
        // inside it.
        other.items[1].picture = std::make_shared<Picture>(*menu.items[1].picture);
        changes[i](other);
        std::string r;
        // Must succeed before the comparison: an r left empty would differ from the recipe and
        // pass for a noticed change.
        ASSERT_TRUE(store.frameRecipe(other, 1280, 720, fonts_, r));
        EXPECT_NE(r, recipe) << "change " << i;
    }
    std::string r;
    // r keeps this recipe for 721 rows and serves further down as the other recipe.
    ASSERT_TRUE(store.frameRecipe(menu, 1280, 721, fonts_, r));
    EXPECT_NE(r, recipe) << "another window size";

    const std::vector<uint8_t> px(size_t(1280) * 720 * 4, 0x5a);
    EXPECT_TRUE(store.readFrame(recipe).empty());
    ASSERT_TRUE(store.keepFrame(recipe, "opengl driver 1", 1280, 720, px.data()));
    // The store is a temporary, gone after this line. The mapped file is held on its own and
    // framePixels is static, so the checks below need no store; file has to outlive the pointer
    // read.
    const sdl::MappedFile file = sdl::PictureStore(dir_.path(), "b").readFrame(recipe);  // the next launch
    const uint8_t* read = sdl::PictureStore::framePixels(file, recipe, "opengl driver 1", 1280, 720);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(std::equal(px.begin(), px.end(), read));
    // readFrame is given only the recipe, so a file found for it can still be refused here for its
    // drawer. This check and the next two each change one argument of the call that succeeded.
    EXPECT_EQ(sdl::PictureStore::framePixels(file, recipe, "opengl driver 2", 1280, 720), nullptr) << "another driver";
    EXPECT_EQ(sdl::PictureStore::framePixels(file, r, "opengl driver 1", 1280, 720), nullptr) << "another recipe";
    // One row fewer would fit in the kept pixels, yet the size has to match exactly.
    EXPECT_EQ(sdl::PictureStore::framePixels(file, recipe, "opengl driver 1", 1280, 719), nullptr) << "another size";
    EXPECT_EQ(sdl::PictureStore::framePixels(sdl::MappedFile(), recipe, "opengl driver 1", 1280, 720), nullptr);

    // Pixels from the web are their own recipe: a frame that shows them is not kept.
    auto grid = std::make_shared<PixelGrid>();
    grid->w = grid->h = 1;
    grid->argb.assign(1, 0xff336699u);
    auto web = picture(PictureKind::Pixels, 1, 1, {1, 1, 1, 1});
    web->pixels = grid;
    // Replaced only now, as the checks above need menu as it was built. One such item among
    // ordinary ones is enough to refuse the whole frame.
    menu.items[1].picture = web;
    EXPECT_FALSE(store.frameRecipe(menu, 1280, 720, fonts_, r));
    EXPECT_FALSE(sdl::PictureStore("", "b").frameRecipe(DrawList{}, 1280, 720, fonts_, r)) << "no folder, nothing kept";
}

TEST_F(PictureStoreTest, PixelsFromTheWebAreNotKept) {
    auto grid = std::make_shared<PixelGrid>();
    grid->w = grid->h = 2;
    grid->argb.assign(4, 0xff336699u);
    auto p = picture(PictureKind::Pixels, 1, 1, {1, 1, 1, 1});
    p->pixels = grid;
    const sdl::PictureStore store(dir_.path(), "b");
    EXPECT_FALSE(store.keep(*p, 128, fonts_, cache_.rasteriseForTexture(*p, 128)));
    // fileOf is given no raster, so the empty path shows that the picture itself is refused,
    // whatever was drawn from it.
    EXPECT_TRUE(store.fileOf(*p, 128, fonts_).empty());
    EXPECT_TRUE(sdl::PictureStore("", "b").fileOf(*button(), 128, fonts_).empty()) << "no folder, nothing kept";
}

}  // namespace
}  // namespace plat
