// The ticket desk and its travel-document keyboard, played through the headless player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <tuple>

#include "app/app.h"
#include "app/components.h"
#include "platform/data/registry.h"
#include "platform/data/scene_file.h"
#include "interaction/offer.h"
#include "platform/scene/world.h"
#include "platform/services/headless_device.h"
#include "platform/services/prefs.h"
#include "platform/services/silent_audio.h"
#include "platform/services/speech_clips.h"
#include "platform/view/sprite.h"
#include "shell/keepers/idle_hint.h"
#include "state/game_manager.h"
#include "support/levels.h"
#include "support/player.h"
#include "support/test_voice.h"
#include "../platform/test_world.h"

using testing_support::Session;
using game::GameManager;
using testing_support::alphaOf;
using testing_support::sceneScript;

namespace {

// The desk from the walk-in to the keyboard, as the playthrough plays it.
std::string toTheKeyboard() {
    // Both markers come from the script's text: the slice starts at the first "wait 6.1" and stops
    // just before "# The seven details". Without the first marker substr throws; without the
    // second the slice runs on to the end of the script, typing and all.
    std::string s = sceneScript("ticketing_playthrough.script");
    auto from = s.find("wait 6.1");
    return s.substr(from, s.find("# The seven details") - from);
}

// Taps on the on-screen keys: "EDIE" and "!" for Enter, "<" for Backspace, "_" for Space.
std::string taps(const std::string& keys) {
    std::string s;
    for (char c : keys) {
        // A character with no special meaning is itself the name of the key's object, so
        // taps("E!") becomes "tap-object E", "tap-object Enter" and a last "wait 0.1", which gives
        // the scene a few frames to answer before a test looks.
        std::string name = c == '!' ? "Enter" : c == '<' ? "Backspace" : c == '_' ? "Space" : std::string(1, c);
        s += "tap-object " + name + "\n";
    }
    return s + "wait 0.1\n";
}

std::string line(plat::World& w) { return w.find("NameTxt")->getComponent<plat::TextMesh>()->text(); }
// The cast is to a reference, so a world running on another kind of device throws here instead of
// counting nothing.
int vibrations(plat::World& w) { return dynamic_cast<plat::HeadlessDevice&>(w.device()).vibrateCount(); }

// Gives the index of the one active child of "words", or -1 when none or several are active. A
// test that expects an index therefore also proves that the other prompts are hidden.
int activePrompt(plat::World& w) {
    plat::GameObject* words = w.find("words");
    int active = -1, count = 0;
    for (int i = 0; i < words->childCount(); ++i)
        if (words->child(i)->activeSelf()) {
            active = i;
            ++count;
        }
    return count == 1 ? active : -1;
}

}  // namespace

