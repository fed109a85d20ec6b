// The trip played headless by script, against the clock (in this process, and as a process of
// its own from its start to its exit), and one logic frame of each scene.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/scene/world.h"
#include "shell/keepers/switch_play.h"
#include "support/temp_dir.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A launch with a data folder of its own, removed when the launch goes (the game first).
struct Launched {
    testing_support::TempDir dir{"bench"};
    std::unique_ptr<app::Game> game;

    explicit operator bool() const { return game != nullptr; }
    app::Game& operator*() const { return *game; }
    app::Game* operator->() const { return game.get(); }
};

// A fresh launch, headless; empty (and the reason) when it cannot start.
Launched launch(int scene, std::string& error, const std::string& ads = "") {
    Launched l;
    app::Options o;
    o.headless = true;
    o.ads = ads;
    o.dataDir = l.dir.path();
    o.scene = scene;
    l.game = std::make_unique<app::Game>(o);
    if (!l.game->start(error)) l.game.reset();
    return l;
}

// The whole trip by its script, from the menu through the six levels to the gate and home.
void BM_TripByScript(benchmark::State& state) {
    std::string script = readFile(std::string(AT_ASSETS_DIR) + "/../tests/scenes/whole_trip.script");
    double gameSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string error;
        auto game = launch(-1, error);
        if (!game) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::ostringstream out, err;
        state.ResumeTiming();
        int code = app::runScript(*game, script, out, err);
        state.PauseTiming();
        if (code != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        gameSeconds = game->world().time();
        state.ResumeTiming();
    }
    state.counters["game_s"] = gameSeconds;
    // How many seconds of play one second of the machine gets through.
    state.counters["x_real_time"] = benchmark::Counter(gameSeconds * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TripByScript)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The program beside this one, started the way a tester starts it: headless, with a data folder
// of its own, playing a script (the trip, or nothing: the launch and the exit alone). Answers
// the exit status, or -1 when it could not be started.
int playAsAProcess(const std::string& dataDir, const std::string& script) {
    static const std::string game =
        (std::filesystem::canonical("/proc/self/exe").parent_path() / "airport-trip").string();
    std::vector<std::string> args{game, "--headless", "--data-dir", dataDir, "--script", script};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The whole trip as a process, launch and exit included, with its data folder in memory
// (/dev/shm: arg 1) or on the disk under the temporary folder (arg 0). x_real_time is the
// figure: seconds of play per second of the machine.
void BM_TripAsAProcess(benchmark::State& state) {
    const std::string script = std::string(AT_ASSETS_DIR) + "/../tests/scenes/whole_trip.script";
    const bool inMemory = state.range(0) == 1;
    if (inMemory && !std::filesystem::is_directory("/dev/shm")) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    // How much play the script is, from one run in this process.
    double gameSeconds = 0;
    {
        std::string error;
        auto game = launch(-1, error);
        std::ostringstream out, err;
        if (!game || app::runScript(*game, readFile(script), out, err) != 0) {
            state.SkipWithError(("the trip does not play: " + error + err.str()).c_str());
            return;
        }
        gameSeconds = game->world().time();
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::string tmpl = (inMemory ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
                           "airport-trip-bench-XXXXXX";
        if (!::mkdtemp(tmpl.data())) {
            state.SkipWithError("cannot make a data folder");
            return;
        }
        state.ResumeTiming();
        const int code = playAsAProcess(tmpl, script);
        state.PauseTiming();
        std::error_code ec;
        std::filesystem::remove_all(tmpl, ec);
        if (code != 0) {
            state.SkipWithError(("the trip ended with " + std::to_string(code)).c_str());
            return;
        }
        state.ResumeTiming();
    }
    state.SetLabel(inMemory ? "data in /dev/shm" : "data on disk");
    state.counters["game_s"] = gameSeconds;
    state.counters["x_real_time"] =
        benchmark::Counter(gameSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TripAsAProcess)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The launch and the exit alone: an empty script.
void BM_LaunchAsAProcess(benchmark::State& state) {
    testing_support::TempDir scripts("bench-script");
    const std::string empty = scripts.path() + "/empty.script";
    std::ofstream(empty) << "";
    for (auto _ : state) {
        state.PauseTiming();
        testing_support::TempDir data("bench-launch");
        state.ResumeTiming();
        if (playAsAProcess(data.path(), empty) != 0) {
            state.SkipWithError("the launch failed");
            return;
        }
        state.PauseTiming();  // the folder goes outside the timing
        { testing_support::TempDir gone(std::move(data)); }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchAsAProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// What a scene's frame is measured in: the script that brings it there.
std::string settleScript(int scene) {
    std::string settle = "wait 1\n";
    if (scene == 3) settle = "wait 0.5\ntap-object item2\ntap-object item3\ntap-object item4\ntap-object item8\nwait 1.5\n";
    // Check-in: the first bag's scissors wobbling at the scanner.
    if (scene == 4) settle = "wait 3.2\ntap-object Bag11\nwait 5.4\n";
    // Ticket desk: the keyboard out, every key waiting for a tap or a hardware key.
    if (scene == 5) settle = "wait 6.1\ndrag-object Passport -1.96 -1.98\nwait 1.6\ntap-object voilet\nwait 1.7\n"
                             "drag-object Cash1 -1.96 -1.98\nwait 1.6\n";
    // The pasta boiling: the flame under the pot, steam, the bowl going back, the water shrinking.
    if (scene == 8)
        settle = "wait 0.5\ndrag-object Lighter -0.6 -1.4\nwait 1.2\ndrag-object Pan -1.6 -0.4\nwait 1.2\n"
                 "drag-object Jug 0.6 0.95\nwait 8.3\ndrag-object Bowl -0.4 1.4\nwait 3\n";
    // The toaster steaming with both slices in it.
    if (scene == 9) settle = "wait 0.5\ndrag-object bread 1.6 0.2\nwait 1.1\ndrag-object bread2 1.6 0.2\nwait 1.1\ntap-object btn\nwait 3.5\n";
    // The kebab frying over the fire, the salt shaking over it.
    if (scene == 10)
        settle = "wait 0.5\ndrag-object Lighter 3 -1.7\nwait 1.2\ndrag-object Pan 2 -0.8\nwait 0.2\ndrag-object Oil 0.5 -0.5\n"
                 "wait 7.3\ndrag-object kbab1 1.8 -1\nwait 0.2\ndrag-object salt 0.5 -0.7\nwait 1.2\n";
    // The patty frying over the fire, steaming, the oil shimmering.
    if (scene == 6)
        settle = "wait 1.1\ndrag-object knife 1.2 -1.5\nwait 6.7\ndrag-object Lighter 1.22 -1.93\nwait 2.1\n"
                 "drag-object Pan 1.7 -1.35\nwait 0.1\ndrag-object Oil 0.9 -0.35\nwait 7.5\n"
                 "drag-object Meat 1.7 -1.25\nwait 1.5\n";
    // The tray in with the first topping, the next button wobbling.
    if (scene == 11) settle = "wait 1.1\ntap-object G1\nwait 1.1\n";
    // The burger half decorated, the three tomato slices wobbling on their tray.
    if (scene == 7)
        settle = "wait 1.1\ntap-object G1\nwait 1.1\ndrag-object item1 0.3 -1.6\nwait 1.1\ntap-object G2\nwait 1.5\n";
    // The waiting hall while the child holds the mop on a puddle: the mop follows the finger,
    // the pointers over the puddles follow their wetness, the head is tested against them.
    if (scene == 12) {
        settle = "wait 0.5\n";
        for (int i = 1; i <= 10; ++i) settle += "drag-object t" + std::to_string(i) + " -3.44 -1.2\n";
        settle += "wait 2.5\npress -3.63 0.54\nmove -1.3 -0.9 0.3\nmove -0.2 -0.9 0.1\nmove -1.3 -0.9 0.1\n";
    }
    return settle;
}

// One headless frame of a scene, logic only, once it has settled for a second. The packing
// level is measured with its twelve items being dragged (all pulsing).
void BM_SceneFrame(benchmark::State& state) {
    int scene = static_cast<int>(state.range(0));
    std::string error;
    auto launched = launch(scene, error);
    if (!launched) {
        state.SkipWithError(error.c_str());
        return;
    }
    app::Game& game = *launched;
    std::ostringstream out, err;
    const std::string settle = settleScript(scene);
    app::runScript(game, settle, out, err);
    state.SetLabel(game.world().sceneName() + ", " + std::to_string(game.world().objectCount()) + " objects");
    plat::InputEvents none;
    for (auto _ : state) game.frame(1.0 / 60.0, none);
}
BENCHMARK(BM_SceneFrame)->DenseRange(0, 3)->Arg(6)->Arg(7)->Arg(8)->Arg(9)->Arg(10)->Arg(11)->Arg(12)->Arg(13)->Unit(benchmark::kMicrosecond);

// The check-in and the ticket desk.
BENCHMARK(BM_SceneFrame)->Arg(4)->Arg(5)->Unit(benchmark::kMicrosecond);

// The same frame in one-switch play: the light goes round what the scene offers, so the scene
// is asked every frame (set to lit after the settling, whose taps would be the switch's).
void BM_SwitchLightFrame(benchmark::State& state) {
    const int scene = static_cast<int>(state.range(0));
    std::string error;
    auto launched = launch(scene, error);
    if (!launched) {
        state.SkipWithError(error.c_str());
        return;
    }
    app::Game& game = *launched;
    std::ostringstream out, err;
    app::runScript(game, settleScript(scene), out, err);
    game::setOneSwitch(game.world(), true);
    app::runScript(game, "wait 0.1\n", out, err);
    if (!game::litMove(game.world())) {
        state.SkipWithError("nothing lit");
        return;
    }
    state.SetLabel(game.world().sceneName() + ", lit: " + game::litMove(game.world())->what);
    plat::InputEvents none;
    for (auto _ : state) game.frame(1.0 / 60.0, none);
}
BENCHMARK(BM_SwitchLightFrame)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMicrosecond);

// One frame of the loading screen held under the house network's interstitial (the banner and
// the medium rectangle showing too): only the card's clock and its drawing's logic run.
void BM_HeldUnderAnAd(benchmark::State& state) {
    std::string error;
    auto launched = launch(-1, error, "house");
    if (!launched) {
        state.SkipWithError(error.c_str());
        return;
    }
    app::Game& game = *launched;
    std::ostringstream out, err;
    if (app::runScript(game, "wait 1.5\ntap-object play\nwait 0.5\ntap-object L1\nwait 2.5\n", out, err) != 0 ||
        !game.world().sceneHeld()) {
        state.SkipWithError(("no interstitial came up: " + err.str()).c_str());
        return;
    }
    plat::InputEvents none;
    for (auto _ : state) game.frame(1.0 / 60.0, none);
}
BENCHMARK(BM_HeldUnderAnAd)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
