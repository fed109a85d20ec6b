// The design box on the window shapes children meet: a 4:3 tablet, 16:9, 19.5:9 and 21:9
// phones, and a phone held upright. Everything of the scene shows and can be played; what
// waits beside the scene neither shows nor answers a tap.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/app.h"
#include "platform/input/collider.h"
#include "platform/scene/world.h"
#include "platform/services/prefs.h"
#include "platform/view/viewport.h"
#include "support/player.h"
#include "support/window_shapes.h"

using testing_support::Session;

namespace {

using testing_support::Shape;

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool near(Rgb o, int tolerance = 24) const {
        return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance && std::abs(b - o.b) <= tolerance;
    }
};

// A screenshot of the session's game, looked at in world units of its current camera.
class Shot {
public:
    Shot(Session& s, const Shape& shape, const std::string& tag) : view_(plat::computeViewport(s.world().camera(), shape.w, shape.h)) {
        const std::string path = testing_support::freshDir("shapes") + "/" + tag + ".png";
        ok_ = s.run("screenshot " + path + "\n") == 0;
        if (SDL_Surface* raw = IMG_Load(path.c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB24, 0);
            SDL_FreeSurface(raw);
        }
        ok_ = ok_ && surface_ && surface_->w == shape.w && surface_->h == shape.h;
    }
    ~Shot() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool ok() const { return ok_; }
    bool inWindow(float x, float y) const {
        const plat::Vec2 p = view_.worldToScreen({x, y});
        return p.x >= 0 && p.y >= 0 && p.x < float(surface_->w) && p.y < float(surface_->h);
    }
    Rgb px(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 3;
        return {p[0], p[1], p[2]};
    }
    Rgb at(float x, float y) const {
        const plat::Vec2 p = view_.worldToScreen({x, y});
        return px(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Whether any pixel of the world box around (x, y) shows the colour.
    bool shows(float x0, float x1, float y0, float y1, Rgb colour) const {
        for (float y = y0; y <= y1; y += 0.05f)
            for (float x = x0; x <= x1; x += 0.05f)
                if (inWindow(x, y) && at(x, y).near(colour, 12)) return true;
        return false;
    }
    const plat::Viewport& view() const { return view_; }

private:
    plat::Viewport view_;
    SDL_Surface* surface_ = nullptr;
    bool ok_ = false;
};

std::string packingScript() {
    std::ifstream in(std::string(AT_TESTS_DIR) + "/scenes/packing_playthrough.script");
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string s = ss.str();
    const auto from = s.find("# Fold the four clothes");
    return "wait 0.5\n" + s.substr(from);  // from the packing level itself on
}

const Rgb kNextGreen{0x2e, 0xc2, 0x7e};

class WindowShapes : public ::testing::TestWithParam<Shape> {
protected:
    testing_support::PlayOptions at(int scene) const {
        return {.scene = scene, .windowW = GetParam().w, .windowH = GetParam().h};
    }
};

TEST_P(WindowShapes, PackingCanBeFinishedAndItsParkedNextNeitherShowsNorAnswers) {
    Session s(at(3));
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_EQ(s.run("wait 0.5\n"), 0) << s.err();
    {
        Shot shot(s, GetParam(), "packing-start");
        ASSERT_TRUE(shot.ok());
        // Every item to pack is inside the window, and the Next button waiting at x 7.2
        // shows nowhere, not even its edge on the widest phone.
        for (int i = 1; i <= 12; ++i) {
            plat::GameObject* item = s.world().find("item" + std::to_string(i));
            const plat::Vec3 p = item->position();
            EXPECT_TRUE(shot.view().inBox({p.x, p.y})) << "item" << i;
            // A whole finger finds it: the touch area is at least 1.1 units across.
            const plat::Rect touch = item->getComponent<plat::BoxCollider2D>()->worldRect();
            EXPECT_GE(std::min(touch.w, touch.h), 1.1f - 1e-4f) << "item" << i;
        }
        EXPECT_FALSE(shot.shows(5.4f, 8.2f, -2.9f, -1.8f, kNextGreen));
    }
    // Tapping where it waits does nothing: the level is not skipped.
    ASSERT_EQ(s.run("tap 6.6 -2.33\ntap-object Next\nwait 0.5\nexpect-scene 3\n"), 0) << s.err();
    EXPECT_FALSE(s.world().prefs().hasKey("L2"));
    // A finger that leaves the box drags along its edge: the teddy stays in sight.
    ASSERT_EQ(s.run("tap-object item2\ntap-object item3\ntap-object item4\ntap-object item8\nwait 1.2\n"
                    "press -4.45 -0.45\nmove 8 -0.45 0.3\nprint item1\nrelease\nwait 0.5\n"),
              0)
        << s.err();
    const float heldAt = s.lastPrint()["position"][0].get<float>();
    EXPECT_GT(heldAt, 4.5f) << "the teddy follows the finger";
    EXPECT_LE(heldAt, 5.34f);

    ASSERT_EQ(s.run(packingScript()), 0) << s.err();
    EXPECT_EQ(s.world().prefs().getInt("L2"), 1);
    EXPECT_EQ(s.world().sceneIndex(), 1);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

TEST_P(WindowShapes, TheMenuKeepsItsPrivacyButtonAndHidesTheExitPopUp) {
    Session s(at(0));
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_EQ(s.run("wait 1\n"), 0) << s.err();
    {
        Shot shot(s, GetParam(), "menu");
        ASSERT_TRUE(shot.ok());
        const plat::Vec3 info = s.world().find("PrivacyPolicies")->position();
        EXPECT_TRUE(shot.at(info.x + 0.3f, info.y).near({255, 255, 255})) << "the privacy button shows";
        // The exit pop-up waits at x 10.6: its white card shows nowhere beside the box.
        EXPECT_FALSE(shot.view().inBox({7.6f, 0}));
        if (GetParam().h > GetParam().w) {
            // Held upright: the "turn the screen" card above the scene.
            const plat::PixelRect box = shot.view().box;
            EXPECT_TRUE(shot.px(static_cast<int>(box.w / 2), static_cast<int>(box.y / 2)).near({0xff, 0xf6, 0xe5}));
        }
    }
    ASSERT_EQ(s.run("tap-object PrivacyPolicies\nwait 0.2\n"), 0) << s.err();
    EXPECT_TRUE(s.world().find("PolicyPanel")->activeSelf());
}

// Everything the game asks of the child can be done on this window: the whole trip plays
// itself from the menu to the gate by what each scene offers.
TEST_P(WindowShapes, TheWholeTripPlaysItself) {
    Session s({.windowW = GetParam().w, .windowH = GetParam().h});
    ASSERT_TRUE(s.started()) << s.startError();
    std::string why;
    ASSERT_EQ(app::autoplayToTheEnd(s.game(), why), 0) << why;
    EXPECT_EQ(s.world().sceneName(), "FinalScene");
    for (const char* key : {"L2", "L3", "L4", "L5", "L6"}) EXPECT_EQ(s.world().prefs().getInt(key), 1) << key;
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowShapes, ::testing::ValuesIn(testing_support::kWindowShapes), testing_support::shapeName);

}  // namespace
