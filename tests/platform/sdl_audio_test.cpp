#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/sdl/sdl_audio.h"
#include "platform/services/clip_cache.h"
#include "platform/services/mixer.h"
#include "platform/services/synth.h"
#include "support/temp_dir.h"

namespace {

// Sets SDL_AUDIODRIVER for one test and puts the old value back.
class AudioDriver {
public:
    explicit AudioDriver(const char* name) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (old_) setenv("SDL_AUDIODRIVER", old_->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::optional<std::string> old_;
};

TEST(SdlAudio, PlaysRestartsAndStopsEachSourceOnItsOwnChannel) {
    AudioDriver driver("dummy");
    std::vector<std::string> said;
    plat::SdlAudio audio([&said](const std::string& line) { said.push_back(line); });
    ASSERT_TRUE(audio.hasDevice()) << (said.empty() ? "" : said.front());
    EXPECT_TRUE(said.empty());
    RecordProperty("renderMilliseconds", std::to_string(audio.renderMilliseconds()));

    audio.play(1, "bgMusic", true, 0.4f);
    audio.play(2, "PouringSound", false, 1.0f);
    EXPECT_TRUE(audio.isPlaying(1));
    EXPECT_TRUE(audio.isPlaying(2));
    const int channel = audio.channelOf(2);
    EXPECT_NE(channel, audio.channelOf(1));

    audio.play(2, "BurnSound", false, 1.0f);  // the same source starts over on the same channel
    EXPECT_EQ(audio.channelOf(2), channel);
    audio.stop(2);
    EXPECT_FALSE(audio.isPlaying(2));
    EXPECT_TRUE(audio.isPlaying(1));

    audio.play(3, "no such clip", false, 1.0f);
    EXPECT_FALSE(audio.isPlaying(3));
    audio.stop(12345);  // never played: nothing happens

    // More sources than channels: the oldest one-shots give way, the music plays on.
    for (uint64_t s = 100; s < 100 + plat::SdlAudio::kMaxChannels + 20; ++s) audio.play(s, "bgMusic", false, 0.1f);
    EXPECT_TRUE(audio.isPlaying(1));
    EXPECT_TRUE(audio.isPlaying(100 + plat::SdlAudio::kMaxChannels + 19));
    EXPECT_EQ(audio.channelOf(100), -1);
}

TEST(SdlAudio, PlaysAskedForBeforeTheirClipIsReadyStartOnceItIs) {
    AudioDriver driver("dummy");
    plat::SdlAudio audio;
    ASSERT_TRUE(audio.hasDevice());
    // A clip is rendered once it is first asked for.
    EXPECT_FALSE(audio.clipReady("keytap"));
    EXPECT_FALSE(audio.clipReady("bgMusic"));
    audio.play(1, "bgMusic", true, 0.4f);
    audio.play(2, "PouringSound", false, 1.0f);  // two seconds: still under way when it starts
    audio.play(3, "keytap", false, 1.0f);
    audio.stop(3);                               // stopped before it was ready: never sounds
    EXPECT_TRUE(audio.isPlaying(1));
    EXPECT_TRUE(audio.isPlaying(2));
    EXPECT_FALSE(audio.isPlaying(3));

    const Uint32 asked = SDL_GetTicks();
    audio.waitForClips();
    const Uint32 waited = SDL_GetTicks() - asked;
    EXPECT_TRUE(audio.clipReady("keytap"));
    EXPECT_FALSE(audio.clipReady("door"));  // never asked for: never made
    EXPECT_FALSE(audio.clipReady("Frying"));
    EXPECT_GT(audio.renderMilliseconds(), 0.0);
    EXPECT_TRUE(audio.isPlaying(1)) << "started once its clip was ready";
    // The two-second clip is still under way, unless a very busy machine took longer than
    // that to make the clips (then it may rightly have played to its end).
    if (waited < 1500) {
        EXPECT_TRUE(audio.isPlaying(2)) << "waited " << waited << " ms";
    }
    EXPECT_FALSE(audio.isPlaying(3));
    audio.play(3, "keytap", false, 1.0f);  // ready now: sounds at once
    EXPECT_TRUE(audio.isPlaying(3));
}

TEST(SdlAudio, SamplesMadeWhileTheGameRunsPlayOnTheirSourcesChannelAndAreHeldWhileTheyPlay) {
    AudioDriver driver("dummy");
    plat::SdlAudio audio;
    ASSERT_TRUE(audio.hasDevice());
    EXPECT_EQ(audio.outputRate(), 44100);
    EXPECT_EQ(audio.outputChannels(), 2);
    auto word = std::make_shared<const plat::ClipSamples>(std::vector<int16_t>(44100 * 2 * 5, 1000));  // five seconds
    const std::weak_ptr<const plat::ClipSamples> heldBy = word;
    audio.playSamples(7, std::move(word), "speech:en:E", 1.0f);
    EXPECT_TRUE(audio.isPlaying(7));
    EXPECT_FALSE(heldBy.expired()) << "the voice reads them while they play";
    const int channel = audio.channelOf(7);
    audio.play(7, "click", false, 1.0f);  // the source moves on: the samples are let go
    EXPECT_EQ(audio.channelOf(7), channel);
    EXPECT_TRUE(heldBy.expired());
    audio.playSamples(8, std::make_shared<const plat::ClipSamples>(), "speech:en:nothing", 1.0f);
    EXPECT_FALSE(audio.isPlaying(8)) << "no samples: nothing plays";
}

TEST(SdlAudio, WhatTheDeviceGetsIsTheClipSampleForSample) {
    // SDL's disk driver writes what it is given to a file.
    // A folder of its own: other test runs on the machine write their device's output too.
    const testing_support::TempDir dir("audio-test");
    const std::string path = dir.path() + "/disk.raw";
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    {
        AudioDriver driver("disk");
        plat::SdlAudio audio;
        ASSERT_TRUE(audio.hasDevice());
        audio.play(2, "click", false, 0.0f);  // renders it
        audio.waitForClips();
        audio.play(1, "click", false, 1.0f);  // ready: from its first sample, at full level
        for (int i = 0; i < 200 && audio.isPlaying(1); ++i) SDL_Delay(5);
        EXPECT_FALSE(audio.isPlaying(1));
        SDL_Delay(50);  // a buffer of silence after it
    }
    plat::SdlAudio::finishClosing();
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(path, std::ios::binary);
    std::vector<int16_t> heard;
    for (int16_t v; in.read(reinterpret_cast<char*>(&v), sizeof v);) heard.push_back(v);
    std::filesystem::remove(path);
    // The clip as the mixer plays it: at its level in the game's balance, with the headroom
    // every voice leaves, and under the limiter's ceiling (which one click never reaches).
    const float gain = float(plat::synth::find("click")->level) * plat::Mixer::kVoiceHeadroom;
    std::vector<int16_t> clip;
    for (int16_t v : plat::synth::render("click", 44100, 2)) clip.push_back(int16_t(std::lround(float(v) * gain / 32768.0f * 32767.0f)));
    auto firstSound = [](const std::vector<int16_t>& x) {
        return std::find_if(x.begin(), x.end(), [](int16_t v) { return v != 0; }) - x.begin();
    };
    const auto at = firstSound(heard), from = firstSound(clip);
    ASSERT_GE(heard.size(), size_t(at) + clip.size() - size_t(from));
    EXPECT_EQ(at % 2, from % 2) << "left and right in their places";
    long off = 0;
    for (size_t i = size_t(from); i < clip.size(); ++i) off += std::abs(clip[i] - heard[size_t(at) + i - size_t(from)]) > 1;
    EXPECT_EQ(off, 0) << "samples not as the clip's";
    EXPECT_TRUE(std::all_of(heard.begin() + at + long(clip.size() - size_t(from)), heard.end(), [](int16_t v) { return v == 0; }))
        << "silence after the one-shot";
}

TEST(SdlAudio, WithoutASoundDeviceStaysSilentAndSaysSoOnce) {
    AudioDriver driver("no-such-driver");
    std::vector<std::string> said;
    plat::SdlAudio audio([&said](const std::string& line) { said.push_back(line); });
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_EQ(said.size(), 1u);
    EXPECT_DOUBLE_EQ(audio.clipLength("task"), plat::synth::find("task")->seconds);
    EXPECT_TRUE(audio.hasClip("door"));
    audio.play(1, "task", false, 1.0f);
    EXPECT_FALSE(audio.isPlaying(1));
    audio.stop(1);
}

}  // namespace
