#include "platform/backend/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

#include "platform/services/synth.h"

namespace plat {

SdlAudio::SdlAudio(const std::function<void(const std::string&)>& report) {
    auto say = [&report](const std::string& line) {
        if (report) report(line);
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        say(std::string("Sound is off: no audio system (") + SDL_GetError() + ")");
        return;
    }
    subsystem_ = true;
    // No changes allowed: SDL converts for the device, and our chunks can stay 44100 Hz stereo.
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) < 0) {
        say(std::string("Sound is off: no audio device (") + Mix_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return;
    }
    int rate = 44100, deviceChannels = 2;
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(&rate, &format, &deviceChannels);
    if (format != AUDIO_S16SYS || (deviceChannels != 1 && deviceChannels != 2)) {
        say("Sound is off: the mixer did not take 16-bit mono or stereo");
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return;
    }
    open_ = true;
    channels_.resize(size_t(Mix_AllocateChannels(kStartChannels)));
    renderClips(rate, deviceChannels);
}

SdlAudio::~SdlAudio() {
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [name, clip] : clips_)
            if (clip.chunk) Mix_FreeChunk(clip.chunk);  // the samples stay ours, freed with clips_
        Mix_CloseAudio();
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Renders every clip, spread over a few threads: the whole table takes some tens of
// milliseconds on one core, and start-up should not wait for it.
void SdlAudio::renderClips(int rate, int channels) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<synth::ClipInfo>& table = synth::clips();
    std::vector<std::vector<int16_t>> pcm(table.size());
    std::vector<size_t> order(table.size());  // longest first, so the music is not left till last
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&table](size_t a, size_t b) { return table[a].seconds > table[b].seconds; });
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k = next++; k < order.size(); k = next++) pcm[order[k]] = synth::render(table[order[k]].name, rate, channels);
    };
    std::vector<std::thread> workers;
    const size_t want = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), 6) - 1;
    try {
        for (size_t k = 0; k < want; ++k) workers.emplace_back(work);
    } catch (const std::system_error&) {
        // no more threads to be had: this one does the rest
    }
    work();
    for (std::thread& w : workers) w.join();

    for (size_t i = 0; i < table.size(); ++i) {
        Clip& clip = clips_[table[i].name];
        clip.pcm = std::move(pcm[i]);
        if (clip.pcm.empty()) continue;
        clip.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.pcm.data()), Uint32(clip.pcm.size() * sizeof(int16_t)));
    }
    renderMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double SdlAudio::clipLength(const std::string& clip) const {
    const synth::ClipInfo* info = synth::find(clip);
    return info ? info->seconds : 0.0;
}

bool SdlAudio::hasClip(const std::string& clip) const { return synth::find(clip) != nullptr; }

void SdlAudio::play(uint64_t source, const std::string& clip, bool loop, float volume) {
    if (!open_) return;
    const auto found = clips_.find(clip);
    if (found == clips_.end() || !found->second.chunk) return;
    const int ch = channelFor(source);
    if (ch < 0) return;
    Channel& c = channels_[size_t(ch)];
    c.started = ++starts_;
    c.loop = loop;
    Mix_HaltChannel(ch);
    Mix_Volume(ch, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    Mix_PlayChannel(ch, found->second.chunk, loop ? -1 : 0);
}

void SdlAudio::stop(uint64_t source) {
    if (!open_) return;
    const auto found = channelOf_.find(source);
    if (found != channelOf_.end()) Mix_HaltChannel(found->second);
}

bool SdlAudio::isPlaying(uint64_t source) const {
    if (!open_) return false;
    const auto found = channelOf_.find(source);
    return found != channelOf_.end() && Mix_Playing(found->second) != 0;
}

int SdlAudio::channelOf(uint64_t source) const {
    const auto found = channelOf_.find(source);
    return found == channelOf_.end() ? -1 : found->second;
}

// The source's own channel; a new source takes a free channel, else one that has gone quiet,
// else more channels are opened, else the oldest one-shot sound gives way (a loop only when
// every channel loops).
int SdlAudio::channelFor(uint64_t source) {
    const auto found = channelOf_.find(source);
    if (found != channelOf_.end()) return found->second;

    int pick = -1;
    for (size_t i = 0; i < channels_.size() && pick < 0; ++i)
        if (!channels_[i].used) pick = int(i);
    for (size_t i = 0; i < channels_.size() && pick < 0; ++i)
        if (!Mix_Playing(int(i))) pick = int(i);
    if (pick < 0 && int(channels_.size()) < kMaxChannels) {
        const size_t before = channels_.size();
        const int now = Mix_AllocateChannels(int(std::min<size_t>(before * 2, kMaxChannels)));
        if (now > int(before)) {
            channels_.resize(size_t(now));
            pick = int(before);
        }
    }
    if (pick < 0) {
        for (bool loops : {false, true}) {
            for (size_t i = 0; i < channels_.size(); ++i) {
                if (channels_[i].loop != loops) continue;
                if (pick < 0 || channels_[i].started < channels_[size_t(pick)].started) pick = int(i);
            }
            if (pick >= 0) break;
        }
    }
    if (pick < 0) return -1;
    release(pick);
    Channel& c = channels_[size_t(pick)];
    c.used = true;
    c.source = source;
    channelOf_[source] = pick;
    return pick;
}

// Frees a channel from the source that held it (that source finds a new one next time).
void SdlAudio::release(int channel) {
    Channel& c = channels_[size_t(channel)];
    if (!c.used) return;
    Mix_HaltChannel(channel);
    channelOf_.erase(c.source);
    c = Channel{};
}

}  // namespace plat
