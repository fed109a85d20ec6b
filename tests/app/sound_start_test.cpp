// The window's sound from the start: the game itself in its window loop (off screen), its
// sound device SDL's disk driver, which writes what it is given to a file as it plays it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

struct Heard {
    std::vector<int16_t> samples;  // interleaved stereo at 44100 Hz
    long clipped = 0;
    double onset = -1;  // seconds into the recording of the first audible sample (-1: none)
};

// One launch of the window, for `frames` drawn frames, and what its sound device got.
Heard launch(const std::string& dir, int frames) {
    const std::string raw = dir + "/heard.raw";
    std::remove(raw.c_str());
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk ") +
                            "SDL_DISKAUDIOFILE='" + raw + "' XDG_CACHE_HOME='" + dir + "/cache' " +
                            "AIRPORT_TRIP_EXIT_AFTER_FRAMES=" + std::to_string(frames) + " '" + AT_PLAYER_BIN +
                            "' --offscreen --data-dir '" + dir + "/data' >/dev/null 2>&1";
    Heard h;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(raw, std::ios::binary);
    for (int16_t v; in.read(reinterpret_cast<char*>(&v), sizeof v);) h.samples.push_back(v);
    for (size_t i = 0; i < h.samples.size(); ++i) {
        const int v = h.samples[i];
        h.clipped += v >= 32767 || v <= -32767;
        if (h.onset < 0 && std::abs(v) >= 328) h.onset = double(i / 2) / 44100.0;  // -40 dB of full scale
    }
    return h;
}

// The suite runs alone (see CMakeLists.txt): it listens as time passes.
TEST(SdlAudio, TheMenuMusicIsHeardWithinAFewFramesOfTheFirstAndNeverClips) {
    const testing_support::TempDir dir("sound-start");
    // The window never draws faster than the display (at most 60 frames a second here), so the
    // 18th frame comes at least 17 frames' time (0.21 s, with the loop's slack) after the first.
    // The game ends with it: music in the recording started by then. The first launch makes
    // the music and keeps it; the next ones, as a family's launches do, find it kept.
    for (const char* which : {"first launch", "next launch"}) {
        SCOPED_TRACE(which);
        const Heard h = launch(dir.path(), 18);
        ASSERT_FALSE(h.samples.empty());
        EXPECT_GE(h.onset, 0.0) << "silence over " << h.samples.size() / 2 / 44100.0 << " s";
        EXPECT_EQ(h.clipped, 0);
        RecordProperty(std::string(which) == "first launch" ? "firstOnsetSeconds" : "nextOnsetSeconds", std::to_string(h.onset));
    }
}

}  // namespace
