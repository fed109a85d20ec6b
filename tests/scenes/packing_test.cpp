// The packing level, played through the headless player.
#include <gtest/gtest.h>


#include "app/app.h"
#include "platform/scene/world.h"
#include "platform/view/sprite.h"
#include "platform/view/ui.h"
#include "support/levels.h"
#include "support/player.h"

using testing_support::play;
using testing_support::Session;

namespace {

using testing_support::countLines;

std::string playthrough() { return testing_support::sceneScript("packing_playthrough.script"); }

const char* kFolds = "wait 0.5\ntap-object item2\ntap-object item3\ntap-object item4\ntap-object item8\nwait 1.2\n";

// The twelve items onto their places, as the playthrough does it.
std::string packAll() {
    std::string s = playthrough();
    auto from = s.find("drag-object item2");
    auto to = s.find("expect-log");
    return s.substr(from, to - from);
}

using testing_support::alphaOf;

}  // namespace

TEST(PackingLevel, PlaythroughFromTheMenuOpensLevelTwo) {
    std::string dir = testing_support::freshDir("packing");
    auto first = play(playthrough(), {.dataDir = dir});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.state["scene"], 1);
    EXPECT_EQ(first.state["prefs"]["L2"], 1);
    EXPECT_EQ(countLines(first.state["log"], "kuch"), 1);
    EXPECT_TRUE(first.warnings.empty()) << first.warnings.front();

    // Finishing it again lands on level selection too, but stores nothing and logs nothing.
    Session again({.dataDir = dir});
    std::string script = playthrough();
    script.erase(script.find("expect-log kuch\n"), std::string("expect-log kuch\n").size());
    ASSERT_EQ(again.run(script), 0) << again.err();
    auto state = again.game().dumpState();
    EXPECT_EQ(countLines(state["log"], "kuch"), 0);
    EXPECT_TRUE(again.world().find("L2")->getComponent<plat::UIButton>()->interactable);
}

TEST(PackingLevel, ThreeFoldsAreNotEnoughToStartPacking) {
    Session s({.scene = 3});
    ASSERT_EQ(s.run("wait 0.5\ntap-object item2\ntap-object item3\ntap-object item8\nwait 2\n"), 0);
    EXPECT_EQ(countLines(s.game().dumpState()["log"], "Contineo Folding"), 3);
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(s.world().find("item" + std::to_string(i))->getComponent("PackingDrag"), nullptr) << i;
    // A second tap on a folded piece does nothing: its button is off.
    ASSERT_EQ(s.run("tap-object item2\nwait 1\n"), 0);
    EXPECT_EQ(countLines(s.game().dumpState()["log"], "Contineo Folding"), 3);
    EXPECT_EQ(s.world().find("item2")->getComponent<plat::SpriteRenderer>()->frameName(), "item2");
}

TEST(PackingLevel, SuitcaseClosesOnlyAfterTheTwelfthItem) {
    Session s({.scene = 3});
    ASSERT_EQ(s.run(std::string(kFolds) + "tap-object Bag\nwait 0.2\n"), 0);
    plat::World& w = s.world();
    EXPECT_EQ(w.find("Bag")->getComponent<plat::SpriteRenderer>()->frameName(), "OpenBag");

    ASSERT_EQ(s.run(packAll() + "wait 0.2\n"), 0) << s.err();
    EXPECT_EQ(countLines(s.game().dumpState()["log"], "step BagClose"), 0);  // the real controller answers
    for (int i = 1; i <= 12; ++i) EXPECT_FLOAT_EQ(alphaOf(w, "item" + std::to_string(i) + "a"), 1.0f) << i;
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 1.0f);

    ASSERT_EQ(s.run("tap-object Bag\nwait 1.1\nprint Next\n"), 0);
    for (int i = 1; i <= 12; ++i) EXPECT_FLOAT_EQ(alphaOf(w, "item" + std::to_string(i) + "a"), 0.0f) << i;
    EXPECT_EQ(w.find("Bag")->getComponent<plat::SpriteRenderer>()->frameName(), "CloseBag");
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 0.0f);
    auto next = s.lastPrint();
    EXPECT_FLOAT_EQ(next["position"][0].get<float>(), 3.8f);
    EXPECT_FLOAT_EQ(next["position"][1].get<float>(), -2.33f);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// The hand points at the lid: a tap anywhere on the drawn suitcase closes it, the lid, the
// hand's tip and the body alike; beside it nothing happens.
TEST(PackingLevel, ATapAnywhereOnTheSuitcaseClosesIt) {
    struct Tap {
        const char* where;
        float x, y;
        bool closes;
    };
    for (const Tap& t : {Tap{"the lid", 2.82f, 1.6f, true}, Tap{"the hand's tip", 2.82f, 0.6f, true}, Tap{"the body", 1.0f, -2.2f, true},
                         Tap{"above the lid", 2.82f, 2.2f, false}}) {
        SCOPED_TRACE(t.where);
        Session s({.scene = 3});
        ASSERT_EQ(s.run(std::string(kFolds) + packAll() + "wait 0.3\n"), 0) << s.err();
        ASSERT_EQ(s.run("tap " + std::to_string(t.x) + " " + std::to_string(t.y) + "\nwait 0.2\n"), 0) << s.err();
        EXPECT_EQ(s.world().find("Bag")->getComponent<plat::SpriteRenderer>()->frameName(), t.closes ? "CloseBag" : "OpenBag");
    }
}

// The flourishes only draw: the whole level played with them on and off, drawn mid-hold and
// at every turn, leaves the same state, the same log and the same objects behind.
TEST(PackingLevel, FlourishesChangeNothingButTheDrawing) {
    std::string script = playthrough();
    const std::string shots = testing_support::freshDir("flourish-shots");
    std::string printed;
    for (const char* name : {"item1", "item2", "item5", "item5a", "item2a", "Bag", "Next", "Arrow", "Arrow1", "Particle3"})
        printed += std::string("print ") + name + "\n";
    // A held item, drawn while it is lifted, then put back home; drawn again after every step.
    const std::string hold = "press -3.35 -0.45\nmove -1.0 -0.2 0.3\nscreenshot " + shots + "/held.png\n" + printed +
                             "release\nwait 0.05\nscreenshot " + shots + "/home.png\n" + printed + "wait 1\n";
    script.insert(script.find("drag-object item2"), hold);
    for (const char* after : {"tap-object item8\n", "drag-object item5 2.3 -1.0\n", "tap-object Bag\n", "tap-object Next\n"}) {
        const size_t at = script.find(after) + std::string(after).size();
        script.insert(at, "wait 0.05\nscreenshot " + shots + "/step.png\n" + printed);
    }
    auto on = play(script, {.dataDir = testing_support::freshDir("on")});
    auto off = play(script, {.dataDir = testing_support::freshDir("off"), .flourishes = false});
    ASSERT_EQ(on.code, 0) << on.err;
    ASSERT_EQ(off.code, 0) << off.err;
    EXPECT_GT(on.prints().size(), 40u);
    EXPECT_EQ(on.out, off.out);
    // Analytics events carry the wall clock's time of day: the one thing two runs may differ in.
    for (auto* run : {&on, &off})
        if (run->state.contains("analytics"))
            for (auto& event : run->state["analytics"]) event.erase("time");
    for (auto& [key, value] : on.state.items()) EXPECT_EQ(value, off.state[key]) << key;
    EXPECT_EQ(on.state.size(), off.state.size());
    EXPECT_TRUE(on.warnings.empty()) << on.warnings.front();
}
