// The command line a parent or a packager meets: --help and --version, options that are wrong
// (refused with exit 2 before anything starts), and where the game keeps its data by default.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/player.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
    int code = -1;
    std::string out, err;
};

std::string readText(const std::string& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the game with these arguments; `env` is the whole environment (nothing else leaks in).
Ran run(const std::vector<std::string>& args, const std::string& dir, std::vector<std::string> env = {}) {
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<std::string> argv{AT_PLAYER_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(120);
        std::vector<char*> a, e;
        for (auto& s : argv) a.push_back(s.data());
        for (auto& s : env) e.push_back(s.data());
        a.push_back(nullptr);
        e.push_back(nullptr);
        ::execve(a[0], a.data(), e.data());
        ::_exit(122);
    }
    int status = 0;
    Ran r;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.code = WEXITSTATUS(status);
    r.out = readText(out);
    r.err = readText(err);
    return r;
}

std::string script(const std::string& dir, const std::string& text) {
    std::ofstream(dir + "/s.script") << text;
    return dir + "/s.script";
}

int mode(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

}  // namespace

TEST(CommandLine, HelpNamesEveryOptionAndScriptLineAndVersionSaysIt) {
    const std::string dir = testing_support::freshDir("help");
    const Ran help = run({"--help"}, dir);
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.err.empty()) << help.err;
    for (const char* word : {"--window", "--data-dir", "--headless", "--script", "--scene", "--autoplay", "--dump-state",
                             "--offscreen", "--assets", "--settings", "--ads", "--no-flourishes", "--help", "--version", "XDG_DATA_HOME", "wait-scene",
                             "tap-object", "drag-object", "key back", "type TEXT", "pause | resume", "expect-pref",
                             "expect-log", "screenshot FILE", "Exit codes"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    const Ran version = run({"--version"}, dir);
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "airport-trip " AT_VERSION "\n");
}

// A wrong option ends at once with the reason and exit 2: no window, no data dir made.
TEST(CommandLine, AWrongOptionIsRefusedBeforeAnythingStarts) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--fullscreen"}, "unknown option \"--fullscreen\""},
        {{"-x"}, "unknown option \"-x\""},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--data-dir", ""}, "--data-dir needs a value"},
        {{"--script", "--headless"}, "--script needs a value"},
        {{"--window", "big"}, "--window takes WIDTHxHEIGHT"},
        {{"--window", "0x720"}, "--window takes WIDTHxHEIGHT"},
        {{"--headless", "--scene", "Nowhere"}, "there is no scene named \"Nowhere\""},
        {{"--headless", "--scene", "999"}, "there is no scene 999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const std::string dir = testing_support::freshDir("badflag");
        std::vector<std::string> args = c.args;
        if (c.args[0] != "--data-dir") args.insert(args.begin(), {"--data-dir", dir + "/data"});
        const Ran r = run(args, dir, {"HOME=" + dir + "/home"});
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        if (c.args[0] != "--headless") {
            EXPECT_NE(r.err.find("--help"), std::string::npos) << "points to the help: " << r.err;
            EXPECT_FALSE(fs::exists(dir + "/data"));
        }
        EXPECT_FALSE(fs::exists(dir + "/home"));
        EXPECT_TRUE(r.out.empty());
    }
}

// --scene takes a scene's name as well as its index.
TEST(CommandLine, SceneByNameStartsThere) {
    const std::string dir = testing_support::freshDir("scene-name");
    const Ran r = run({"--headless", "--data-dir", dir + "/data", "--scene", "WaitingHall", "--script", script(dir, "wait 0.1\n"),
                       "--dump-state"},
                      dir, {"HOME=" + dir});
    ASSERT_EQ(r.code, 0) << r.err;
    const size_t last = r.out.rfind('\n', r.out.size() - 2);
    EXPECT_EQ(nlohmann::json::parse(r.out.substr(last == std::string::npos ? 0 : last + 1))["sceneName"], "WaitingHall");
}