// Both runs share one session, so the second starts with what the first has stored.
TEST(TicketingLevel, PlaythroughLogsEachDetailAndAReplayStoresNothingAgain) {
    Session s({.dataDir = testing_support::dataDirWith("ticketing", {{"L2", 1}, {"L3", 1}}), .scene = 1});
    std::string playthrough = sceneScript("ticketing_playthrough.script");
    ASSERT_EQ(s.run(playthrough), 0) << s.err();
    const std::vector<std::string> log = s.game().dumpState()["log"];
    // The whole log is compared, so an extra line or a changed order fails as much as a missing
    // one. The spaces and the odd wording belong to the logged text and must match exactly.
    const std::vector<std::string> want = {" Passport no done", " Seat no done",  " name done", " Destination done",
                                           " Weight done",      " Price done, the ticket is typed", "kuch"};
    EXPECT_EQ(log, want);

    // A second time round nothing is stored or logged, and the child is back at level selection.
    playthrough.erase(playthrough.find("expect-log kuch\n"), std::string("expect-log kuch\n").size());
    ASSERT_EQ(s.run(playthrough), 0) << s.err();
    auto state = s.game().dumpState();
    EXPECT_EQ(testing_support::countLines(state["log"], "kuch"), 1);
    EXPECT_EQ(state["scene"], 1);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

TEST(TicketingLevel, EachStepWaitsForTheOneBefore) {
    Session s({.scene = 5});
    plat::World& w = s.world();
    // The purse is not there to tap before the passport is on the desk.
    ASSERT_EQ(s.run("wait 6.1\ntap 1.9 -0.2\nwait 2\n"), 0);
    // A tap that counts does two things at once: Cash1 becomes opaque and the purse goes from
    // frame "open-purse" to "close-purse". Finding both unchanged shows that the early tap did
    // nothing.
    EXPECT_FLOAT_EQ(alphaOf(w, "Cash1"), 0.0f);
    EXPECT_EQ(w.find("voilet")->getComponent<plat::SpriteRenderer>()->frameName(), "open-purse");

    // The passport let go short of the desk comes back and can be carried again.
    const plat::Vec3 home = w.find("Passport")->position();
    ASSERT_EQ(s.run("drag-object Passport 0.2 1.5\nwait 0.1\n"), 0);
    EXPECT_FLOAT_EQ(w.find("Passport")->position().x, home.x);
    EXPECT_FLOAT_EQ(w.find("Passport")->position().y, home.y);
    // The point -1.96 -1.98 is the place on the desk that takes the passport here and the money
    // below. The pause of 1.6 seconds lets the passport's step finish before the purse is tapped.
    ASSERT_EQ(s.run("drag-object Passport -1.96 -1.98\nwait 1.6\ntap-object voilet\nwait 0.1\n"), 0);
    EXPECT_FLOAT_EQ(alphaOf(w, "Cash1"), 1.0f);
    EXPECT_EQ(w.find("voilet")->getComponent<plat::SpriteRenderer>()->frameName(), "close-purse");
    ASSERT_EQ(s.run("wait 1.6\ndrag-object Cash1 -1.96 -1.98\nwait 1.6\n"), 0);
    // The keyboard is the last link of the chain: passport on the desk, purse tapped, money on the
    // desk.
    EXPECT_TRUE(w.find("Keyboard")->activeSelf());

    // The ticket let go away from the traveller comes back, and its arrow shows again.
    ASSERT_EQ(s.run(taps("EDIE!123456!18!EDIE!USA!30!70!") + "wait 1.6\n"), 0);
    // The seventh accepted answer closes the keyboard, and after the pause Ticket2's arrow is
    // showing.
    EXPECT_FALSE(w.find("Keyboard")->activeSelf());
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 1.0f);
    // The finger goes down and stays down, so the arrow can be checked while the ticket is held;
    // the release comes only in the next run.
    ASSERT_EQ(s.run("press 3.1 -1.75\n"), 0);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 0.0f);
    ASSERT_EQ(s.run("move -3 1.5 0.3\nrelease\nwait 0.1\n"), 0);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 1.0f);
    // 3.1 is the ticket's resting place, the same x at which it was pressed.
    EXPECT_FLOAT_EQ(w.find("Ticket2")->position().x, 3.1f);
    ASSERT_EQ(s.run("drag-object Ticket2 0.25 -0.31\nwait 0.1\n"), 0);
    // Handing over the ticket swaps two objects: Character2 comes on and Character goes off, so
    // checking only one of them would miss a half-done swap.
    EXPECT_TRUE(w.find("Character2")->activeSelf());
    EXPECT_FALSE(w.find("Character")->activeSelf());
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

