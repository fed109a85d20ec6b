#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/file_prefs.h"
#include "support/plain_user.h"

namespace fs = std::filesystem;
using plat::FilePrefs;

namespace {

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

class FilePrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        dir_ = root_ / "data";
        file_ = dir_ / "prefs.json";
    }
    void TearDown() override { fs::remove_all(root_); }

    std::vector<fs::path> filesStartingWith(const std::string& prefix) const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
        return out;
    }

    fs::path root_, dir_, file_;
};

TEST_F(FilePrefsTest, ValuesSurviveReopenWithAwkwardKeys) {
    const std::vector<std::pair<std::string, int>> values = {
        {"L2", 1},          {"removeads", 0},       {"", 7},
        {"quote\"d", -1},   {"back\\slash", INT_MAX}, {"new\nline\ttab", INT_MIN},
        {"\x01\x1f", 3},    {"caf\xc3\xa9 \xe2\x9c\x88", 4},
    };
    {
        FilePrefs prefs(dir_.string());  // the dir does not exist yet
        EXPECT_EQ(prefs.loadError(), "");
        EXPECT_EQ(prefs.getInt("L2"), 0);
        EXPECT_EQ(prefs.getInt("L2", 5), 5);
        EXPECT_FALSE(prefs.hasKey("L2"));
        for (const auto& [k, v] : values) ASSERT_TRUE(prefs.setInt(k, v)) << prefs.lastError();
        ASSERT_TRUE(prefs.setInt("L2", 1));  // again, same value
    }
    FilePrefs again(dir_.string());
    EXPECT_EQ(again.loadError(), "");
    EXPECT_EQ(again.all(), (std::map<std::string, int>(values.begin(), values.end())));
    EXPECT_TRUE(again.hasKey("removeads"));
    EXPECT_EQ(again.getInt("L3"), 0);
    EXPECT_TRUE(filesStartingWith("prefs.json.tmp-").empty());
}