// Without --data-dir the game keeps its data in the user's data folder, made private.
TEST(CommandLine, TheDataDirIsTheUsersDataFolderMadePrivate) {
    struct Case {
        const char* what;
        std::vector<std::string> env;  // {HOME, XDG_DATA_HOME} under the test's folder, "" for unset
        std::string where;
    };
    const std::string dir = testing_support::freshDir("xdg");
    const Case cases[] = {
        {"XDG data home", {"HOME=" + dir + "/a/home", "XDG_DATA_HOME=" + dir + "/a/data"}, dir + "/a/data/airport-trip"},
        {"no XDG data home", {"HOME=" + dir + "/b/home"}, dir + "/b/home/.local/share/airport-trip"},
        {"a relative XDG data home is not used", {"HOME=" + dir + "/c/home", "XDG_DATA_HOME=data"},
         dir + "/c/home/.local/share/airport-trip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ran r = run({"--headless", "--script", script(dir, "wait 0.1\n")}, dir, c.env);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(fs::exists(c.where + "/airport-trip.lock"));
        for (fs::path p = c.where; p.string().size() > dir.size(); p = p.parent_path()) EXPECT_EQ(mode(p), 0700) << p;
    }
    // A data dir the game cannot make: said once, and the level opened stays open for the run.
    fs::create_directories(dir + "/d");
    std::ofstream(dir + "/d/file") << "not a folder";
    const std::string play = readText(std::string(AT_TESTS_DIR) + "/scenes/packing_playthrough.script") + "expect-pref L2 1\n";
    const Ran r = run({"--headless", "--data-dir", dir + "/d/file/data", "--script", script(dir, play)}, dir,
                      {"HOME=" + dir + "/d/home"});
    EXPECT_EQ(r.code, 0) << r.err;
    size_t told = 0;
    for (size_t at = r.err.find(dir + "/d/file"); at != std::string::npos; at = r.err.find(dir + "/d/file", at + 1)) ++told;
    EXPECT_EQ(told, 2u) << "one line, naming the data dir and the reason: " << r.err;
    EXPECT_NE(r.err.find("kept only until the game ends"), std::string::npos) << r.err;
}

// --script with --autoplay: the script plays first, then the bot takes over from where it
// stopped, even with the finger still down mid-drag, and plays to the final scene; where it
// cannot go on, the reason names the scene and the bot's last move.
TEST(CommandLine, AutoplayTakesOverWhereTheScriptStopped) {
    const std::string dir = testing_support::freshDir("handover");
    const std::string cut = "wait 1\ntap-object play\nwait 0.5\ntap-object L1\nwait-scene 3 6\nwait 0.5\n"
                            "tap-object item2\nwait 1.2\npress -4.45 -0.45\nmove 0 0 0.3\n";
    const Ran r = run({"--headless", "--data-dir", dir + "/data", "--script", script(dir, cut), "--autoplay", "--dump-state"},
                      dir, {"HOME=" + dir});
    ASSERT_EQ(r.code, 0) << r.err;
    const size_t last = r.out.rfind('\n', r.out.size() - 2);  // --dump-state is the last line
    const auto state = nlohmann::json::parse(r.out.substr(last == std::string::npos ? 0 : last + 1));
    EXPECT_EQ(state["sceneName"], "FinalScene");
    for (const char* key : {"L2", "L3", "L4", "L5", "L6"}) EXPECT_EQ(state["prefs"][key], 1) << key;

    const Ran stuck = run({"--headless", "--assets", testing_support::fixtures() + "/cli", "--data-dir", dir + "/cli",
                           "--script", script(dir, "wait 0.1\n"), "--autoplay"},
                          dir, {"HOME=" + dir});
    EXPECT_EQ(stuck.code, 1);
    EXPECT_NE(stuck.err.find("autoplay gave up after the script: scene 0"), std::string::npos) << stuck.err;
    EXPECT_NE(stuck.err.find("nothing offered for 30 s (no move played yet)"), std::string::npos) << stuck.err;
}
