// The parent corner on the main menu, behind the grown-up gate, played through the headless
// player: the sound switches, kept and applied, and starting the trip again.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/input/collider.h"
#include "platform/scene/world.h"
#include "platform/services/audio_source.h"
#include "platform/services/file_prefs.h"
#include "platform/services/prefs.h"
#include "platform/services/silent_audio.h"
#include "platform/view/sprite.h"
#include "platform/view/ui.h"
#include "shell/screens/parent_corner.h"
#include "support/grown_up.h"
#include "support/levels.h"
#include "support/player.h"

using testing_support::Session;

namespace {

// Taps the corner's button and passes the gate as a grown-up does.
std::string openCorner(Session& s) {
    if (s.run("tap-object ParentCornerBtn\nwait 0.1\n") != 0) return "the button";
    const std::string answer = testing_support::gateAnswer(s);
    if (answer.empty()) return "no gate";
    return s.run(answer + "wait 0.1\n") == 0 && s.world().find("ParentCorner") ? "" : "the gate let nothing through";
}

plat::SilentAudio& heard(Session& s) { return dynamic_cast<plat::SilentAudio&>(s.world().audio()); }

// How often the clip was started on the output.
int starts(Session& s, const std::string& clip) {
    const auto& calls = heard(s).calls();
    return int(std::count_if(calls.begin(), calls.end(), [&](const plat::SilentAudio::Call& c) {
        return c.kind == plat::SilentAudio::Call::Play && (clip.empty() || c.clip == clip);
    }));
}

}  // namespace

// Every choice: a tap steps to the next value, keeps it, shows it and round again; a stored
// value the row does not know shows as its first. The card has room for all of them: every
// button is big, inside a finger's reach and clear of the others.
TEST(ParentCorner, EveryChoiceStepsThroughItsValuesAndEveryButtonHasItsRoom) {
    const auto& rows = game::cornerRows();
    ASSERT_LE(rows.size(), game::kCornerRowsMost) << "the card has no room for more rows";
    std::vector<std::pair<std::string, int>> unknown;
    for (const auto& row : rows) unknown.emplace_back(row.key, 7777);
    Session s({.dataDir = testing_support::dataDirWith("rows", unknown)});
    ASSERT_EQ(s.run("wait 0.5\n"), 0);
    ASSERT_EQ(openCorner(s), "");
    std::vector<plat::Rect> areas;
    for (const char* name : {"CornerReset", "CornerClose"}) areas.push_back(s.world().find(name)->getComponent<plat::BoxCollider2D>()->worldRect());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        plat::GameObject* b = s.world().find(row.button);
        ASSERT_NE(b, nullptr);
        areas.push_back(b->getComponent<plat::BoxCollider2D>()->worldRect());
        auto frame = [&] { return b->getComponent<plat::SpriteRenderer>()->frameName(); };
        EXPECT_EQ(frame(), row.values[0].shown) << "an unknown value shows as the first";
        for (size_t k = 1; k <= row.values.size(); ++k) {
            const auto& v = row.values[k % row.values.size()];
            ASSERT_EQ(s.run("tap-object " + std::string(row.button) + "\nwait 0.1\nexpect-pref " + row.key + " " +
                            std::to_string(v.stored) + "\n"),
                      0)
                << s.err();
            EXPECT_EQ(frame(), v.shown);
        }
    }
    const plat::Vec3 c = s.world().find("ParentCorner")->position();
    for (size_t i = 0; i < areas.size(); ++i) {
        const plat::Rect& a = areas[i];
        EXPECT_GE(a.w, 1.1f);
        EXPECT_GE(a.h, 1.1f);
        EXPECT_TRUE(a.x >= c.x - 5.25f && a.x + a.w <= c.x + 5.25f && a.y >= c.y - 2.9f && a.y + a.h <= c.y + 2.9f) << i;
        for (size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(a.overlaps(areas[j])) << i << " over " << j;
        }
    }
}

