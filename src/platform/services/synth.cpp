#include "platform/services/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/services/synth_voices.h"

namespace plat::synth {
namespace {

struct Recipe {
    ClipInfo info;
    double peak;  // loudest sample, as a fraction of full scale
    void (*make)(Stereo&);
};

std::vector<Recipe>& recipes() {
    static std::vector<Recipe> table;
    return table;
}

std::vector<ClipInfo>& infos() {
    static std::vector<ClipInfo> list;
    return list;
}

const Recipe* recipe(const std::string& name) {
    for (const Recipe& r : recipes())
        if (r.info.name == name) return &r;
    return nullptr;
}

void putLE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

void addClip(ClipInfo info, double peak, void (*make)(Stereo&)) {
    std::vector<Recipe>& table = recipes();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].info.name == info.name) {
            table[i] = {info, peak, make};
            infos()[i] = std::move(info);
            return;
        }
    table.push_back({info, peak, make});
    infos().push_back(std::move(info));
}

const std::vector<ClipInfo>& clips() { return infos(); }

const ClipInfo* find(const std::string& name) {
    for (const ClipInfo& c : clips())
        if (c.name == name) return &c;
    return nullptr;
}

std::vector<int16_t> render(const std::string& name, int sampleRate, int channels) {
    const Recipe* r = recipe(name);
    if (!r || sampleRate < 8000 || (channels != 1 && channels != 2)) return {};
    const size_t frames = size_t(std::lround(r->info.seconds * sampleRate));
    Stereo s(frames, sampleRate, r->info.loops);
    r->make(s);
    s.notes.clear();  // before the output is made: the two together are the clip's peak of memory
    if (!r->info.loops) {  // whatever the recipe did, no clip starts or stops with a step
        fadeIn(s, 0.002);
        fadeOut(s, 0.005);
    }
    float peak = 0.0f;
    for (size_t i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(s.l[i]), std::fabs(s.r[i])});
    const double gain = peak > 0 ? std::min(r->peak, kPeakLimit) / peak : 0.0;
    auto pcm = [gain](double v) {
        // shifted up to be positive, truncation rounds to nearest
        return int16_t(int(std::clamp(v * gain, -1.0, 1.0) * 32767.0 + 32768.5) - 32768);
    };
    // The samples of frame i take no more room than s.l[i] did: they are made in place in the
    // left channel's storage, so the right channel can go before the output is allocated.
    auto* bytes = reinterpret_cast<unsigned char*>(s.l.data());
    for (size_t i = 0; i < frames; ++i) {
        int16_t v[2];
        if (channels == 1) {
            v[0] = pcm(0.5 * (double(s.l[i]) + double(s.r[i])));
        } else {
            v[0] = pcm(s.l[i]);
            v[1] = pcm(s.r[i]);
        }
        std::memcpy(bytes + i * size_t(channels) * sizeof(int16_t), v, size_t(channels) * sizeof(int16_t));
    }
    std::vector<float>().swap(s.r);
    std::vector<int16_t> out(frames * size_t(channels));
    std::memcpy(out.data(), bytes, out.size() * sizeof(int16_t));
    return out;
}

std::vector<uint8_t> wavBytes(const std::vector<int16_t>& pcm, int sampleRate, int channels) {
    const uint32_t dataBytes = uint32_t(pcm.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    auto tag = [&out](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    putLE(out, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    putLE(out, 16, 4);
    putLE(out, 1, 2);  // PCM
    putLE(out, uint32_t(channels), 2);
    putLE(out, uint32_t(sampleRate), 4);
    putLE(out, uint32_t(sampleRate * channels * 2), 4);
    putLE(out, uint32_t(channels * 2), 2);
    putLE(out, 16, 2);
    tag("data");
    putLE(out, dataBytes, 4);
    for (int16_t v : pcm) putLE(out, uint16_t(v), 2);
    return out;
}

bool writeWav(const std::string& path, const std::vector<int16_t>& pcm, int sampleRate, int channels) {
    const std::vector<uint8_t> bytes = wavBytes(pcm, sampleRate, channels);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace plat::synth