TEST(TravelDocumentKeyboard, EachRightAnswerMovesThePromptAndThePointerOn) {
    Session s({.scene = 5});
    ASSERT_EQ(s.run(toTheKeyboard()), 0) << s.err();
    plat::World& w = s.world();
    EXPECT_EQ(activePrompt(w), 0);
    EXPECT_TRUE(w.find("RightArrow")->activeSelf());
    // Waiting for the first letter of the name; after a wrong one, for Backspace.
    auto offers = game::offersNow(w);
    // The size is checked before the element is read, and it also shows that the keyboard offers
    // just the one key that helps.
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].what, "type E");
    ASSERT_EQ(s.run(taps("A")), 0);
    offers = game::offersNow(w);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].what, "type Backspace");
    ASSERT_EQ(s.run(taps("<")), 0);
    EXPECT_FALSE(w.find("LeftArrow")->activeSelf());

    // One accepted answer and where LeftArrow should stand afterwards, beside the line that is
    // asked for next.
    struct Step {
        const char* answer;
        float pointerX, pointerY;
    };
    // Only six of the seven answers are here. The seventh closes the keyboard and hides the
    // pointer, so it is checked on its own after the loop.
    const Step steps[] = {{"EDIE", 4.57f, 0},      {"123456", 4.46f, 0.95f}, {"18", 4.46f, 0.62f},
                          {"EDIE", 4.46f, 0.24f},  {"USA", 4.46f, -0.14f},   {"30", 4.46f, -0.43f}};
    // Follows solvep, which counts from 1, while the prompts count from 0. After the first "EDIE"
    // detail is 2 and prompt 1 is active.
    int detail = 1;
    for (const Step& st : steps) {
        ASSERT_EQ(s.run(taps(std::string(st.answer) + "!")), 0) << st.answer;
        ++detail;
        EXPECT_EQ(GameManager::Instance().solvep, detail) << st.answer;
        EXPECT_EQ(activePrompt(w), detail - 1) << st.answer;
        EXPECT_EQ(line(w), st.answer) << "the accepted line stays on show";
        // The text on show and the kept text part ways here: "NameTxt" still reads the accepted
        // answer while concatName is already empty, ready for the next line.
        EXPECT_EQ(GameManager::Instance().concatName, "");
        plat::GameObject* left = w.find("LeftArrow");
        EXPECT_TRUE(left->activeSelf());
        EXPECT_NEAR(left->position().x, st.pointerX, 0.21f) << st.answer;  // it bobs 0.2 sideways
        // The height is compared exactly because the bobbing is sideways only.
        EXPECT_FLOAT_EQ(left->position().y, st.pointerY) << st.answer;
        EXPECT_FALSE(w.find("RightArrow")->activeSelf());
        // The open passport gives way to the ticket after the second answer: detail is 2 after
        // "EDIE" and the passport still shows, then 3 after "123456" and the ticket has taken its
        // place.
        EXPECT_FLOAT_EQ(alphaOf(w, "openPassport"), detail > 2 ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(alphaOf(w, "Ticket"), detail > 2 ? 1.0f : 0.0f);
    }
    // The wrong "A" typed earlier does not count here, because it was taken back before Enter was
    // pressed.
    EXPECT_EQ(vibrations(w), 0);
    ASSERT_EQ(s.run(taps("70!")), 0);
    // One past the seventh detail, which is how solvep stands once all are answered.
    EXPECT_EQ(GameManager::Instance().solvep, 8);
    EXPECT_EQ(GameManager::Instance().CounterK, 6);
    EXPECT_FALSE(w.find("Keyboard")->activeSelf());
    EXPECT_FALSE(w.find("LeftArrow")->activeSelf());
    EXPECT_FLOAT_EQ(alphaOf(w, "Ticket2"), 1.0f);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// What a few keys do to the line, from a fresh keyboard (detail 1, an empty line).
struct KeyCase {
    const char* what;
    std::string keys;      // taps, as taps() writes them
    // These are script commands, not bare text, and each must end with a line break, because the
    // closing "wait 0.1" is appended straight after them.
    std::string typed;     // then typed on a hardware keyboard ("" for none)
    const char* line;      // what "NameTxt" shows
    const char* kept;      // concatName
    int detail;            // solvep
    int vibrations;
};

// GoogleTest finds this through the argument's type, so it must stay in the same namespace as
// KeyCase; otherwise a failure prints raw bytes in place of the description.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class KeyboardKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyboardKeys, ChangeTheLineAsAChildExpects) {
    const KeyCase& c = GetParam();
    Session s({.scene = 5});
    ASSERT_EQ(s.run(toTheKeyboard()), 0) << s.err();
    // Taps come first and hardware keys second, so a case that uses both must be written with that
    // order in mind.
    ASSERT_EQ(s.run(taps(c.keys) + c.typed + "wait 0.1\n"), 0) << s.err();
    plat::World& w = s.world();
    EXPECT_EQ(line(w), c.line);
    EXPECT_EQ(GameManager::Instance().concatName, c.kept);
    EXPECT_EQ(GameManager::Instance().solvep, c.detail);
    EXPECT_EQ(vibrations(w), c.vibrations);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// Two cases traced: "EDIE!EDIE!" has its first Enter accepted, giving detail 2, and its second
// refused, giving one vibration and an empty kept line. In "type 1 2" the space types nothing, so
// the line is "12" and Backspace leaves "1". For "Zé?" the line stays empty, so none of its three
// characters may have a key.
INSTANTIATE_TEST_SUITE_P(
    TravelDocument, KeyboardKeys,
    ::testing::Values(
        KeyCase{"the eleventh letter is not taken", "ABCDE12345O", "", "ABCDE12345", "ABCDE12345", 1, 0},
        KeyCase{"Backspace takes the last letter, and on an empty line nothing", "ED<<<", "", "", "", 1, 0},
        KeyCase{"Space types nothing", "E_D", "", "ED", "ED", 1, 0},
        KeyCase{"Enter on an empty line asks again", "!", "", "Enter Again", "", 1, 1},
        KeyCase{"only the detail asked for counts", "EDIE!EDIE!", "", "Enter Again", "", 2, 1},
        KeyCase{"after a wrong answer the next letter starts a new line", "12!1", "", "1", "1", 1, 1},
        KeyCase{"hardware keys type as the taps do, letters in either case", "", "type edie\nkey enter\ntype 1 2\nkey backspace\n",
                "1", "1", 2, 0},
        KeyCase{"a hardware key the keyboard lacks types nothing", "", "type Zé?\n", "", "", 1, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return "case" + std::to_string(i.index); });

TEST(TravelDocumentKeyboard, LeavingHalfWayStartsTheDocumentAgainButKeepsTheLine) {
    Session s({.scene = 5});
    // Leaves with the name accepted and "12" typed but not entered, so there is both progress to
    // lose and a line to keep.
    ASSERT_EQ(s.run(toTheKeyboard() + taps("EDIE!12")), 0) << s.err();
    EXPECT_EQ(GameManager::Instance().solvep, 2);

    ASSERT_TRUE(s.world().loadSceneNow(5));
    ASSERT_EQ(s.run(toTheKeyboard()), 0) << s.err();
    plat::World& w = s.world();
    EXPECT_EQ(GameManager::Instance().solvep, 1);
    EXPECT_EQ(GameManager::Instance().CounterK, 0);
    EXPECT_EQ(activePrompt(w), 0);
    EXPECT_EQ(line(w), "12");
    // Shows that the kept "12" is the live line and not just leftover text: the new digit is added
    // to it.
    ASSERT_EQ(s.run(taps("3")), 0);
    EXPECT_EQ(line(w), "123");
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// A wrong Enter is heard and seen, not only read: the line shakes, a soft sound says "not that
// one", and the hand soon shows the key that starts the right answer. A right one does none.
TEST(TravelDocumentKeyboard, AWrongEnterShakesTheLineSoundsSoftlyAndTheHandSoonShowsTheNextKey) {
    // The right answer runs through the same steps as a control, so each check below compares with
    // `wrong` and fails if a sign is missing or comes uncalled for.
    for (bool wrong : {true, false}) {
        SCOPED_TRACE(wrong ? "wrong" : "right");
        Session s({.scene = 5});
        ASSERT_EQ(s.run(toTheKeyboard()), 0) << s.err();
        plat::World& w = s.world();
        const plat::Vec3 home = w.find("NameTxt")->position();
        auto& audio = static_cast<plat::SilentAudio&>(w.audio());
        // Cleared once the keyboard is up, so that only sounds made by the typing and its Enter
        // are searched.
        audio.clearCalls();
        ASSERT_EQ(s.run(taps(wrong ? "ED!" : "EDIE!")), 0) << s.err();
        EXPECT_EQ(line(w), wrong ? "Enter Again" : "EDIE");
        const auto& calls = audio.calls();
        EXPECT_EQ(std::any_of(calls.begin(), calls.end(), [](const plat::SilentAudio::Call& c) { return c.clip == "tryAgain"; }), wrong);
        float shook = 0;
        // Watches 36 steps of 0.016, about 0.58 seconds, and keeps the largest distance, since a
        // shaking line passes through its home place and a single look could miss the movement.
        for (int i = 0; i < 36; ++i) {
            ASSERT_EQ(s.run("wait 0.016"), 0);
            shook = std::max(shook, std::fabs(w.find("NameTxt")->position().x - home.x));
        }
        EXPECT_EQ(shook > 0.05f, wrong) << shook;
        EXPECT_NEAR(w.find("NameTxt")->position().x, home.x, 1e-4f);  // and it comes back to its place

        // Well before the six quiet seconds of the idle hint.
        auto* hint = w.find("IdleHint")->getComponent<game::IdleHint>();
        bool shown = false;
        // Up to 90 more steps, about 1.44 seconds, so the hand must show within roughly 2.1
        // seconds of Enter. After a right answer the whole stretch must pass without it.
        for (int i = 0; i < 90 && !shown; ++i) {
            ASSERT_EQ(s.run("wait 0.016"), 0);
            shown = hint->showing();
        }
        EXPECT_EQ(shown, wrong);
        if (shown) {
            // The refused "ED" has been dropped, so the name starts again from its first letter
            // rather than going on with "I".
            EXPECT_EQ(hint->move().what, "type E");
        }
    }
}

namespace {

// What the desk said since the calls were last cleared, as "speech:LANG:TEXT".
std::vector<std::string> said(plat::World& w) {
    std::vector<std::string> out;
    // Only plays whose clip name begins with "speech:" are kept, in the order they were played;
    // other sounds and other kinds of call are left out.
    for (const auto& c : dynamic_cast<plat::SilentAudio&>(w.audio()).calls())
        if (c.kind == plat::SilentAudio::Call::Play && c.clip.rfind("speech:", 0) == 0) out.push_back(c.clip);
    return out;
}

void forget(plat::World& w) { dynamic_cast<plat::SilentAudio&>(w.audio()).clearCalls(); }

testing_support::PlayOptions withVoice(const std::shared_ptr<testing_support::VoiceLog>& log, std::string dataDir = {}) {
    testing_support::PlayOptions o{.dataDir = std::move(dataDir), .scene = 5};
    // The engine's maker holds its own share of the log, so the test and the voice see the same
    // counts, and two launches given one log add up in it.
    o.speechEngine = [log] { return std::make_unique<testing_support::TestVoice>(log); };
    return o;
}

}  // namespace

TEST(DeskVoice, EachKeySaysItsLetterAndEachLineItsWordAfterThePraise) {
    auto log = std::make_shared<testing_support::VoiceLog>();
    Session s(withVoice(log));
    ASSERT_TRUE(s.started()) << s.startError();
    plat::World& w = s.world();
    // The desk's words are spoken ahead as it opens, the first line's word first.
    ASSERT_EQ(s.run("wait 0.1\n"), 0);
    // A word that is not ready when it is needed is skipped, so the lists below are only
    // dependable once everything has been prepared.
    w.speech()->waitUntilDone();
    ASSERT_FALSE(log->texts.empty());
    EXPECT_EQ(log->texts.front(), "en:name");
    ASSERT_EQ(s.run(toTheKeyboard()), 0) << s.err();
    EXPECT_EQ(said(w), (std::vector<std::string>{"speech:en:name"})) << "the keyboard comes up asking for the name";

    forget(w);
    // Backspace also does its work here: it leaves "E" on the line, which makes the next Enter a
    // wrong one.
    ASSERT_EQ(s.run(taps("ED") + "tap-object Space\ntap-object Backspace\nwait 0.1\n"), 0);
    EXPECT_EQ(said(w), (std::vector<std::string>{"speech:en:E", "speech:en:D"})) << "only letters and digits speak";

    // A wrong answer hears again what the line asks for.
    forget(w);
    ASSERT_EQ(s.run(taps("!") + "wait 1\n"), 0);
    EXPECT_EQ(said(w), (std::vector<std::string>{"speech:en:name"}));
    // A right answer: praise, and then the next line's word once the praise is over.
    forget(w);
    // The refused line was emptied, so the name is typed from the start. The three seconds leave
    // room for the praise to end and the next word to follow.
    ASSERT_EQ(s.run(taps("EDIE!") + "wait 3\n"), 0);
    EXPECT_EQ(said(w), (std::vector<std::string>{"speech:en:E", "speech:en:D", "speech:en:I", "speech:en:E",
                                                 "speech:en:Well done!", "speech:en:passport number"}));
    // A key cuts short what is being said, and what waited is not said after it.
    forget(w);
    // The extra 1 comes about 0.1 seconds after Enter, when the praise has just begun and "seat
    // number" is still waiting its turn.
    ASSERT_EQ(s.run(taps("123456!") + "tap-object 1\nwait 3\n"), 0);
    const std::vector<std::string> cut = said(w);
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut.back(), "speech:en:1");
    EXPECT_EQ(std::count(cut.begin(), cut.end(), "speech:en:seat number"), 0);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

TEST(DeskVoice, SpeaksTheGamesLanguage) {
    auto log = std::make_shared<testing_support::VoiceLog>();
    auto o = withVoice(log);
    o.language = "fr";
    Session s(o);
    ASSERT_EQ(s.run("wait 0.1\n"), 0);
    s.world().speech()->waitUntilDone();
    ASSERT_EQ(s.run(toTheKeyboard() + taps("EDIE!") + "wait 3\n"), 0) << s.err();
    // The letters carry the language too, so a key is spoken as "speech:fr:E" and not with the
    // English clip, while the answer to type stays the same.
    EXPECT_EQ(said(s.world()), (std::vector<std::string>{"speech:fr:nom", "speech:fr:E", "speech:fr:D", "speech:fr:I",
                                                         "speech:fr:E", "speech:fr:Bravo !", "speech:fr:numéro de passeport"}));
}

TEST(DeskVoice, TheVoiceSwitchAndTheSoundsSwitchEachSilenceIt) {
    for (const char* off : {"voiceOff", "soundsOff"}) {
        SCOPED_TRACE(off);
        auto log = std::make_shared<testing_support::VoiceLog>();
        Session s(withVoice(log, testing_support::dataDirWith(std::string("voice-") + off, {{off, 1}})));
        ASSERT_EQ(s.run("wait 0.1\n"), 0);
        // Rules out the other cause of silence, words that were not ready yet, so an empty list
        // can be put down to the switch.
        s.world().speech()->waitUntilDone();
        ASSERT_EQ(s.run(toTheKeyboard() + taps("EDIE!")), 0) << s.err();
        EXPECT_TRUE(said(s.world()).empty());
    }
}

TEST(DeskVoice, AWordNotSpokenYetIsLeftOutAndTheNextLaunchSpeaksNothing) {
    auto log = std::make_shared<testing_support::VoiceLog>();
    const std::string data = testing_support::dataDirWith("voice-cache", {});
    {
        log->held = true;  // the voice is slow: nothing is ready when the keys are tapped
        struct LetGo {
            testing_support::VoiceLog& log;
            ~LetGo() { log.letGo(); }  // whatever fails, the launch can end
        } letGo{*log};
        Session s(withVoice(log, data));
        ASSERT_EQ(s.run(toTheKeyboard() + taps("EDIE!")), 0) << s.err();
        EXPECT_TRUE(said(s.world()).empty());
        EXPECT_EQ(GameManager::Instance().solvep, 2) << "the typing went on without the voice";
        log->letGo();
        s.world().speech()->waitUntilDone();
        ASSERT_EQ(s.run(taps("1")), 0);
        // The full list is compared, so this also shows that words which became ready late are not
        // played afterwards.
        EXPECT_EQ(said(s.world()), (std::vector<std::string>{"speech:en:1"}));
    }
    // Taken after the block has ended the first launch, so the second one opens the same data
    // folder alone.
    const int spoken = log->spoken;
    // Guards the comparison below, which would pass for nothing if the first launch had spoken no
    // words.
    ASSERT_GT(spoken, 20);
    Session again(withVoice(log, data));
    ASSERT_EQ(again.run("wait 0.1\n"), 0);
    again.world().speech()->waitUntilDone();
    EXPECT_EQ(log->spoken, spoken);
    // Matching the number read with the number once spoken shows that the words came from what was
    // stored, and were not simply left out.
    EXPECT_EQ(again.world().speech()->counts().read, spoken);
}

TEST(DeskVoice, ItsWordsAreCheckedAsTheSceneLoads) {
    plat::Registry registry;
    app::registerAllComponents(registry);
    const std::string dir = std::string(AT_ASSETS_DIR) + "/scenes";
    plat::SceneLibrary library(dir, registry);
    std::string error;
    ASSERT_TRUE(library.open(error)) << error;
    std::ifstream in(dir + "/ticketing.json");
    const nlohmann::json scene = nlohmann::json::parse(in);
    // Each case is a field of DeskVoice, a bad value for it and the reason the load must give. The
    // empty list is written as json::array() because bare braces would make a null, which is a
    // different mistake.
    const std::vector<std::tuple<const char*, nlohmann::json, std::string>> cases = {
        {"prompts", {"name", "seat number"}, "prompts: 2 words for the 7 lines of \"words\""},
        {"prompts", "name", "prompts: expected a list of words"},
        {"praise", nlohmann::json::array(), "praise: expected a list of words"},
        {"praise", {"Yes!", 7}, "praise: [1] is not a word"},
        {"praise", {"Yes!", ""}, "praise: [1] is not a word"},
    };
    for (const auto& [field, value, why] : cases) {
        SCOPED_TRACE(why);
        // A fresh copy for each case, so that exactly one field is wrong at a time and the message
        // can only be about that one.
        nlohmann::json doc = scene;
        for (auto& o : doc["objects"])
            if (o["name"] == "DeskVoice") o["components"][0][field] = value;
        testing_support::TestWorld tw;
        error.clear();
        EXPECT_FALSE(library.buildFromText(tw.world, doc.dump(), "ticketing.json", error));
        // The message must open with the file name handed to buildFromText and the path to the
        // object, so that whoever edits the scene can find the place; the reason may stand
        // anywhere after it.
        EXPECT_EQ(error.rfind("ticketing.json: objects > \"DeskVoice\" > components", 0), 0u) << error;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
}
