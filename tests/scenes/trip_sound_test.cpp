// What a child hears over the whole trip: the game plays itself from the menu to the gate,
// and every sound its scenes start and stop goes, frame by frame in scene time, into the
// mixer the sound device plays through. The mix never clips, and each sound effect stands
// within about 10 dB of the music under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/autoplay.h"
#include "platform/services/audio_source.h"
#include "platform/services/mixer.h"
#include "platform/services/silent_audio.h"
#include "platform/services/synth.h"
#include "support/player.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrameSamples = kRate / 60;  // the headless player's frames are exactly 1/60 s
constexpr int kWindow = kRate / 20;        // levels are measured over 50 ms

double dbfs(double rms) { return 20.0 * std::log10(std::max(rms, 1e-9) / 32768.0); }

// Three mixes of the same plays: everything (what is heard), the music alone and the effects
// alone. The mixer's voices are handed out as the device hands out its channels: one a source.
class Ears {
public:
    explicit Ears(std::string musicClip) : musicClip_(std::move(musicClip)) {}

    void hear(const plat::SilentAudio::Call& call) {
        if (call.kind == plat::SilentAudio::Call::Stop) {
            for (Mixer& m : mixes_)
                if (auto it = m.voiceOf.find(call.source); it != m.voiceOf.end()) m.mixer.voices()[it->second].on = false;
            return;
        }
        const std::vector<int16_t>& pcm = clip(call.clip);
        const bool music = call.clip == musicClip_;
        for (int k : {0, music ? 1 : 2}) {
            Mixer& m = mixes_[size_t(k)];
            plat::Mixer::Voice& v = m.mixer.voices()[m.voiceFor(call.source)];
            const float level = float(plat::synth::find(call.clip)->level);
            v = {pcm.data(), pcm.size() / 2, 0, call.loop, !pcm.empty(), std::clamp(call.volume * level, 0.0f, 1.0f)};
        }
        if (!music) plays_.push_back({call.clip, heard_, pcm.size() / 2});
    }

    // One frame of the game's time.
    void listen() {
        for (size_t k = 0; k < 3; ++k) {
            Mixer& m = mixes_[k];
            m.mixer.mix(block_.data(), kFrameSamples);
            for (int i = 0; i < kFrameSamples * 2; ++i) {
                const int v = block_[size_t(i)];
                if (k == 0 && (v >= 32767 || v <= -32767)) ++clipped_;
                m.energy += double(v) * v;
                if ((i + 1) % 2 == 0 && ++m.filled == kWindow) {
                    m.windows.push_back(std::sqrt(m.energy / (2.0 * kWindow)));
                    m.energy = 0;
                    m.filled = 0;
                }
            }
        }
        heard_ += kFrameSamples;
    }

    long clipped() const { return clipped_; }
    uint64_t limited() const { return mixes_[0].mixer.limitedFrames(); }

    // The music's typical level: the median 50 ms window while it plays.
    double musicDb() const {
        std::vector<double> w;
        for (double r : mixes_[1].windows)
            if (dbfs(r) > -60) w.push_back(r);
        if (w.empty()) return -200;
        std::nth_element(w.begin(), w.begin() + long(w.size() / 2), w.end());
        return dbfs(w[w.size() / 2]);
    }

    // Each effect clip's level as it sounded: the loudest 50 ms of the effects' mix while it
    // played, the quietest and the loudest of its plays.
    std::map<std::string, std::pair<double, double>> effectDb() const {
        std::map<std::string, std::pair<double, double>> out;
        const std::vector<double>& w = mixes_[2].windows;
        for (const Play& p : plays_) {
            double loudest = 0;
            for (size_t i = p.at / kWindow; i <= (p.at + p.frames) / kWindow && i < w.size(); ++i) loudest = std::max(loudest, w[i]);
            auto [it, fresh] = out.try_emplace(p.clip, dbfs(loudest), dbfs(loudest));
            if (!fresh) it->second = {std::min(it->second.first, dbfs(loudest)), std::max(it->second.second, dbfs(loudest))};
        }
        return out;
    }

private:
    struct Mixer {
        plat::Mixer mixer{kRate, 2, 128};
        std::map<uint64_t, size_t> voiceOf;
        double energy = 0;
        int filled = 0;
        std::vector<double> windows;  // RMS of each 50 ms

