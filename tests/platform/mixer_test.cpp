// The mix the sound device plays: voices added with headroom, and a limiter that keeps the
// sum off full scale however many sounds pile up, then gives the level back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/services/mixer.h"

namespace {

constexpr int kRate = 44100;

// A stereo clip of a sine at the given level of full scale.
std::vector<int16_t> tone(double hz, double level, double seconds) {
    std::vector<int16_t> pcm;
    for (int i = 0; i < int(seconds * kRate); ++i) {
        // A level of 1.0 peaks at 32767, which still fits an int16_t.
        const auto v = int16_t(std::lround(level * 32767.0 * std::sin(2.0 * M_PI * hz * i / kRate)));
        pcm.insert(pcm.end(), {v, v});
    }
    return pcm;
}

// The voice is given a bare pointer to the samples, so pcm must outlive the mixing. Its length is
// in frames, hence half the stereo sample count.
void play(plat::Mixer& m, size_t voice, const std::vector<int16_t>& pcm, bool loop, float volume = 1.0f) {
    m.voices()[voice] = {pcm.data(), pcm.size() / 2, 0, loop, true, volume};
}

std::vector<int16_t> run(plat::Mixer& m, double seconds) {
    std::vector<int16_t> out(size_t(seconds * kRate) * 2);
    // Mixes in blocks of 1024 frames, the last one shorter: 2.5 s is 110250 frames, so 107 full
    // blocks and one of 682.
    for (size_t at = 0; at < out.size(); at += 2 * 1024) m.mix(out.data() + at, std::min<size_t>(1024, (out.size() - at) / 2));
    return out;
}

// The bounds count samples, not frames, so callers with stereo sound double them. An end past the
// data is cut to its size.
int peakOf(const std::vector<int16_t>& x, size_t from = 0, size_t to = ~size_t(0)) {
    int p = 0;
    for (size_t i = from; i < std::min(to, x.size()); ++i) p = std::max(p, std::abs(int(x[i])));
    return p;
}

TEST(Mixer, AQuietVoiceComesOutAsItIsWithItsHeadroomAndALittleLate) {
    plat::Mixer m(kRate, 2, 8);
    const std::vector<int16_t> clip = tone(440, 0.5, 0.2);
    play(m, 3, clip, false, 0.5f);
    const std::vector<int16_t> out = run(m, 0.3);
    const size_t late = 2 * size_t(plat::Mixer::kLookAhead);
    long off = 0;
    // Counts the samples more than one step off, so that a failure gives one number instead of a
    // line for each sample.
    for (size_t i = 0; i < clip.size(); ++i) {
        const double want = clip[i] * 0.5 * plat::Mixer::kVoiceHeadroom * 32767.0 / 32768.0;
        off += std::fabs(out[late + i] - want) > 1.0;
    }
    EXPECT_EQ(off, 0);
    EXPECT_EQ(peakOf(out, 0, late), 0) << "nothing before the look-ahead";
    EXPECT_EQ(peakOf(out, late + clip.size()), 0) << "a one-shot ends";
    EXPECT_FALSE(m.voices()[3].on);
    EXPECT_EQ(m.limitedFrames(), 0u);
}

TEST(Mixer, APileOfLoudSoundsNeverClipsAndTheLevelComesBackAfterwards) {
    // One step above the ceiling is allowed for rounding.
    const int ceiling = int(plat::Mixer::kCeiling * 32767.0f) + 1;
    struct Case {
        const char* what;
        int voices;
        double hz;
    };
    const Case cases[] = {
        {"two at full scale", 2, 220},
        {"twelve at once, from silence", 12, 440},
        {"a low hum of eight", 8, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new mixer for each case, so that no gain reduction carries over from the pile before.
        plat::Mixer m(kRate, 2, 16);
        // The loud clips end after 0.5 s. The quiet tone lasts 3 s, longer than the 2.5 s run, so
        // it sounds throughout without reaching its loop point.
        const std::vector<int16_t> loud = tone(c.hz, 1.0, 0.5), under = tone(330, 0.3, 3.0);
        play(m, 0, under, true);
        for (int v = 1; v <= c.voices; ++v) play(m, size_t(v), loud, false);
        const std::vector<int16_t> out = run(m, 2.5);
        EXPECT_LE(peakOf(out), ceiling);
        EXPECT_GT(m.limitedFrames(), 0u);
        // Two seconds after the pile the tune under it is back at its own level.
        const int alone = int(0.3 * plat::Mixer::kVoiceHeadroom * 32767.0);
        // Measured from 2.2 s to the end, when the quiet tone is alone, and within 2 per cent of
        // its level.
        EXPECT_NEAR(peakOf(out, size_t(2.2 * kRate) * 2), alone, alone / 50);
    }
}

TEST(Mixer, ALoopRunsOnIntoItsStart) {
    plat::Mixer m(kRate, 1, 2);
    std::vector<int16_t> ramp;
    for (int i = 0; i < 100; ++i) ramp.push_back(int16_t(i * 100));
    m.voices()[0] = {ramp.data(), ramp.size(), 0, true, true, 1.0f};
    std::vector<int16_t> out(1000);
    m.mix(out.data(), out.size());
    const size_t late = plat::Mixer::kLookAhead;
    // The ramp repeats every 100 frames, so frame late + 100 must be ramp[0] again. A gap or a
    // doubled sample at the seam would shift what follows and fail here.
    for (size_t i = late; i < out.size(); ++i)
        ASSERT_NEAR(out[i], ramp[(i - late) % 100] * plat::Mixer::kVoiceHeadroom, 1.0) << i;
    EXPECT_TRUE(m.voices()[0].on);
}

}  // namespace
