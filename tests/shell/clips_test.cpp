// The game's sounds, registered at start-up with the synthesiser, render exactly as they
// always have: a change to a recipe or to a voice shows here first.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/services/synth.h"
#include "shell/content/clips.h"

namespace {

// FNV-1a over the samples of the clip at 44100 Hz, stereo.
uint64_t fingerprint(const std::string& name) {
    uint64_t h = 1469598103934665603ull;
    for (int16_t v : plat::synth::render(name, 44100, 2)) {
        h ^= uint16_t(v);
        h *= 1099511628211ull;
    }
    return h;
}

TEST(GameSounds, RenderSampleForSampleAsTheyAlwaysHave) {
    game::registerGameSounds();
    game::registerGameSounds();  // once is enough: a second call changes nothing
    const struct {
        const char* name;
        uint64_t print;
    } known[] = {
        {"task", 0xcb66aa6a58fdc88full},
        {"task1", 0x96eb03e24351b686ull},
        {"task2", 0x39f137ffce41bac3ull},
        {"task3", 0xfb754a6f4b84d7daull},
        {"task4", 0x13beec90e5482fdeull},
        {"cheer", 0xb99c69a824f3ca80ull},
        {"click", 0xedc84a22f489072bull},
        {"beam", 0xadf0598cadee7a87ull},
        {"tick", 0x04db9361671a5f35ull},
        {"PouringSound", 0xd6cb5095292c1609ull},
        {"BoilingSound", 0x2a7560b42bbce166ull},
        {"BurnSound", 0x1d6803dade267531ull},
        {"lighterSound", 0x033a2faf3958be4bull},
        {"Frying", 0xf5459c9048e8d3a6ull},
        {"bgMusic", 0xf777dd821044bdf3ull},
        {"pop", 0xa9704e3b581d684dull},
        {"whoosh", 0xba7453e64394e4cbull},
        {"door", 0x52040478ec679259ull},
        {"keytap", 0x6076ca2e7b50cc4bull},
    };
    for (const auto& k : known) {
        ASSERT_NE(plat::synth::find(k.name), nullptr) << k.name;
        EXPECT_EQ(fingerprint(k.name), k.print) << k.name;
    }
}

}  // namespace
