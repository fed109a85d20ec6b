// Starting the real program the ways a family's machine starts it: without a display, twice on
// the same data dir, with a data dir it may not write, with a damaged preferences file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/plain_user.h"
#include "support/player.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct Launch {
    std::vector<std::string> args;  // after the program's name
    std::vector<std::string> env;   // KEY=VALUE, over this process's environment
    bool plainUser = false;         // under an ordinary user's permissions (see plain_user.h)
};

// Starts the game; its standard output and error go to files in dir.
pid_t start(const Launch& l, const std::string& dir) {
    std::vector<std::string> argv{AT_PLAYER_BIN};
    argv.insert(argv.end(), l.args.begin(), l.args.end());
    const std::string out = dir + "/stdout.txt", err = dir + "/stderr.txt";
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(120);
    for (const std::string& kv : l.env) ::putenv(const_cast<char*>(kv.c_str()));
    if (l.plainUser && !testing_support::becomePlainUser()) ::_exit(121);
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    ::execv(cargv[0], cargv.data());
    ::_exit(122);
}

struct Finished {
    int code = -1;
    std::string out, err;
};

Finished finish(pid_t pid, const std::string& dir) {
    int status = 0;
    Finished f;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) f.code = WEXITSTATUS(status);
    f.out = readText(dir + "/stdout.txt");
    f.err = readText(dir + "/stderr.txt");
    return f;
}

Finished run(const Launch& l, const std::string& dir) { return finish(start(l, dir), dir); }

std::string scriptFile(const std::string& dir, const std::string& text) {
    const std::string path = dir + "/script.txt";
    std::ofstream(path) << text;
    return path;
}

const std::vector<std::string> kQuiet{"SDL_AUDIODRIVER=dummy"};

}  // namespace

// With no display a window would show nowhere: the game says so and stops before anything
// starts (no sound, nothing written), instead of running unseen.
TEST(Launch, NoDisplayIsRefusedWithTheReason) {
    for (const char* driver : {"offscreen", "dummy"}) {
        SCOPED_TRACE(driver);
        const std::string dir = testing_support::freshDir("nodisplay");
        const Finished f = run({{"--data-dir", dir + "/data"}, {std::string("SDL_VIDEODRIVER=") + driver, kQuiet[0]}}, dir);
        EXPECT_EQ(f.code, 1) << f.err;
        EXPECT_NE(f.err.find("no display"), std::string::npos) << f.err;
        EXPECT_NE(f.err.find(driver), std::string::npos) << f.err;
        EXPECT_FALSE(fs::exists(dir + "/data"));
        fs::remove_all(dir);
    }
}

// Two games on one data dir would overwrite each other's unlocks: the second is refused while
// the first runs, and the first's lock goes with it however it ends (here: kill -9).
TEST(Launch, SecondGameOnTheSameDataDirIsRefusedUntilTheFirstIsGone) {
    const std::string dir = testing_support::freshDir("twice"), data = dir + "/data";
    const std::string firstDir = dir + "/first";
    fs::create_directories(firstDir);
    // The first: the window's loop, off screen on purpose, running until it is killed.
    const pid_t first = start({{"--offscreen", "--data-dir", data}, {"SDL_VIDEODRIVER=offscreen", kQuiet[0]}}, firstDir);
    const std::string pidText = std::to_string(first) + "\n";
    for (int i = 0; i < 500 && readText(data + "/airport-trip.lock") != pidText; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(readText(data + "/airport-trip.lock"), pidText) << readText(firstDir + "/stderr.txt");

    const std::vector<std::string> second{"--headless", "--data-dir", data, "--script", scriptFile(dir, "wait 0.1\n")};
    const Finished refused = run({second, kQuiet}, dir);
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("already running with the data dir " + data), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("process " + std::to_string(first)), std::string::npos) << refused.err;

    ::kill(first, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFSIGNALED(status));
    const Finished after = run({second, kQuiet}, dir);
    EXPECT_EQ(after.code, 0) << after.err;
    fs::remove_all(dir);
}

