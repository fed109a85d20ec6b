#pragma once
// The mix of every sounding voice into one 16-bit stream, as the sound device plays it.
//
// Each voice is a clip playing from its own place at its own volume, times a fixed headroom,
// so a tune and a chime or two add up below full scale. What still goes over (a pile of
// sounds at once) is held down by a limiter on the whole mix: it looks a little ahead, turns
// the level down smoothly before a peak gets there and lets it back up slowly, so no sample
// is ever clipped and nothing clicks. The mix runs late by that look-ahead (under 2 ms).
//
// No locks and no allocation in mix(): the sound device calls it from its own thread, under
// its own lock.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

class Mixer {
public:
    // Every voice is turned down by this much before the voices are added up.
    static constexpr float kVoiceHeadroom = 0.7f;
    // The loudest sample the mix may reach, as a fraction of full scale (-1 dB).
    static constexpr float kCeiling = 0.891f;
    // How far the limiter looks ahead, in frames, and how fast it lets go (time constant, s).
    static constexpr int kLookAhead = 64;
    static constexpr double kRelease = 0.15;

    struct Voice {
        const int16_t* samples = nullptr;  // interleaved, the mixer's channel count wide
        size_t frames = 0, at = 0;
        bool loop = false;
        bool on = false;
        float volume = 1.0f;  // 0 .. 1
    };

    Mixer(int rate, int channels, size_t voices);

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    std::vector<Voice>& voices() { return voices_; }
    const std::vector<Voice>& voices() const { return voices_; }

    // The next `frames` frames of the mix. A voice that comes to its end goes off (or starts
    // over, when it loops).
    void mix(int16_t* out, size_t frames);

    // How often the limiter had to turn the level down, in frames, since the start.
    uint64_t limitedFrames() const { return limited_; }

private:
    static constexpr size_t kBlock = 256;  // frames summed at a time

    void limit(const float* in, int16_t* out, size_t frames);

    int rate_, channels_;
    std::vector<Voice> voices_;
    std::vector<float> sum_;  // one block of the mix before the limiter
    // The limiter: the last kLookAhead frames of the mix, the gain each of them needs, and the
    // gains of the last kLookAhead frames after the release (their mean is applied).
    std::vector<float> delay_;
    std::vector<float> need_, held_;
    size_t pos_ = 0;
    size_t sinceLoud_ = kLookAhead + 1;  // frames since one needed less than full gain
    float envelope_ = 1.0f;
    double heldSum_ = kLookAhead;
    float releaseStep_;
    uint64_t limited_ = 0;
};

}  // namespace plat
