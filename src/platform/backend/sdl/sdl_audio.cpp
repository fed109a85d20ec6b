#include "platform/backend/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <system_error>

#include "platform/services/synth.h"

namespace plat {
namespace {

// Closing SDL's audio device waits while its thread plays out two more buffers (some 50 ms,
// of silence: every channel was halted first). That wait runs on a thread of its own. The
// next output to open waits for it, then lets go of the audio system the old one held (that
// also touches the event system, which belongs to the main thread).
struct Closing {
    std::mutex mutex;
    std::condition_variable done;
    bool busy = false;
    bool holdsSubsystem = false;
};

Closing& closing() {
    static Closing* c = new Closing;  // never destroyed: a close may still be under way as the process ends
    return *c;
}

}  // namespace

void SdlAudio::finishClosing() {
    Closing& c = closing();
    std::unique_lock<std::mutex> lock(c.mutex);
    c.done.wait(lock, [&c] { return !c.busy; });
    if (c.holdsSubsystem) {
        c.holdsSubsystem = false;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

SdlAudio::SdlAudio(const std::function<void(const std::string&)>& report) {
    auto say = [&report](const std::string& line) {
        if (report) report(line);
    };
    finishClosing();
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
    rate_ = rate;
    deviceChannels_ = deviceChannels;
    channels_.resize(size_t(Mix_AllocateChannels(kStartChannels)));

    const std::vector<synth::ClipInfo>& table = synth::clips();
    clips_.resize(table.size());
    for (size_t i = 0; i < table.size(); ++i) index_[table[i].name] = int(i);
    try {
        worker_ = std::thread(&SdlAudio::work, this);
    } catch (const std::system_error&) {
        // no thread to be had: play() renders what it needs itself
    }
    if (!worker_.joinable()) return;
    std::vector<int> loops;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].loops) loops.push_back(int(i));
    std::stable_sort(loops.begin(), loops.end(), [&table](int a, int b) { return table[size_t(a)].seconds > table[size_t(b)].seconds; });
    std::lock_guard<std::mutex> lock(mutex_);
    for (int k : loops) want(k);
}

SdlAudio::~SdlAudio() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;  // the worker finishes the clip in hand and goes
    }
    wake_.notify_all();
    clipDone_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (!open_) {
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // Halted, the mixer reads no chunk again: the chunks go now, the samples with clips_.
    Mix_HaltChannel(-1);
    for (Channel& c : channels_)
        if (c.partial) Mix_FreeChunk(c.partial);
    for (Clip& clip : clips_)
        if (clip.chunk) Mix_FreeChunk(clip.chunk);
    Closing& c = closing();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        c.busy = true;
        c.holdsSubsystem = subsystem_;
    }
    auto close = [] {
        Mix_CloseAudio();
        Closing& c = closing();
        std::lock_guard<std::mutex> lock(c.mutex);
        c.busy = false;
        c.done.notify_all();
    };
    try {
        std::thread(close).detach();
    } catch (const std::system_error&) {
        close();  // no thread to be had: wait here
    }
}

void SdlAudio::work() {
    // The window's start-up comes first: a clip is ready well before anyone listens.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
    const std::vector<synth::ClipInfo>& table = synth::clips();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !wanted_.empty(); });
        if (stopping_) return;
        const int k = wanted_.front();
        wanted_.erase(wanted_.begin());
        ++inHand_;
        lock.unlock();
        const Clock::time_point t0 = Clock::now();
        std::vector<int16_t> pcm = synth::render(table[size_t(k)].name, rate_, deviceChannels_);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        lock.lock();
        --inHand_;
        renderMs_ += ms;
        install(k, std::move(pcm));
    }
}

void SdlAudio::want(int k) {
    Clip& clip = clips_[size_t(k)];
    if (clip.taken) return;
    clip.taken = true;
    if (worker_.joinable()) {
        wanted_.push_back(k);
        wake_.notify_one();
        return;
    }
    const Clock::time_point t0 = Clock::now();  // no worker: made here and now
    std::vector<int16_t> pcm = synth::render(synth::clips()[size_t(k)].name, rate_, deviceChannels_);
    renderMs_ += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    install(k, std::move(pcm));
}

