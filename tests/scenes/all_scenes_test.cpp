// Every scene of the game and the demo load and run a moment without a set-up fault.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "platform/scene/world.h"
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
