// The menu, level selection, loading screen and final scene, played through the headless player.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/scene/world.h"
#include "platform/services/audio_source.h"
#include "platform/services/headless_device.h"
#include "platform/services/prefs.h"
#include "platform/view/sprite.h"
#include "platform/view/ui.h"
#include "app/app.h"
#include "support/grown_up.h"
#include "support/levels.h"
#include "support/player.h"

using testing_support::gateAnswer;
using testing_support::play;
using testing_support::Session;

namespace {

bool interactable(plat::World& w, const char* name) {
    plat::GameObject* o = w.find(name);
    return o && o->getComponent<plat::UIButton>()->interactable;
}

int countNamed(plat::World& w, const std::string& name) {
    int n = 0;
    w.forEachObject([&](plat::GameObject& o) { n += o.name() == name; });
    return n;
}

}  // namespace

TEST(ShellScenes, FirstLaunchOpensOnlyTheFirstLevel) {
    Session s;
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_EQ(s.run("wait 0.5\ntap-object play\nwait 0.2\nexpect-scene 1\n"), 0) << s.err();
    plat::World& w = s.world();
    EXPECT_TRUE(interactable(w, "L1"));
    for (const char* key : {"L2", "L3", "L4", "L5", "L6"}) EXPECT_FALSE(interactable(w, key)) << key;
    EXPECT_TRUE(w.find("Lock2Picture")->activeSelf());
    EXPECT_NE(w.find("L1")->getComponent("ScaleBtnEffect"), nullptr) << "the first level pulses";
    // A locked level does not open: its padlock shakes a little, with a soft sound, once
    // however often it is tapped, and comes back to its place.
    const plat::Vec3 home = w.find("Lock2Picture")->localPosition();
    ASSERT_EQ(s.run("tap-object L2\nwait 0.1\ntap-object L2\n"), 0) << s.err();
    EXPECT_EQ(w.tweens().tweensOf(*w.find("Lock2Picture")).size(), 1u);
    EXPECT_TRUE(w.find("LockedSound")->getComponent<plat::AudioSource>()->isPlaying());
    ASSERT_EQ(s.run("wait 0.6\nexpect-scene 1\n"), 0) << s.err();
    EXPECT_EQ(w.find("Lock2Picture")->localPosition(), home);
    // Back goes straight to the menu.
    ASSERT_EQ(s.run("key back\nwait 0.1\nexpect-scene 0\n"), 0) << s.err();
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

namespace {

// What a frame shows, picture by picture with its tint, in drawing order (places left out: the
// newest card pulses).
std::vector<std::string> shown(const plat::World& w) {
    plat::DrawList list;
    w.collectDrawList(list);
    std::vector<std::string> out;
    for (const plat::DrawItem& i : list.items) {
        std::ostringstream o;
        o << (i.picture ? i.picture->name : "?") << " " << i.tint.r << " " << i.tint.g << " " << i.tint.b << " " << i.tint.a;
        out.push_back(o.str());
    }
    return out;
}

}  // namespace

// The first frame of level selection already shows the open levels open (no padlock, shade or
// ad button on them), the same as a moment later, both when the menu's play button opens it
// and when the game starts on it.
TEST(ShellScenes, LevelSelectionsFirstFrameShowsOpenLevelsOpen) {
    const std::string dir = testing_support::dataDirWith("first-frame", {{"L2", 1}, {"L3", 1}});
    for (bool fromMenu : {true, false}) {
        SCOPED_TRACE(fromMenu ? "from the menu" : "started on it");
        Session s({.dataDir = dir, .scene = fromMenu ? -1 : 1, .flourishes = false});
        ASSERT_TRUE(s.started()) << s.startError();
        plat::World& w = s.world();
        if (fromMenu) {
            ASSERT_EQ(s.run("wait 1\ntap-object play\n"), 0) << s.err();
            for (int i = 0; i < 120 && w.sceneIndex() != 1; ++i) s.game().frame(1.0 / 60, {});
            ASSERT_EQ(w.sceneIndex(), 1);
        }
        const std::vector<std::string> first = shown(w);
        EXPECT_FALSE(w.find("Lock2Picture")->activeInHierarchy());
        EXPECT_FALSE(w.find("Shade3")->activeInHierarchy());
        EXPECT_FALSE(w.find("AdL2")->activeInHierarchy());
        EXPECT_TRUE(w.find("Lock4Picture")->activeInHierarchy());
        EXPECT_TRUE(interactable(w, "L3"));
        ASSERT_EQ(s.run("wait 0.5\n"), 0);
        EXPECT_EQ(first, shown(w));
        EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
    }
}

TEST(ShellScenes, OpenedLevelKeysShowTheirLevelsOpen) {
    std::string dir = testing_support::freshDir("prefs");
    {
        Session first({.dataDir = dir});
        first.world().prefs().setInt("L2", 1);
        first.world().prefs().setInt("L4", 1);
    }
    Session s({.dataDir = dir, .scene = 1});
    ASSERT_EQ(s.run("wait 0.1\n"), 0);
    plat::World& w = s.world();
    EXPECT_TRUE(interactable(w, "L2"));
    EXPECT_FALSE(interactable(w, "L3"));
    EXPECT_TRUE(interactable(w, "L4"));
    EXPECT_FALSE(w.find("Lock2Picture")->activeSelf());
    EXPECT_FALSE(w.find("Shade2")->activeSelf());
    EXPECT_TRUE(w.find("Lock3Picture")->activeSelf());
    EXPECT_FLOAT_EQ(w.camera().aspect, 1.5f);
    // "Tap here" is on the newest open level.
    EXPECT_NE(w.find("L4")->getComponent("ScaleBtnEffect"), nullptr);
    EXPECT_EQ(w.find("L1")->getComponent("ScaleBtnEffect"), nullptr);
    EXPECT_EQ(w.find("L2")->getComponent("ScaleBtnEffect"), nullptr);
}

TEST(ShellScenes, BackTwiceSlidesThePopUpInOnceAndNoSlidesItOut) {
    Session s;
    ASSERT_EQ(s.run("wait 0.2\nkey back\nwait 0.1\nkey back\nprint pop\n"), 0);
    auto pop = s.lastPrint();
    ASSERT_EQ(pop["tweens"].size(), 1u);
    EXPECT_FLOAT_EQ(pop["tweens"][0]["to"][0].get<float>(), 0.0f);
    EXPECT_TRUE(s.world().find("PopDim")->activeSelf()) << "the menu behind dims";
    // The second press changed nothing: the slide goes on from its first start, 8 frames ago.
    EXPECT_NEAR(pop["tweens"][0]["remaining"].get<double>(), 1.5 - 8.0 / 60.0, 1e-6);
    // Behind the pop-up nothing can be pressed.
    ASSERT_EQ(s.run("wait 1.5\ntap 0.4 -0.85\nwait 0.2\nexpect-scene 0\ntap-object PopNo\nwait 1.6\nprint pop\n"), 0);
    EXPECT_FLOAT_EQ(s.lastPrint()["position"][0].get<float>(), 10.6f);
    EXPECT_FALSE(s.world().find("PopDim")->activeSelf());
    ASSERT_EQ(s.run("tap-object play\nwait 0.1\nexpect-scene 1\n"), 0) << s.err();
}

TEST(ShellScenes, YesQuitsTheGame) {
    Session s;
    ASSERT_EQ(s.run("wait 0.2\nkey back\nwait 1.6\ntap-object PopYes\n"), 0);
    EXPECT_TRUE(s.game().quitRequested());
}

TEST(ShellScenes, PrivacyPanelBlocksTheMenuUntilClosed) {
    Session s;
    ASSERT_EQ(s.run("wait 0.2\ntap-object PrivacyPolicies\nwait 0.1\n"), 0);
    plat::World& w = s.world();
    EXPECT_TRUE(w.find("PolicyPanel")->activeSelf());
    EXPECT_TRUE(w.find("PolicyClose")->activeSelf());
    // Play and rate do not react, and Back does not open the pop-up.
    ASSERT_EQ(s.run("tap 0.4 -0.85\ntap 3.3 -1.75\nkey back\nwait 0.3\nexpect-scene 0\nprint pop\n"), 0);
    EXPECT_TRUE(s.lastPrint()["tweens"].empty());
    EXPECT_TRUE(s.game().headlessDevice()->openedUrls().empty());
    ASSERT_EQ(s.run("tap-object PolicyClose\nwait 0.1\ntap 3.3 -1.75\nwait 0.1\n"), 0);
    EXPECT_FALSE(w.find("PolicyPanel")->activeSelf());
    ASSERT_EQ(s.run(gateAnswer(s) + "wait 0.1\n"), 0) << s.err();
    ASSERT_EQ(s.game().headlessDevice()->openedUrls().size(), 1u);
    EXPECT_NE(s.game().headlessDevice()->openedUrls()[0].find("/store/apps/details?id="), std::string::npos);
}

namespace {

// The words the privacy card shows, in order: every text of the card that is drawn.
std::string cardWords(plat::GameObject& o) {
    if (!o.activeInHierarchy()) return "";
    std::string words;
    if (auto* t = o.getComponent<plat::TextMesh>()) words = t->text() + "\n";
    for (plat::GameObject* c : o.children()) words += cardWords(*c);
    return words;
}

}  // namespace

// The card tells the truth of the launch: the house network's cards send nothing, without a
// network there are no ads, and the fetch of our other games is told only when they are listed.
TEST(ShellScenes, ThePrivacyCardSaysWhatThisLaunchSends) {
    struct Case {
        const char* ads;
        bool promoted;
        const char* says;
        const char* never;
    };
    for (const Case& c : {Case{"house", false, "no advertising ID or anything else is sent", "shows no ads"},
                          Case{"house", true, "no advertising ID or anything else is sent", "shows no ads"},
                          Case{"none", false, "shows no ads", "our own cards"},
                          Case{"none", true, "shows no ads", "our own cards"}}) {
        SCOPED_TRACE(std::string(c.ads) + (c.promoted ? " with our other games" : ""));
        testing_support::PlayOptions o{.ads = c.ads};
        if (c.promoted) {
            std::ifstream in(std::string(AT_ASSETS_DIR) + "/settings/deployment.json");
            nlohmann::json settings = nlohmann::json::parse(in);
            settings["crossPromotion"] = {{{"name", "A"}, {"imageUrl", "https://promo.example/a.png"},
                                           {"textUrl", "https://promo.example/a"}, {"statusUrl", "https://promo.example/s"}}};
            o.settingsFile = testing_support::freshDir("privacy-settings") + "/deployment.json";
            std::ofstream(o.settingsFile) << settings.dump();
        }
        Session s(o);
        ASSERT_TRUE(s.started()) << s.startError();
        ASSERT_EQ(s.run("wait 0.2\ntap-object PrivacyPolicies\nwait 0.1\n"), 0) << s.err();
        const std::string words = cardWords(*s.world().find("PolicyPanel"));
        EXPECT_NE(words.find(c.says), std::string::npos) << words;
        EXPECT_EQ(words.find(c.never), std::string::npos) << words;
        EXPECT_EQ(words.find("receive"), std::string::npos) << "no ad service receives anything\n" << words;
        EXPECT_EQ(words.find("other games") != std::string::npos, c.promoted) << words;
        EXPECT_NE(words.find("Nothing else leaves the device."), std::string::npos);
        EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
    }
}

TEST(ShellScenes, LoadingOpensTheChosenLevelAfterFourSeconds) {
    Session s({.scene = 1});
    ASSERT_EQ(s.run("wait 0.1\ntap-object L1\nwait 0.1\nexpect-scene 2\nprint FillBar\n"), 0) << s.err();
    EXPECT_EQ(s.game().dumpState()["game"]["SelectionJ"], 3);
    plat::World& w = s.world();
    ASSERT_EQ(s.run("wait 1.9\n"), 0);
    EXPECT_NEAR(w.find("FillBar")->getComponent<plat::UIImage>()->fill, 0.5f, 0.02f);
    ASSERT_EQ(s.run("wait 1.95\nexpect-scene 2\nwait 0.1\nexpect-scene 3\n"), 0) << s.err();
}

TEST(ShellScenes, LoadingShowsTheAdCaptionOnlyWithANetwork) {
    Session s({.scene = 2});
    plat::World& w = s.world();
    ASSERT_EQ(s.run("wait 0.05\n"), 0);
    EXPECT_TRUE(w.find("Caption")->getComponent<plat::UIImage>()->enabled());
    EXPECT_FALSE(w.find("CaptionAd")->getComponent<plat::UIImage>()->enabled());
}

// Doors 0.5 s, walk 6 s, pause 1.3 s: the buttons start dropping at 7.8 s and land 0.2 s later.
TEST(ShellScenes, FinalSceneButtonsDropInAfterTheWalkAndCountersReset) {
    Session s({.scene = 13});
    auto& state = s.game();
    ASSERT_EQ(s.run("wait 7.75\nprint Home\n"), 0);
    EXPECT_GT(s.lastPrint()["position"][1].get<float>(), 3.0f) << "still above the view";
    EXPECT_FALSE(s.world().find("CharacterBack")->activeSelf());
    ASSERT_EQ(s.run("wait 0.3\nprint Home\n"), 0);
    EXPECT_FLOAT_EQ(s.lastPrint()["position"][1].get<float>(), -2.1f);
    auto game = state.dumpState()["game"];
    EXPECT_EQ(game["BagsCounter"], 0);
    EXPECT_EQ(game["itemsCounter2"], 0);
    ASSERT_EQ(s.run("tap-object Rate\nwait 0.1\nexpect-scene 1\n"), 0) << s.err();
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

TEST(ShellScenes, FinalSceneHomeGoesToTheMenu) {
    auto r = play("wait 8.6\ntap-object Home\nwait 0.1\nexpect-scene 0\n", {.scene = 13});
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST(ShellScenes, ReturningToTheMenuKeepsOneMusicKeeperPlayingWithoutRestart) {
    Session s;
    ASSERT_EQ(s.run("wait 0.5\ntap-object play\nwait 0.5\nkey back\nwait 0.5\nexpect-scene 0\n"), 0) << s.err();
    plat::World& w = s.world();
    EXPECT_EQ(countNamed(w, "bgS"), 1);
    auto* music = w.find("bgS")->getComponent<plat::AudioSource>();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(w.find("bgS")->survivesLoad());
    ASSERT_EQ(s.run("tap-object play\nwait 0.3\nkey back\nwait 0.3\n"), 0);
    EXPECT_EQ(countNamed(w, "bgS"), 1);
}
