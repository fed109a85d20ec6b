// The cross-promotion buttons of the main menu: the keeper's downloads at launch, the "more
// games" panel, its buttons shown only with their pictures, and a press that asks the
// grown-up gate before the link opens. Played through the headless player, against a server
// on the loopback interface that the test starts, or against the stand-in's table.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "monetisation/cross_promotion.h"
#include "platform/backend/sdl/sdl_picture_decoder.h"
#include "platform/services/headless_device.h"
#include "platform/services/stand_in_web_client.h"
#include "platform/view/ui.h"
#include "state/deployment.h"
#include "support/grown_up.h"
#include "support/levels.h"
#include "support/pictures.h"
#include "support/player.h"
#include "../platform/test_world.h"

using testing_support::asText;
using testing_support::gateAnswer;
using testing_support::Session;

namespace {

// The promoted games on this machine: two good ones and a hostile one.
class PromoServer {
public:
    PromoServer() {
        auto text = [this](const char* path, std::string body) {
            server_.Get(path, [body](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); });
        };
        text("/a/status", "show\n");
        text("/a/link", "https://example.com/games/a?from=airport;x=$(id)|`id`\n");
        text("/b/status", "show");
        text("/b/link", "https://example.com/games/b");
        text("/c/status", "show");
        text("/c/link", "javascript:alert(document.cookie)");
        server_.Get("/a/picture.png", [body = asText(testing_support::pngBytes(300, 300, 0xff6b9a))](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "image/png");
        });
        server_.Get("/b/picture.jpg", [body = asText(testing_support::jpegBytes(320, 200, 0x4cd9a0))](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "image/jpeg");
        });
        server_.Get("/c/picture.png", [body = asText(testing_support::pngClaiming(30000, 30000))](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "image/png");
        });
        server_.Get("/warns.png", [body = asText(testing_support::pngThatWarns(2))](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "image/png");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PromoServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// The game's own settings with these promoted games, written to a file of the test.
std::string settingsWith(const std::vector<game::PromotedGame>& games, bool loopbackHttp) {
    std::ifstream in(std::string(AT_ASSETS_DIR) + "/settings/deployment.json");
    nlohmann::json s = nlohmann::json::parse(in);
    s["crossPromotion"] = nlohmann::json::array();
    for (const auto& g : games)
        s["crossPromotion"].push_back({{"name", g.name}, {"imageUrl", g.imageUrl}, {"textUrl", g.textUrl}, {"statusUrl", g.statusUrl}});
    if (loopbackHttp) s["web"] = {{"testLoopbackHttp", true}};
    const std::string path = testing_support::freshDir("promo-settings") + "/deployment.json";
    std::ofstream(path) << s.dump(2);
    return path;
}

std::vector<game::PromotedGame> servedGames(const PromoServer& server) {
    return {{"A", server.url("/a/picture.png"), server.url("/a/link"), server.url("/a/status")},
            {"B", server.url("/b/picture.jpg"), server.url("/b/link"), server.url("/b/status")},
            {"C", server.url("/c/picture.png"), server.url("/c/link"), server.url("/c/status")}};
}

struct Shown {
    bool picture, pressable, decoration;
};

Shown shownOf(plat::World& w, const std::string& name) {
    plat::GameObject* o = w.find(name);
    if (!o || !o->activeInHierarchy()) return {false, false, false};
    auto* raw = o->getComponent<plat::RawImage>();
    return {raw && raw->enabled() && raw->picture && raw->picture->kind == plat::PictureKind::Pixels,
            o->getComponent<plat::UIButton>()->interactable, o->child(0)->activeSelf()};
}

// Frames until every walk of the keeper has been through the list (10 s at most: the
// answers come from the server's thread in real time, the frames do not wait for them).
bool waitForTheKeeper(Session& s, size_t entries) {
    for (int i = 0; i < 500; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto* m = game::cpManager::Instance();
        size_t settled = 0;
        if (m)
            for (const auto& l : m->_links) settled += !l.shouldShow.empty();
        if (settled == entries && s.world().log().contains("cross-promotion: " + m->_links.back().ImageUrl)) return true;
        if (s.run("wait 0.05\n") != 0) return false;
    }
    return false;
}

// Opens the "more games" panel as a grown-up does: the button, then the gate's digits.
int openMoreGames(Session& s) {
    if (int code = s.run("tap-object MoreGames\nwait 0.1\n")) return code;
    return s.run(gateAnswer(s));
}

}  // namespace

