/*
 * Checks which addresses a device may open, how text from outside is escaped for the log, and how
 * the two device classes act on requests. The address rules are tested first as plain functions;
 * the devices then apply them in openUrl, the headless one by recording the outcome and the
 * desktop one by running an opener program. The opener is a small shell script written into a
 * temporary folder, which leaves its arguments in a file for the test to read. Network
 * reachability is worked out from interface lists built by hand, so the result does not depend on
 * the machine's own network.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/desktop_device.h"
#include "platform/services/headless_device.h"
#include "platform/services/web_address.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using plat::Reachability;

namespace {

// The scheme matches in either case, but nothing is trimmed: a leading space or a trailing newline
// refuses the whole address.
TEST(WebAddress, OnlyHttpAndHttpsWithAHost) {
    // The entry with an embedded NUL gives its length, 22 (20 for the address, then the NUL and
    // the x), because a plain literal would end at the NUL and pass as a good address.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.com/a?b=c", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/store/apps/details?id=a.b.c", true},
        {"https://example.com/$(touch${IFS}x);`id`|&", true},  // odd, but never reaches a shell
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;end", false},
        {"ftp://example.com", false},
        {"http://x y", false},
        {"https://example.com/\n", false},
        {"https://example.com/\t", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://example.com/\x7f", false},
        {"http://", false},
        {"https:///etc/passwd", false},
        {"http:example.com", false},
        {" https://example.com", false},
        {"", false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(plat::isWebAddress(url), ok) << url;
}

// A link from outside is well-formed UTF-8 of at most 2 KiB; what the log shows of any text
// from outside is capped, never cut inside a character, and shows what could mislead a reader
// as escapes.
TEST(WebAddress, LinksAreValidUtf8OfAtMost2KiBAndTheLogSeesThemEscaped) {
    // These 20 bytes count towards the limit, so the longest accepted link below is padded with
    // 2028 letters and the first refused one with 2029.
    const std::string base = "https://example.com/";
    const struct {
        const char* what;
        std::string url;
        const char* why;  // empty: a link
    } links[] = {
        {"2048 bytes", base + std::string(2048 - base.size(), 'a'), ""},
        {"2049 bytes", base + std::string(2049 - base.size(), 'a'), "longer than 2048 bytes"},
        {"a whole character", base + "caf\xc3\xa9", ""},
        {"a stray byte", base + "\xff", "not valid UTF-8"},
        {"a character cut short", base + "caf\xc3", "not valid UTF-8"},
        {"an overlong slash", base + "\xc0\xaf", "not valid UTF-8"},
        {"a surrogate", base + "\xed\xa0\x80", "not valid UTF-8"},
        {"a C1 control", base + "\xc2\x85", "not an https address"},
        {"a right-to-left override", base + "\xe2\x80\xae" "gpj.exe", "not an https address"},
        {"plain http", "http://example.com/", "not an https address"},
    };
    for (const auto& c : links) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plat::whyNotALink(c.url), c.why);
        // Both functions must agree: an address is accepted exactly when there is no reason
        // against it.
        EXPECT_EQ(plat::isHttpsAddress(c.url), std::string(c.why).empty());
    }
    const std::pair<std::string, std::string> logged[] = {
        {"a\nb\x7f", "a\\x0ab\\x7f"},
        {"\xff\xc3", "\\xff\\xc3"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"x\xe2\x80\xaey\xc2\x85", "x\\u{202e}y\\u{0085}"},
        {std::string(199, 'a') + "\xc3\xa9\xc3\xa9", std::string(199, 'a') + "\xc3\xa9..."},
        {std::string(5000, 'a'), std::string(200, 'a') + "..."},
    };
    for (const auto& [text, shown] : logged) EXPECT_EQ(plat::loggableAddress(text), shown);
}

TEST(HeadlessDevice, RecordsWhatItIsAsked) {
    plat::HeadlessDevice d;
    EXPECT_EQ(d.reachability(), Reachability::NotReachable);
    EXPECT_EQ(d.orientation(), plat::Orientation::Auto);
    EXPECT_TRUE(d.cursorVisible());

    d.setOrientation(plat::Orientation::LandscapeLeft);
    d.setFullScreen(true);
    d.vibrate();
    d.vibrate();
    d.setCursorVisible(false);
    d.setReachability(Reachability::ViaLocalArea);
    EXPECT_TRUE(d.openUrl("https://example.com/a?b=c"));
    // A refused address returns false and goes to a list of its own, so the opened list further
    // down holds just the one good address.
    EXPECT_FALSE(d.openUrl("file:///etc/passwd"));
    EXPECT_FALSE(d.openUrl("javascript:alert(1)"));
    EXPECT_FALSE(d.openUrl("http://x y"));
    EXPECT_FALSE(d.quitRequested());
    d.quit();

    EXPECT_EQ(d.orientation(), plat::Orientation::LandscapeLeft);
    EXPECT_TRUE(d.fullScreen());
    EXPECT_EQ(d.vibrateCount(), 2);
    EXPECT_FALSE(d.cursorVisible());
    EXPECT_EQ(d.reachability(), Reachability::ViaLocalArea);
    EXPECT_EQ(d.openedUrls(), std::vector<std::string>{"https://example.com/a?b=c"});
    EXPECT_EQ(d.refusedUrls().size(), 3u);
    EXPECT_TRUE(d.quitRequested());
}

TEST(DesktopDevice, WindowCallbacksRunOnChange) {
    // No address is opened here, so the opener command is not used.
    plat::DesktopDevice d("true");
    std::vector<bool> full, cursor;
    d.onFullScreen = [&](bool on) { full.push_back(on); };
    d.onCursorVisible = [&](bool on) { cursor.push_back(on); };
    d.setFullScreen(true);
    d.setFullScreen(true);
    d.setFullScreen(false);
    d.setCursorVisible(false);
    d.setCursorVisible(false);
    // Setting a value already held calls nothing: true, true, false reports just true and false.
    // The cursor starts visible, so hiding it twice reports once.
    EXPECT_EQ(full, (std::vector<bool>{true, false}));
    EXPECT_EQ(cursor, std::vector<bool>{false});
    EXPECT_FALSE(d.fullScreen());
    EXPECT_FALSE(d.cursorVisible());
}

// The opener gets the address as its single argument, exactly as given: nothing in it is
// read by a shell.
TEST(DesktopDevice, OpenerGetsTheAddressAsOneArgument) {
    const testing_support::TempDir made("device-test");
    const fs::path root = made.path();
    const fs::path script = root / "opener";
    const fs::path out = root / "args";
    const fs::path pwned = root / "pwned";
    {
        std::ofstream s(script);
        // The script writes the argument count and the first argument to a .part file, then
        // renames it. The test waits for the final name to exist, so it cannot read a half-written
        // file.
        s << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out.string() << ".part'\n"
          << "mv '" << out.string() << ".part' '" << out.string() << "'\n";
    }
    // A newly written file is not executable. The stream was closed by the scope above, so the
    // script is complete before it can run.
    fs::permissions(script, fs::perms::owner_all);

    plat::DesktopDevice d(script.string());
    // Either substitution would create the pwned file if a shell expanded it. ${IFS} stands in for
    // the space that touch needs, since an address with a real space is refused before reaching
    // the opener.
    const std::string url = "https://example.com/?q=$(touch${IFS}" + pwned.string() + ");`touch${IFS}" +
                            pwned.string() + "`";
    EXPECT_FALSE(d.openUrl("file:///etc/passwd"));
    EXPECT_FALSE(d.openUrl("http://x y"));
    EXPECT_FALSE(fs::exists(out));  // the opener never ran for a refused address
    ASSERT_TRUE(d.openUrl(url)) << d.lastError();

    // The opener runs as a separate process, so its output may come after openUrl returns. The
    // wait ends after about 5 seconds; with no file the text read is empty and the comparison
    // below fails.
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "1|" + url);
    EXPECT_FALSE(fs::exists(pwned));

    plat::DesktopDevice missing((root / "no-such-opener").string());
    // A program that cannot be started must be reported by openUrl itself, with its name in the
    // error.
    EXPECT_FALSE(missing.openUrl("https://example.com/"));
    EXPECT_NE(missing.lastError().find("no-such-opener"), std::string::npos);
}

TEST(DesktopDevice, ReachabilityFromInterfaces) {
    auto v4 = [](const char* text) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, text, &a.sin_addr);
        return a;
    };
    auto v6 = [](const char* text) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        inet_pton(AF_INET6, text, &a.sin6_addr);
        return a;
    };
    // The interface entries below hold pointers to these addresses, not copies, so they must
    // outlive the cases.
    sockaddr_in lo4 = v4("127.0.0.1"), lan4 = v4("192.168.1.20"), auto4 = v4("169.254.3.4");
    sockaddr_in6 lo6 = v6("::1"), link6 = v6("fe80::1"), global6 = v6("2001:db8::5");
    // A link-layer entry, as Linux lists for an interface whether or not it has an IP address; it
    // must not count as a connection.
    sockaddr packet{};
    packet.sa_family = AF_PACKET;

    auto iface = [](const char* name, unsigned flags, const void* addr) {
        ifaddrs i{};
        i.ifa_name = const_cast<char*>(name);
        i.ifa_flags = flags;
        i.ifa_addr = static_cast<sockaddr*>(const_cast<void*>(addr));
        return i;
    };
    const unsigned up = IFF_UP | IFF_RUNNING;
    struct Case {
        const char* name;
        std::vector<ifaddrs> list;
        Reachability want;
    };
    // The global v6 case puts a link-local address first, so the search has to go on past an
    // address that does not count.
    std::vector<Case> cases = {
        {"nothing", {}, Reachability::NotReachable},
        {"loopback only", {iface("lo", up | IFF_LOOPBACK, &lo4), iface("lo", up | IFF_LOOPBACK, &lo6)},
         Reachability::NotReachable},
        {"lan up", {iface("lo", up | IFF_LOOPBACK, &lo4), iface("eth0", up, &lan4)}, Reachability::ViaLocalArea},
        {"lan down", {iface("eth0", 0, &lan4)}, Reachability::NotReachable},
        {"no address", {iface("eth0", up, &packet), iface("wl0", up, nullptr)}, Reachability::NotReachable},
        {"link-local only", {iface("eth0", up, &auto4), iface("eth0", up, &link6)}, Reachability::NotReachable},
        {"global v6", {iface("eth0", up, &link6), iface("eth0", up, &global6)}, Reachability::ViaLocalArea},
    };
    for (auto& c : cases) {
        // The entries are linked only now, because building the vectors copies them and earlier
        // pointers would lead to the old copies. The last ifa_next stays null from its
        // initialisation, and writing i + 1 < size avoids the wrap-around that size - 1 would give
        // for the empty list.
        for (size_t i = 0; i + 1 < c.list.size(); ++i) c.list[i].ifa_next = &c.list[i + 1];
        EXPECT_EQ(plat::reachabilityOf(c.list.empty() ? nullptr : &c.list[0]), c.want) << c.name;
    }
}

}  // namespace
