#pragma once
// Sound output as the scenes need it. The model decides what plays; a back end makes it
// heard. Every clip is synthesised in code, so its length is known without a device.
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

class ClipSamples;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Length of a named clip in seconds; 0 for a clip that does not exist.
    virtual double clipLength(const std::string& clip) const = 0;
    virtual bool hasClip(const std::string& clip) const = 0;
    // Starts (or restarts from the beginning) the clip for one audio source.
    virtual void play(uint64_t source, const std::string& clip, bool loop, float volume) = 0;
    virtual void stop(uint64_t source) = 0;
    // Plays samples made while the game runs (a spoken word) on the source's channel, as
    // play() does a clip: at the output's rate and channel count (below). `label` names them
    // for whoever watches what is played.
    virtual void playSamples(uint64_t source, std::shared_ptr<const ClipSamples> pcm, const std::string& label,
                             float volume) = 0;
    virtual int outputRate() const { return 44100; }
    virtual int outputChannels() const { return 2; }
    // Holds every sound where it is (the game was left), or lets them go on from there.
    virtual void setPaused(bool paused) = 0;
};

}  // namespace plat