        size_t voiceFor(uint64_t source) {
            if (auto it = voiceOf.find(source); it != voiceOf.end()) return it->second;
            std::vector<plat::Mixer::Voice>& v = mixer.voices();
            size_t pick = 0;
            while (pick + 1 < v.size() && v[pick].on) ++pick;
            std::erase_if(voiceOf, [pick](const auto& kv) { return kv.second == pick; });
            voiceOf[source] = pick;
            return pick;
        }
    };
    struct Play {
        std::string clip;
        size_t at, frames;
    };

    const std::vector<int16_t>& clip(const std::string& name) {
        auto it = pcm_.find(name);
        if (it == pcm_.end()) it = pcm_.emplace(name, plat::synth::render(name, kRate, 2)).first;
        return it->second;
    }

    std::string musicClip_;
    std::map<std::string, std::vector<int16_t>> pcm_;
    Mixer mixes_[3];
    std::vector<int16_t> block_ = std::vector<int16_t>(kFrameSamples * 2);
    std::vector<Play> plays_;
    size_t heard_ = 0;
    long clipped_ = 0;
};

TEST(TripSound, NeverClipsAndEveryEffectSitsWithinTenDecibelsOfTheMusic) {
    testing_support::Session s;
    ASSERT_TRUE(s.started()) << s.startError();
    plat::World& w = s.world();
    auto& silent = dynamic_cast<plat::SilentAudio&>(w.audio());
    const plat::GameObject* bgS = w.find("bgS");
    ASSERT_NE(bgS, nullptr);
    Ears ears(bgS->getComponent<plat::AudioSource>()->clip);

    const int finalScene = w.sceneSource()->sceneIndex("FinalScene");
    app::Autoplay bot;
    plat::InputEvents in;
    int frames = 0;
    for (; frames < 30 * 60 * 60 && w.sceneIndex() != finalScene; ++frames) {
        for (const auto& call : silent.calls()) ears.hear(call);
        silent.clearCalls();
        ears.listen();
        in.clear();
        bot.next(w, 1.0 / 60, in);
        ASSERT_FALSE(bot.stuck()) << bot.why();
        s.game().frame(1.0 / 60, in);
    }
    ASSERT_EQ(w.sceneIndex(), finalScene);
    for (int i = 0; i < 5 * 60; ++i) {  // the gate's own sounds
        for (const auto& call : silent.calls()) ears.hear(call);
        silent.clearCalls();
        ears.listen();
        s.game().frame(1.0 / 60, {});
    }

    EXPECT_EQ(ears.clipped(), 0) << "samples at full scale";
    const double music = ears.musicDb();
    EXPECT_GT(music, -40.0) << "the music is heard";
    const auto effects = ears.effectDb();
    EXPECT_GE(effects.size(), 10u) << "the trip plays most of the game's sounds";
    std::string table;
    for (const auto& [clip, level] : effects) {
        char line[160];
        std::snprintf(line, sizeof line, "%-14s %+6.1f .. %+6.1f dB against the music\n", clip.c_str(),
                      level.first - music, level.second - music);
        table += line;
        EXPECT_LE(level.second - music, 10.5) << clip;
        EXPECT_GE(level.first - music, -10.5) << clip;
    }
    std::printf("music %.1f dBFS (50 ms median), %d frames, the limiter at work on %llu of %llu sample frames\n%s",
                music, frames, static_cast<unsigned long long>(ears.limited()),
                static_cast<unsigned long long>(frames) * kFrameSamples, table.c_str());
}

}  // namespace
