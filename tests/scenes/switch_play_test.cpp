// Playing with one switch: the light goes round what the scene offers, one press carries out
// the lit move with the game's own finger, and every level and the whole trip finish with
// nothing but presses of the switch and waits. A game controller plays the same way.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>

#include "interaction/grown_up_gate.h"
#include "platform/backend/sdl/sdl_frontend.h"
#include "platform/services/audio_source.h"
#include "platform/services/prefs.h"
#include "shell/keepers/switch_play.h"
#include "support/levels.h"
#include "support/player.h"

namespace {

using testing_support::Session;

std::string litWhat(Session& s) {
    const game::Offer* o = game::litMove(s.world());
    return o ? o->what : "";
}

// Presses the switch every half second, with nothing else but waits, until `done`; false
// after `minutes` of play, with where it stood in `where`.
bool pressUntil(Session& s, const std::function<bool(plat::World&)>& done, double minutes, std::string& where) {
    for (int i = 0; i < static_cast<int>(minutes * 120) && !done(s.world()); ++i)
        if (s.run("key switch\nwait 0.5") != 0) break;
    where = "scene " + std::to_string(s.world().sceneIndex()) + " (" + s.world().sceneName() + "), the light on \"" +
            litWhat(s) + "\"" + s.err();
    return done(s.world());
}

class WholeTripBySwitch : public ::testing::TestWithParam<const char*> {};

TEST_P(WholeTripBySwitch, FromAFreshStartToTheGate) {
    Session s({.ads = GetParam(), .oneSwitch = true});
    ASSERT_TRUE(s.started()) << s.startError();
    std::string where;
    ASSERT_TRUE(pressUntil(s, [](plat::World& w) { return w.sceneName() == "FinalScene"; }, 30, where)) << where;
    for (const char* key : {"L2", "L3", "L4", "L5", "L6"}) EXPECT_EQ(s.world().prefs().getInt(key), 1) << key;
    const nlohmann::json dump = s.game().dumpState();
    EXPECT_EQ(testing_support::countLines(dump["log"], "kuch"), 5);
    // With the house's ads the full-screen cards came up, and each was closed by the switch.
    if (std::string(GetParam()) == "house") {
        EXPECT_FALSE(dump["ads"]["shown"].empty());
    }
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

INSTANTIATE_TEST_SUITE_P(Ads, WholeTripBySwitch, ::testing::Values("none", "house"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

struct Level {
    const char* name;
    std::vector<std::pair<std::string, int>> open;  // the keys already stored
    const char* stores;                               // the key its end stores; null: the gate
};

void PrintTo(const Level& l, std::ostream* os) { *os << l.name; }

class LevelBySwitch : public ::testing::TestWithParam<Level> {};

// From level selection, where the newest open card waits: into the level and back, done.
TEST_P(LevelBySwitch, FinishesWithPressesAlone) {
    const Level& l = GetParam();
    Session s({.dataDir = testing_support::dataDirWith(l.name, l.open), .scene = 1, .oneSwitch = true});
    ASSERT_TRUE(s.started()) << s.startError();
    const std::string key = l.stores ? l.stores : "";
    auto done = [&key](plat::World& w) {
        return key.empty() ? w.sceneName() == "FinalScene" : w.prefs().getInt(key) == 1 && w.sceneIndex() == 1;
    };
    std::string where;
    ASSERT_TRUE(pressUntil(s, done, 10, where)) << where;
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

const Level kLevels[] = {
    {"Packing", {}, "L2"},
    {"CheckIn", {{"L2", 1}}, "L3"},
    {"Ticketing", {{"L2", 1}, {"L3", 1}}, "L4"},
    {"FoodCourt", {{"L2", 1}, {"L3", 1}, {"L4", 1}}, "L5"},
    {"WaitingHall", {{"L2", 1}, {"L3", 1}, {"L4", 1}, {"L5", 1}}, "L6"},
    {"Gate", {{"L2", 1}, {"L3", 1}, {"L4", 1}, {"L5", 1}, {"L6", 1}}, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Levels, LevelBySwitch, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& i) { return std::string(i.param.name); });

// --- the light ----------------------------------------------------------------------------

// Each move stays lit for the parent's time, then the light moves on with a tick; the dump
// names the lit move. A time that is none of the three is the middle one.
TEST(SwitchLight, GoesRoundTheOfferedMovesAtTheParentsPace) {
    const std::pair<int, double> paces[] = {{1000, 1.0}, {1500, 1.5}, {2500, 2.5}, {700, 1.5}};
    for (auto [ms, seconds] : paces) {
        SCOPED_TRACE(ms);
        Session s({.dataDir = testing_support::dataDirWith("pace", {{"oneSwitchMs", ms}}), .scene = 3, .oneSwitch = true});
        ASSERT_TRUE(s.started()) << s.startError();
        // The clothes on the bed wait to be folded, each a move of its own.
        ASSERT_EQ(s.run("wait 4"), 0);
        std::string first = litWhat(s);
        ASSERT_NE(first, "");
        // Where the light came on just now, wait for the next change to time a whole turn.
        for (int i = 0; i < 300 && litWhat(s) == first; ++i) s.run("wait 0.0167");
        first = litWhat(s);
        ASSERT_EQ(s.game().dumpState()["lit"]["what"], first);
        auto* tick = s.world().find("SwitchPlay")->getComponent<plat::AudioSource>();
        EXPECT_TRUE(tick->isPlaying());
        s.run("wait " + std::to_string(seconds - 0.05));
        EXPECT_EQ(litWhat(s), first);
        s.run("wait 0.1");
        EXPECT_NE(litWhat(s), first);
        EXPECT_NE(litWhat(s), "");
    }
}

// The menu offers its play button alone: it stays lit, and a tap anywhere is the switch.
TEST(SwitchLight, ASingleMoveStaysLitAndATapAnywhereCarriesItOut) {
    Session s({.oneSwitch = true});
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_EQ(s.run("wait 3"), 0);
    const std::string play = litWhat(s);
    ASSERT_NE(play, "");
    ASSERT_EQ(s.run("wait 5"), 0);
    EXPECT_EQ(litWhat(s), play);
    // Far from the button, on nothing at all.
    ASSERT_EQ(s.run("tap -4.5 -2.7\nwait 2"), 0);
    EXPECT_EQ(s.world().sceneName(), "SelectionS") << play;
}

// What is for grown-ups still takes a finger: the parent corner's button opens the gate, and
// the gate's digits are tapped as ever; the light is out while it is up.
TEST(SwitchLight, TheParentCornersButtonStillTakesAFinger) {
    Session s({.oneSwitch = true});
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_EQ(s.run("wait 3\ntap-object ParentCornerBtn\nwait 1"), 0);
    EXPECT_TRUE(game::grownUpGateOpen(s.world()));
    EXPECT_EQ(litWhat(s), "");
    EXPECT_EQ(s.world().sceneIndex(), 0);
    ASSERT_EQ(s.run("tap-object GateClose\nwait 1"), 0);
    EXPECT_FALSE(game::grownUpGateOpen(s.world()));
    EXPECT_NE(litWhat(s), "");
}

// A question over the scene (Back pressed on a keyboard) offers its no, then its yes; the no
// closes it and the scene's own moves come back into the light.
TEST(SwitchLight, AQuestionOverTheSceneOffersItsNoAndYes) {
    const std::pair<int, std::string> questions[] = {{0, "Pop"}, {3, "BackPop"}};
    for (const auto& [scene, pop] : questions) {
        SCOPED_TRACE(pop);
        Session s({.scene = scene, .oneSwitch = true});
        ASSERT_TRUE(s.started()) << s.startError();
        ASSERT_EQ(s.run("wait 4\nkey back\nwait 1"), 0);
        EXPECT_EQ(litWhat(s), "tap " + pop + "No");
        ASSERT_EQ(s.run("wait 1.5"), 0);
        EXPECT_EQ(litWhat(s), "tap " + pop + "Yes");
        ASSERT_EQ(s.run("wait 1.5\nkey switch\nwait 3"), 0);
        EXPECT_EQ(s.world().sceneIndex(), scene);
        EXPECT_EQ(litWhat(s).find(pop), std::string::npos) << litWhat(s);
        EXPECT_NE(litWhat(s), "");
    }
}

// Outside one-switch play nothing is lit until the controller is used: A lights the first
// move, the d-pad moves the light, the next A carries the lit move out, the light comes back
// on the next move, and a touch puts it out.
TEST(SwitchLight, AControllerPlaysOutsideOneSwitchPlay) {
    Session s({.scene = 3});
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_EQ(s.run("wait 6"), 0);
    EXPECT_EQ(litWhat(s), "");
    ASSERT_EQ(s.run("pad a\nwait 0.1"), 0);
    const std::string first = litWhat(s);
    ASSERT_NE(first, "");
    const float x = game::litMove(s.world())->from.x;
    ASSERT_EQ(s.run("pad right\nwait 0.1"), 0);
    ASSERT_NE(litWhat(s), first);
    EXPECT_GT(game::litMove(s.world())->from.x, x);
    const std::string second = litWhat(s);
    ASSERT_EQ(s.run("wait 5"), 0);
    EXPECT_EQ(litWhat(s), second) << "no round without one-switch play";
    ASSERT_EQ(s.run("pad a\nwait 3"), 0);
    for (const game::Offer& o : game::offersNow(s.world())) EXPECT_NE(o.what, second) << "carried out";
    // The light is back once the scene has answered, until a touch.
    ASSERT_NE(litWhat(s), "");
    ASSERT_EQ(s.run("tap -4.5 -2.7\nwait 0.1"), 0);
    EXPECT_EQ(litWhat(s), "");
}

// A controller's A through SDL's own events, as the window gets them, to the game.
TEST(SwitchLight, AControllersAButtonThroughSdlsEvents) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    plat::SdlFrontEnd window;
    plat::SdlOptions o;
    o.headless = true;
    std::string error;
    ASSERT_TRUE(window.open(o, error)) << error;
    Session s({.oneSwitch = true});
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_EQ(s.run("wait 3"), 0);
    ASSERT_NE(litWhat(s), "");
    plat::InputEvents in;
    window.poll(in);
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    e.cbutton.state = SDL_PRESSED;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    in.clear();
    window.poll(in);
    s.game().frame(1.0 / 60, in);
    ASSERT_EQ(s.run("wait 2"), 0);
    EXPECT_EQ(s.world().sceneName(), "SelectionS");
}

}  // namespace
