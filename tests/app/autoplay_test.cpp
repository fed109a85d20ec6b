// The game playing itself by what each scene offers, never by a script of its own.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/autoplay.h"
#include "platform/services/prefs.h"
#include "support/player.h"

namespace {

// Frames with the bot's finger until the scene is `until`, at most `seconds` of scene time.
bool playUntil(testing_support::Session& s, int until, double seconds, app::Autoplay& bot) {
    plat::InputEvents in;
    for (int i = 0; i < static_cast<int>(seconds * 60) && s.world().sceneIndex() != until; ++i) {
        in.clear();
        bot.next(s.world(), 1.0 / 60, in);
        if (bot.stuck()) return false;
        s.game().frame(1.0 / 60, in);
    }
    return s.world().sceneIndex() == until;
}

// From a level's first scene to level selection, with the next level open.
TEST(Autoplay, PlaysALevelToLevelSelection) {
    struct Level {
        int scene;
        const char* opens;
        double seconds;
    };
    const Level levels[] = {{3, "L2", 120}, {9, "L5", 240}};  // packing; the toast, the kebab and the decoration
    for (const Level& l : levels) {
        SCOPED_TRACE(l.opens);
        testing_support::Session s({.scene = l.scene});
        ASSERT_TRUE(s.started()) << s.startError();
        app::Autoplay bot;
        ASSERT_TRUE(playUntil(s, 1, l.seconds, bot)) << bot.why() << " in scene " << s.world().sceneIndex();
        EXPECT_EQ(s.world().prefs().getInt(l.opens), 1);
        EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
    }
}

// From a fresh data folder, the menu to the final scene: every level in order, each key once.
TEST(Autoplay, PlaysTheWholeTripFromTheMenuToTheFinalScene) {
    testing_support::Session s;
    ASSERT_TRUE(s.started()) << s.startError();
    std::string why;
    ASSERT_EQ(app::autoplayToTheEnd(s.game(), why), 0) << why;
    EXPECT_EQ(s.world().sceneName(), "FinalScene");
    for (const char* key : {"L2", "L3", "L4", "L5", "L6"}) EXPECT_EQ(s.world().prefs().getInt(key), 1) << key;
    int kuch = 0;
    for (const std::string& line : s.game().log().lines()) kuch += line == "kuch";
    EXPECT_EQ(kuch, 5);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// In one-switch play the demo plays as a child with a switch does: presses of the switch only,
// and the game's own finger carries each lit move out.
TEST(Autoplay, PlaysTheWholeTripWithTheSwitchInOneSwitchPlay) {
    testing_support::Session s({.oneSwitch = true});
    ASSERT_TRUE(s.started()) << s.startError();
    std::string why;
    ASSERT_EQ(app::autoplayToTheEnd(s.game(), why), 0) << why;
    for (const char* key : {"L2", "L3", "L4", "L5", "L6"}) EXPECT_EQ(s.world().prefs().getInt(key), 1) << key;
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// The trip's end is no dead stop: once Home and Replay have dropped in they are offered (the
// ghost hand shows them, replay first), and the demo goes on from the final scene.
TEST(Autoplay, GoesOnPastTheFinalScene) {
    testing_support::Session s({.scene = 13});
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_EQ(s.run("wait 7.7\n"), 0);
    EXPECT_TRUE(game::offersNow(s.world()).empty()) << "nothing while the buttons wait above the view";
    ASSERT_EQ(s.run("wait 0.4\n"), 0);
    std::vector<std::string> offered;
    for (const game::Offer& o : game::offersNow(s.world())) offered.push_back(o.what);
    EXPECT_EQ(offered, (std::vector<std::string>{"tap Rate", "tap Home"}));
    app::Autoplay bot;
    ASSERT_TRUE(playUntil(s, 1, 5, bot)) << bot.why();
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// A scene that offers nothing is given up after half a minute, naming where it stood.
TEST(Autoplay, GivesUpWhenNothingIsOfferedForThirtySeconds) {
    testing_support::Session s({.assetsDir = testing_support::fixtures() + "/cli", .withRecorder = true});
    ASSERT_TRUE(s.started()) << s.startError();
    app::Autoplay bot;
    EXPECT_FALSE(playUntil(s, 99, 40, bot));
    ASSERT_TRUE(bot.stuck());
    EXPECT_NE(bot.why().find("nothing offered for 30 s"), std::string::npos) << bot.why();
    EXPECT_NE(bot.why().find("scene 0"), std::string::npos) << bot.why();
}

}  // namespace
