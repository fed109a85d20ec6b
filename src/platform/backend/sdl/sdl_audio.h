#pragma once
// Sound through SDL's audio device, mixed by plat::Mixer (headroom on every voice, a limiter
// on the sum): every synthesised clip is rendered once at the device's rate and plays at its
// level in the game's balance (ClipInfo::level) times its source's volume, and each audio
// source gets a channel of its own, so a source that plays again restarts its own sound and
// nobody else's. (SDL_mixer would bring a dozen codec libraries into every launch for
// nothing: all our sound is made in code.)
//
// Clips are rendered on a worker thread and kept, each the first time it is asked for: the
// music as the menu starts (some 16 ms, while the window opens, so it is heard with the first
// frames), a chime when it first rings (a few milliseconds), so the ones a session never
// plays never take time or memory. A play of a clip that is not ready yet takes its channel
// at once and waits there: a loop starts from its beginning as soon as the clip is ready, a
// one-shot from where it would be by then (and not at all if it would have ended). Stopping
// the source, or playing something else on it, forgets the wait. The calls are safe from any
// thread; the worker shares the object's state under a lock.
//
// Without a sound device the object stays silent and never fails: clip lengths still come
// from the clip table, play and stop do nothing.
//
// Closing the device ends on a thread of its own (SDL lets two buffers of silence play out);
// the next SdlAudio waits for it, and so does finishClosing(), for whoever calls SDL_Quit.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/services/audio.h"
#include "platform/services/clip_cache.h"
#include "platform/services/mixer.h"

namespace plat {

class SdlAudio : public AudioOutput {
public:
    // `report`, if given, hears one line when sound is off and why. Rendered clips are kept in
    // `clipCacheDir` between launches ("" keeps none; see ClipCache).
    explicit SdlAudio(const std::function<void(const std::string&)>& report = {}, const std::string& clipCacheDir = {});
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    double clipLength(const std::string& clip) const override;
    bool hasClip(const std::string& clip) const override;
    void play(uint64_t source, const std::string& clip, bool loop, float volume) override;
    void stop(uint64_t source) override;
    // At the device's rate and channels (outputRate, outputChannels); the samples are held
    // until their channel plays something else or stops.
    void playSamples(uint64_t source, std::shared_ptr<const ClipSamples> pcm, const std::string& label,
                     float volume) override;
    int outputRate() const override { return rate_; }
    int outputChannels() const override { return deviceChannels_; }
    // The device itself pauses: every voice stays where it is.
    void setPaused(bool paused) override;

    // True when a sound device is open (false: silent).
    bool hasDevice() const { return open_; }
    // Wall-clock time the worker has spent rendering clips so far, in milliseconds.
    double renderMilliseconds() const;
    // Whether the clip has been rendered and can sound at once.
    bool clipReady(const std::string& clip) const;
    // Waits until every clip asked for so far is rendered.
    void waitForClips();
    // Whether the source's clip is sounding now, or waiting for its clip to be ready.
    bool isPlaying(uint64_t source) const;
    // The mixer channel the source plays on, or -1 if it has none (yet).
    int channelOf(uint64_t source) const;

    // Waits until the device of an SdlAudio that has gone is closed, and lets go of the
    // audio system it held.
    static void finishClosing();

    static constexpr int kStartChannels = 32;
    static constexpr int kMaxChannels = 128;

private:
    using Clock = std::chrono::steady_clock;
    struct Clip {
        ClipSamples pcm;           // interleaved; the voices play straight from here
        bool taken = false;        // asked for: being rendered, or done
        bool ready = false;        // rendered and installed
    };
    struct Channel {
        bool used = false;
        uint64_t source = 0;
        uint64_t started = 0;  // order of the latest start, to find the oldest
        bool loop = false;
        // A play waiting for its clip: the clip's index (-1: none), and when it was asked.
        int waiting = -1;
        float volume = 1.0f;
        Clock::time_point asked{};
        std::shared_ptr<const ClipSamples> held;  // samples of the game's own that the voice plays
    };
    static void mix(void* self, uint8_t* stream, int bytes);
    void work();
    void want(int clip);  // under the lock: the worker renders it next
    void install(int clip, ClipSamples pcm);
    void start(int channel, const ClipSamples& pcm, bool loop, float volume, size_t fromFrame = 0);
    void halt(int channel);
    bool sounding(int channel) const;
    int channelFor(uint64_t source);
    void release(int channel);

    bool open_ = false;
    bool subsystem_ = false;
    uint32_t device_ = 0;  // SDL_AudioDeviceID
    int rate_ = 44100, deviceChannels_ = 2;
    // What the audio callback reads: one voice a channel, kMaxChannels from the start (the
    // callback never sees them move), changed only under the device's lock.
    std::unique_ptr<Mixer> mixer_;

    mutable std::mutex mutex_;  // everything below, and every call into the mixer
    std::condition_variable wake_;      // the worker: a clip is wanted, or the end
    std::condition_variable clipDone_;
    ClipCache cache_;                             // the worker's only
    std::vector<Clip> clips_;                     // in the clip table's order
    std::unordered_map<std::string, int> index_;  // name -> place in clips_
    std::vector<int> wanted_;                     // asked for, not yet taken: first asked first
    int inHand_ = 0;                              // being rendered now
    bool stopping_ = false;
    double renderMs_ = 0.0;
    std::unordered_map<uint64_t, int> channelOf_;
    std::vector<Channel> channels_;
    uint64_t starts_ = 0;
    std::thread worker_;
};

}  // namespace plat