// A data dir the game may not write: the child who finishes the packing level still finds
// level 2 open for the rest of the run, and is told once why it could not be saved.
TEST(Launch, ReadOnlyDataDirKeepsTheUnlockForTheRun) {
    const std::string dir = testing_support::freshDir("readonly"), data = dir + "/data";
    fs::create_directories(data);
    ASSERT_EQ(::chmod(data.c_str(), 0555), 0);
    const std::string script = readText(std::string(AT_TESTS_DIR) + "/scenes/packing_playthrough.script") +
                               "expect-scene 1\nprint Lock2Picture\n";
    const Finished f =
        run({{"--headless", "--data-dir", data, "--script", scriptFile(dir, script), "--dump-state"}, kQuiet, true}, dir);
    ::chmod(data.c_str(), 0755);
    ASSERT_EQ(f.code, 0) << f.err;
    std::vector<nlohmann::json> lines;
    std::istringstream out(f.out);
    for (std::string line; std::getline(out, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u) << f.out;
    EXPECT_EQ(lines[0]["active"], false) << "level 2's padlock is gone";
    EXPECT_EQ(lines[1]["prefs"]["L2"], 1);
    EXPECT_EQ(count(f.err, "Permission denied"), 1) << f.err;
    EXPECT_NE(f.err.find("\"L2\""), std::string::npos) << f.err;
    EXPECT_FALSE(fs::exists(data + "/prefs.json"));
    fs::remove_all(dir);
}

TEST(Launch, DamagedPreferencesAreReportedOnce) {
    const std::string dir = testing_support::freshDir("damaged"), data = dir + "/data";
    fs::create_directories(data);
    std::ofstream(data + "/prefs.json") << "{\"L2\": 1, \"L3\": ";
    const Finished f = run({{"--headless", "--data-dir", data, "--script", scriptFile(dir, "wait 0.1\n")}, kQuiet}, dir);
    EXPECT_EQ(f.code, 0) << f.err;
    EXPECT_EQ(count(f.err, "is damaged"), 1) << f.err;
    fs::remove_all(dir);
}

// Preferences the game may not read (another user's file) are not damaged: the start says so
// once with the system's reason, the child's unlock holds for the run, and the file is left
// byte for byte, so the next start that can read it has every key.
TEST(Launch, UnreadablePreferencesAreLeftAsTheyAreAndSaidOnce) {
    const std::string dir = testing_support::freshDir("unreadable"), data = dir + "/data";
    fs::create_directories(data);
    const std::string stored = "{\"L3\":1,\"musicOff\":1}\n";
    std::ofstream(data + "/prefs.json") << stored;
    ASSERT_EQ(::chmod((data + "/prefs.json").c_str(), 0), 0);
    const std::string script = readText(std::string(AT_TESTS_DIR) + "/scenes/packing_playthrough.script") +
                               "expect-scene 1\nexpect-pref L2 1\n";
    const Finished f = run({{"--headless", "--data-dir", data, "--script", scriptFile(dir, script)}, kQuiet, true}, dir);
    ASSERT_EQ(::chmod((data + "/prefs.json").c_str(), 0600), 0);
    EXPECT_EQ(f.code, 0) << f.err;
    EXPECT_EQ(count(f.err, "cannot be read (Permission denied)"), 1) << f.err;
    EXPECT_EQ(count(f.err, "damaged"), 0) << f.err;
    EXPECT_EQ(readText(data + "/prefs.json"), stored);
    for (const auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find("prefs.json."), std::string::npos) << e.path();
    fs::remove_all(dir);
}

// Progress kept where the game kept it before the data dir was the user's data folder moves
// to the new place once, so an upgrade keeps a child's levels; later starts leave the old
// place alone.
TEST(Launch, ProgressAtTheOldDataPathMovesOnceToTheNewOne) {
    const std::string dir = testing_support::freshDir("oldpath"), xdg = dir + "/xdg";
    const std::string old = xdg + "/AirportTrip/AirportTrip", data = xdg + "/airport-trip";
    fs::create_directories(old);
    std::ofstream(old + "/prefs.json") << "{\n  \"L2\": 1,\n  \"L3\": 1,\n  \"soundsOff\": 1\n}\n";
    const std::vector<std::string> env{kQuiet[0], "XDG_DATA_HOME=" + xdg, "HOME=" + dir + "/home"};
    const std::string script = scriptFile(dir, "wait 0.1\nexpect-pref L2 1\nexpect-pref L3 1\nexpect-pref soundsOff 1\n");
    const Finished first = run({{"--headless", "--script", script}, env}, dir);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.err.find("warning"), std::string::npos) << first.err;
    EXPECT_FALSE(fs::exists(xdg + "/AirportTrip")) << "the old folders go once empty";
    EXPECT_EQ(fs::status(data + "/prefs.json").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // An old file that turns up again is not moved over the progress made since.
    fs::create_directories(old);
    std::ofstream(old + "/prefs.json") << "{\"L4\": 1}";
    const Finished second = run({{"--headless", "--script", scriptFile(dir, "wait 0.1\nexpect-pref L2 1\nexpect-pref L4 0\n")}, env}, dir);
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(readText(old + "/prefs.json"), "{\"L4\": 1}");
    fs::remove_all(dir);
}
