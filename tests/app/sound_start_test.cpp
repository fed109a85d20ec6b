// The window's sound from the start: the game itself in its window loop (off screen), its
// sound device SDL's disk driver, which writes what it is given to a file in real time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

// The suite runs alone (see CMakeLists.txt): it measures time as it passes.
TEST(SdlAudio, TheMenuMusicIsHeardWithTheFirstFramesOfTheWindowAndNeverClips) {
    const testing_support::TempDir dir("sound-start");
    const std::string raw = dir.path() + "/heard.raw";
    // The recording starts as the device opens, before the window and its first frame: music
    // heard 0.3 s into it is heard at most 0.3 s after the first frame.
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk ") +
                            "SDL_DISKAUDIOFILE='" + raw + "' XDG_CACHE_HOME='" + dir.path() + "/cache' " +
                            "AIRPORT_TRIP_EXIT_AFTER_FRAMES=60 '" + AT_PLAYER_BIN + "' --offscreen --data-dir '" +
                            dir.path() + "/data' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    std::ifstream in(raw, std::ios::binary);
    std::vector<int16_t> heard;
    for (int16_t v; in.read(reinterpret_cast<char*>(&v), sizeof v);) heard.push_back(v);
    ASSERT_GT(heard.size(), 44100u / 2) << "half a second at least";
    // Audible: a sample above -40 dB of full scale.
    size_t onset = 0;
    while (onset < heard.size() && std::abs(int(heard[onset])) < 328) ++onset;
    const double seconds = double(onset / 2) / 44100.0;
    RecordProperty("musicOnsetSeconds", std::to_string(seconds));
    EXPECT_LT(seconds, 0.3) << "silence before the music";
    long clipped = 0;
    for (int16_t v : heard) clipped += v >= 32767 || v <= -32767;
    EXPECT_EQ(clipped, 0);
}

}  // namespace