// A damaged file costs only what cannot be read: every key holding an int is kept, the ones
// that do not are named, the original stays beside it byte for byte, and the file is written
// anew with what was read, so the next start is clean.
TEST_F(FilePrefsTest, DamagedFileKeepsEveryReadableKeyAndTheOriginalBesideIt) {
    using Values = std::map<std::string, int>;
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> mentions;
        Values kept;
    };
    const Values both{{"L2", 1}, {"L3", 1}};
    auto with = [](const char* bad) { return std::string("{\"L2\": 1, \"musicOff\": ") + bad + ", \"L3\": 1}"; };
    const std::vector<Case> cases = {
        {"a string", with("\"1\""), {"\"musicOff\" is a string, not an int", "skipped"}, both},
        {"true", with("true"), {"\"musicOff\" is a boolean"}, both},
        {"null", with("null"), {"\"musicOff\" is a null"}, both},
        {"a fraction", with("1.5"), {"\"musicOff\" is a number, not an int"}, both},
        {"an array", with("[1]"), {"\"musicOff\" is an array"}, both},
        {"an object", with("{\"on\": 1}"), {"\"musicOff\" is an object"}, both},
        {"out of range", with("99999999999"), {"\"musicOff\"", "out of range"}, both},
        {"out of range for 64 bits as well", with("18446744073709551615"), {"out of range"}, both},
        {"several",
         "{\"a\": \"x\", \"b\": true, \"L2\": 1, \"c\": null, \"d\": 1.5, \"e\": [], \"f\": {}, \"g\": 5e9}",
         {"\"a\" (a string), \"b\" (a boolean)", "and 2 more", "skipped"},
         {{"L2", 1}}},
        {"a syntax error after good keys", "{\n  \"L2\": 1,\n  \"L3\" 2\n}\n", {"line 3, column 8"}, {{"L2", 1}}},
        {"cut off", "{\"L2\": 1, \"L3\": 1, \"L4\"", {"line 1"}, both},
        {"a key twice", "{\"L2\": 1, \"L2\": 0}", {"appears twice"}, {{"L2", 1}}},
        {"empty", "", {"empty"}, {}},
        {"an array at the top", "[1, 2]", {"not an object"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        writeText(file_, c.text);

        {
            FilePrefs prefs(dir_.string());
            EXPECT_NE(prefs.loadError().find(file_.string()), std::string::npos) << prefs.loadError();
            for (const auto& m : c.mentions)
                EXPECT_NE(prefs.loadError().find(m), std::string::npos) << prefs.loadError() << "\n  wanted: " << m;
            EXPECT_EQ(prefs.all(), c.kept);

            // The original is kept byte for byte under the name the message gives.
            ASSERT_FALSE(prefs.damagedPath().empty());
            EXPECT_NE(prefs.loadError().find(prefs.damagedPath()), std::string::npos);
            EXPECT_EQ(prefs.damagedPath().rfind(file_.string() + ".damaged-", 0), 0u);
            EXPECT_EQ(readText(prefs.damagedPath()), c.text);
            ASSERT_TRUE(prefs.setInt("L6", 1));
        }
        Values expected = c.kept;
        expected["L6"] = 1;
        FilePrefs next(dir_.string());
        EXPECT_EQ(next.loadError(), "");
        EXPECT_EQ(next.all(), expected);
        EXPECT_EQ(filesStartingWith("prefs.json.damaged-").size(), 1u);
    }
}

TEST_F(FilePrefsTest, SecondDamageDoesNotOverwriteTheFirst) {
    fs::create_directories(dir_);
    writeText(file_, "first {");
    FilePrefs a(dir_.string());
    writeText(file_, "second {");
    FilePrefs b(dir_.string());  // most likely in the same second as the first
    ASSERT_NE(a.damagedPath(), b.damagedPath());
    EXPECT_EQ(readText(a.damagedPath()), "first {");
    EXPECT_EQ(readText(b.damagedPath()), "second {");
}

TEST_F(FilePrefsTest, UnusableDirRefusesWrites) {
    writeText(root_ / "plain-file", "x");
    const std::string dir = (root_ / "plain-file" / "data").string();
    FilePrefs prefs(dir);
    EXPECT_NE(prefs.loadError().find(dir), std::string::npos) << prefs.loadError();
    EXPECT_FALSE(prefs.setInt("L2", 1));
    EXPECT_NE(prefs.lastError().find(dir), std::string::npos) << prefs.lastError();
    EXPECT_NE(prefs.lastError().find("\"L2\""), std::string::npos);
    EXPECT_EQ(prefs.getInt("L2"), 1);  // kept for the run
    EXPECT_TRUE(prefs.unsaved());
}

TEST_F(FilePrefsTest, FailedWriteKeepsOldFileAndTheNewValueInMemory) {
    {
        FilePrefs prefs(dir_.string());
        ASSERT_TRUE(prefs.setInt("L2", 1));
    }
    const std::string before = readText(file_);

    // A file size limit makes the write fail part-way, as a full disk would (root is not
    // spared by it). Done in a child so this process keeps its limits.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{static_cast<rlim_t>(before.size()), static_cast<rlim_t>(before.size())};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        FilePrefs prefs(dir_.string());
        bool refused = !prefs.setInt("a much longer key that makes the file grow", 2);
        bool kept = prefs.getInt("a much longer key that makes the file grow") == 2 && prefs.getInt("L2") == 1;
        bool told = prefs.lastError().find(file_.string()) != std::string::npos;
        ::_exit(refused && kept && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(readText(file_), before);
    EXPECT_TRUE(filesStartingWith("prefs.json.tmp-").empty());
    FilePrefs after(dir_.string());
    EXPECT_EQ(after.loadError(), "");
    EXPECT_EQ(after.all(), (std::map<std::string, int>{{"L2", 1}}));
}

// A dir that cannot be written (permissions, as an ordinary user meets them): the values stay
// in memory, the first failure is told once with the file system's reason, and the next write
// once the dir is writable saves everything. Run in a child with an ordinary user's permissions.
TEST_F(FilePrefsTest, UnwritableDirKeepsValuesAndSavesThemOnceItIsWritable) {
    fs::create_directories(dir_);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (!testing_support::becomePlainUser()) ::_exit(10);
        if (::chmod(dir_.c_str(), 0555) != 0) ::_exit(11);
        FilePrefs prefs(dir_.string());
        std::vector<std::string> told;
        prefs.onWriteFailed = [&told](const std::string& why) { told.push_back(why); };
        if (prefs.setInt("L2", 1) || prefs.setInt("L3", 1)) ::_exit(12);
        if (prefs.getInt("L2") != 1 || prefs.getInt("L3") != 1 || !prefs.unsaved()) ::_exit(13);
        if (told.size() != 1 || told[0].find("Permission denied") == std::string::npos) ::_exit(14);
        if (::chmod(dir_.c_str(), 0755) != 0) ::_exit(15);
        if (!prefs.setInt("L3", 1) || prefs.unsaved()) ::_exit(16);  // the same value: saved now
        if (prefs.setInt("L4", 1) != true) ::_exit(17);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's step that failed";
    FilePrefs after(dir_.string());
    EXPECT_EQ(after.all(), (std::map<std::string, int>{{"L2", 1}, {"L3", 1}, {"L4", 1}}));
}

// A file the game may not read (another user's, an I/O error) is not damaged: it is left
// byte for byte, the store plays from memory, and the first write once it can be read keeps
// the file's values under the ones set since. Run in a child with an ordinary user's
// permissions, so that root is refused as well.
TEST_F(FilePrefsTest, UnreadableFileIsLeftAsItIsAndReadAgainBeforeTheNextWrite) {
    fs::create_directories(dir_);
    const std::string stored = "{\"L2\":1,\"L3\":1,\"musicOff\":1}\n";
    writeText(file_, stored);
    ASSERT_EQ(::chmod(file_.c_str(), 0), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (!testing_support::becomePlainUser()) ::_exit(10);
        FilePrefs prefs(dir_.string());
        std::vector<std::string> told;
        prefs.onWriteFailed = [&told](const std::string& why) { told.push_back(why); };
        if (!prefs.unreadable() || !prefs.all().empty()) ::_exit(11);
        if (prefs.loadError().find("Permission denied") == std::string::npos ||
            prefs.loadError().find(file_.string()) == std::string::npos)
            ::_exit(12);
        if (!prefs.damagedPath().empty()) ::_exit(13);
        // Not written over, and not told again: the start said it.
        if (prefs.setInt("L4", 1) || prefs.setInts({{"L3", 0}, {"L5", 1}})) ::_exit(14);
        if (!told.empty() || prefs.lastError().find("not written over") == std::string::npos) ::_exit(15);
        if (prefs.getInt("L4") != 1 || prefs.getInt("L3") != 0) ::_exit(16);
        if (::chmod(file_.c_str(), 0600) != 0) ::_exit(17);  // the owner may, plain user or not
        if (!prefs.setInt("L6", 1) || prefs.unreadable()) ::_exit(18);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child's step that failed";
    FilePrefs after(dir_.string());
    EXPECT_EQ(after.all(), (std::map<std::string, int>{{"L2", 1}, {"L3", 0}, {"L4", 1}, {"L5", 1}, {"L6", 1}, {"musicOff", 1}}));
    EXPECT_TRUE(filesStartingWith("prefs.json.damaged-").empty());
}

// The writer writes only what the reader takes back: a store with many keys stays compact
// under the cap, and a value that would push it past the cap is refused with the file kept.
TEST_F(FilePrefsTest, LargeStoreStaysReadableAndOneThatWouldPassTheCapIsRefused) {
    fs::create_directories(dir_);
    std::string text = "{";
    const int many = 50000;  // about 0.9 MB written compactly, past the cap indented
    for (int i = 0; i < many; ++i) text += "\"key" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += "\"L2\":1,\"L3\":1}";
    ASSERT_LT(text.size(), FilePrefs::kMaxFileBytes);
    writeText(file_, text);
    {
        FilePrefs prefs(dir_.string());
        ASSERT_EQ(prefs.loadError(), "");
        ASSERT_TRUE(prefs.setInt("L4", 1)) << prefs.lastError();
        const std::string saved = readText(file_);
        EXPECT_LT(saved.size(), FilePrefs::kMaxFileBytes);

        const std::string huge(FilePrefs::kMaxFileBytes - saved.size() + 10, 'k');
        EXPECT_FALSE(prefs.setInt(huge, 1));
        EXPECT_NE(prefs.lastError().find("more than the 1048576"), std::string::npos) << prefs.lastError().substr(0, 300);
        EXPECT_FALSE(prefs.hasKey(huge));
        EXPECT_FALSE(prefs.unsaved());
        EXPECT_EQ(readText(file_), saved);
        EXPECT_TRUE(prefs.setInt("L5", 1)) << "the store still saves";
    }
    FilePrefs next(dir_.string());
    EXPECT_EQ(next.loadError(), "");
    EXPECT_EQ(next.all().size(), static_cast<size_t>(many) + 4);
    EXPECT_EQ(next.getInt("L2") + next.getInt("L3") + next.getInt("L4") + next.getInt("L5"), 4);
    EXPECT_EQ(next.getInt("key49999"), 49999);
}

// A file that an older, roomier writer left past the cap is read for its values and written
// back compactly; the original stays beside it.
TEST_F(FilePrefsTest, IndentedStorePastTheCapIsReadAndWrittenBackCompactly) {
    fs::create_directories(dir_);
    nlohmann::json doc = {{"L2", 1}, {"L3", 1}};
    for (int i = 0; i < 50000; ++i) doc["key" + std::to_string(i)] = i;
    writeText(file_, doc.dump(4));
    ASSERT_GT(fs::file_size(file_), FilePrefs::kMaxFileBytes);
    {
        FilePrefs prefs(dir_.string());
        EXPECT_NE(prefs.loadError().find("larger than"), std::string::npos) << prefs.loadError();
        EXPECT_EQ(prefs.all().size(), 50002u);
    }
    FilePrefs next(dir_.string());
    EXPECT_EQ(next.loadError(), "");
    EXPECT_EQ(next.getInt("L2") + next.getInt("L3"), 2);
    EXPECT_EQ(next.all().size(), 50002u);
}

TEST_F(FilePrefsTest, KeyThatIsNotUtf8IsRefused) {
    FilePrefs prefs(dir_.string());
    ASSERT_TRUE(prefs.setInt("L2", 1));
    EXPECT_FALSE(prefs.setInt("bad\xff", 1));
    EXPECT_NE(prefs.lastError().find("UTF-8"), std::string::npos);
    EXPECT_FALSE(prefs.hasKey("bad\xff"));
    FilePrefs again(dir_.string());
    EXPECT_EQ(again.loadError(), "");
    EXPECT_EQ(again.all(), (std::map<std::string, int>{{"L2", 1}}));
}

// A child process that writes preferences without end, killed once it has said it is under way
// and `after` has passed. `write` gets the pipe end to signal on and never returns.
template <class Write>
void killWriterAfter(std::chrono::microseconds after, Write write) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        write(ready[1]);
        ::_exit(4);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(after);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own with " << WEXITSTATUS(status);
}

void signalReady(int fd) {
    char c = 1;
    if (::write(fd, &c, 1) != 1) ::_exit(3);
}

// A process killed at any moment of its writes leaves a whole file behind: "a" is set before
// "b" each round, so the file holds either a == b or a == b + 1.
TEST_F(FilePrefsTest, KillDuringWritesLeavesAWholeFile) {
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        killWriterAfter(std::chrono::microseconds(500 + 1700 * round), [this](int ready) {
            FilePrefs prefs(dir_.string());
            int start = prefs.getInt("a");
            for (int i = start + 1;; ++i) {
                if (!prefs.setInt("a", i) || !prefs.setInt("b", i)) ::_exit(2);
                if (i == start + 1) signalReady(ready);
            }
        });
        if (HasFatalFailure()) return;

        FilePrefs prefs(dir_.string());
        ASSERT_EQ(prefs.loadError(), "");
        int a = prefs.getInt("a"), b = prefs.getInt("b");
        EXPECT_GE(b, 1);
        EXPECT_TRUE(a == b || a == b + 1) << "a=" << a << " b=" << b;
        EXPECT_TRUE(filesStartingWith("prefs.json.tmp-").empty());
        EXPECT_TRUE(filesStartingWith("prefs.json.damaged-").empty());
    }
}

// Several values set at once are one write: a kill at any moment leaves all five levels
// open or all five closed, never some of each, and the other keys as they were.
TEST_F(FilePrefsTest, KillDuringABatchLeavesAllOfItOrNone) {
    const std::vector<std::string> levels{"L2", "L3", "L4", "L5", "L6"};
    auto batch = [&levels](int v) {
        std::vector<std::pair<std::string, int>> b;
        for (const auto& k : levels) b.emplace_back(k, v);
        return b;
    };
    {
        FilePrefs prefs(dir_.string());
        ASSERT_TRUE(prefs.setInt("musicOff", 1));
        ASSERT_TRUE(prefs.setInts(batch(1)));
        EXPECT_EQ(prefs.writes(), 2);
    }
    int seenOpen = 0, seenClosed = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int round = 0; round < 40 && std::chrono::steady_clock::now() < until; ++round) {
        SCOPED_TRACE(round);
        killWriterAfter(std::chrono::microseconds(100 + 97 * round), [&](int ready) {
            FilePrefs prefs(dir_.string());
            signalReady(ready);
            for (int v = prefs.getInt("L2") == 1 ? 0 : 1;; v = 1 - v)
                if (!prefs.setInts(batch(v))) ::_exit(2);
        });
        if (HasFatalFailure()) return;

        FilePrefs prefs(dir_.string());
        ASSERT_EQ(prefs.loadError(), "");
        const int l2 = prefs.getInt("L2");
        for (const auto& k : levels) ASSERT_EQ(prefs.getInt(k), l2) << k;
        ASSERT_EQ(prefs.getInt("musicOff"), 1);
        (l2 == 1 ? seenOpen : seenClosed)++;
    }
    EXPECT_GT(seenOpen + seenClosed, 10);
}

}  // namespace

