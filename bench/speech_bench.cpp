// How soon the ticket desk's words are ready: the desk opens in the headless player with
// eSpeak NG as its voice, and the wall time from its first frame until every word is spoken
// and kept is measured (cold: eSpeak NG is loaded then, every word spoken), then the same in a
// fresh process over the kept clips (warm: only read back, eSpeak NG never loaded). The
// keyboard comes up some fifteen seconds into the scene; a word ready later is left out.
//
//   build/test/speech_bench            # five cold and five warm launches, the medians
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/services/espeak_speech.h"
#include "platform/services/speech_clips.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// One launch at the desk: milliseconds until its words are ready; -1 when it did not start.
double launch(const std::string& dataDir, plat::SpeechClips::Counts& counts) {
    app::Options o;
    o.headless = true;
    o.dataDir = dataDir;
    o.sceneName = "TicketingCounter";
    o.speechEngine = [] { return std::make_unique<plat::EspeakSpeech>(); };
    app::Game game(o);
    std::string error;
    if (!game.start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return -1;
    }
    const Clock::time_point t0 = Clock::now();
    game.frame(1.0 / 60, {});  // the desk starts: its words go to the worker
    game.world().speech()->waitUntilDone();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    counts = game.world().speech()->counts();
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (argc == 3 && std::string(argv[1]) == "--one") {  // a launch of its own: prints ms, spoken, read, loaded
        plat::SpeechClips::Counts c;
        const double ms = launch(argv[2], c);
        std::printf("%f %d %d %d\n", ms, c.spoken, c.read, plat::EspeakSpeech::loaded() ? 1 : 0);
        return ms < 0;
    }
    std::vector<double> cold, warm;
    int spoken = 0, read = 0, warmLoaded = 0;
    for (int i = 0; i < 5; ++i) {
        const testing_support::TempDir dir("speech-bench");
        for (int pass = 0; pass < 2; ++pass) {
            const std::string cmd = std::string(argv[0]) + " --one " + dir.path();
            FILE* p = ::popen(cmd.c_str(), "r");
            double ms = -1;
            int s = 0, r = 0, loaded = 0;
            if (!p || std::fscanf(p, "%lf %d %d %d", &ms, &s, &r, &loaded) != 4 || ms < 0) {
                std::fprintf(stderr, "a launch failed\n");
                return 1;
            }
            ::pclose(p);
            if (pass == 0) {
                cold.push_back(ms);
                spoken = s;
            } else {
                warm.push_back(ms);
                read = r;
                warmLoaded += loaded;
            }
        }
    }
    std::printf("The desk's words ready after it opens, 5 launches each, medians:\n");
    std::printf("  cold (eSpeak NG loaded, %d words spoken and kept): %7.1f ms\n", spoken, median(cold));
    std::printf("  warm (%d words read back, eSpeak NG loaded in %d of 5): %7.1f ms\n", read, warmLoaded, median(warm));
    return 0;
}
