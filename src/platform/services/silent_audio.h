#pragma once
// Sound output that makes no sound: for the headless player and for a machine without a
// sound device. Clip lengths come from the synthesised clip table all the same, and the calls
// are kept so that tests can see what would have been heard.
#include <deque>

#include "platform/services/audio.h"

namespace plat {

class SilentAudio : public AudioOutput {
public:
    struct Call {
        enum Kind { Play, Stop } kind;
        uint64_t source;
        std::string clip;  // empty for Stop; the label of samples played
        bool loop;
        float volume;
    };

    double clipLength(const std::string& clip) const override;
    bool hasClip(const std::string& clip) const override;
    void play(uint64_t source, const std::string& clip, bool loop, float volume) override;
    void stop(uint64_t source) override;
    // Kept as a play of a clip named `label`.
    void playSamples(uint64_t source, std::shared_ptr<const ClipSamples> pcm, const std::string& label,
                     float volume) override;
    void setPaused(bool paused) override { paused_ = paused; }
    bool paused() const { return paused_; }

    // The latest plays and stops (up to kKeptCalls), oldest first.
    static constexpr size_t kKeptCalls = 1024;
    const std::deque<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

private:
    void keep(Call call);
    std::deque<Call> calls_;
    bool paused_ = false;
};

}  // namespace plat
