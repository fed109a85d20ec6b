#include "platform/backend/sdl/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/services/synth.h"

namespace plat {
namespace {

// Closing SDL's audio device waits while its thread plays out two more buffers (some 50 ms,
// of silence: the device was paused first). That wait runs on a thread of its own. The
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

// libasound prints its own lines to standard error when it finds no sound card (eight of them
// as SDL opens "default"); SDL's error says the same in one, and we say that once. SDL has
// the library in the process already: we only look it up there, and load nothing.
void quietAlsa(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* /*fmt*/, ...) {}

void silenceAlsaMessages() {
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || std::strcmp(driver, "alsa") != 0) return;
    void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(&quietAlsa);
    ::dlclose(alsa);  // only lets go of the reference NOLOAD took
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

SdlAudio::SdlAudio(const std::function<void(const std::string&)>& report, const std::string& clipCacheDir)
    : cache_(clipCacheDir) {
    auto say = [&report](const std::string& line) {
        if (report) report(line);
    };
    finishClosing();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        say(std::string("Sound is off: no audio system (") + SDL_GetError() + ")");
        return;
    }
    subsystem_ = true;
    silenceAlsaMessages();
    // No changes allowed: SDL converts for the device, and our clips can stay 44100 Hz stereo.
    SDL_AudioSpec spec{}, have{};
    spec.freq = 44100;
    spec.format = AUDIO_S16SYS;
    spec.channels = 2;
    spec.samples = 1024;
    spec.callback = &SdlAudio::mix;
    spec.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &spec, &have, 0);
    if (device_ == 0) {
        say(std::string("Sound is off: no audio device (") + SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return;
    }
    open_ = true;
    rate_ = have.freq;
    deviceChannels_ = have.channels;
    mixer_ = std::make_unique<Mixer>(rate_, deviceChannels_, kMaxChannels);
    channels_.resize(kStartChannels);
    SDL_PauseAudioDevice(device_, 0);

    const std::vector<synth::ClipInfo>& table = synth::clips();
    clips_.resize(table.size());
    for (size_t i = 0; i < table.size(); ++i) index_[table[i].name] = int(i);
    try {
        worker_ = std::thread(&SdlAudio::work, this);
    } catch (const std::system_error&) {
        // no thread to be had: play() renders what it needs itself
    }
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
    // Paused, the device calls mix() no more (pausing waits for a call under way): the voices
    // and the clips may go.
    SDL_PauseAudioDevice(device_, 1);
    Closing& c = closing();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        c.busy = true;
        c.holdsSubsystem = subsystem_;
    }
    auto close = [device = device_] {
        SDL_CloseAudioDevice(device);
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

// SDL's audio thread asks for the next block, holding the device's lock.
void SdlAudio::mix(void* self, uint8_t* stream, int bytes) {
    Mixer& m = *static_cast<SdlAudio*>(self)->mixer_;
    m.mix(reinterpret_cast<int16_t*>(stream), size_t(bytes) / sizeof(int16_t) / size_t(m.channels()));
}

void SdlAudio::work() {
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
        ClipSamples pcm = cache_.get(table[size_t(k)].name, rate_, deviceChannels_);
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
    ClipSamples pcm = cache_.get(synth::clips()[size_t(k)].name, rate_, deviceChannels_);
    renderMs_ += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    install(k, std::move(pcm));
}

// The clip is ready, and the plays that waited for it start.
void SdlAudio::install(int k, ClipSamples pcm) {
    Clip& clip = clips_[size_t(k)];
    clip.pcm = std::move(pcm);
    clip.ready = true;
    const Clock::time_point now = Clock::now();
    const size_t frames = clip.pcm.size() / size_t(deviceChannels_);
    for (size_t i = 0; i < channels_.size(); ++i) {
        Channel& c = channels_[i];
        if (c.waiting != k) continue;
        c.waiting = -1;
        if (frames == 0) continue;
        if (c.loop) {  // a loop starts from its beginning
            start(int(i), clip.pcm, true, c.volume);
            continue;
        }
        // A one-shot picks up where it would be by now.
        const size_t skip = size_t(std::chrono::duration<double>(now - c.asked).count() * rate_);
        if (skip < frames) start(int(i), clip.pcm, false, c.volume, skip);  // else it would have ended
    }
    clipDone_.notify_all();
}

void SdlAudio::start(int channel, const ClipSamples& pcm, bool loop, float volume, size_t fromFrame) {
    Mixer::Voice v;
    v.samples = pcm.data();
    v.frames = pcm.size() / size_t(deviceChannels_);
    v.at = fromFrame;
    v.loop = loop;
    v.on = v.at < v.frames;
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    SDL_LockAudioDevice(device_);
    mixer_->voices()[size_t(channel)] = v;
    SDL_UnlockAudioDevice(device_);
}

// Silences the channel and forgets what it waited for.
void SdlAudio::halt(int channel) {
    SDL_LockAudioDevice(device_);
    mixer_->voices()[size_t(channel)].on = false;
    SDL_UnlockAudioDevice(device_);
    channels_[size_t(channel)].waiting = -1;
    channels_[size_t(channel)].held.reset();  // the voice reads them no more
}

bool SdlAudio::sounding(int channel) const {
    SDL_LockAudioDevice(device_);
    const bool on = mixer_->voices()[size_t(channel)].on;
    SDL_UnlockAudioDevice(device_);
    return on;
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
    volume *= float(synth::clips()[size_t(k)].level);  // the game's balance of its sounds
    std::lock_guard<std::mutex> lock(mutex_);
    const Clip& clip = clips_[size_t(k)];
    want(k);
    if (clip.ready && clip.pcm.empty()) return;  // rendered to nothing
    const int ch = channelFor(source);
    if (ch < 0) return;
    halt(ch);
    Channel& c = channels_[size_t(ch)];
    c.started = ++starts_;
    c.loop = loop;
    if (clip.ready) {
        start(ch, clip.pcm, loop, volume);
        return;
    }
    c.waiting = k;
    c.volume = volume;
    c.asked = Clock::now();
}

void SdlAudio::playSamples(uint64_t source, std::shared_ptr<const ClipSamples> pcm, const std::string&, float volume) {
    if (!open_ || !pcm || pcm->empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const int ch = channelFor(source);
    if (ch < 0) return;
    halt(ch);
    Channel& c = channels_[size_t(ch)];
    c.started = ++starts_;
    c.loop = false;
    c.held = std::move(pcm);
    start(ch, *c.held, false, volume);
}

void SdlAudio::stop(uint64_t source) {
    if (!open_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = channelOf_.find(source);
    if (found != channelOf_.end()) halt(found->second);
}

void SdlAudio::setPaused(bool paused) {
    if (open_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

bool SdlAudio::isPlaying(uint64_t source) const {
    if (!open_) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = channelOf_.find(source);
    if (found == channelOf_.end()) return false;
    return channels_[size_t(found->second)].waiting >= 0 || sounding(found->second);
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
        if (channels_[i].waiting < 0 && !sounding(int(i))) pick = int(i);
    if (pick < 0 && int(channels_.size()) < kMaxChannels) {
        const size_t before = channels_.size();
        channels_.resize(std::min<size_t>(before * 2, kMaxChannels));
        pick = int(before);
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
