// How long the first drawn frames of each scene take, the pictures of the scene being
// rasterised as it comes in: one window (SDL's offscreen driver, the accelerated renderer
// when it offers one) stays open, each scene is loaded in turn, and its first ten frames are
// drawn, logic and drawing together. A frame over 33 ms (two frames at 60 a second) is a
// stutter a child sees as the scene appears.
//
// Each scene is measured twice: loaded cold, and the way the game loads it, its pictures read
// ahead and drawn in the spare time of the frames before (a second of the scene before it:
// the loading screen's bar takes four). The slowest of those frames before is shown too: the
// reading ahead takes a few milliseconds of each, so they stay smooth.
//
// New pictures are drawn into pixels on helper threads as the game does in a window (a new
// scene's side by side, the next scene's in the background); --helpers N sets how many
// (0: the drawing thread alone, as headless).
//
//   build/test/scene_load_bench            # every scene, five passes, the slowest frame of each
//   build/test/scene_load_bench --helpers 0
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/backend/sdl/sdl_frontend.h"
#include "support/temp_dir.h"

int main(int argc, char** argv) {
    int helpers = -1;  // as the machine spares
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--helpers") == 0) helpers = std::atoi(argv[++i]);
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C and SIGTERM stop the benchmark
    const testing_support::TempDir dir("scene-load-bench");
    app::Options o;
    o.headless = true;
    o.dataDir = dir.path();
    app::Game game(o);
    std::string error;
    if (!game.start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    plat::World& w = game.world();
    const int passes = 5;
    const int scenes = w.sceneSource()->sceneCount();
    std::vector<double> worstCold(static_cast<size_t>(scenes), 0.0), worstAhead(static_cast<size_t>(scenes), 0.0),
        build(static_cast<size_t>(scenes), 0.0), worstReading(static_cast<size_t>(scenes), 0.0);
    // Each pass's slowest frame of each scene, cold and read ahead, for the median beside the worst.
    std::vector<std::vector<double>> passCold(static_cast<size_t>(scenes)), passAhead(static_cast<size_t>(scenes));
    plat::DrawList list;
    using Clock = std::chrono::steady_clock;
    for (int pass = 0; pass < 2 * passes; ++pass) {
        const bool ahead = pass % 2 == 1;
        std::vector<double>& worst = ahead ? worstAhead : worstCold;
        // A new window each pass: nothing of the last pass's pictures is still cached.
        plat::SdlFrontEnd screen;
        plat::SdlOptions so;
        so.offscreenOk = true;
        so.vsync = false;
        so.pictureHelpers = helpers;
        so.renderer = plat::SdlOptions::Renderer::Accelerated;
        if (!screen.open(so, error)) {
            so.renderer = plat::SdlOptions::Renderer::Software;
            if (!screen.open(so, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
        }
        if (pass == 0) {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(screen.renderer(), &info);
            std::printf("renderer: %s, %dx%d, %d passes each way, %d picture helpers\n", info.name, screen.width(),
                        screen.height(), passes, screen.pictures().helpers());
        }
        w.setViewportSize(screen.width(), screen.height());
        screen.draw((w.collectDrawList(list), list));  // the menu, so fonts are open
        for (int s = 0; s < scenes; ++s) {
            if (ahead) {
                w.prepareScene(s);
                for (int f = 0; f < 60; ++f) {
                    const auto a = Clock::now();
                    game.frame(1.0 / 60.0, {});
                    w.collectDrawList(list);
                    screen.draw(list);
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - a).count();
                    worstReading[static_cast<size_t>(s)] = std::max(worstReading[static_cast<size_t>(s)], ms);
                }
            }
            const auto t0 = Clock::now();
            if (!w.loadSceneNow(s, &error)) {
                std::fprintf(stderr, "scene %d: %s\n", s, error.c_str());
                return 1;
            }
            double loadMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            build[static_cast<size_t>(s)] = std::max(build[static_cast<size_t>(s)], loadMs);
            double slowest = 0;
            for (int f = 0; f < 10; ++f) {
                const auto a = Clock::now();
                game.frame(1.0 / 60.0, {});
                w.collectDrawList(list);
                screen.draw(list);
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - a).count();
                if (f == 0) ms += loadMs;  // the load belongs to the frame that shows it
                worst[static_cast<size_t>(s)] = std::max(worst[static_cast<size_t>(s)], ms);
                slowest = std::max(slowest, ms);
            }
            (ahead ? passAhead : passCold)[static_cast<size_t>(s)].push_back(slowest);
        }
    }
    std::printf("slowest of the first ten frames of each scene, in ms (the build of its objects included)\n");
    std::printf("%-4s %-18s %10s %10s %12s %12s %12s %12s\n", "#", "scene", "build", "cold", "read ahead", "cold med",
                "ahead med", "reading");
    auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    double cold = 0, ahead = 0, coldMed = 0, aheadMed = 0, reading = 0;
    for (int s = 0; s < scenes; ++s) {
        const size_t i = static_cast<size_t>(s);
        const double cm = median(passCold[i]), am = median(passAhead[i]);
        std::printf("%-4d %-18s %10.2f %10.2f %12.2f %12.2f %12.2f %12.2f\n", s, w.sceneSource()->sceneName(s).c_str(),
                    build[i], worstCold[i], worstAhead[i], cm, am, worstReading[i]);
        reading = std::max(reading, worstReading[i]);
        cold = std::max(cold, worstCold[i]);
        ahead = std::max(ahead, worstAhead[i]);
        coldMed = std::max(coldMed, cm);
        aheadMed = std::max(aheadMed, am);
    }
    std::printf("slowest frame of any scene load: %.2f ms cold, %.2f ms read ahead (target 33 ms)\n", cold, ahead);
    std::printf("the same, a pass's slowest frame over the passes' median: %.2f ms cold, %.2f ms read ahead\n", coldMed,
                aheadMed);
    std::printf("slowest frame of the scene before while one is read ahead (\"reading\"): %.2f ms\n", reading);
    return 0;
}
