/*
 * Renders the built-in clips to plain 16-bit samples and measures them: length, loudness, quiet
 * ends, sameness from run to run and the join of loops. The clip table itself feeds the EveryClip
 * tests, so a clip added there is measured without a new test, while the names the scenes rely on
 * are listed by hand. The last tests unpack a WAV image byte by byte and follow the call list of
 * SilentAudio, whose lengths must agree with the same table. The tests share only constants and
 * helpers without state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/services/silent_audio.h"
#include "platform/services/synth.h"

namespace {

using plat::synth::ClipInfo;

constexpr double kFull = 32767.0;

int peakOf(const std::vector<int16_t>& pcm) {
    int peak = 0;
    for (int16_t v : pcm) peak = std::max(peak, std::abs(int(v)));
    return peak;
}

double rmsOf(const std::vector<int16_t>& pcm) {
    double sum = 0;
    // Summed as doubles: a full-scale square is about 1.07 billion, and three of them would
    // overflow a 32-bit int.
    for (int16_t v : pcm) sum += double(v) * v;
    return pcm.empty() ? 0.0 : std::sqrt(sum / double(pcm.size()));
}

TEST(Synth, HoldsEveryClipTheScenesName) {
    for (const char* name : {"task", "task1", "task2", "task3", "task4", "click", "beam", "tick", "PouringSound",
                             "BoilingSound", "BurnSound", "lighterSound", "Frying", "bgMusic", "pop", "whoosh", "door",
                             "keytap", "tryAgain"})
        EXPECT_NE(plat::synth::find(name), nullptr) << name;
    EXPECT_EQ(plat::synth::find("Task"), nullptr);  // names are exact
    EXPECT_TRUE(plat::synth::render("nothing", 44100, 2).empty());
    EXPECT_TRUE(plat::synth::render("task", 44100, 3).empty());
    EXPECT_TRUE(plat::synth::render("task", 0, 2).empty());

    const ClipInfo* music = plat::synth::find("bgMusic");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->loops);
    EXPECT_GE(music->seconds, 16.0);
    EXPECT_LE(music->seconds, 32.0);
}

TEST(Synth, RewardChimesAreEachTheirOwn) {
    const char* names[] = {"task", "task1", "task2", "task3", "task4"};
    std::vector<std::vector<int16_t>> rendered;
    for (const char* n : names) rendered.push_back(plat::synth::render(n, 22050, 1));
    for (size_t a = 0; a < rendered.size(); ++a)
        for (size_t b = a + 1; b < rendered.size(); ++b) EXPECT_NE(rendered[a], rendered[b]) << names[a] << " " << names[b];
}

class EveryClip : public ::testing::TestWithParam<ClipInfo> {};

TEST_P(EveryClip, HasItsLengthIsHeardAndStaysBelowThePeakLimit) {
    const ClipInfo& clip = GetParam();
    const int limit = int(plat::synth::kPeakLimit * kFull);
    for (int rate : {22050, 44100, 48000}) {
        for (int channels : {1, 2}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(channels) + " ch");
            const std::vector<int16_t> pcm = plat::synth::render(clip.name, rate, channels);
            // Rounded to the nearest frame, not cut: 0.25 s at 22050 Hz is 5512.5 frames and gives
            // 5513.
            const size_t frames = size_t(std::lround(clip.seconds * rate));
            ASSERT_EQ(pcm.size(), frames * size_t(channels));
            EXPECT_LE(peakOf(pcm), limit);
            EXPECT_GT(peakOf(pcm), 0.2 * kFull);
            // A single loud click would pass the peak test above; this one asks for an average
            // level of at least about 328 over the whole clip.
            EXPECT_GT(rmsOf(pcm), 0.01 * kFull);
        }
    }
}

TEST_P(EveryClip, StartsAndEndsWithoutAStep) {
    const ClipInfo& clip = GetParam();
    const std::vector<int16_t> pcm = plat::synth::render(clip.name, 44100, 2);
    const size_t frames = pcm.size() / 2;
    // With no frames, frames - 1 below would wrap round to a huge index.
    ASSERT_GT(frames, 2u);
    for (size_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "left" : "right");
        const int first = pcm[c], last = pcm[2 * (frames - 1) + c];
        if (clip.loops) {
            // the loop point sits in a quiet spot and the end runs on into the start
            EXPECT_LE(std::abs(first), int(0.01 * kFull));
            EXPECT_LE(std::abs(last), int(0.01 * kFull));
            // Tested apart from the two ends: 300 and -300 are each within the limit of 327, but
            // the step of 600 between them is not.
            EXPECT_LE(std::abs(last - first), int(0.01 * kFull));
        } else {
            // a one-shot rises from silence and falls back to it
            EXPECT_LE(std::abs(first), int(0.002 * kFull));
            EXPECT_LE(std::abs(last), int(0.002 * kFull));
        }
    }
}

TEST_P(EveryClip, RendersTheSameEveryTime) {
    const ClipInfo& clip = GetParam();
    EXPECT_EQ(plat::synth::render(clip.name, 44100, 2), plat::synth::render(clip.name, 44100, 2));
}

// The clip's name becomes part of the test's name, so clip names must be unique and hold only
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Synth, EveryClip, ::testing::ValuesIn(plat::synth::clips()),
                         [](const ::testing::TestParamInfo<ClipInfo>& info) { return info.param.name; });

TEST(Synth, LoopsJoinSmoothlyWhenRepeated) {
    // Played twice in a row, the step across the seam is no bigger than the steps inside.
    for (const ClipInfo& clip : plat::synth::clips()) {
        if (!clip.loops) continue;
        SCOPED_TRACE(clip.name);
        const std::vector<int16_t> pcm = plat::synth::render(clip.name, 44100, 1);
        std::vector<int> steps;
        for (size_t i = 1; i < pcm.size(); ++i) steps.push_back(std::abs(pcm[i] - pcm[i - 1]));
        std::sort(steps.begin(), steps.end());
        // The step that 99 in 100 do not exceed, not the largest, so one rare jump inside the clip
        // cannot excuse a bad seam. With 1000 steps it is the one at index 990.
        const int typical = steps[steps.size() * 99 / 100];
        // The floor of 8 keeps a very smooth clip from failing over a step too small to matter.
        EXPECT_LE(std::abs(pcm.front() - pcm.back()), std::max(typical, 8));
    }
}

TEST(Synth, WavImageDescribesItsSamples) {
    const std::vector<int16_t> pcm = {0, 1000, -1000, 32767, -32768, 5};
    const std::vector<uint8_t> wav = plat::synth::wavBytes(pcm, 22050, 2);
    ASSERT_EQ(wav.size(), 44u + 12u);
    // Each byte is widened before its shift, since a byte of 128 or more moved up 24 bits does not
    // fit a signed int.
    auto u32 = [&wav](size_t at) { return uint32_t(wav[at]) | uint32_t(wav[at + 1]) << 8 | uint32_t(wav[at + 2]) << 16 | uint32_t(wav[at + 3]) << 24; };
    auto u16 = [&wav](size_t at) { return uint16_t(wav[at] | wav[at + 1] << 8); };
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes: 44 + 12 - 8 = 48.
    EXPECT_EQ(u32(4), 36u + 12u);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u16(22), 2);          // channels
    EXPECT_EQ(u32(24), 22050u);     // rate
    EXPECT_EQ(u32(28), 22050u * 4); // bytes a second
    EXPECT_EQ(u16(32), 4);          // bytes a frame
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(u32(40), 12u);
    // The fifth sample, at byte 52, is the lowest value 16 bits hold, so its sign must survive the
    // split into bytes.
    EXPECT_EQ(int16_t(u16(44 + 2 * 4)), -32768);
}

TEST(SilentAudio, KnowsTheClipsAndKeepsTheLatestCalls) {
    plat::SilentAudio audio;
    EXPECT_DOUBLE_EQ(audio.clipLength("bgMusic"), plat::synth::find("bgMusic")->seconds);
    EXPECT_EQ(audio.clipLength("missing"), 0.0);
    EXPECT_TRUE(audio.hasClip("Frying"));
    EXPECT_FALSE(audio.hasClip("missing"));

    audio.play(7, "beam", true, 0.5f);
    audio.stop(7);
    ASSERT_EQ(audio.calls().size(), 2u);
    EXPECT_EQ(audio.calls()[0].kind, plat::SilentAudio::Call::Play);
    EXPECT_EQ(audio.calls()[0].clip, "beam");
    EXPECT_TRUE(audio.calls()[0].loop);
    EXPECT_FLOAT_EQ(audio.calls()[0].volume, 0.5f);
    EXPECT_EQ(audio.calls()[1].kind, plat::SilentAudio::Call::Stop);
    EXPECT_EQ(audio.calls()[1].source, 7u);

    // Ten calls more than are kept, on top of the two above. The oldest drop out, and the last
    // source is kKeptCalls + 9 because counting starts at 0.
    for (uint64_t s = 0; s < plat::SilentAudio::kKeptCalls + 10; ++s) audio.play(s, "tick", false, 1.0f);
    EXPECT_EQ(audio.calls().size(), plat::SilentAudio::kKeptCalls);
    EXPECT_EQ(audio.calls().back().source, plat::SilentAudio::kKeptCalls + 9);
}

}  // namespace
