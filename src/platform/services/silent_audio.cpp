/*
 * Answers questions about clips from the synth table and turns plays and stops into records in a
 * bounded list, so that recent calls can be read back although nothing sounds.
 */
#include "platform/services/silent_audio.h"

#include <utility>

#include "platform/services/synth.h"

namespace plat {

double SilentAudio::clipLength(const std::string& clip) const {
    const synth::ClipInfo* info = synth::find(clip);
    return info ? info->seconds : 0.0;
}

bool SilentAudio::hasClip(const std::string& clip) const { return synth::find(clip) != nullptr; }

void SilentAudio::play(uint64_t source, const std::string& clip, bool loop, float volume) {
    keep({Call::Play, source, clip, loop, volume});
}

void SilentAudio::playSamples(uint64_t source, std::shared_ptr<const ClipSamples>, const std::string& label, float volume) {
    keep({Call::Play, source, label, false, volume});
}

void SilentAudio::stop(uint64_t source) { keep({Call::Stop, source, {}, false, 0.0f}); }

void SilentAudio::keep(Call call) {
    calls_.push_back(std::move(call));
    // One record leaves for each that comes in past the limit: the 1025th call pushes out the
    // first.
    if (calls_.size() > kKeptCalls) calls_.pop_front();
}

}  // namespace plat
