// The data dir as a hostile or unlucky machine leaves it: links, FIFOs, a stale lock, broken
// house ads. In every case the game starts and plays, writes nothing outside its data dir,
// and every key stored before is still there at the next start.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "platform/services/file_prefs.h"
#include "support/player.h"

namespace fs = std::filesystem;
using testing_support::Session;

namespace {

// Runs the game over folders prepared with one obstacle per table entry and checks what is left
// afterwards. The test stores the keys below, lets the case plant its link, FIFO, text or file,
// then plays a short session and calls the case's own check while that session is still open. Once
// it has closed, the outside folder is examined and the preferences are read again by a fresh
// store. The order matters: the keys go in before the obstacle, and the last reading needs the
// session gone.
const std::map<std::string, int> kStored{{"L2", 1}, {"L3", 1}, {"musicOff", 1}};

// Gives an empty string when the file cannot be opened, so a missing file fails a comparison with
// expected text instead of throwing.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Place {
    fs::path data, assets, outside;
    fs::path kept() const { return outside / "kept.txt"; }  // a file of someone else's
};

// `make` runs before the session starts, `check` during it; an empty `check` is skipped.
struct Case {
    const char* what;
    std::function<void(const Place&)> make;
    std::string warns;  // in one warning of the start, said once; empty: no warning expected
    std::string ads;    // --ads
    std::function<void(const Place&, Session&)> check;
};
// GoogleTest finds this by argument lookup and prints the case's name in failures instead of its
// raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

void link(const fs::path& target, const fs::path& at) { fs::create_symlink(target, at); }

// A second game on the same data dir is refused while the first plays.
void secondIsRefused(const Place& p, Session&) {
    // Both sessions live in this one process, so the lock has to conflict inside a process too; a
    // POSIX fcntl record lock would not.
    Session second({.dataDir = p.data.string()});
    EXPECT_FALSE(second.started());
    EXPECT_NE(second.startError().find("already running with the data dir"), std::string::npos) << second.startError();
}

// Opening a FIFO for only reading or only writing normally blocks until the other end is opened,
// so in the FIFO cases a careless open would show as a hang.
const Case kCases[] = {
    {"lock file a link to another file", [](const Place& p) { link(p.kept(), p.data / "airport-trip.lock"); },
     "airport-trip.lock: is a symbolic link, not a regular file", "", secondIsRefused},
    {"lock file a dangling link",
     [](const Place& p) { link(p.outside / "made-through-the-link", p.data / "airport-trip.lock"); },
     "airport-trip.lock: is a symbolic link to nothing", "", secondIsRefused},
    {"lock file a FIFO", [](const Place& p) { ASSERT_EQ(::mkfifo((p.data / "airport-trip.lock").c_str(), 0600), 0); },
     "airport-trip.lock: is a FIFO", "", secondIsRefused},
    {"stale lock text naming process 1", [](const Place& p) { std::ofstream(p.data / "airport-trip.lock") << "1\n"; }, "",
     "",
     [](const Place& p, Session&) {
         // Process 1 exists on a running Unix system, so a start that trusted the number in the
         // file would refuse here; instead the text is replaced by this process's own number.
         EXPECT_EQ(readAll(p.data / "airport-trip.lock"), std::to_string(::getpid()) + "\n");
         // Held, the file made to say "1" again: a refused start names no process that is
         // not this game.
         std::ofstream(p.data / "airport-trip.lock") << "1\n";
         Session second({.dataDir = p.data.string()});
         EXPECT_FALSE(second.started());
         EXPECT_EQ(second.startError().find("process"), std::string::npos) << second.startError();
     }},
    {"analytics a link to another file", [](const Place& p) { link(p.kept(), p.data / "analytics.jsonl"); }, "", "",
     [](const Place&, Session& s) {
         EXPECT_TRUE(s.world().log().contains("analytics.jsonl: is a symbolic link")) << "said in the debug log";
     }},
    {"analytics a FIFO", [](const Place& p) { ASSERT_EQ(::mkfifo((p.data / "analytics.jsonl").c_str(), 0600), 0); }, "",
     "", [](const Place&, Session& s) { EXPECT_TRUE(s.world().log().contains("analytics.jsonl: is a FIFO")); }},
    {"older analytics a link to another file", [](const Place& p) {
         link(p.kept(), p.data / "analytics.1.jsonl");
         std::ofstream big(p.data / "analytics.jsonl");
         // 600u << 10 is 614,400 spaces, 614,401 bytes with the newline. The check then wants a
         // regular file under the older name, and symlink_status does not follow links, so the
         // planted link must have been replaced.
         big << std::string(600u << 10, ' ') << "\n";
     },
     "", "", [](const Place& p, Session&) { EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p.data / "analytics.1.jsonl"))); }},
    {"broken house ads",
     [](const Place& p) { std::ofstream(p.assets / "ads" / "house.json", std::ios::trunc) << "{\"cards\": [ {\"name\": "; },
     "the house ads are off: ", "house",
     [](const Place& p, Session& s) {
         EXPECT_NE(s.warnings().front().find((p.assets / "ads" / "house.json").string()), std::string::npos);
         EXPECT_EQ(s.game().dumpState()["ads"]["network"], "none");
     }},
};

