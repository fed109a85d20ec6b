/*
 * Turns texts into playable clips on one worker thread. prepare() queues the texts not asked for
 * before, work() takes them in order, and make() either maps a kept file or has the engine speak,
 * fits the result to the output and writes it out. find() only looks among the finished clips. The
 * queue, those clips and the counts share one mutex, which the worker lets go of while it makes a
 * clip, so that callers are not held up by the speaking.
 */
#include "platform/services/speech_clips.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

namespace plat {
namespace {

// The file: this header, the text it speaks (padded to 8 bytes), then the samples as the
// sound output plays them (16-bit, this machine's byte order, interleaved).
struct Header {
    char magic[8];
    uint32_t rate;
    uint32_t channels;
    uint64_t frames;
    uint64_t textBytes;
};
constexpr char kMagic[8] = {'A', 'T', 'V', 'O', 'I', 'C', 'E', '1'};
constexpr size_t kLongestText = 256;  // a prompt or a praise; longer is not ours

// Rounds up to a multiple of 8: 5 gives 8, 8 stays 8, 9 gives 16. After the 32-byte header this
// keeps the samples aligned.
size_t padded(size_t n) { return (n + 7) & ~size_t(7); }

}  // namespace

// voice_ asks engine_, since the parameter has been moved from by then; this relies on engine_
// being declared before voice_. Any channel count but 1 becomes 2.
SpeechClips::SpeechClips(std::unique_ptr<SpeechEngine> engine, std::string dir, int rate, int channels,
                         std::function<void(const std::string&)> report)
    : engine_(std::move(engine)), dir_(std::move(dir)), voice_(engine_ ? engine_->voice() : ""), rate_(rate),
      channels_(channels == 1 ? 1 : 2), report_(std::move(report)) {}

SpeechClips::~SpeechClips() {
    {
        // The flag is set under the lock so that a worker about to wait cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;  // the worker finishes the word in hand and goes
    }
    wake_.notify_all();
    done_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// The newline keeps pairs apart that would otherwise run together, such as "e" with "nd" and "en"
// with "d".
std::string SpeechClips::key(const std::string& language, const std::string& text) { return language + '\n' + text; }

std::string SpeechClips::fileOf(const std::string& language, const std::string& text) const {
    if (dir_.empty()) return {};
    // Rate and channels are in the name, so each output format has its own file. The text is there
    // only as a hash; read() compares the text itself.
    return dir_ + "/" + fileSafe(language) + "-" + fileSafe(voice_) + "-" + hashName(text) + "-" + std::to_string(rate_) +
           "-" + std::to_string(channels_) + ".pcm";
}

void SpeechClips::prepare(const std::string& language, const std::vector<std::string>& texts) {
    if (!engine_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    bool more = false;
    for (const std::string& text : texts) {
        // The insert comes last, so an empty or overlong text is never marked as asked. A marked
        // text stays marked even if speaking it fails, so it is not tried again.
        if (text.empty() || text.size() > kLongestText || !asked_.insert(key(language, text)).second) continue;
        queue_.push_back({language, text});
        more = true;
    }
    if (!more) return;
    if (!worker_.joinable()) {
        try {
            worker_ = std::thread(&SpeechClips::work, this);
        } catch (const std::system_error&) {
            // no thread to be had: nothing is spoken, and nothing waits for it
            for (const Job& j : queue_) clips_[key(j.language, j.text)] = nullptr;
            // With the queue empty waitUntilDone() can return; a later prepare() with new texts
            // tries to start the thread again.
            queue_.clear();
            return;
        }
    }
    wake_.notify_one();
}

std::shared_ptr<const ClipSamples> SpeechClips::find(const std::string& language, const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = clips_.find(key(language, text));
    return found == clips_.end() ? nullptr : found->second;
}

void SpeechClips::waitUntilDone() {
    std::unique_lock<std::mutex> lock(mutex_);
    // An empty queue is not enough: the last job has left it while its clip is still being made,
    // and inHand_ covers that time.
    done_.wait(lock, [this] { return stopping_ || (queue_.empty() && inHand_ == 0); });
}

SpeechClips::Counts SpeechClips::counts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return counts_;
}

void SpeechClips::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Jobs still queued are dropped here.
        if (stopping_) return;
        const Job job = queue_.front();
        queue_.pop_front();
        ++inHand_;
        // make() takes the same mutex for its counts, so holding it here would deadlock.
        lock.unlock();
        ClipSamples pcm = make(job);
        lock.lock();
        --inHand_;
        clips_[key(job.language, job.text)] = pcm.empty() ? nullptr : std::make_shared<const ClipSamples>(std::move(pcm));
        if (queue_.empty() && inHand_ == 0) done_.notify_all();
    }
}

