// The grown-up gate in front of every link out of the game, played on the main menu's rate
// button through the headless player, and the links it refuses to pass on at all.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "interaction/grown_up_gate.h"
#include "platform/services/headless_device.h"
#include "state/deployment.h"
#include "support/grown_up.h"
#include "support/player.h"
#include "../platform/test_world.h"

using testing_support::gateAnswer;
using testing_support::gateDigits;
using testing_support::Session;

namespace {

// The reference is to the device's own list, so it must not be kept beyond the session.
const std::vector<std::string>& opened(Session& s) { return s.game().headlessDevice()->openedUrls(); }

bool gateShown(Session& s) { return s.world().find("GrownUpGate") != nullptr; }

}  // namespace

TEST(GrownUpGate, TheRateButtonOpensTheStorePageOnlyAfterTheRightDigits) {
    Session s;
    ASSERT_EQ(s.run("wait 0.2\ntap-object rate\nwait 0.1\nprint GateTitle\n"), 0) << s.err();
    ASSERT_TRUE(gateShown(s));
    EXPECT_TRUE(opened(s).empty());
    const std::string digits = gateDigits(s);
    // Stops the test here, because the steps below index digits[0] to digits[2].
    ASSERT_EQ(digits.size(), 3u) << "the instruction is read with print";
    // Behind the card nothing reacts: play and Back.
    ASSERT_EQ(s.run("tap -4.8 -2.5\nkey back\nwait 1.6\nexpect-scene 0\nprint pop\n"), 0) << s.err();
    EXPECT_TRUE(s.lastPrint()["tweens"].empty()) << "the exit pop-up stays away";
    ASSERT_TRUE(gateShown(s));
    // Two right digits open nothing yet; the third opens the page and closes the card.
    ASSERT_EQ(s.run(std::string("tap-object GateDigit") + digits[0] + "\ntap-object GateDigit" + digits[1] + "\n"), 0);
    EXPECT_TRUE(opened(s).empty());
    ASSERT_EQ(s.run(std::string("tap-object GateDigit") + digits[2] + "\nwait 0.1\n"), 0);
    ASSERT_EQ(opened(s).size(), 1u);
    // The expected address comes from the world's deployment settings, so a changed store page
    // needs no change here.
    EXPECT_EQ(opened(s)[0], game::deployment(s.world()).store.page);
    EXPECT_FALSE(gateShown(s));
    // The message is only evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// All four ways of closing run in one session, so each round after the first also shows that the
// rate button brings the card back after the previous close.
TEST(GrownUpGate, AWrongDigitOrTheCloseButtonClosesTheCardWithAFreshInstructionNextTime) {
    Session s;
    ASSERT_EQ(s.run("wait 0.2\n"), 0);
    // Empty at first, so the first round's comparison passes with any three digits; later rounds
    // compare with the round just before.
    std::string last;
    for (const char* how : {"wrong first", "wrong last", "close", "close after two"}) {
        SCOPED_TRACE(how);
        ASSERT_EQ(s.run("tap-object rate\nwait 0.1\n"), 0) << s.err();
        const std::string digits = gateDigits(s);
        ASSERT_EQ(digits.size(), 3u);
        EXPECT_NE(digits, last) << "a fresh instruction every time";
        last = digits;
        // Finds the lowest digit from 1 up that the instruction does not use: for "124" it tries 1
        // and 2 and stops at 3. Three digits can rule out at most three candidates, so it never
        // gets past 4.
        char wrong = '1';
        while (digits.find(wrong) != std::string::npos) ++wrong;
        const std::string tap = "tap-object GateDigit";
        std::string script;
        // A single wrong digit has to close the card at once, without waiting for a third tap.
        if (std::string(how) == "wrong first") script = tap + wrong + "\n";
        if (std::string(how) == "wrong last") script = tap + digits[0] + "\n" + tap + digits[1] + "\n" + tap + wrong + "\n";
        if (std::string(how) == "close") script = "tap-object GateClose\n";
        if (std::string(how) == "close after two") script = tap + digits[0] + "\n" + tap + digits[1] + "\ntap-object GateClose\n";
        ASSERT_EQ(s.run(script + "wait 0.1\n"), 0) << s.err();
        EXPECT_FALSE(gateShown(s));
        // The list covers the whole session, so this also catches a page opened late by an earlier
        // round.
        EXPECT_TRUE(opened(s).empty());
    }
    // The menu plays on.
    ASSERT_EQ(s.run("tap-object play\nwait 0.1\nexpect-scene 1\n"), 0) << s.err();
}

TEST(GrownUpGate, SwitchedOffInTheSettingsTheLinkOpensAtOnce) {
    const std::string dir = testing_support::freshDir("gate-off");
    // Starts from the real settings and changes one key, so the gate switch is the only
    // difference.
    std::ifstream in(std::string(AT_ASSETS_DIR) + "/settings/deployment.json");
    nlohmann::json settings = nlohmann::json::parse(in);
    settings["grownUpGate"] = false;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the session reads it.
    std::ofstream(dir + "/deployment.json") << settings.dump();
    Session s({.settingsFile = dir + "/deployment.json"});
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_EQ(s.run("wait 0.2\ntap-object rate\nwait 0.1\n"), 0) << s.err();
    EXPECT_FALSE(gateShown(s));
    EXPECT_EQ(opened(s).size(), 1u);
}

TEST(GrownUpGate, OnlyHttpsAddressesLeaveTheGameAndOthersNeverReachTheDevice) {
    testing_support::TestWorld tw;
    game::Deployment off;
    off.grownUpGate = false;  // so that a link let through would open at once
    tw.world.provide(&off);
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "intent://scan/#Intent;scheme=zxing;end",
                            "data:text/html,<b>hi</b>", "/store/apps/details?id=x", "http://example.com/plain",
                            "https://exa\nmple.com/", "https://example.com/a b", "https:///no-host", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(game::linkOut(tw.world, bad));
        // Runs a frame before looking, so that a card or page that appears only on the next update
        // is noticed too.
        tw.frame();
        EXPECT_EQ(tw.world.find("GrownUpGate"), nullptr);
    }
    EXPECT_TRUE(tw.device.openedUrls().empty());
    // An address the device itself turned down would be listed here, so both lists must be empty
    // to show it was never asked.
    EXPECT_TRUE(tw.device.refusedUrls().empty()) << "refused before the device";
    // The doubled backslash makes the expected text a literal \x0a: the line break in the address
    // is logged in escaped form.
    EXPECT_TRUE(tw.log.contains("refused to open a link that is not an https address: \"https://exa\\x0ample.com/\""));
    // Characters special to a shell are legal here and must arrive unchanged, neither cut nor
    // escaped.
    EXPECT_TRUE(game::linkOut(tw.world, "https://example.com/game?a=1;b=$(id)&c=`id`|x"));
    EXPECT_EQ(tw.device.openedUrls(), std::vector<std::string>{"https://example.com/game?a=1;b=$(id)&c=`id`|x"});
}
