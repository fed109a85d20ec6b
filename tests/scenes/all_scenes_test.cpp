// Every scene of the game and the demo load and run a moment without a set-up fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "interaction/offer.h"
#include "platform/input/collider.h"
#include "platform/scene/world.h"
#include "platform/view/sprite.h"
#include "platform/view/ui.h"
#include "support/player.h"

using testing_support::Session;

TEST(AllScenes, EverySceneLoadsAndRunsWithoutWarnings) {
    Session probe;
    ASSERT_TRUE(probe.started()) << probe.startError();
    int count = probe.world().sceneSource()->sceneCount();
    ASSERT_EQ(count, 14);
    for (int i = 0; i < count; ++i) {
        Session s({.scene = i});
        ASSERT_TRUE(s.started()) << "scene " << i << ": " << s.startError();
        EXPECT_EQ(s.run("wait 1\n"), 0) << "scene " << i << ": " << s.err();
        EXPECT_TRUE(s.warnings().empty()) << "scene " << i << ": " << s.warnings().front();
    }
}

TEST(AllScenes, DemoSceneDrawsAScreenshot) {
    Session s({.assetsDir = std::string(AT_ASSETS_DIR) + "/demo"});
    ASSERT_TRUE(s.started()) << s.startError();
    std::string png = testing_support::freshDir("demo") + "/demo.png";
    ASSERT_EQ(s.run("wait 0.5\nscreenshot " + png + "\n"), 0) << s.err();
    EXPECT_GT(std::filesystem::file_size(png), 20000u);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// A small finger needs room: every button and every thing to carry of every scene (the
// level cards' ad buttons, the parent corner's switches...) has a touch area of at least
// 1.1 x 1.1 world units.
TEST(AllScenes, EveryControlHasATouchAreaAFingerFinds) {
    constexpr float kLeast = 1.1f - 1e-3f;
    Session probe;
    ASSERT_TRUE(probe.started()) << probe.startError();
    const int count = probe.world().sceneSource()->sceneCount();
    std::vector<std::string> small;
    for (int i = 0; i < count; ++i) {
        Session s({.scene = i});
        ASSERT_TRUE(s.started()) << "scene " << i << ": " << s.startError();
        ASSERT_EQ(s.run("wait 1\n"), 0) << "scene " << i << ": " << s.err();
        s.world().forEachObject([&](plat::GameObject& o) {
            bool control = false;
            for (auto& c : o.components()) {
                if (auto* b = dynamic_cast<const plat::Button*>(c.get()); b && !b->step.empty()) control = true;
                if (dynamic_cast<const plat::UIButton*>(c.get()) || dynamic_cast<const game::Offering*>(c.get())) control = true;
            }
            auto* box = o.getComponent<plat::BoxCollider2D>();
            if (!control || !box || box->isTrigger()) return;
            const plat::Rect r = box->worldRect();
            if (r.w == 0 || r.h == 0) return;  // scaled to nothing: a piece that pops in later
            if (r.w < kLeast || r.h < kLeast)
                small.push_back(s.world().sceneName() + ": " + o.name() + " " + std::to_string(r.w) + " x " + std::to_string(r.h));
        });
    }
    std::string all;
    for (const std::string& l : small) all += "  " + l + "\n";
    EXPECT_TRUE(small.empty()) << "touch areas too small:\n" << all;
}
