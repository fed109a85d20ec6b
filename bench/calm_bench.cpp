// What a calm screen costs: the CPU of the game showing its menu, and an idle level, in a real
// window on the machine's GL (llvmpipe where there is no GPU), against a bare SDL loop that
// copies one full-window texture per frame at the display's rate. Each runs as a child
// process, in turns; its CPU (all its threads) is taken from /proc over the same stretch of
// time, after a settling start. The game also writes its frame statistics (--frame-stats).
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/test/calm_bench [SECONDS [ROUNDS]]
//
// Without an X display it says so and ends (exit 0): SDL's off-screen driver has no display
// rate and no compositor to hold against.
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bare_present.h"

extern char** environ;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// The bare loop: one window, one full-window texture copied every frame, paced like the game's
// window loop (vsync when the driver waits, else a sleep for the rest of the display's frame).
int bareMain(double seconds) {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bare: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!r) {
        std::fprintf(stderr, "bare: %s\n", SDL_GetError());
        return 1;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    SDL_Texture* picture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    std::vector<Uint32> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                0xFF000000u | (static_cast<Uint32>(110 + y * 100 / h) << 16) | (static_cast<Uint32>(198 + x * 40 / w) << 8) | 255u;
    SDL_UpdateTexture(picture, nullptr, px.data(), w * 4);
    SDL_DisplayMode mode{};
    const double period = 1.0 / (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool running = true;
    while (running && std::chrono::steady_clock::now() < end) {
        const auto start = std::chrono::steady_clock::now();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        SDL_RenderCopy(r, picture, nullptr, nullptr);
        barePresent(r);
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (spent < 0.75 * period) SDL_Delay(static_cast<Uint32>((period - spent) * 1000.0));
    }
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// CPU seconds the process has used so far, all its threads (user and system).
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Measured {
    double cores = 0;  // CPU seconds per second over the measured stretch
    bool ok = false;
    std::string error;
};

// Starts the child, lets it settle, takes its CPU over `seconds`, then ends it with SIGTERM
// (SDL turns it into a quit, so the game writes its statistics).
Measured measure(const std::vector<std::string>& args, double settle, double seconds) {
    Measured m;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        m.error = "cannot start " + args[0] + ": " + std::strerror(rc);
        return m;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double c1 = cpuSeconds(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (c0 < 0 || c1 < 0) {
        m.error = args[0] + " ended before it was measured (status " + std::to_string(status) + ")";
        return m;
    }
    m.cores = (c1 - c0) / wall;
    m.ok = WIFEXITED(status) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    if (!m.ok) m.error = args[0] + " failed (status " + std::to_string(status) + ")";
    return m;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string selfPath() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--bare") == 0) return bareMain(std::atof(argv[2]));
    const double seconds = argc >= 2 ? std::atof(argv[1]) : 10.0;
    const int rounds = argc >= 3 ? std::atoi(argv[2]) : 3;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("calm_bench: no X display (DISPLAY is not set): skipped; run it under xvfb-run\n");
        return 0;
    }
    // A real window: the X11 driver, whatever the shell had set; sound goes nowhere.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("AIRPORT_TRIP_EXIT_AFTER_FRAMES");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("calm_bench: no display could be reached (%s): skipped\n", SDL_GetError());
        return 0;
    }
    SDL_Quit();
    const std::string self = selfPath();
    const std::string game = (std::filesystem::path(self).parent_path() / "airport-trip").string();
    if (!std::filesystem::exists(game)) {
        std::fprintf(stderr, "calm_bench: no game binary at %s\n", game.c_str());
        return 1;
    }
    const std::string dir = (std::filesystem::temp_directory_path() / ("calm-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    struct Subject {
        std::string name;
        int scene;  // -1: the bare loop
        std::vector<double> cores;
        nlohmann::json frames;
    };
    std::vector<Subject> subjects = {{"bare SDL loop", -1, {}, {}}, {"menu", 0, {}, {}}, {"idle level (Packing)", 3, {}, {}}};
    const double settle = 4.0;
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < subjects.size(); ++k) {
            // The order turns each round, so a busy moment does not fall on one side only.
            Subject& s = subjects[(k + static_cast<size_t>(round)) % subjects.size()];
            const std::string stats = dir + "/frames-" + std::to_string(s.scene) + ".json";
            std::vector<std::string> args;
            if (s.scene < 0) args = {self, "--bare", std::to_string(settle + seconds + 30)};
            else
                args = {game, "--window", "1280x720", "--scene", std::to_string(s.scene), "--data-dir", dir + "/data",
                        "--frame-stats", stats};
            const Measured m = measure(args, settle, seconds);
            if (!m.ok) {
                std::fprintf(stderr, "calm_bench: %s\n", m.error.c_str());
                return 1;
            }
            s.cores.push_back(m.cores);
            if (s.scene >= 0) {
                std::ifstream in(stats);
                s.frames = nlohmann::json::parse(in, nullptr, false);
            }
        }
    }
    std::printf("CPU in cores, median of %d runs of %.0f s each after %.0f s of settling, 1280x720 window on %s\n", rounds,
                seconds, settle, display);
    const double bare = median(subjects[0].cores);
    for (const Subject& s : subjects) {
        std::printf("  %-22s %6.3f cores", s.name.c_str(), median(s.cores));
        if (s.scene >= 0) std::printf("  ratio to the bare loop %.2f (target 1.5)", bare > 0 ? median(s.cores) / bare : 0.0);
        std::printf("\n");
        if (s.frames.is_object() && s.frames.contains("scenes"))
            for (const auto& f : s.frames["scenes"])
                std::printf("      %s: %.1f fps, frames %.1f ms median, %.1f ms at the 99th percentile, %.1f ms worst; "
                            "work %.2f ms median; %d of %d frames presented\n",
                            f["name"].get<std::string>().c_str(), f["fps"].get<double>(), f["medianMs"].get<double>(),
                            f["p99Ms"].get<double>(), f["worstMs"].get<double>(), f["workMedianMs"].get<double>(),
                            f["presented"].get<int>(), f["frames"].get<int>());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