TEST(CrossPromotion, TheMenuShowsServedPicturesAndAPressAsksTheGateBeforeTheLinkOpens) {
    PromoServer server;
    Session s({.settingsFile = settingsWith(servedGames(server), true), .liveWeb = true});
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_TRUE(waitForTheKeeper(s, 3)) << "the keeper's downloads did not finish";
    plat::World& w = s.world();
    const auto& links = game::cpManager::Instance()->_links;
    EXPECT_EQ(links[0].Link, "https://example.com/games/a?from=airport;x=$(id)|`id`");
    EXPECT_EQ(links[0].shouldShow, "show");
    ASSERT_TRUE(links[1].CpTexture);
    EXPECT_EQ(links[1].CpTexture->w, 320);
    EXPECT_TRUE(links[2].Link.empty()) << "a javascript: link is not kept";
    EXPECT_FALSE(links[2].CpTexture) << "a picture claiming 30000 x 30000 is not kept";
    EXPECT_TRUE(w.log().contains("cross-promotion: " + server.url("/c/picture.png") +
                                 ": a picture of 30000 x 30000, more than 2048 x 2048"));

    // The panel opens with the two good games; a tap at once meets the shield, not a game.
    ASSERT_EQ(openMoreGames(s), 0) << s.err();
    ASSERT_EQ(s.run("tap-object Promo1\nwait 0.1\n"), 0) << s.err();
    EXPECT_EQ(w.find("GrownUpGate"), nullptr);
    ASSERT_EQ(s.run("wait 1\nscreenshot " + testing_support::freshDir("promo-shot") + "/panel.png\n"), 0) << s.err();
    for (const char* name : {"Promo1", "Promo2"}) {
        Shown sh = shownOf(w, name);
        EXPECT_TRUE(sh.picture && sh.pressable && sh.decoration) << name;
    }
    Shown hostile = shownOf(w, "Promo3");
    EXPECT_FALSE(hostile.picture || hostile.pressable || hostile.decoration);

    // The hostile one does nothing; a good one asks the gate, and then its link opens as it is.
    auto& opened = s.game().headlessDevice()->openedUrls();
    ASSERT_EQ(s.run("tap-object Promo3\nwait 0.1\n"), 0);
    EXPECT_EQ(w.find("GrownUpGate"), nullptr);
    ASSERT_EQ(s.run("tap-object Promo1\nwait 0.1\n"), 0);
    ASSERT_NE(w.find("GrownUpGate"), nullptr);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(w.log().contains("link is https://example.com/games/a?from=airport;x=$(id)|`id`"));
    ASSERT_EQ(s.run(gateAnswer(s) + "wait 0.1\n"), 0) << s.err();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.com/games/a?from=airport;x=$(id)|`id`");
    // The menu plays on.
    ASSERT_EQ(s.run("tap-object MoreGamesClose\nwait 0.1\ntap-object play\nwait 0.1\nexpect-scene 1\n"), 0) << s.err();
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// What libpng warns of while a promoted game's picture decodes is in the game's log.
TEST(CrossPromotion, APicturesWarningsGoToTheLog) {
    PromoServer server;
    Session s({.settingsFile = settingsWith({{"A", server.url("/warns.png"), server.url("/a/link"), server.url("/a/status")}}, true),
               .liveWeb = true});
    ASSERT_TRUE(s.started()) << s.startError();
    auto picture = [] {
        auto* m = game::cpManager::Instance();
        return m && !m->_links.empty() && m->_links[0].CpTexture;
    };
    for (int i = 0; i < 500 && !picture(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(s.run("wait 0.05\n"), 0);
    }
    EXPECT_TRUE(picture()) << "a picture that warns is still drawn";
    EXPECT_TRUE(s.world().log().contains("picture: a PNG picture warns: gAMA"));
}

TEST(CrossPromotion, WithoutANetworkEveryButtonStaysHiddenAndTheGamePlaysOn) {
    // Nothing listens at these addresses: every request fails at once.
    std::vector<game::PromotedGame> games = {
        {"A", "http://127.0.0.1:1/a.png", "http://127.0.0.1:1/a", "http://127.0.0.1:1/s"},
        {"B", "https://127.0.0.1:1/b.png", "https://127.0.0.1:1/b", "https://127.0.0.1:1/s"}};
    Session s({.settingsFile = settingsWith(games, true), .liveWeb = true});
    ASSERT_TRUE(s.started()) << s.startError();
    for (int i = 0; i < 500 && !s.world().log().contains("cross-promotion: https://127.0.0.1:1/b.png"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(s.run("wait 0.05\n"), 0);
    }
    ASSERT_TRUE(s.world().log().contains("cross-promotion: https://127.0.0.1:1/b.png"));
    ASSERT_EQ(openMoreGames(s), 0) << s.err();
    ASSERT_EQ(s.run("wait 1.2\ntap-object Promo1\ntap-object Promo2\nwait 0.1\n"), 0) << s.err();
    for (const char* name : {"Promo1", "Promo2", "Promo3"}) {
        Shown sh = shownOf(s.world(), name);
        EXPECT_FALSE(sh.picture || sh.pressable || sh.decoration) << name;
    }
    EXPECT_FALSE(s.world().find("Promo3")->activeSelf()) << "no third game in the settings";
    EXPECT_EQ(s.world().find("GrownUpGate"), nullptr);
    EXPECT_TRUE(s.game().headlessDevice()->openedUrls().empty());
    ASSERT_EQ(s.run("tap-object MoreGamesClose\nwait 0.1\ntap-object play\nwait 0.1\nexpect-scene 1\n"), 0) << s.err();
}

TEST(CrossPromotion, RemovedAdsHideEveryButtonAndTheMoreGamesButton) {
    std::vector<game::PromotedGame> games = {{"A", "https://promo.example/a.png", "https://promo.example/a", "https://promo.example/s"}};
    Session s({.dataDir = testing_support::dataDirWith("promo-noads", {{"removeads", 1}}),
               .settingsFile = settingsWith(games, false)});
    ASSERT_TRUE(s.started()) << s.startError();
    s.game().standInWeb()->answer("https://promo.example/a.png", 200, asText(testing_support::pngBytes(8, 8, 0)));
    ASSERT_EQ(s.run("wait 0.3\n"), 0);
    plat::World& w = s.world();
    EXPECT_FALSE(w.find("MoreGames")->activeSelf());
    // Even opened by hand, the panel's buttons hide themselves.
    w.find("MoreGamesPanel")->setActive(true);
    ASSERT_EQ(s.run("wait 0.1\n"), 0);
    for (const char* name : {"Promo1", "Promo2", "Promo3"}) EXPECT_FALSE(w.find(name)->activeSelf()) << name;
    // The keeper also loads scenes by their names.
    ASSERT_NE(game::cpManager::Instance(), nullptr);
    game::cpManager::Instance()->loadScene("SelectionS");
    ASSERT_EQ(s.run("wait 0.1\nexpect-scene 1\n"), 0) << s.err();
}

// Two buttons of the same game in a scene built in code: the first to start fetches the
// picture itself; one that starts once the picture is there shows it at once, asking nothing.
TEST(CrossPromotion, ALaterButtonOfTheSameGameShowsThePictureAtOnce) {
    testing_support::TestWorld tw;
    plat::sdl::SdlPictureDecoder decoder;
    plat::StandInWebClient web(tw.world.mainQueue(), &decoder);
    plat::World world(plat::Services{&tw.log, &tw.prefs, &tw.device, &tw.audio, &tw.world.mainQueue(), &web});
    game::Deployment d;
    d.crossPromotion = {{"A", "https://promo.example/a.png", "https://promo.example/a", "https://promo.example/s"}};
    world.provide(&d);
    web.answer("https://promo.example/a.png", 200, asText(testing_support::pngBytes(8, 8, 0x00ff00)));
    web.answer("https://promo.example/a", 200, "https://example.com/a");
    world.create("cpManager").addComponent<game::cpManager>();
    auto button = [&](const char* name) -> plat::GameObject& {
        plat::GameObject& o = world.create(name);
        auto* raw = o.addComponent<plat::RawImage>();
        auto box = std::make_shared<plat::Picture>();
        box->w = box->h = 2;
        raw->picture = box;
        o.addComponent<plat::UIButton>();
        world.create(std::string(name) + "Frame", &o);
        auto* cp = o.addComponent<game::LoadCp>();
        cp->CpID = 0;
        cp->YourRawImage = o.handle();
        return o;
    };
    plat::GameObject& first = button("First");
    plat::GameObject& later = button("Later");
    later.setActive(false);
    auto frame = [&] { world.frame(1.0 / 60.0, {}); };
    frame();  // the keeper and the first button start and ask
    const auto asked = web.asked();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "https://promo.example/a.png"), 2) << "the keeper's and the first button's";
    frame();
    EXPECT_TRUE(first.getComponent<plat::RawImage>()->enabled());
    EXPECT_TRUE(first.getComponent<plat::UIButton>()->interactable);
    later.setActive(true);
    frame();
    EXPECT_TRUE(later.getComponent<plat::RawImage>()->enabled());
    EXPECT_TRUE(later.getComponent<plat::UIButton>()->interactable);
    EXPECT_EQ(later.getComponent<game::LoadCp>()->link, "https://example.com/a");
    EXPECT_EQ(web.asked().size(), asked.size()) << "the later button asked nothing";
}

// Links that are no UTF-8 or longer than 2 KiB are refused; the log holds only a capped,
// escaped piece of what came.
TEST(CrossPromotion, ALinkThatIsNoUtf8OrOver2KiBIsRefusedAndLoggedCapped) {
    testing_support::TestWorld tw;
    plat::StandInWebClient web(tw.world.mainQueue());
    plat::World world(plat::Services{&tw.log, &tw.prefs, &tw.device, &tw.audio, &tw.world.mainQueue(), &web});
    game::Deployment d;
    const std::string longest = "https://example.com/" + std::string(2028, 'a');
    const std::string links[] = {longest, longest + "a", "https://example.com/\xff\x1b[2J"};
    for (int i = 0; i < 3; ++i) {
        const std::string at = "https://promo.example/" + std::to_string(i);
        d.crossPromotion.push_back({"G", at + ".png", at + "/link", at + "/status"});
        web.answer(at + "/link", 200, links[i]);
    }
    world.provide(&d);
    world.create("cpManager").addComponent<game::cpManager>();
    for (int i = 0; i < 5; ++i) world.frame(1.0 / 60.0, {});
    const auto& kept = game::cpManager::Instance()->_links;
    EXPECT_EQ(kept[0].Link, longest);
    EXPECT_EQ(kept[1].Link, "");
    EXPECT_EQ(kept[2].Link, "");
    EXPECT_TRUE(tw.log.contains("https://promo.example/1/link: a link longer than 2048 bytes: \"https://example.com/aaa"));
    EXPECT_TRUE(tw.log.contains("https://promo.example/2/link: a link not valid UTF-8: \"https://example.com/\\xff\\x1b[2J\""));
    for (const std::string& line : tw.log.lines()) EXPECT_LT(line.size(), 400u) << line.substr(0, 100);
}

TEST(CrossPromotion, ThePanelsShieldGoesAgain0_95SecondsAfterEachOpening) {
    std::vector<game::PromotedGame> games = {{"A", "https://promo.example/a.png", "https://promo.example/a", "https://promo.example/s"}};
    Session s({.settingsFile = settingsWith(games, false)});
    ASSERT_TRUE(s.started()) << s.startError();
    plat::World& w = s.world();
    ASSERT_EQ(s.run("wait 0.2\n"), 0);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_EQ(openMoreGames(s), 0) << s.err();
        const double opened = w.sceneTime();
        while (w.sceneTime() < opened + 0.93) ASSERT_EQ(s.run("wait 0.01\n"), 0);
        EXPECT_TRUE(w.find("MoreGamesShield")->activeSelf());
        while (w.sceneTime() < opened + 0.97) ASSERT_EQ(s.run("wait 0.01\n"), 0);
        EXPECT_FALSE(w.find("MoreGamesShield")->activeSelf());
        ASSERT_EQ(s.run("tap-object MoreGamesClose\nwait 0.1\n"), 0) << s.err();
        EXPECT_FALSE(w.find("MoreGamesPanel")->activeSelf());
    }
}