// The clip becomes a chunk, and the plays that waited for it start.
void SdlAudio::install(int k, std::vector<int16_t> pcm) {
    Clip& clip = clips_[size_t(k)];
    clip.pcm = std::move(pcm);
    if (!clip.pcm.empty())
        clip.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.pcm.data()), Uint32(clip.pcm.size() * sizeof(int16_t)));
    clip.ready = true;
    const Clock::time_point now = Clock::now();
    const size_t frames = clip.pcm.size() / size_t(deviceChannels_);
    for (size_t i = 0; i < channels_.size(); ++i) {
        Channel& c = channels_[i];
        if (c.waiting != k) continue;
        c.waiting = -1;
        if (!clip.chunk) continue;
        if (c.loop) {  // a loop starts from its beginning
            start(int(i), clip, true, c.volume);
            continue;
        }
        // A one-shot picks up where it would be by now.
        const size_t skip = size_t(std::chrono::duration<double>(now - c.asked).count() * rate_);
        if (skip >= frames) continue;  // it would have ended
        if (skip == 0) {
            start(int(i), clip, false, c.volume);
            continue;
        }
        const int16_t* from = clip.pcm.data() + skip * size_t(deviceChannels_);
        c.partial = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(from)),
                                      Uint32((frames - skip) * size_t(deviceChannels_) * sizeof(int16_t)));
        if (!c.partial) continue;
        Mix_Volume(int(i), int(std::clamp(c.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
        Mix_PlayChannel(int(i), c.partial, 0);
    }
    clipDone_.notify_all();
}

void SdlAudio::start(int channel, const Clip& clip, bool loop, float volume) {
    Mix_Volume(channel, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    Mix_PlayChannel(channel, clip.chunk, loop ? -1 : 0);
}

// Silences the channel and forgets what it waited for.
void SdlAudio::halt(int channel) {
    Channel& c = channels_[size_t(channel)];
    Mix_HaltChannel(channel);
    if (c.partial) Mix_FreeChunk(c.partial);
    c.partial = nullptr;
    c.waiting = -1;
}

double SdlAudio::renderMilliseconds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return renderMs_;
}

bool SdlAudio::clipReady(const std::string& name) const {
    const auto found = index_.find(name);
    if (found == index_.end()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    return clips_[size_t(found->second)].ready;
}

void SdlAudio::waitForClips() {
    std::unique_lock<std::mutex> lock(mutex_);
    clipDone_.wait(lock, [this] { return stopping_ || (wanted_.empty() && inHand_ == 0); });
}

double SdlAudio::clipLength(const std::string& clip) const {
    const synth::ClipInfo* info = synth::find(clip);
    return info ? info->seconds : 0.0;
}

bool SdlAudio::hasClip(const std::string& clip) const { return synth::find(clip) != nullptr; }

void SdlAudio::play(uint64_t source, const std::string& name, bool loop, float volume) {
    if (!open_) return;
    const auto found = index_.find(name);
    if (found == index_.end()) return;
    const int k = found->second;
    std::lock_guard<std::mutex> lock(mutex_);
    const Clip& clip = clips_[size_t(k)];
    want(k);
    if (clip.ready && !clip.chunk) return;  // rendered to nothing
    const int ch = channelFor(source);
    if (ch < 0) return;
    halt(ch);
    Channel& c = channels_[size_t(ch)];
    c.started = ++starts_;
    c.loop = loop;
    if (clip.ready) {
        start(ch, clip, loop, volume);
        return;
    }
    c.waiting = k;
    c.volume = volume;
    c.asked = Clock::now();
}

void SdlAudio::stop(uint64_t source) {
    if (!open_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = channelOf_.find(source);
    if (found != channelOf_.end()) halt(found->second);
}

bool SdlAudio::isPlaying(uint64_t source) const {
    if (!open_) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = channelOf_.find(source);
    if (found == channelOf_.end()) return false;
    return channels_[size_t(found->second)].waiting >= 0 || Mix_Playing(found->second) != 0;
}

int SdlAudio::channelOf(uint64_t source) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = channelOf_.find(source);
    return found == channelOf_.end() ? -1 : found->second;
}

// The source's own channel; a new source takes a free channel, else one that has gone quiet
// (and waits for nothing), else more channels are opened, else the oldest one-shot sound gives
// way (a loop only when every channel loops).
int SdlAudio::channelFor(uint64_t source) {
    const auto found = channelOf_.find(source);
    if (found != channelOf_.end()) return found->second;

    int pick = -1;
    for (size_t i = 0; i < channels_.size() && pick < 0; ++i)
        if (!channels_[i].used) pick = int(i);
    for (size_t i = 0; i < channels_.size() && pick < 0; ++i)
        if (channels_[i].waiting < 0 && !Mix_Playing(int(i))) pick = int(i);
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
    halt(channel);
    channelOf_.erase(c.source);
    c = Channel{};
}

}  // namespace plat
