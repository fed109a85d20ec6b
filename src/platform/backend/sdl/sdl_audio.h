#pragma once
// Sound through SDL_mixer. At start-up every synthesised clip is rendered once at the
// device's rate and handed to the mixer as a chunk; each audio source then gets a mixer
// channel of its own, so a source that plays again restarts its own sound and nobody else's.
// Without a sound device the object stays silent and never fails: clip lengths still come
// from the clip table, play and stop do nothing.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/services/audio.h"

struct Mix_Chunk;

namespace plat {

class SdlAudio : public AudioOutput {
public:
    // `report`, if given, hears one line when sound is off and why.
    explicit SdlAudio(const std::function<void(const std::string&)>& report = {});
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    double clipLength(const std::string& clip) const override;
    bool hasClip(const std::string& clip) const override;
    void play(uint64_t source, const std::string& clip, bool loop, float volume) override;
    void stop(uint64_t source) override;

    // True when a sound device is open (false: silent).
    bool hasDevice() const { return open_; }
    // Wall-clock time spent rendering the clips at start-up, in milliseconds.
    double renderMilliseconds() const { return renderMs_; }
    // Whether the source's clip is sounding now.
    bool isPlaying(uint64_t source) const;
    // The mixer channel the source plays on, or -1 if it has none (yet).
    int channelOf(uint64_t source) const;

    static constexpr int kStartChannels = 32;
    static constexpr int kMaxChannels = 128;

private:
    struct Clip {
        std::vector<int16_t> pcm;  // the chunk plays straight from here
        Mix_Chunk* chunk = nullptr;
    };
    struct Channel {
        bool used = false;
        uint64_t source = 0;
        uint64_t started = 0;  // order of the latest start, to find the oldest
        bool loop = false;
    };

    void renderClips(int rate, int channels);
    int channelFor(uint64_t source);
    void release(int channel);

    bool open_ = false;
    bool subsystem_ = false;
    double renderMs_ = 0.0;
    std::unordered_map<std::string, Clip> clips_;
    std::unordered_map<uint64_t, int> channelOf_;
    std::vector<Channel> channels_;
    uint64_t starts_ = 0;
};

}  // namespace plat