// The panel is for grown-ups, like every link out: the button only asks the gate, a wrong
// digit or the close button leaves the panel shut, and Back does nothing while the card is
// up. The button and the panel say "Ad", as every promotion in the game does.
TEST(CrossPromotion, TheMoreGamesPanelOpensOnlyBehindTheGateAndSaysAd) {
    std::vector<game::PromotedGame> games = {{"A", "https://promo.example/a.png", "https://promo.example/a", "https://promo.example/s"}};
    Session s({.settingsFile = settingsWith(games, false)});
    ASSERT_TRUE(s.started()) << s.startError();
    plat::World& w = s.world();
    ASSERT_EQ(s.run("wait 0.2\n"), 0);
    EXPECT_TRUE(w.find("MoreGamesAdTag")->activeInHierarchy());
    auto panelOpen = [&] { return w.find("MoreGamesPanel")->activeSelf(); };

    ASSERT_EQ(s.run("tap-object MoreGames\nwait 0.1\n"), 0) << s.err();
    EXPECT_FALSE(panelOpen()) << "one tap of a child opens nothing";
    ASSERT_NE(w.find("GrownUpGate"), nullptr);
    ASSERT_EQ(s.run("key back\nwait 1.6\nprint pop\n"), 0) << s.err();
    EXPECT_TRUE(s.lastPrint()["tweens"].empty()) << "the exit pop-up stays away behind the card";
    const std::string digits = testing_support::gateDigits(s);
    ASSERT_EQ(digits.size(), 3u);
    char wrong = '1';
    while (digits.find(wrong) != std::string::npos) ++wrong;
    ASSERT_EQ(s.run(std::string("tap-object GateDigit") + wrong + "\nwait 0.5\n"), 0) << s.err();
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(w.find("GrownUpGate"), nullptr);
    ASSERT_EQ(s.run("tap-object MoreGames\nwait 0.1\ntap-object GateClose\nwait 0.5\n"), 0) << s.err();
    EXPECT_FALSE(panelOpen());

    ASSERT_EQ(openMoreGames(s), 0) << s.err();
    EXPECT_TRUE(panelOpen());
    EXPECT_TRUE(w.find("MoreGamesPanelAdTag")->activeInHierarchy());
    ASSERT_EQ(s.run("wait 1\ntap-object MoreGamesClose\nwait 0.1\ntap-object play\nwait 0.1\nexpect-scene 1\n"), 0) << s.err();
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}
