// The headless player: its script, in this process against a fixture scene, and the real
// program's exit codes and state dump.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/player.h"

namespace {

using nlohmann::json;
using testing_support::fixtures;
using testing_support::play;
using testing_support::PlayOptions;
using testing_support::PlayResult;

PlayResult playCore(const std::string& script) {
    PlayOptions o;
    o.assetsDir = fixtures() + "/core";
    return play(script, o);
}

// The "step ..." lines of the run's debug log.
std::vector<std::string> stepsOf(const PlayResult& r) {
    std::vector<std::string> v;
    for (auto& l : r.state.at("log"))
        if (l.get<std::string>().rfind("step ", 0) == 0) v.push_back(l.get<std::string>());
    return v;
}

struct ScriptCase {
    const char* what;
    std::string script;
    int code;
    std::string err;  // part of the reason written, empty when none is expected
};
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.what; }

class ScriptExit : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptExit, CodeAndReason) {
    const ScriptCase& c = GetParam();
    PlayResult r = playCore(c.script);
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
    if (c.err.empty()) {
        EXPECT_EQ(r.err, "") << c.what;
    } else {
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << "\n  reason: " << r.err << "\n  wanted: " << c.err;
    }
    if (c.code == 2) {
        EXPECT_EQ(r.state.at("time"), 0.0) << "a bad line fails before anything runs";
    }
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
}

INSTANTIATE_TEST_SUITE_P(
    Expectations, ScriptExit,
    ::testing::Values(
        ScriptCase{"expectations that hold", "# the start\n\nexpect-scene 0\nexpect-pref L2 0\nwait 0.2\n", 0, ""},
        ScriptCase{"wrong scene", "wait 0.1\nexpect-scene 1\n", 1, "line 2: expected scene 1, the game is in scene 0 (Core)"},
        ScriptCase{"missing log line", "expect-log step Tapped\n", 1, "line 1: no debug log line contains \"step Tapped\""},
        ScriptCase{"preference not set", "expect-pref L2 1\n", 1, "line 1: expected preference L2 = 1, it is 0"},
        ScriptCase{"no such object", "tap-object Bags\n", 1, "line 1: there is no object named \"Bags\""},
        ScriptCase{"scene never comes", "wait-scene 1 0.5\n", 1, "line 1: wait-scene 1 timed out after 0.5 s"},
        ScriptCase{"a bad line further down fails before the first runs", "expect-scene 1\nfly\n", 2, "line 2"}));

INSTANTIATE_TEST_SUITE_P(
    BadLines, ScriptExit,
    ::testing::Values(ScriptCase{"unknown command", "wait 1\n# fine\n\nfly 2 3\n", 2, "line 4: unknown command \"fly\""},
                      ScriptCase{"negative wait", "wait -1\n", 2, "line 1: wait takes SECONDS"},
                      ScriptCase{"a word for a number", "wait 1\nwait soon\n", 2, "line 2: wait takes SECONDS"},
                      ScriptCase{"too few numbers", "tap 1\n", 2, "line 1: tap takes X Y"},
                      ScriptCase{"too many numbers", "drag 0 0 1 1 0.5 9\n", 2, "line 1: drag takes"},
                      ScriptCase{"an unknown key", "key home\n", 2, "line 1: the only key is back"},
                      ScriptCase{"print without a name", "print\n", 2, "line 1: print takes NAME"},
                      ScriptCase{"a preference value that is no number", "expect-pref L2 open\n", 2, "line 1: expect-pref"}));

TEST(Player, AFailedExpectStopsTheScript) {
    PlayResult r = playCore("expect-scene 1\ntap-object Bag\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(stepsOf(r), std::vector<std::string>{});
}

TEST(Player, PrintShowsTheHousePlanFields) {
    PlayResult r = playCore("wait 0.1\nprint Cup\nprint Arrow\nprint Front\nprint Hidden\nprint Nobody\n");
    ASSERT_EQ(r.code, 0) << r.err;
    auto lines = r.prints();
    ASSERT_EQ(lines.size(), 5u) << r.out;

    const json& cup = lines[0];
    for (const char* key : {"name", "position", "localPosition", "rotation", "scale", "color", "sortingOrder", "frame",
                            "active", "components", "tweens"})
        EXPECT_TRUE(cup.contains(key)) << key;
    EXPECT_EQ(cup["name"], "Cup");
    // Under "Shelf" at (1, 1) with scale 2: world (1 + 2 * 0.5, 1 + 2 * 0.25).
    EXPECT_EQ(cup["position"], json::parse("[2.0, 1.5, 0.0]"));
    EXPECT_EQ(cup["localPosition"], json::parse("[0.5, 0.25, 0.0]"));
    EXPECT_EQ(cup["rotation"], json::parse("[0.0, 0.0, 30.0]"));
    EXPECT_EQ(cup["scale"], json::parse("[1.0, 1.0, 1.0]"));
    EXPECT_EQ(cup["color"], json::parse("[1.0, 1.0, 1.0, 1.0]"));
    EXPECT_EQ(cup["sortingOrder"], 3);
    EXPECT_EQ(cup["frame"], "Cup");
    EXPECT_EQ(cup["active"], true);
    EXPECT_EQ(cup["components"], json::parse(R"(["Sprite"])"));
    EXPECT_EQ(cup["tweens"], json::array());

    const json& arrow = lines[1];  // bobbing: 0.2 down and back, for ever
    ASSERT_EQ(arrow["tweens"].size(), 1u) << arrow.dump();
    EXPECT_EQ(arrow["tweens"][0]["kind"], "move");
    EXPECT_NEAR(arrow["tweens"][0]["to"][1].get<double>(), 1.8, 1e-6);
    EXPECT_EQ(arrow["tweens"][0]["remaining"], -1);
    EXPECT_EQ(arrow["components"], json::parse(R"(["Sprite", "DownArrowEffect"])"));

    EXPECT_EQ(lines[2]["color"], json::parse("[1.0, 0.5, 0.5, 0.75]"));
    std::vector<std::string> parts = lines[2]["components"];
    std::sort(parts.begin(), parts.end());
    EXPECT_EQ(parts, (std::vector<std::string>{"BoxCollider2D", "Button", "Sprite"}));
    EXPECT_EQ(lines[3]["active"], false);
    EXPECT_EQ(lines[4], json::parse(R"({"name": "Nobody", "found": false})"));
}

struct TapCase {
    const char* what;
    std::string script;
    std::vector<std::string> steps;
};
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.what; }

