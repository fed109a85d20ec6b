// Hostile promoted games against the real game: the window build (off screen) plays its menu
// while a server on this machine answers the cross-promotion list with pictures that unpack to
// much (a 16 KB PNG of 2048 x 2048, a progressive JPEG of 50,000 scans) and with texts it
// never finishes sending. Measured, over a few runs each: the game's peak memory beside the same
// game shown small, well-behaved pictures, and how long it takes to quit (from the signal to
// the process gone) while its web workers are held by the server.
//
//   build/test/web_bench                  # 5 runs of each
//   AT_WEB_RUNS=10 build/test/web_bench
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/pictures.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    long peakKb = 0;
    double quitSeconds = 0;
};

// The game, off screen, for `seconds`; then asked to quit as a window manager would.
Run play(const std::string& game, const std::string& settings, double seconds) {
    testing_support::TempDir data("web-bench");
    std::vector<std::string> args = {game, "--offscreen", "--settings", settings, "--data-dir", data.path()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&fa);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto asked = Clock::now();
    kill(pid, SIGTERM);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    Run r;
    r.quitSeconds = std::chrono::duration<double>(Clock::now() - asked).count();
    r.peakKb = ru.ru_maxrss;
    if (!WIFEXITED(status)) std::fprintf(stderr, "web_bench: the game ended by a signal (%d)\n", WTERMSIG(status));
    return r;
}

std::string settingsFor(const std::string& dir, const std::string& base, const std::vector<std::array<std::string, 3>>& games) {
    std::ifstream in(std::string(AT_ASSETS_DIR) + "/settings/deployment.json");
    nlohmann::json s = nlohmann::json::parse(in);
    s["crossPromotion"] = nlohmann::json::array();
    int n = 0;
    for (const auto& g : games)
        s["crossPromotion"].push_back(
            {{"name", "G" + std::to_string(++n)}, {"imageUrl", base + g[0]}, {"textUrl", base + g[1]}, {"statusUrl", base + g[2]}});
    s["web"] = {{"testLoopbackHttp", true}};
    const std::string path = dir + "/deployment-" + std::to_string(games.size()) + "-" + games[0][0].substr(1, 4) + ".json";
    std::ofstream(path) << s.dump(2);
    return path;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string game = (std::filesystem::path(argv[0]).parent_path() / "airport-trip").string();
    const int runs = std::getenv("AT_WEB_RUNS") ? std::atoi(std::getenv("AT_WEB_RUNS")) : 5;

    const std::string pngBomb = testing_support::asText(testing_support::pngBytes(2048, 2048, 0x2266aa));
    const std::string scanBomb = testing_support::asText(testing_support::jpegScanBomb(1024, 50000));
    const std::string small = testing_support::asText(testing_support::pngBytes(300, 300, 0x66aa22));
    std::printf("PNG bomb: %zu bytes for 2048 x 2048; scan bomb: %zu bytes, 50,000 scans\n", pngBomb.size(), scanBomb.size());

    std::atomic<bool> going{true};
    httplib::Server server;
    auto serve = [&server](const char* path, const std::string& body, const char* type) {
        server.Get(path, [&body, type](const httplib::Request&, httplib::Response& res) { res.set_content(body, type); });
    };
    serve("/bomb.png", pngBomb, "image/png");
    serve("/scans.jpg", scanBomb, "image/jpeg");
    serve("/small.png", small, "image/png");
    const std::string link = "https://example.com/game", status = "show";
    serve("/link", link, "text/plain");
    serve("/status", status, "text/plain");
    // A text that never ends: a byte every 50 ms for as long as the game reads it.
    server.Get("/drip", [&going](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&going](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return going && sink.write("x", 1);
        });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listening([&] { server.listen_after_bind(); });
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    testing_support::TempDir dir("web-bench-settings");
    const std::string good = settingsFor(dir.path(), base, {{"/small.png", "/link", "/status"}, {"/small.png", "/link", "/status"},
                                                            {"/small.png", "/link", "/status"}});
    const std::string hostile = settingsFor(dir.path(), base, {{"/bomb.png", "/drip", "/drip"}, {"/scans.jpg", "/drip", "/drip"},
                                                               {"/bomb.png", "/drip", "/drip"}, {"/scans.jpg", "/drip", "/drip"},
                                                               {"/bomb.png", "/drip", "/drip"}, {"/scans.jpg", "/drip", "/drip"}});
    std::vector<double> goodKb, hostileKb, goodQuit, hostileQuit;
    for (int i = 0; i < runs; ++i) {
        Run g = play(game, good, 3.0), h = play(game, hostile, 3.0);
        goodKb.push_back(double(g.peakKb));
        hostileKb.push_back(double(h.peakKb));
        goodQuit.push_back(g.quitSeconds);
        hostileQuit.push_back(h.quitSeconds);
        std::printf("run %d: well-behaved %ld KB, quit %.3f s; hostile %ld KB, quit %.3f s\n", i + 1, g.peakKb, g.quitSeconds,
                    h.peakKb, h.quitSeconds);
    }
    going = false;
    server.stop();
    listening.join();
    std::printf("median peak memory: well-behaved %.0f KB, hostile %.0f KB (%.2fx)\n", median(goodKb), median(hostileKb),
                median(hostileKb) / std::max(1.0, median(goodKb)));
    std::printf("median quit: well-behaved %.3f s, hostile (workers held by the server) %.3f s; slowest %.3f s\n",
                median(goodQuit), median(hostileQuit), *std::max_element(hostileQuit.begin(), hostileQuit.end()));
    return 0;
}
