// The trip played headless by script, against the clock, and one logic frame of each scene.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "app/app.h"
#include "platform/scene/world.h"

namespace {

std::string freshDir() {
    static int n = 0;
    auto p = std::filesystem::temp_directory_path() / ("airport-trip-bench-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A fresh launch, headless, with its own data folder; null (and the reason) when it cannot start.
std::unique_ptr<app::Game> launch(int scene, std::string& error) {
    app::Options o;
    o.headless = true;
    o.dataDir = freshDir();
    o.scene = scene;
    auto game = std::make_unique<app::Game>(o);
    if (!game->start(error)) return nullptr;
    return game;
}

// The whole trip that exists so far, from the menu: the packing level and back.
void BM_TripByScript(benchmark::State& state) {
    std::string script = readFile(std::string(AT_ASSETS_DIR) + "/../tests/scenes/packing_playthrough.script");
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
    std::string settle = "wait 1\n";
    if (scene == 3) settle = "wait 0.5\ntap-object item2\ntap-object item3\ntap-object item4\ntap-object item8\nwait 1.5\n";
    // The toaster steaming with both slices in it.
    if (scene == 9) settle = "wait 0.5\ndrag-object bread 1.6 0.2\nwait 1.1\ndrag-object bread2 1.6 0.2\nwait 1.1\ntap-object btn\nwait 3.5\n";
    app::runScript(game, settle, out, err);
    state.SetLabel(game.world().sceneName() + ", " + std::to_string(game.world().objectCount()) + " objects");
    plat::InputEvents none;
    for (auto _ : state) game.frame(1.0 / 60.0, none);
}
BENCHMARK(BM_SceneFrame)->DenseRange(0, 3)->Arg(9)->Arg(13)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
