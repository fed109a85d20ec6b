// Memory over repeated play: the headless game, in this process, launched again and again
// with a fresh data folder, each launch playing a long script. After every batch of launches
// the resident set and the heap in use are noted; at the end a table shows them batch by
// batch, and the growth from the first batch to the last.
//
//   MenuRoundTrips   from the menu: tap "play", Back, twenty times over
//   FinalScene       --scene 13: the walk to the gate, Home, then the same round trips
//   DrawnRoundTrips  the round trips with every screen drawn through the SDL front end
//                    (the offscreen driver; the frames go to /dev/null as PNG)
//   WholeTrip        the whole trip by its script: the six levels, the gate and home
//   DrawnWholeTrip   the same with a drawn frame each time a scene has come in
//
//   build/soak_bench                     # 50 launches each, noted every 5
//   AT_SOAK_RUNS=200 AT_SOAK_TRIPS=40 build/soak_bench
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/temp_dir.h"

namespace {

int runs() {
    if (const char* n = std::getenv("AT_SOAK_RUNS"); n && std::atoi(n) > 0) return std::atoi(n);
    return 50;
}
constexpr int kBatch = 5;
int roundTrips() {
    if (const char* n = std::getenv("AT_SOAK_TRIPS"); n && std::atoi(n) > 0) return std::atoi(n);
    return 20;
}
const int kRoundTrips = roundTrips();

// A field of /proc/self/status in KB: "VmRSS" now, "VmHWM" the most the process ever held.
long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string head = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(head, 0) == 0) return std::atol(line.c_str() + head.size());
    return 0;
}
long residentKb() { return statusKb("VmRSS"); }
long peakResidentKb() { return statusKb("VmHWM"); }

long heapInUseKb() { return long(mallinfo2().uordblks / 1024); }

std::string roundTrip(bool drawn) {
    std::string s = "wait 0.5\n";
    if (drawn) s += "screenshot /dev/null\n";
    s += "tap-object play\nwait 0.5\nexpect-scene 1\n";
    if (drawn) s += "screenshot /dev/null\n";
    return s + "key back\nwait 0.5\nexpect-scene 0\n";
}

struct Kind {
    std::string name;
    int scene;
    std::string opening;  // played first, then the round trips one by one
    bool drawn;
    bool roundTrips = true;
};

std::string wholeTrip(bool drawn) {
    std::ifstream in(std::string(AT_ASSETS_DIR) + "/../tests/scenes/whole_trip.script");
    std::string line, s;
    while (std::getline(in, line)) {
        s += line + "\n";
        if (drawn && line.rfind("wait-scene", 0) == 0) s += "wait 0.5\nscreenshot /dev/null\n";
    }
    return s;
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> k = {
        {"MenuRoundTrips", -1, "", false},
        // The doors, the walk and the buttons dropping in take 8 s; Home goes to the menu.
        {"FinalScene", 13, "wait 8.6\ntap-object Home\nwait 0.5\nexpect-scene 0\n", false},
        {"DrawnRoundTrips", -1, "", true},
        {"WholeTrip", -1, wholeTrip(false), false, false},
        {"DrawnWholeTrip", -1, wholeTrip(true), true, false},
    };
    return k;
}

struct Batch {
    int launches;
    long rssKb, peakKb, heapKb;
    long sessionFirstKb, sessionLastKb;  // heap in the batch's last launch, after its first and last round trip
};
std::map<std::string, std::vector<Batch>> g_batches;

// One launch: a new game in a fresh folder, the whole script, the quit. The heap in use is
// noted after the first round trip and after the last, while the game still runs.
bool launch(const Kind& kind, long& firstKb, long& lastKb, std::string& error) {
    const testing_support::TempDir dir("soak-bench");  // removed after the game has gone
    bool ok = true;
    {
        app::Options o;
        o.headless = true;
        o.dataDir = dir.path();
        o.scene = kind.scene;
        app::Game game(o);
        if (!game.start(error)) {
            ok = false;
        } else {
            std::ostringstream out, err;
            ok = app::runScript(game, kind.opening, out, err) == 0;
            if (ok) firstKb = heapInUseKb();
            const std::string trip = roundTrip(kind.drawn);
            for (int i = 0; ok && kind.roundTrips && i < kRoundTrips; ++i) {
                ok = app::runScript(game, trip, out, err) == 0;
                if (i == 0) firstKb = heapInUseKb();
            }
            lastKb = heapInUseKb();
            if (!ok) error = err.str();
            game.quit();
        }
    }
    return ok;
}

void BM_Soak(benchmark::State& state, const Kind& kind) {
    std::vector<Batch>& batches = g_batches[kind.name];
    batches.clear();
    int done = 0;
    for (auto _ : state) {
        std::string error;
        long firstKb = 0, lastKb = 0;
        if (!launch(kind, firstKb, lastKb, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (++done % kBatch == 0) batches.push_back({done, residentKb(), peakResidentKb(), heapInUseKb(), firstKb, lastKb});
    }
    if (batches.size() >= 2) {
        state.counters["first_rss_kb"] = double(batches.front().rssKb);
        state.counters["last_rss_kb"] = double(batches.back().rssKb);
        state.counters["first_peak_kb"] = double(batches.front().peakKb);
        state.counters["last_peak_kb"] = double(batches.back().peakKb);
        state.counters["first_heap_kb"] = double(batches.front().heapKb);
        state.counters["last_heap_kb"] = double(batches.back().heapKb);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const Kind& kind : kinds()) {
        benchmark::RegisterBenchmark(("BM_Soak/" + kind.name).c_str(), [&kind](benchmark::State& s) { BM_Soak(s, kind); })
            ->Iterations(runs())
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nMemory after each batch of %d launches (each launch: %d round trips menu -> levels -> menu;\n"
                "RSS, the process's peak RSS and the heap once the batch's games are gone, and the heap inside\n"
                "its last game after the first and the last round trip)\n",
                kBatch, kRoundTrips);
    for (const Kind& kind : kinds()) {
        const std::vector<Batch>& batches = g_batches[kind.name];
        if (batches.empty()) continue;
        std::printf("\n%s\n  launches   RSS KB  peak KB   heap KB   in game: trip 1 KB  trip %d KB\n", kind.name.c_str(), kRoundTrips);
        for (const Batch& b : batches)
            std::printf("  %8d %8ld %8ld %9ld %18ld %9ld\n", b.launches, b.rssKb, b.peakKb, b.heapKb, b.sessionFirstKb, b.sessionLastKb);
        const Batch& first = batches.front();
        const Batch& last = batches.back();
        std::printf("  launches %d to %d: RSS %+ld KB, peak %+ld KB, heap %+ld KB (%+.2f KB a launch); in one game, trip 1 to %d: %+ld KB\n",
                    first.launches, last.launches, last.rssKb - first.rssKb, last.peakKb - first.peakKb, last.heapKb - first.heapKb,
                    double(last.heapKb - first.heapKb) / std::max(1, last.launches - first.launches), kRoundTrips,
                    last.sessionLastKb - last.sessionFirstKb);
    }
    return 0;
}
