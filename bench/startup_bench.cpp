// Start-up against a bare SDL program: wall time from spawning to the first drawn menu frame
// (each program prints a line as that frame is on the screen, with the processor time it has spent
// so far) and to its exit after it, the CPU time it took (user and system, every thread) and peak memory, of the game (airport-trip next to this program, run with
// AIRPORT_TRIP_EXIT_AFTER_FRAMES=1) and of a bare program that opens the same 1280x720 window
// and renderer and the emoji font, draws one glyph, presents once (waited for as the game waits,
// bare_present.h) and exits (this program again, started with --bare). Both are real child processes with the same environment
// (offscreen video, dummy audio, a fresh data folder each run), run in pairs that take turns
// at going first. Prints the medians and the two ratios at the end.
//
//   build/startup_bench                       # 40 pairs
//   AT_STARTUP_PAIRS=100 build/startup_bench
//   AT_STARTUP_COLD=1 build/startup_bench     # every launch makes its music, pictures and first frame anew
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bare_present.h"

extern char** environ;

namespace {

constexpr const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
constexpr int kEmojiPoints = 109;

// User and system time, every thread, in milliseconds.
double cpuMs(const rusage& ru) {
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(ru.ru_utime) + ms(ru.ru_stime);
}

// The bare program: what any SDL game must do before its first frame, and its tidy exit.
int bareMain() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "bare: TTF_Init: %s\n", TTF_GetError());
        return 1;
    }
    TTF_Font* font = TTF_OpenFont(kEmojiFont, kEmojiPoints);
    if (!font) {
        std::fprintf(stderr, "bare: TTF_OpenFont: %s\n", TTF_GetError());
        return 1;
    }
    // The game's window and renderer: accelerated with vsync, software when there is none.
    SDL_Window* window = SDL_CreateWindow("Airport Trip", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (!window) {
        std::fprintf(stderr, "bare: SDL_CreateWindow: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "bare: SDL_CreateRenderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* glyph = TTF_RenderUTF8_Blended(font, "\xF0\x9F\xA7\xB3", SDL_Color{255, 255, 255, 255});
    if (!glyph) {
        std::fprintf(stderr, "bare: TTF_RenderUTF8_Blended: %s\n", TTF_GetError());
        return 1;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, glyph);
    SDL_FreeSurface(glyph);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(renderer, 135, 206, 235, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect dst{540, 260, 200, 200};
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
    barePresent(renderer);
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    std::printf("frames shown cpu_ms=%.1f\n", cpuMs(used));
    std::fflush(stdout);

    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_Quit();
    return 0;
}

std::string selfPath() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

struct Run {
    double ms = 0;       // spawn to exit
    double frameMs = 0;  // spawn to the line saying the first frame is on the screen
    double frameCpuMs = 0;  // the processor time the child says it had spent by then
    double cpuMs = 0;  // user and system time of the child, all its threads
    long maxRssKb = 0;
};

// One child from spawn to exit; its standard error goes to a file shown when it fails.
bool runChild(const std::vector<std::string>& args, char** env, Run& out, std::string& error) {
    char errTemplate[] = "/tmp/startup_bench_err_XXXXXX";
    const int errFd = mkstemp(errTemplate);
    if (errFd < 0) {
        error = "cannot make a temporary file";
        return false;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    int outPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        close(errFd);
        unlink(errTemplate);
        error = "cannot make a pipe";
        return false;
    }
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, errFd, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), env);
    posix_spawn_file_actions_destroy(&fa);
    close(outPipe[1]);
    bool ok = false;
    if (rc != 0) {
        error = "cannot start " + args[0] + ": " + std::strerror(rc);
    } else {
        // Its standard output, to its end: the first line end is the first frame on the screen.
        out.frameMs = 0;
        std::string said;
        char buf[256];
        for (;;) {
            const ssize_t got = read(outPipe[0], buf, sizeof buf);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            if (out.frameMs == 0 && std::memchr(buf, '\n', static_cast<size_t>(got)))
                out.frameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (said.size() < 4096) said.append(buf, static_cast<size_t>(got));
        }
        if (const size_t at = said.find("cpu_ms="); at != std::string::npos) out.frameCpuMs = std::atof(said.c_str() + at + 7);
        int status = 0;
        rusage ru{};
        pid_t w;
        do {
            w = wait4(pid, &status, 0, &ru);
        } while (w < 0 && errno == EINTR);
        out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        out.maxRssKb = ru.ru_maxrss;
        out.cpuMs = cpuMs(ru);
        ok = w == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ok && out.frameMs == 0) {
            ok = false;
            error = args[0] + " exited without saying its first frame was shown";
        } else if (!ok) {
            std::ifstream in(errTemplate);
            std::stringstream ss;
            ss << in.rdbuf();
            error = args[0] + " failed (status " + std::to_string(status) + "): " + ss.str();
        }
    }
    close(outPipe[0]);
    close(errFd);
    unlink(errTemplate);
    return ok;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Samples {
    std::vector<double> bareMs, gameMs, bareFrameMs, gameFrameMs, bareCpu, gameCpu, bareFrameCpu, gameFrameCpu, bareRss, gameRss;
};
Samples g_samples;

void BM_StartupPair(benchmark::State& state) {
    const std::string self = selfPath();
    const std::string game = (std::filesystem::path(self).parent_path() / "airport-trip").string();
    if (!std::filesystem::exists(game)) {
        state.SkipWithError(("no game binary at " + game).c_str());
        return;
    }
    // The same environment for both: ours, with the drivers and the frame count pinned.
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        if (s.rfind("SDL_VIDEODRIVER=", 0) == 0 || s.rfind("SDL_AUDIODRIVER=", 0) == 0 ||
            s.rfind("AIRPORT_TRIP_EXIT_AFTER_FRAMES=", 0) == 0 || s.rfind("XDG_CACHE_HOME=", 0) == 0)
            continue;
        envText.push_back(s);
    }
    envText.push_back("SDL_VIDEODRIVER=offscreen");
    envText.push_back("SDL_AUDIODRIVER=dummy");
    envText.push_back("AIRPORT_TRIP_EXIT_AFTER_FRAMES=1");
    // The game keeps its rendered music, the menu's pictures and its first frame in a cache
    // folder, here one of the benchmark's own:
    // kept from a first launch that is not counted (a family's every launch but the very first),
    // or emptied before every launch with AT_STARTUP_COLD=1.
    char cacheTemplate[] = "/tmp/startup_bench_cache_XXXXXX";
    if (!mkdtemp(cacheTemplate)) {
        state.SkipWithError("cannot make a cache folder");
        return;
    }
    const std::string cache = cacheTemplate;
    const bool cold = std::getenv("AT_STARTUP_COLD") && std::atoi(std::getenv("AT_STARTUP_COLD")) > 0;
    envText.push_back("XDG_CACHE_HOME=" + cache);
    std::vector<char*> env;
    for (std::string& s : envText) env.push_back(s.data());
    env.push_back(nullptr);

    auto emptyCache = [&cache] {  // the game's part of it: the GL driver keeps its shaders there too
        std::error_code ec;
        std::filesystem::remove_all(cache + "/airport-trip", ec);
    };
    struct CacheGoes {
        std::string dir;
        ~CacheGoes() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cacheGoes{cache};
    if (!cold) {
        Run warm;
        std::string error;
        if (!runChild({game, "--offscreen", "--data-dir", cache + "/data"}, env.data(), warm, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }

    g_samples = {};
    int turn = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const bool bare = (k == 0) == (turn % 2 == 0);
            char dirTemplate[] = "/tmp/startup_bench_data_XXXXXX";
            if (!mkdtemp(dirTemplate)) {
                state.SkipWithError("cannot make a data folder");
                return;
            }
            const std::vector<std::string> args = bare ? std::vector<std::string>{self, "--bare", "--data-dir", dirTemplate}
                                                       : std::vector<std::string>{game, "--offscreen", "--data-dir", dirTemplate};
            if (!bare && cold) emptyCache();
            Run r;
            std::string error;
            const bool ok = runChild(args, env.data(), r, error);
            std::error_code ec;
            std::filesystem::remove_all(dirTemplate, ec);
            if (!ok) {
                state.SkipWithError(error.c_str());
                return;
            }
            (bare ? g_samples.bareMs : g_samples.gameMs).push_back(r.ms);
            (bare ? g_samples.bareFrameMs : g_samples.gameFrameMs).push_back(r.frameMs);
            (bare ? g_samples.bareCpu : g_samples.gameCpu).push_back(r.cpuMs);
            (bare ? g_samples.bareFrameCpu : g_samples.gameFrameCpu).push_back(r.frameCpuMs);
            (bare ? g_samples.bareRss : g_samples.gameRss).push_back(double(r.maxRssKb));
        }
        ++turn;
    }
    const double bm = median(g_samples.bareMs), gm = median(g_samples.gameMs);
    const double br = median(g_samples.bareRss), gr = median(g_samples.gameRss);
    state.counters["bare_ms"] = bm;
    state.counters["game_ms"] = gm;
    state.counters["exit_ratio"] = bm > 0 ? gm / bm : 0;
    const double bf = median(g_samples.bareFrameMs), gf = median(g_samples.gameFrameMs);
    state.counters["bare_frame_ms"] = bf;
    state.counters["game_frame_ms"] = gf;
    state.counters["time_ratio"] = bf > 0 ? gf / bf : 0;
    const double bc = median(g_samples.bareCpu), gc = median(g_samples.gameCpu);
    state.counters["bare_cpu_ms"] = bc;
    state.counters["game_cpu_ms"] = gc;
    state.counters["exit_cpu_ratio"] = bc > 0 ? gc / bc : 0;
    const double bfc = median(g_samples.bareFrameCpu), gfc = median(g_samples.gameFrameCpu);
    state.counters["cpu_ratio"] = bfc > 0 ? gfc / bfc : 0;
    state.counters["bare_rss_kb"] = br;
    state.counters["game_rss_kb"] = gr;
    state.counters["rss_ratio"] = br > 0 ? gr / br : 0;
}

int pairs() {
    if (const char* n = std::getenv("AT_STARTUP_PAIRS"); n && std::atoi(n) > 0) return std::atoi(n);
    return 40;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--bare") == 0) return bareMain();

    benchmark::RegisterBenchmark("BM_StartupPair", BM_StartupPair)
        ->Iterations(pairs())
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const Samples& s = g_samples;
    if (s.bareMs.empty() || s.gameMs.empty()) return 1;
    const double bm = median(s.bareMs), gm = median(s.gameMs);
    const double br = median(s.bareRss), gr = median(s.gameRss);
    const double bc = median(s.bareCpu), gc = median(s.gameCpu);
    const auto range = [](const std::vector<double>& v) {
        return std::make_pair(*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    };
    const double bf = median(s.bareFrameMs), gf = median(s.gameFrameMs);
    const double bfc = median(s.bareFrameCpu), gfc = median(s.gameFrameCpu);
    const auto [bmin, bmax] = range(s.bareFrameMs);
    const auto [gmin, gmax] = range(s.gameFrameMs);
    std::printf("\nStart to the first drawn frame, and to the exit after it, %zu runs each (interleaved), medians:\n",
                s.gameMs.size());
    std::printf("  (CPU: every thread's user and system time, to the first frame and to the exit)\n");
    std::printf("  bare SDL + emoji font : first frame %6.1f ms (min %.1f, max %.1f)  exit %6.1f ms  CPU %6.1f / %6.1f ms  peak RSS %7.0f KB\n",
                bf, bmin, bmax, bm, bfc, bc, br);
    std::printf("  airport-trip          : first frame %6.1f ms (min %.1f, max %.1f)  exit %6.1f ms  CPU %6.1f / %6.1f ms  peak RSS %7.0f KB\n",
                gf, gmin, gmax, gm, gfc, gc, gr);
    auto verdict = [](const char* what, double ratio, double target) {
        std::printf("  %-6s ratio %.2fx (target at most %.2fx)  %s\n", what, ratio, target, ratio <= target ? "met" : "MISSED");
    };
    verdict("wall", gf / bf, 1.10);
    std::printf("  (to the exit: ratio %.2fx)\n", gm / bm);
    verdict("CPU", bfc > 0 ? gfc / bfc : 0, 1.30);
    std::printf("  (to the exit: ratio %.2fx)\n", bc > 0 ? gc / bc : 0);
    verdict("memory", gr / br, 1.10);
    return 0;
}
