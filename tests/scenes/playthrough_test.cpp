// Every level played end to end by its script through the headless player: it ends on the
// scene it should, stores its next level's key once, and the scene set-up never warns. And
// every level left at every step of its script (Back, yes) and entered again is played by the
// bot from its start to its end: no step leaves the game in a state the level cannot finish.
// A new level adds a row here and a script next to this file.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "platform/scene/world.h"
#include "platform/services/prefs.h"
#include "shell/keepers/back_to_map.h"
#include "support/levels.h"
#include "support/player.h"

namespace {

struct Level {
    const char* name;    // the test's name
    const char* script;  // in tests/scenes/
    int startScene;      // -1: from the main menu
    std::vector<std::pair<std::string, int>> open;  // level keys already stored
    const char* stores;  // the key the level stores at its end; null: none
    int endsOn;          // the scene it ends on
    const char* card;    // the card on level selection that enters the level again
    const char* levelKey;  // the key its whole level stores (the food court's last scene stores L5)
};

const Level kLevels[] = {
    {"Packing", "packing_playthrough.script", -1, {}, "L2", 1, "L1", "L2"},
    {"Burger", "burger_playthrough.script", -1, {{"L4", 1}}, nullptr, 8, "L4", "L5"},
    {"PastaMaking", "pasta_playthrough.script", 8, {}, nullptr, 9, "L4", "L5"},
    {"SandwichToDecoration", "sandwich_playthrough.script", 9, {}, "L5", 1, "L4", "L5"},
    {"WaitingHall", "waiting_hall_playthrough.script", -1, {{"L5", 1}}, "L6", 1, "L5", "L6"},
    {"CheckIn", "checkin_playthrough.script", 1, {{"L2", 1}}, "L3", 1, "L2", "L3"},
    {"TicketingCounter", "ticketing_playthrough.script", 1, {{"L2", 1}, {"L3", 1}}, "L4", 1, "L3", "L4"},
};

// Test names and messages show the level by its name, never as raw bytes.
void PrintTo(const Level& l, std::ostream* os) { *os << l.name; }

class Playthrough : public ::testing::TestWithParam<Level> {};

TEST_P(Playthrough, EndsWhereItShouldAndOpensTheNextLevelOnce) {
    const Level& l = GetParam();
    testing_support::PlayOptions o{.dataDir = testing_support::dataDirWith(l.name, l.open), .scene = l.startScene};
    auto r = testing_support::play(testing_support::sceneScript(l.script), o);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.state["scene"], l.endsOn);
    if (l.stores) {
        EXPECT_EQ(r.state["prefs"][l.stores], 1);
        EXPECT_EQ(testing_support::countLines(r.state["log"], "kuch"), 1);
    }
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
}

INSTANTIATE_TEST_SUITE_P(Levels, Playthrough, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& i) { return std::string(i.param.name); });

// --- leaving at every step ---------------------------------------------------------------

// The script up to and including each of the child's actions, one prefix per cut. The moves
// of a held finger belong to its press and release, which are cuts of their own.
std::vector<std::string> cutsOf(const std::string& script) {
    std::vector<std::string> cuts;
    std::istringstream in(script);
    std::string line, upTo;
    while (std::getline(in, line)) {
        upTo += line + "\n";
        const std::string word = line.substr(0, line.find(' '));
        for (const char* action : {"tap", "tap-object", "drag", "drag-object", "press", "release", "type", "key"})
            if (word == action) cuts.push_back(upTo);
    }
    return cuts;
}

std::string lastLine(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// The cuts are shared out over a few tests so that ctest runs them side by side.
constexpr int kShares = 4;

struct Share {
    const Level* level;
    int share;
};

void PrintTo(const Share& s, std::ostream* os) { *os << s.level->name << " " << s.share + 1 << "/" << kShares; }

std::vector<Share> shares() {
    std::vector<Share> all;
    for (const Level& l : kLevels)
        for (int i = 0; i < kShares; ++i) all.push_back({&l, i});
    return all;
}

class LeaveAnywhere : public ::testing::TestWithParam<Share> {};

// At every cut inside the level: the game is left and come back to, Back, yes; on level
// selection the level's card; then the bot plays it to the key its end stores.
TEST_P(LeaveAnywhere, EnteredAgainTheLevelPlaysToItsEnd) {
    const Level& l = *GetParam().level;
    std::vector<std::pair<std::string, int>> open = l.open;
    if (std::string(l.card) != "L1") open.emplace_back(l.card, 1);
    const std::vector<std::string> cuts = cutsOf(testing_support::sceneScript(l.script));
    ASSERT_FALSE(cuts.empty());
    int played = 0;
    for (size_t n = GetParam().share; n < cuts.size(); n += kShares) {
        const std::string where = std::string(l.name) + ", cut " + std::to_string(n + 1) + " of " +
                                  std::to_string(cuts.size()) + " (after \"" + lastLine(cuts[n]) + "\")";
        SCOPED_TRACE(where);
        testing_support::Session s({.dataDir = testing_support::dataDirWith(l.name, open), .scene = l.startScene});
        ASSERT_TRUE(s.started()) << s.startError();
        ASSERT_EQ(s.run(cuts[n]), 0) << s.err();
        plat::World& w = s.world();
        // The menu, level selection and the loading screen are not the level: nothing to leave.
        if (w.sceneIndex() <= 2) continue;
        ++played;
        ASSERT_EQ(s.run("pause\nwait 1\nresume\nkey back\nwait 1.6\n"), 0) << s.err();
        ASSERT_TRUE(game::backToMapOpen(w)) << where << ": Back did not ask";
        if (w.pointerHeld()) {
            ASSERT_EQ(s.run("release\n"), 0);
        }
        ASSERT_EQ(s.run(std::string("tap-object BackPopYes\nwait-scene 1 1\nwait 0.2\ntap-object ") + l.card + "\nwait-scene 2 1\n"), 0)
            << s.err();
        std::string why;
        const int code = app::autoplayUntil(
            s.game(), [&](plat::World& at) { return at.sceneIndex() == 1 && at.prefs().getInt(l.levelKey) == 1; }, why);
        ASSERT_EQ(code, 0) << where << ": the bot could not finish the level: " << why;
        EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
    }
    if (GetParam().share == 0) {
        EXPECT_GT(played, 0) << "no cut inside the level";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LeaveAnywhere, ::testing::ValuesIn(shares()), [](const ::testing::TestParamInfo<Share>& i) {
    return std::string(i.param.level->name) + "_" + std::to_string(i.param.share + 1);
});

}  // namespace