// Written behind: a value counted as stored survives a kill at any moment after, every kill
// leaves a whole file, and the store's own reads and the next start see every value.
TEST_F(FilePrefsTest, WrittenBehindAStoredValueSurvivesAKillAndTheFileStaysWhole) {
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        killWriterAfter(std::chrono::microseconds(300 + 1100 * round), [this, round](int ready) {
            FilePrefs prefs(dir_.string());
            prefs.writeBehind();
            // The level and a whole round of a and b, stored before the kill may come.
            const int start = prefs.getInt("a"), before = prefs.stored();
            if (!prefs.setInt("L" + std::to_string(round), 1)) ::_exit(2);
            if (!prefs.setInt("a", start + 1) || !prefs.setInt("b", start + 1)) ::_exit(2);
            prefs.flush();
            if (prefs.stored() <= before || prefs.unsaved()) ::_exit(5);
            signalReady(ready);
            for (int i = start + 2;; ++i)
                if (!prefs.setInt("a", i) || !prefs.setInt("b", i)) ::_exit(2);
        });
        if (HasFatalFailure()) return;

        FilePrefs prefs(dir_.string());
        ASSERT_EQ(prefs.loadError(), "");
        for (int r = 0; r <= round; ++r) EXPECT_EQ(prefs.getInt("L" + std::to_string(r)), 1) << r;
        int a = prefs.getInt("a"), b = prefs.getInt("b");
        EXPECT_TRUE(a == b || a == b + 1) << "a=" << a << " b=" << b;
        EXPECT_TRUE(filesStartingWith("prefs.json.tmp-").empty());
    }
    // Gone the ordinary way, the store's last values are on the disk.
    {
        FilePrefs prefs(dir_.string());
        prefs.writeBehind();
        for (int i = 0; i < 50; ++i) ASSERT_TRUE(prefs.setInt("c", i));
    }
    EXPECT_EQ(FilePrefs(dir_.string()).getInt("c"), 49);
}

