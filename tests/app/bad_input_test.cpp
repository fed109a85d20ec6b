// A launch with a broken settings file or a damaged preferences file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/player.h"

namespace fs = std::filesystem;
using testing_support::Session;

namespace {

void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

}  // namespace

TEST(BadInput, BrokenSettingsFileStopsTheLaunchNamingFileAndLine) {
    fs::path assets = testing_support::freshDir("assets");
    fs::copy(testing_support::fixtures() + "/cli/scenes", assets / "scenes");
    write(assets / "settings" / "deployment.json", "{\n  \"store\": {\n    \"page\": \"https://example.com\",,\n  }\n}\n");
    Session s({.assetsDir = assets.string()});
    EXPECT_FALSE(s.started());
    EXPECT_NE(s.startError().find("deployment.json: line 3"), std::string::npos) << s.startError();
}

TEST(BadInput, DamagedPreferencesAreKeptAsideAndTheGamePlaysOn) {
    fs::path data = testing_support::freshDir("prefs");
    write(data / "prefs.json", "{\"L2\": 1, \"L3\": ");
    Session s({.dataDir = data.string()});
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_EQ(s.run("wait 0.2\nexpect-scene 0\n"), 0) << s.err();
    ASSERT_FALSE(s.warnings().empty());
    EXPECT_NE(s.warnings().front().find("prefs.json"), std::string::npos) << s.warnings().front();
    int kept = 0;
    for (auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().rfind("prefs.json.damaged", 0) == 0) {
            ++kept;
            std::ifstream in(e.path());
            std::string text((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(text, "{\"L2\": 1, \"L3\": ");
        }
    EXPECT_EQ(kept, 1);
}
