// The whole trip played by the game itself with every frame drawn, as in the window: one
// 1280x720 window on SDL's offscreen driver with the accelerated renderer when it offers one,
// frames of 1/60 s of game time drawn as fast as the machine goes. Prints the slowest frame
// as each scene comes in (its pictures read ahead as the game does), the slowest frame of all,
// and the peak memory of the process, to hold against the bare SDL program of the start-up
// benchmark (startup_bench --bare).
//
//   build/test/drawn_trip_bench
//   AT_TRIP_RSS=1            also the memory each time a scene comes in
//   AT_TRIP_PROBE=3          scene 3 alone, drawn 1200 frames with no finger, memory every 200
//   AT_TRIP_SOFTWARE=1       the software renderer;  AT_TRIP_NO_FLOURISHES=1  without the flourishes
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "app/app.h"
#include "app/autoplay.h"
#include "platform/backend/sdl/sdl_frontend.h"
#include "support/temp_dir.h"

long residentKb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
}

int main() {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C and SIGTERM stop the benchmark
    const testing_support::TempDir dir("drawn-trip-bench");
    plat::SdlFrontEnd screen;
    plat::SdlOptions so;
    so.offscreenOk = true;
    so.vsync = false;
    so.renderer = std::getenv("AT_TRIP_SOFTWARE") ? plat::SdlOptions::Renderer::Software : plat::SdlOptions::Renderer::Accelerated;
    std::string error;
    if (!screen.open(so, error)) {
        so.renderer = plat::SdlOptions::Renderer::Software;
        if (!screen.open(so, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(screen.renderer(), &info);
    app::Options o;
    o.headless = true;
    o.dataDir = dir.path();
    if (std::getenv("AT_TRIP_NO_FLOURISHES")) o.flourishes = false;
    app::Game game(o);
    if (!game.start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    plat::World& w = game.world();
    w.setViewportSize(screen.width(), screen.height());
    const int finalScene = w.sceneSource()->sceneIndex("FinalScene");
    plat::DrawList list;
    // AT_TRIP_PROBE=N: scene N alone, drawn for 1200 frames without a finger, noting memory.
    if (const char* probe = std::getenv("AT_TRIP_PROBE")) {
        w.loadSceneNow(std::atoi(probe), &error);
        for (int f = 0; f <= 1200; ++f) {
            game.frame(1.0 / 60.0, {});
            w.collectDrawList(list);
            screen.draw(list);
            if (f % 200 == 0) std::printf("frame %4d: RSS %ld KB, %zu textures, %zu drawn\n", f, residentKb(), screen.cacheSize(), screen.rasterisations());
        }
        return 0;
    }
    app::Autoplay bot;
    plat::InputEvents in;
    std::map<int, double> loadWorst;  // scene -> slowest of its first ten frames
    double worst = 0;
    int worstScene = -1;
    long frames = 0;
    int scene = -1, sinceLoad = 0;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    while (w.sceneIndex() != finalScene || sinceLoad < 600) {
        if (bot.stuck()) {
            std::fprintf(stderr, "autoplay gave up: %s\n", bot.why().c_str());
            return 1;
        }
        in.clear();
        bot.next(w, 1.0 / 60.0, in);
        const auto a = Clock::now();
        game.frame(1.0 / 60.0, in);
        w.collectDrawList(list);
        screen.draw(list);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - a).count();
        ++frames;
        if (w.sceneIndex() != scene) {
            scene = w.sceneIndex();
            sinceLoad = 0;
            if (std::getenv("AT_TRIP_RSS")) std::printf("  scene %2d at frame %6ld: RSS %ld KB, %zu textures, %zu drawn\n", scene, frames,
                                                     residentKb(), screen.cacheSize(), screen.rasterisations());
        }
        if (sinceLoad < 10) loadWorst[scene] = std::max(loadWorst[scene], ms);
        ++sinceLoad;
        if (ms > worst) {
            worst = ms;
            worstScene = scene;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("renderer: %s, %dx%d; %ld frames (%.0f s of play) drawn in %.1f s\n", info.name, screen.width(),
                screen.height(), frames, static_cast<double>(frames) / 60.0, seconds);
    std::printf("slowest of the first ten frames as each scene came in (ms):\n");
    for (auto& [s, ms] : loadWorst) std::printf("  %2d %-18s %8.2f\n", s, w.sceneSource()->sceneName(s).c_str(), ms);
    std::printf("slowest frame of the trip: %.2f ms (scene %d)\n", worst, worstScene);
    std::printf("peak memory: %ld KB\n", ru.ru_maxrss);
    return 0;
}
