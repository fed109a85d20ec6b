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

TEST_F(FilePrefsTest, DamagedFileIsKeptAsideAndNamed) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> mentions;
    };
    const std::vector<Case> cases = {
        {"syntax", "{\n  \"L2\": 1,\n  \"L3\" 2\n}\n", {"line 3, column 8"}},
        {"cut off", "{\"L2\": 1, \"L3\"", {"syntax error", "line 1"}},
        {"empty", "", {"empty"}},
        {"array", "[1, 2]", {"not an object"}},
        {"string value", "{\"L2\": 1, \"L3\": \"yes\"}", {"\"L3\"", "string"}},
        {"float value", "{\"L4\": 1.5}", {"\"L4\"", "not an int"}},
        {"too big", "{\"L5\": 4294967296}", {"\"L5\"", "out of range"}},
        {"too big for 64 bits as well", "{\"L5\": 18446744073709551615}", {"\"L5\"", "out of range"}},
        {"null value", "{\"L6\": null}", {"\"L6\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        writeText(file_, c.text);

        FilePrefs prefs(dir_.string());
        EXPECT_NE(prefs.loadError().find(file_.string()), std::string::npos) << prefs.loadError();
        for (const auto& m : c.mentions)
            EXPECT_NE(prefs.loadError().find(m), std::string::npos) << prefs.loadError();
        EXPECT_TRUE(prefs.all().empty());

        // The damaged text is kept byte for byte under the name the message gives.
        ASSERT_FALSE(prefs.damagedPath().empty());
        EXPECT_NE(prefs.loadError().find(prefs.damagedPath()), std::string::npos);
        EXPECT_EQ(prefs.damagedPath().rfind(file_.string() + ".damaged-", 0), 0u);
        EXPECT_EQ(readText(prefs.damagedPath()), c.text);
        EXPECT_FALSE(fs::exists(file_));

        // The store works again and the next launch is clean.
        ASSERT_TRUE(prefs.setInt("L2", 1));
        FilePrefs next(dir_.string());
        EXPECT_EQ(next.loadError(), "");
        EXPECT_EQ(next.getInt("L2"), 1);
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

// A process killed at any moment of its writes leaves a whole file behind: "a" is set before
// "b" each round, so the file holds either a == b or a == b + 1.
TEST_F(FilePrefsTest, KillDuringWritesLeavesAWholeFile) {
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            FilePrefs prefs(dir_.string());
            int start = prefs.getInt("a");
            for (int i = start + 1;; ++i) {
                if (!prefs.setInt("a", i) || !prefs.setInt("b", i)) ::_exit(2);
                if (i == start + 1) {
                    char c = 1;
                    if (::write(ready[1], &c, 1) != 1) ::_exit(3);
                }
            }
        }
        ::close(ready[1]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 1700 * round));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own with " << WEXITSTATUS(status);

        FilePrefs prefs(dir_.string());
        ASSERT_EQ(prefs.loadError(), "");
        int a = prefs.getInt("a"), b = prefs.getInt("b");
        EXPECT_GE(b, 1);
        EXPECT_TRUE(a == b || a == b + 1) << "a=" << a << " b=" << b;
        EXPECT_TRUE(filesStartingWith("prefs.json.tmp-").empty());
        EXPECT_TRUE(filesStartingWith("prefs.json.damaged-").empty());
    }
}

}  // namespace