// A write that fails on the way to the disk (here the file's place is taken by a directory) is
// told once, naming the file, the values stay in memory, and the next write saves them all.
TEST_F(FilePrefsTest, WrittenBehindAFailureOnTheWayToTheDiskIsToldAndMended) {
    FilePrefs prefs(dir_.string());
    prefs.writeBehind();
    std::vector<std::string> told;
    prefs.onWriteFailed = [&told](const std::string& why) { told.push_back(why); };
    ASSERT_TRUE(prefs.setInt("L2", 1));
    prefs.flush();
    ASSERT_TRUE(told.empty()) << told[0];
    fs::remove(file_);
    fs::create_directories(file_ / "in the way");
    ASSERT_TRUE(prefs.setInt("L3", 1));  // made and written: the disk's part is still to come
    prefs.flush();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(file_.string()), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("renaming"), std::string::npos) << told[0];
    EXPECT_EQ(prefs.lastError(), told[0]);
    EXPECT_TRUE(prefs.unsaved());
    EXPECT_EQ(prefs.getInt("L3"), 1);
    EXPECT_TRUE(filesStartingWith("prefs.json.tmp-").empty());

    fs::remove_all(file_);
    ASSERT_TRUE(prefs.setInt("L3", 1));  // the same value, unsaved: written again
    prefs.flush();
    EXPECT_EQ(told.size(), 1u);
    EXPECT_FALSE(prefs.unsaved());
    EXPECT_EQ(FilePrefs(dir_.string()).all(), (std::map<std::string, int>{{"L2", 1}, {"L3", 1}}));
}
