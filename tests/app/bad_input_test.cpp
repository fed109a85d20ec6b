// A launch with a broken settings file, a damaged preferences file, or hostile files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

#include "../platform/test_world.h"
#include "platform/sdk/house_ads.h"
#include "platform/services/file_prefs.h"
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

// Hostile files in each place a launch reads: the first scene file, the deployment settings
// (in the assets or given with --settings), the house ads' cards and the preferences. A scene
// file or the settings stop the launch with a message naming the file and the fault; the
// preferences are kept aside and the game plays on. None of them aborts, hangs or repeats the file's bytes.
namespace {

enum class Reader { Scene, Settings, SettingsOption, HouseAds, Prefs };

struct HostileFile {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string says;       // in the message
    std::string prefsSays;  // in the preferences' message, when it differs
};
void PrintTo(const HostileFile& c, std::ostream* os) { *os << c.what; }

std::function<void(const fs::path&)> text(std::string t) {
    return [t](const fs::path& p) { write(p, t); };
}

std::string nestedArrays(int depth) { return "{\"L2\": " + std::string(depth, '[') + std::string(depth, ']') + "}"; }

// Pictures inside pictures, as deep as the file cap allows: the reader walks them recursively.
std::string pictureTower(int depth) {
    std::string s = R"({"pictures": {"p": )";
    for (int i = 0; i < depth; ++i) s += R"({"group": [{"picture": )";
    s += R"({"rect": [1, 1]})";
    for (int i = 0; i < depth; ++i) s += "}]}";
    return s + "}}";
}

const HostileFile kHostileFiles[] = {
    {"a number no double holds", text("{\"L2\": 1e400}"), "line 1, column 8: a number too large to hold", ""},
    {"a whole number past 64 bits", text("{\"L2\": 123456789012345678901234567890}"), "line 1, column 8: a whole number too large", ""},
    {"arrays nested 100 deep", text(nestedArrays(100)), "line 1, column 71: arrays and objects are nested more than 64 deep", ""},
    {"pictures nested 20000 deep", text(pictureTower(20000)), "nested more than 64 deep", ""},
    {"a key twice in one object", text("{\"L2\": 1,\n \"L2\": 1}"),
     "line 2, column 2: the key \"L2\" appears twice in one object (first at line 1, column 2)", ""},
    {"a syntax error after secret bytes", text("{\"SECRET-SECRET\": SECRET}"), "line 1, column 19: syntax error", ""},
    {"a string with a terminal escape", text("{\"L2\": \"\x1b[2J SECRET\x01\"}"), "syntax error", ""},
    {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a FIFO", ""},
    {"a directory", [](const fs::path& p) { fs::create_directories(p); }, "is a directory", ""},
    {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is a device", "is a symbolic link"},
    {"a link to some other file",
     [](const fs::path& p) {
         write(p.parent_path() / "other.txt", "SECRET:x:0:0:SECRET\n");
         fs::create_symlink(p.parent_path() / "other.txt", p);
     },
     "line 1, column 1: syntax error", "is a symbolic link"},
    {"a file larger than the cap (sparse)",
     [](const fs::path& p) {
         write(p, "{}");
         fs::resize_file(p, 64u << 20);
     },
     "is larger than", ""},
};

class Hostile : public ::testing::TestWithParam<std::tuple<HostileFile, Reader>> {};

TEST_P(Hostile, FileIsRefusedWithAClearMessage) {
    const auto& [c, reader] = GetParam();
    fs::path assets = testing_support::freshDir("assets"), data = testing_support::freshDir("data");
    fs::copy(testing_support::fixtures() + "/cli/scenes", assets / "scenes");
    fs::path target = reader == Reader::Scene            ? assets / "scenes" / "plain.json"
                      : reader == Reader::Settings       ? assets / "settings" / "deployment.json"
                      : reader == Reader::SettingsOption ? assets / "elsewhere" / "settings.json"
                      : reader == Reader::HouseAds       ? assets / "ads" / "house.json"
                                                         : data / "prefs.json";
    fs::remove(target);
    fs::create_directories(target.parent_path());
    c.make(target);

    std::string message;
    if (reader == Reader::HouseAds) {  // a window's ads: read before the first scene, refused the same way
        testing_support::TestWorld tw;
        plat::ads::HouseAds ads(true, 0.5);
        EXPECT_FALSE(ads.open(target.string(), tw.world, message));
    }
    Session s({.assetsDir = assets.string(), .dataDir = data.string(),
               .settingsFile = reader == Reader::SettingsOption ? target.string() : ""});
    if (reader != Reader::HouseAds)
        message = s.started() ? (s.warnings().empty() ? "" : s.warnings().front()) : s.startError();
    const std::string& says = reader == Reader::Prefs && !c.prefsSays.empty() ? c.prefsSays : c.says;
    EXPECT_NE(message.find(target.string()), std::string::npos) << message;
    EXPECT_NE(message.find(says), std::string::npos) << message << "\n  wanted: " << says;
    EXPECT_EQ(message.find("SECRET"), std::string::npos) << message;
    EXPECT_EQ(message.find('\x1b'), std::string::npos) << message;
    EXPECT_LT(message.size(), 600u) << message;

    if (reader == Reader::HouseAds) return;
    if (reader != Reader::Prefs) {
        EXPECT_FALSE(s.started());
        return;
    }
    // The game plays on; what was there is kept aside, and in its place is either nothing or
    // a clean file of what could be read, so the next launch starts clean.
    ASSERT_TRUE(s.started()) << s.startError();
    EXPECT_EQ(s.run("wait 0.1\nexpect-scene 0\n"), 0) << s.err();
    const auto st = fs::symlink_status(target);
    EXPECT_TRUE(!fs::exists(st) || fs::is_regular_file(st));
    int kept = 0;
    for (auto& e : fs::directory_iterator(data)) kept += e.path().filename().string().rfind("prefs.json.damaged-", 0) == 0;
    EXPECT_EQ(kept, 1);
    EXPECT_TRUE(s.world().prefs().setInt("L2", 1));
    dynamic_cast<plat::FilePrefs&>(s.world().prefs()).flush();  // the game writes behind the frame
    plat::FilePrefs next(data.string());
    EXPECT_EQ(next.loadError(), "");
    EXPECT_EQ(next.getInt("L2"), 1);
}

std::string hostileName(const ::testing::TestParamInfo<std::tuple<HostileFile, Reader>>& info) {
    static const char* readers[] = {"scene", "settings", "settingsOption", "houseAds", "prefs"};
    std::string n = std::get<0>(info.param).what;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n + "_" + readers[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Files, Hostile,
                         ::testing::Combine(::testing::ValuesIn(kHostileFiles),
                                            ::testing::Values(Reader::Scene, Reader::Settings, Reader::SettingsOption,
                                                              Reader::HouseAds, Reader::Prefs)),
                         hostileName);

}  // namespace