// On the worker, without the lock (but for the counts).
ClipSamples SpeechClips::make(const Job& job) {
    const std::string path = fileOf(job.language, job.text);
    if (!path.empty())
        if (ClipSamples kept = read(path, job.text); !kept.empty()) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++counts_.read;
            return kept;
        }
    std::vector<int16_t> mono;
    int from = 0;
    std::string why;
    const bool spoke = engine_->speak(job.language, job.text, mono, from, why);
    std::vector<int16_t> pcm = spoke ? fit(mono, from, rate_, channels_) : std::vector<int16_t>{};
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pcm.empty()) {
            ++counts_.failed;
            first = !reported_;
            reported_ = true;
        } else {
            ++counts_.spoken;
        }
    }
    // Reported after the lock is released, so the callback may call find() or counts().
    if (pcm.empty()) {
        if (first && report_) report_("The voice is silent: " + (why.empty() ? "nothing was spoken" : why));
        return {};
    }
    if (!path.empty()) keep(path, job.text, pcm);
    return ClipSamples(std::move(pcm));
}

ClipSamples SpeechClips::read(const std::string& path, const std::string& text) const {
    size_t bytes = 0;
    // The last argument adds up the header, the longest text and a minute of 16-bit stereo: 32 +
    // 256 + 11,520,000 bytes at 48000 Hz.
    void* map = mapRegularFile(path, bytes, sizeof(Header) + padded(kLongestText) + size_t(rate_) * 60 * 2 * sizeof(int16_t));
    if (!map) return {};
    Header h{};
    const size_t textPart = padded(text.size());
    bool fits = bytes >= sizeof h;
    if (fits) std::memcpy(&h, map, sizeof h);
    // The order matters: frames is bounded by the file size before it is multiplied, so the
    // product cannot wrap, and the text is compared only once the exact size shows it is there. A
    // 3-byte text with 100 stereo frames needs 32 + 8 + 400 = 440 bytes.
    fits = fits && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.rate == uint32_t(rate_) &&
           h.channels == uint32_t(channels_) && h.textBytes == text.size() && h.frames > 0 && h.frames <= bytes &&
           bytes == sizeof(Header) + textPart + size_t(h.frames) * size_t(channels_) * sizeof(int16_t) &&
           std::memcmp(static_cast<const char*>(map) + sizeof(Header), text.data(), text.size()) == 0;
    if (!fits) {
        ::munmap(map, bytes);
        return {};
    }
    return ClipSamples::fromMapping(map, bytes, sizeof(Header) + textPart, size_t(h.frames) * size_t(channels_));
}

void SpeechClips::keep(const std::string& path, const std::string& text, const std::vector<int16_t>& pcm) const {
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.rate = uint32_t(rate_);
    h.channels = uint32_t(channels_);
    h.frames = pcm.size() / size_t(channels_);
    // The length without padding, which read() checks against its text.
    h.textBytes = text.size();
    std::string textPart = text;
    textPart.resize(padded(text.size()), '\0');
    keepWhole(path, {{&h, sizeof h}, {textPart.data(), textPart.size()}, {pcm.data(), pcm.size() * sizeof(int16_t)}});
}

std::vector<int16_t> SpeechClips::fit(const std::vector<int16_t>& mono, int from, int to, int channels) {
    if (mono.empty() || from <= 0 || to <= 0) return {};
    // The silent tail goes (eSpeak NG ends with a pause); a little air stays after the word.
    size_t end = mono.size();
    while (end > 0 && std::abs(int(mono[end - 1])) < 200) --end;
    if (end == 0) return {};
    end = std::min(mono.size(), end + size_t(from) / 20);
    int peak = 1;
    for (size_t i = 0; i < end; ++i) peak = std::max(peak, std::abs(int(mono[i])));
    // Every word as loud as the next: its peak at half of full scale, under the chimes.
    const double gain = 0.5 * 32767.0 / peak;
    const size_t frames = size_t(std::llround(double(end) * to / from));
    // Half the frames at most, so that the two fades never overlap in a very short clip.
    const size_t fade = std::min(frames / 2, size_t(to) / 200);  // 5 ms
    std::vector<int16_t> out(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i) {
        // Linear interpolation between neighbours: from 22050 to 44100 Hz, frame 1 falls at 0.5,
        // halfway between samples 0 and 1. Near the end both indexes are held at the last sample
        // kept.
        const double at = double(i) * from / to;
        const size_t a = std::min(size_t(at), end - 1), b = std::min(a + 1, end - 1);
        const double t = at - double(a);
        double v = (mono[a] * (1 - t) + mono[b] * t) * gain;
        if (i < fade) v *= double(i) / double(fade);
        if (frames - 1 - i < fade) v *= double(frames - 1 - i) / double(fade);
        const auto s = int16_t(std::clamp(std::lround(v), -32767L, 32767L));
        for (int c = 0; c < channels; ++c) out[i * size_t(channels) + size_t(c)] = s;
    }
    return out;
}

}  // namespace plat