class Tapping : public ::testing::TestWithParam<TapCase> {};

TEST_P(Tapping, CallsTheButtonsStep) {
    const TapCase& c = GetParam();
    PlayResult r = playCore(c.script);
    ASSERT_EQ(r.code, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(stepsOf(r), c.steps) << c.what;
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, Tapping,
    ::testing::Values(
        TapCase{"tap-object at the object's centre", "tap-object Bag\nexpect-log step Tapped\n", {"step Tapped"}},
        TapCase{"tap by place", "tap -2.3 -0.7\n", {"step Tapped"}},
        TapCase{"the card drawn on top takes the tap", "tap 2.5 -1\n", {"step FrontCard"}},
        TapCase{"beside the top card the lower one answers", "tap 1.5 -1.5\n", {"step BackCard"}},
        TapCase{"a button with a number", "tap-object Counter\n", {"step Pick 3"}},
        TapCase{"nothing there", "tap 0 0\ntap-object Cup\n", {}},
        TapCase{"released somewhere else", "press -2 -1\nmove 0 0 0.2\nrelease\n", {}},
        TapCase{"each tap once", "tap-object Bag\nwait 0.5\ntap-object Bag\n", {"step Tapped", "step Tapped"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// --- the real program ----------------------------------------------------------------------

struct ProgramRun {
    int code = -1;
    std::vector<std::string> out;  // lines of standard output
    std::string err;
};

ProgramRun runPlayer(const std::string& script) {
    std::string dir = testing_support::freshDir("cli");
    std::string scriptFile = dir + "/script.txt", errFile = dir + "/stderr.txt";
    std::ofstream(scriptFile) << script;
    std::string cmd = std::string("'") + AT_PLAYER_BIN + "' --headless --assets '" + fixtures() + "/cli' --data-dir '" +
                      dir + "/data' --script '" + scriptFile + "' --dump-state 2>'" + errFile + "'";
    ProgramRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string all;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) all.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) r.out.push_back(line);
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    std::filesystem::remove_all(dir);
    return r;
}

TEST(PlayerProgram, ExitCodesAndTheStateDumpLast) {
    struct Case {
        const char* what;
        std::string script;
        int code;
        double time;
    };
    const Case cases[] = {
        {"a script that passes", "wait 0.5\nexpect-scene 0\nprint Box\n", 0, 0.5},
        {"an expect that fails", "wait 0.25\nexpect-scene 3\nwait 1\n", 1, 0.25},
        {"a bad line", "wait 0.5\njump 1\n", 2, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun r = runPlayer(c.script);
        EXPECT_EQ(r.code, c.code) << r.err;
        ASSERT_FALSE(r.out.empty()) << r.err;
        json state = json::parse(r.out.back(), nullptr, false);
        ASSERT_TRUE(state.is_object()) << r.out.back();
        EXPECT_EQ(state["scene"], 0);
        EXPECT_EQ(state["sceneName"], "Plain");
        EXPECT_NEAR(state["time"].get<double>(), c.time, 1e-6);
        EXPECT_TRUE(state["game"].is_object());
        EXPECT_TRUE(state["game"].contains("SelectionJ"));
        EXPECT_TRUE(state["prefs"].is_object());
        EXPECT_TRUE(state["log"].is_array());
        if (c.code == 0) {
            ASSERT_EQ(r.out.size(), 2u);
            EXPECT_EQ(json::parse(r.out[0])["name"], "Box");
        }
        if (c.code == 2) {
            EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
        }
    }
}

}  // namespace
