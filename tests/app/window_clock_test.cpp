// The window's own loop: a window that has just opened plays, whatever the driver says while
// it opens (SDL's off-screen driver hides and shows a new window once, and never gives it focus).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace {

TEST(WindowLoop, ANewWindowPlaysWithoutWaitingForFocus) {
    const testing_support::TempDir dir("window-clock");
    // A window draws through the system's GL drivers, whose own allocations the leak checker
    // of a sanitizer build would report at exit: they are not the game's.
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                                        "AIRPORT_TRIP_EXIT_AFTER_FRAMES=30 '") +
                            AT_PLAYER_BIN + "' --offscreen --data-dir '" + dir.path() + "' --dump-state 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string all;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) all.append(buf.data(), n);
    ASSERT_EQ(pclose(p), 0) << all;
    const auto last = all.find_last_of('\n', all.size() - 2);
    const nlohmann::json state = nlohmann::json::parse(all.substr(last == std::string::npos ? 0 : last + 1));
    // Thirty frames drawn: the game clock moved on (a paused game stays at 0).
    EXPECT_GT(state["time"].get<double>(), 0.2) << all;
}

}  // namespace

namespace {

std::string run(const std::string& cmd, int& status) {
    FILE* p = popen(cmd.c_str(), "r");
    std::string all;
    if (!p) return all;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) all.append(buf.data(), n);
    status = pclose(p);
    return all;
}

// --frame-stats: a window run writes its frames, scene by scene, as it ends.
TEST(WindowLoop, FrameStatsCountTheFramesOfEachScene) {
    const testing_support::TempDir dir("frame-stats");
    const std::string file = dir.path() + "/frames.json";
    int status = -1;
    const std::string out = run("ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                                "AIRPORT_TRIP_EXIT_AFTER_FRAMES=40 '" + std::string(AT_PLAYER_BIN) + "' --offscreen --data-dir '" +
                                    dir.path() + "' --frame-stats '" + file + "' 2>&1",
                                status);
    ASSERT_EQ(status, 0) << out;
    std::ifstream in(file);
    const nlohmann::json stats = nlohmann::json::parse(in);
    ASSERT_EQ(stats["scenes"].size(), 1u) << stats.dump();
    const nlohmann::json& menu = stats["scenes"][0];
    EXPECT_EQ(menu["name"], "MainMenu");
    EXPECT_EQ(menu["frames"], 40);
    EXPECT_GT(menu["fps"].get<double>(), 0);
    EXPECT_LE(menu["medianMs"].get<double>(), menu["p99Ms"].get<double>());
    EXPECT_LE(menu["p99Ms"].get<double>(), menu["worstMs"].get<double>());
    EXPECT_LE(menu["workWorstMs"].get<double>(), menu["worstMs"].get<double>() + 0.01);
    EXPECT_GE(menu["presented"].get<int>(), 1);
    EXPECT_LE(menu["presented"].get<int>(), 40);
}

TEST(WindowLoop, FrameStatsRefuseWhatTheyCannotDo) {
    const testing_support::TempDir dir("frame-stats-bad");
    struct Case {
        std::string args;
        int code;
        std::string said;
    };
    const Case cases[] = {
        {"--offscreen --frame-stats '" + dir.path() + "/no/such/dir/f.json'", 1, "cannot write the frame statistics to"},
        {"--headless --frame-stats '" + dir.path() + "/f.json'", 2, "--frame-stats"},
    };
    for (const Case& c : cases) {
        int status = -1;
        const std::string out = run("ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                                    "AIRPORT_TRIP_EXIT_AFTER_FRAMES=5 '" + std::string(AT_PLAYER_BIN) + "' --data-dir '" +
                                        dir.path() + "' " + c.args + " 2>&1",
                                    status);
        EXPECT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), c.code) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.said), std::string::npos) << c.args << "\n" << out;
    }
}

// A family's computer without a sound card: the window starts and plays silent, and the only
// word of it is the game's own line (ALSA says nothing of its own).
TEST(WindowLoop, WithoutASoundCardOnlyTheGameSaysSo) {
    struct stat st{};
    if (::stat("/dev/snd", &st) == 0) GTEST_SKIP() << "this machine has a sound card";
    const testing_support::TempDir dir("no-sound-card");
    int status = -1;
    const std::string out = run("ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa XDG_CACHE_HOME='" +
                                    dir.path() + "/cache' AIRPORT_TRIP_EXIT_AFTER_FRAMES=5 '" + std::string(AT_PLAYER_BIN) +
                                    "' --offscreen --data-dir '" + dir.path() + "/data' 2>&1 >/dev/null",
                                status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_EQ(out.find("ALSA lib"), std::string::npos) << out;
    EXPECT_NE(out.find("Sound is off"), std::string::npos) << out;
}

}  // namespace
