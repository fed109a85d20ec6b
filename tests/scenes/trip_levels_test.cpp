// The trip is data: a level added to assets/scenes/levels.json and the scene index, with a
// scene of its own on an existing controller, gets its card on level selection, opens when
// the level before it is finished and plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/view/ui.h"
#include "support/levels.h"
#include "support/player.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::Session;

json readJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

void writeJson(const fs::path& p, const json& j) { std::ofstream(p) << j.dump(2); }

// The game's assets with a seventh level, a lounge after the gate, whose scene is put in the
// index before the packing level: every index after it moves.
std::string assetsWithALounge() {
    const fs::path dir = testing_support::freshDir("seventh-level");
    fs::copy(AT_ASSETS_DIR, dir, fs::copy_options::recursive);
    const fs::path scenes = dir / "scenes";
    fs::copy_file(testing_support::fixtures() + "/trip/lounge.json", scenes / "lounge.json");
    json index = readJson(scenes / "index.json");
    json& list = index["scenes"];
    list.insert(list.begin() + 3, json{{"name", "Lounge"}, {"file", "lounge.json"}});
    writeJson(scenes / "index.json", index);
    json levels = readJson(scenes / "levels.json");
    levels["levels"].push_back({{"key", "L7"}, {"scene", "Lounge"}, {"card", {{"glyph", "🛋️"}, {"size", 1.15}}}, {"color", "#ffd6a5"}});
    writeJson(scenes / "levels.json", levels);
    return dir.string();
}

bool pressable(plat::World& w, const std::string& card) {
    plat::GameObject* o = w.find(card);
    auto* b = o ? o->getComponent<plat::UIButton>() : nullptr;
    return b && b->interactable;
}

bool shows(plat::World& w, const std::string& name) {
    plat::GameObject* o = w.find(name);
    return o && o->activeInHierarchy();
}

TEST(TripAsData, ASeventhLevelFromDataAloneHasItsCardOpensAfterTheSixthAndPlays) {
    const std::string dir = testing_support::dataDirWith("seventh-level", {{"L2", 1}, {"L3", 1}, {"L4", 1}, {"L5", 1}, {"L6", 1}});
    Session s({.assetsDir = assetsWithALounge(), .dataDir = dir, .scene = 1, .flourishes = false});
    ASSERT_TRUE(s.started()) << s.startError();
    plat::World& w = s.world();
    const int selection = w.sceneIndexOf("SelectionS"), gate = w.sceneIndexOf("FinalScene"),
              lounge = w.sceneIndexOf("Lounge");
    ASSERT_EQ(lounge, 3);
    ASSERT_EQ(s.run("wait 0.1\n"), 0) << s.err();

    // Seven cards; the seventh is locked behind its shade, padlock and ad button.
    for (int n = 1; n <= 6; ++n) EXPECT_TRUE(pressable(w, "L" + std::to_string(n))) << n;
    EXPECT_FALSE(pressable(w, "L7"));
    EXPECT_TRUE(shows(w, "Shade7") && shows(w, "Lock7Picture") && shows(w, "AdL7"));
    EXPECT_NE(w.find("L6")->getComponent("ScaleBtnEffect"), nullptr) << "the newest open level pulses";

    // The gate, the sixth level: when its buttons come the seventh opens.
    std::ostringstream gateRun;
    gateRun << "tap-object L6\nwait-scene " << gate << " 10\nwait 9\nexpect-pref L7 1\ntap-object Rate\nwait-scene "
            << selection << " 2\nwait 0.1\n";
    ASSERT_EQ(s.run(gateRun.str()), 0) << s.err();
    EXPECT_TRUE(pressable(w, "L7"));
    EXPECT_FALSE(shows(w, "Shade7") || shows(w, "Lock7Picture") || shows(w, "AdL7"));
    EXPECT_NE(w.find("L7")->getComponent("ScaleBtnEffect"), nullptr);

    // Its card goes through the loading screen to its scene, which plays to its end.
    std::ostringstream loungeRun;
    loungeRun << "tap-object L7\nwait-scene " << w.sceneIndexOf("Loading") << " 2\nwait-scene " << lounge
              << " 10\nwait 9\ntap-object Rate\nwait-scene " << selection << " 2\n";
    ASSERT_EQ(s.run(loungeRun.str()), 0) << s.err();
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

}  // namespace
