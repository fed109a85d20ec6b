#pragma once
// Spoken words made once and kept: each (language, text) is spoken by the engine on a worker
// thread, turned into the sound output's rate and channels, and kept in the user's cache
// folder under the language, the voice and the text, so a later launch maps it instead of
// speaking it again (and never loads the engine when every clip is there).
//
// Nothing here waits: prepare() hands texts to the worker and returns, find() answers with the
// clip when it is ready and with nothing when it is not (yet), so a word not ready yet is
// skipped, never waited for. A kept file that is not what its name says (cut short, another
// text, another rate) is spoken again and replaced. Without a folder nothing is kept.
//
// The worker starts with the first prepare(): a launch that never speaks makes no thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/clip_cache.h"
#include "platform/services/speech.h"

namespace plat {

class SpeechClips {
public:
    // `report` hears, from the worker, the first reason speech could not be had (once).
    SpeechClips(std::unique_ptr<SpeechEngine> engine, std::string dir, int rate, int channels,
                std::function<void(const std::string&)> report = {});
    ~SpeechClips();
    SpeechClips(const SpeechClips&) = delete;
    SpeechClips& operator=(const SpeechClips&) = delete;

    // Has the texts spoken ahead, first given first; the ones asked for before are not again.
    void prepare(const std::string& language, const std::vector<std::string>& texts);
    // The clip when it is ready; nullptr when it is not yet, or cannot be had.
    std::shared_ptr<const ClipSamples> find(const std::string& language, const std::string& text) const;
    // Waits until everything asked for so far is made (tests, benchmarks).
    void waitUntilDone();

    struct Counts {
        int spoken = 0;  // by the engine
        int read = 0;    // from the folder
        int failed = 0;
    };
    Counts counts() const;
    // Where the clip's file is (empty when nothing is kept).
    std::string fileOf(const std::string& language, const std::string& text) const;
    int rate() const { return rate_; }
    int channels() const { return channels_; }

    // Mono speech at `from` Hz as `channels` channels at `to` Hz: evened out to one loudness,
    // its silent tail cut, faded in and out over a few milliseconds so it never clicks.
    static std::vector<int16_t> fit(const std::vector<int16_t>& mono, int from, int to, int channels);

private:
    struct Job {
        std::string language, text;
    };
    void work();
    ClipSamples make(const Job& job);
    ClipSamples read(const std::string& path, const std::string& text) const;
    void keep(const std::string& path, const std::string& text, const std::vector<int16_t>& pcm) const;
    static std::string key(const std::string& language, const std::string& text);

    std::unique_ptr<SpeechEngine> engine_;  // the worker's only
    std::string dir_, voice_;
    int rate_, channels_;
    std::function<void(const std::string&)> report_;
    bool reported_ = false;

    mutable std::mutex mutex_;  // everything below
    std::condition_variable wake_, done_;
    std::map<std::string, std::shared_ptr<const ClipSamples>> clips_;  // ready ones; null: cannot be had
    std::set<std::string> asked_;  // handed to the worker, done or not
    std::deque<Job> queue_;
    int inHand_ = 0;
    bool stopping_ = false;
    Counts counts_;
    std::thread worker_;
};

}  // namespace plat
