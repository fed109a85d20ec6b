#include "platform/services/mixer.h"

#include <algorithm>
#include <cmath>

namespace plat {

Mixer::Mixer(int rate, int channels, size_t voices)
    : rate_(rate),
      channels_(channels),
      voices_(voices),
      sum_(kBlock * size_t(channels)),
      delay_(size_t(kLookAhead) * size_t(channels)),
      need_(kLookAhead, 1.0f),
      held_(kLookAhead, 1.0f),
      releaseStep_(float(1.0 - std::exp(-1.0 / (kRelease * rate)))) {}

void Mixer::mix(int16_t* out, size_t frames) {
    const size_t width = size_t(channels_);
    const float scale = kVoiceHeadroom / 32768.0f;
    for (size_t done = 0; done < frames;) {
        const size_t n = std::min(frames - done, kBlock);
        float* sum = sum_.data();
        std::fill(sum, sum + n * width, 0.0f);
        for (Voice& v : voices_) {
            const float gain = v.volume * scale;
            for (size_t i = 0; v.on && i < n;) {
                const size_t take = std::min(v.frames - v.at, n - i);
                const int16_t* from = v.samples + v.at * width;
                float* to = sum + i * width;
                for (size_t k = 0; k < take * width; ++k) to[k] += float(from[k]) * gain;
                i += take;
                v.at += take;
                if (v.at >= v.frames) {
                    v.at = 0;
                    v.on = v.loop;
                }
            }
        }
        limit(sum, out + done * width, n);
        done += n;
    }
}

// Frame m leaves kLookAhead frames after it came in, at the mean of the gains of the frames
// that came in after it. Each of those is at most the gain m needs, because each is the least
// needed by the kLookAhead + 1 frames up to it, m among them; so m never goes over the ceiling.
void Mixer::limit(const float* in, int16_t* out, size_t frames) {
    const size_t width = size_t(channels_);
    const size_t look = size_t(kLookAhead);
    for (size_t f = 0; f < frames; ++f) {
        const float* x = in + f * width;
        float peak = 0.0f;
        for (size_t c = 0; c < width; ++c) peak = std::max(peak, std::fabs(x[c]));
        const float need = peak > kCeiling ? kCeiling / peak : 1.0f;

        // The least gain needed by this frame and the kLookAhead before it (when none of those
        // was loud, there is nothing to look for).
        float least = need;
        if (sinceLoud_ <= look)
            for (float g : need_) least = std::min(least, g);
        if (need < 1.0f) {
            sinceLoud_ = 1;
            ++limited_;
        } else if (sinceLoud_ <= look) {
            ++sinceLoud_;
        }
        envelope_ = std::min(least, envelope_ + (1.0f - envelope_) * releaseStep_);
        need_[pos_] = need;
        heldSum_ += double(envelope_) - double(held_[pos_]);
        held_[pos_] = envelope_;
        const float gain = float(heldSum_ / double(look));

        float* delayed = delay_.data() + pos_ * width;
        int16_t* o = out + f * width;
        for (size_t c = 0; c < width; ++c) {
            const float v = std::clamp(delayed[c] * gain * 32767.0f, -32767.0f, 32767.0f);
            o[c] = int16_t(std::lrint(v));
            delayed[c] = x[c];
        }
        if (++pos_ == look) {
            pos_ = 0;
            heldSum_ = 0.0;  // summed afresh now and then: no error piles up
            for (float g : held_) heldSum_ += double(g);
        }
    }
}

}  // namespace plat