// Only a grown-up gets in; while the card is open the menu behind does nothing.
TEST(ParentCorner, OnlyBehindTheGateAndNothingOfTheMenuReactsUnderIt) {
    Session s;
    ASSERT_EQ(s.run("wait 0.5\ntap-object ParentCornerBtn\nwait 0.1\ntap-object GateClose\nwait 0.1\n"), 0) << s.err();
    EXPECT_EQ(s.world().find("ParentCorner"), nullptr) << "closing the gate opens nothing";
    ASSERT_EQ(openCorner(s), "");
    ASSERT_EQ(s.run("tap 0.4 -0.85\nkey back\nwait 0.3\nexpect-scene 0\nprint pop\n"), 0) << s.err();
    EXPECT_TRUE(s.lastPrint()["tweens"].empty()) << "Back does not open the exit pop-up";
    ASSERT_EQ(s.run("tap-object CornerClose\nwait 0.1\ntap-object play\nwait 0.2\nexpect-scene 1\n"), 0) << s.err();
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// Music and sounds off: stored, silent at once, and silent again at the next start, where no
// sound is even started; the game plays on just the same.
TEST(ParentCorner, MusicAndSoundsOffAreKeptAppliedAtOnceAndAtTheNextStart) {
    const std::string dir = testing_support::freshDir("corner");
    {
        Session s({.dataDir = dir});
        ASSERT_EQ(s.run("wait 0.5\n"), 0);
        ASSERT_EQ(starts(s, "bgMusic"), 1);
        ASSERT_EQ(openCorner(s), "");
        heard(s).clearCalls();
        ASSERT_EQ(s.run("tap-object CornerMusic\ntap-object CornerSounds\nwait 0.1\nexpect-pref musicOff 1\nexpect-pref soundsOff 1\n"), 0)
            << s.err();
        ASSERT_FALSE(heard(s).calls().empty());
        EXPECT_EQ(heard(s).calls().front().kind, plat::SilentAudio::Call::Stop) << "the music stops at once";
        EXPECT_TRUE(s.world().find("bgS")->getComponent<plat::AudioSource>()->isPlaying()) << "in the game's eyes it plays on";
    }
    Session again({.dataDir = dir});
    const std::string packing = testing_support::sceneScript("packing_playthrough.script");
    ASSERT_EQ(again.run(packing), 0) << again.err();
    EXPECT_EQ(starts(again, ""), 0) << "not one sound started, music or cue";
    // Music back on: the tune is heard again, from its start.
    ASSERT_EQ(again.run("key back\nwait 0.3\nexpect-scene 0\nwait 0.3\n"), 0) << again.err();
    ASSERT_EQ(openCorner(again), "");
    ASSERT_EQ(again.run("tap-object CornerMusic\nwait 0.1\nexpect-pref musicOff 0\n"), 0);
    EXPECT_EQ(starts(again, "bgMusic"), 1);
    EXPECT_EQ(starts(again, "") , 1) << "sounds stay off";
}

// Starting the trip again asks once more; only yes closes levels 2 to 6, and nothing else.
TEST(ParentCorner, StartingTheTripAgainClosesOnlyTheLevelsAfterASecondYes) {
    const std::string dir = testing_support::dataDirWith(
        "reset", {{"L2", 1}, {"L3", 1}, {"L4", 1}, {"L5", 1}, {"L6", 1}, {"soundsOff", 1}, {"removeads", 1}});
    Session s({.dataDir = dir});
    ASSERT_EQ(s.run("wait 0.5\n"), 0);
    ASSERT_EQ(openCorner(s), "");
    ASSERT_EQ(s.run("tap-object CornerReset\nwait 0.1\nexpect-pref L2 1\ntap-object CornerConfirmNo\nwait 0.1\n"), 0) << s.err();
    EXPECT_EQ(s.world().find("CornerConfirm"), nullptr);
    auto* file = dynamic_cast<plat::FilePrefs*>(&s.world().prefs());
    ASSERT_NE(file, nullptr);
    const int writes = file->writes();
    ASSERT_EQ(s.run("expect-pref L6 1\ntap-object CornerReset\nwait 0.1\ntap-object CornerConfirmYes\nwait 0.1\n"), 0) << s.err();
    EXPECT_EQ(file->writes(), writes + 1) << "the five levels close in one write: a kill leaves all or none";
    plat::Prefs& prefs = s.world().prefs();
    for (const char* key : {"L2", "L3", "L4", "L5", "L6"}) EXPECT_EQ(prefs.getInt(key, 0), 0) << key;
    EXPECT_EQ(prefs.getInt("soundsOff", 0), 1);
    EXPECT_EQ(prefs.getInt("removeads", 0), 1);
    ASSERT_EQ(s.run("tap-object CornerClose\nwait 0.1\ntap-object play\nwait 0.2\nexpect-scene 1\n"), 0) << s.err();
    EXPECT_TRUE(s.world().find("L1")->getComponent<plat::UIButton>()->interactable);
    EXPECT_FALSE(s.world().find("L2")->getComponent<plat::UIButton>()->interactable);
}