class DataDir : public ::testing::TestWithParam<Case> {};

TEST_P(DataDir, GamePlaysWritesNothingOutsideAndKeepsEveryStoredKey) {
    const Case& c = GetParam();
    Place p{testing_support::freshDir("data"), testing_support::freshDir("assets"), testing_support::freshDir("outside")};
    // A private copy, so that a case can break house.json without touching the real assets.
    fs::copy(AT_ASSETS_DIR, p.assets, fs::copy_options::recursive);
    {
        plat::FilePrefs before(p.data.string());
        for (const auto& [k, v] : kStored) ASSERT_TRUE(before.setInt(k, v));
    }
    std::ofstream(p.kept()) << "not the game's\n";
    c.make(p);
    {
        // The inner block closes the session before the checks below, so what it writes while
        // closing is covered as well.
        Session s({.assetsDir = p.assets.string(), .dataDir = p.data.string(), .ads = c.ads});
        ASSERT_TRUE(s.started()) << s.startError();
        // To level selection and back: an analytics event, a scene load, the menu again.
        ASSERT_EQ(s.run("wait 0.3\nexpect-scene 0\ntap-object play\nwait 0.3\nexpect-scene 1\nkey back\nwait 0.3\nexpect-scene 0\n"), 0)
            << s.err();
        int told = 0;
        // An empty string is found in any text, so without the first test a case that expects no
        // warning would count them all.
        for (const std::string& w : s.warnings()) told += !c.warns.empty() && w.find(c.warns) != std::string::npos;
        if (c.warns.empty()) EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
        else EXPECT_EQ(told, 1) << (s.warnings().empty() ? std::string("no warning") : s.warnings().front());
        if (c.check) c.check(p, s);
    }
    EXPECT_EQ(readAll(p.kept()), "not the game's\n");
    std::vector<std::string> outside;
    for (const auto& e : fs::directory_iterator(p.outside)) outside.push_back(e.path().filename().string());
    EXPECT_LE(outside.size(), 2u) << "nothing made outside the data dir";
    // Opening a dangling link with permission to create makes its target, which is how this file
    // would appear.
    EXPECT_FALSE(fs::exists(p.outside / "made-through-the-link"));

    plat::FilePrefs next(p.data.string());
    EXPECT_EQ(next.loadError(), "");
    // The default of -1 tells a lost key from a stored one, as the stored values are all 1.
    for (const auto& [k, v] : kStored) EXPECT_EQ(next.getInt(k, -1), v) << k;
}

// GoogleTest takes only letters, digits and underscores here, so "lock file a FIFO" becomes
// "lock_file_a_FIFO". Names must stay unique after that change.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string n = info.param.what;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Hostile, DataDir, ::testing::ValuesIn(kCases), caseName);

}  // namespace
