#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/sdl/sdl_audio.h"
#include "platform/services/synth.h"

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
    // A one-shot is rendered once it is first asked for; the loops straight away.
    EXPECT_FALSE(audio.clipReady("keytap"));
    audio.play(1, "bgMusic", true, 0.4f);
    audio.play(2, "PouringSound", false, 1.0f);  // two seconds: still under way when it starts
    audio.play(3, "keytap", false, 1.0f);
    audio.stop(3);                               // stopped before it was ready: never sounds
    EXPECT_TRUE(audio.isPlaying(1));
    EXPECT_TRUE(audio.isPlaying(2));
    EXPECT_FALSE(audio.isPlaying(3));

    audio.waitForClips();
    EXPECT_TRUE(audio.clipReady("keytap"));
    EXPECT_FALSE(audio.clipReady("door"));  // never asked for: never made
    EXPECT_TRUE(audio.clipReady("Frying"));
    EXPECT_GT(audio.renderMilliseconds(), 0.0);
    EXPECT_TRUE(audio.isPlaying(1)) << "started once its clip was ready";
    EXPECT_TRUE(audio.isPlaying(2));
    EXPECT_FALSE(audio.isPlaying(3));
    audio.play(3, "keytap", false, 1.0f);  // ready now: sounds at once
    EXPECT_TRUE(audio.isPlaying(3));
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
