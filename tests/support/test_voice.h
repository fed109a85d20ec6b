#pragma once
// A voice for tests: each text "spoken" as a short tone whose pitch and length follow the
// text, so two texts never give the same samples. It counts what it speaks, can be held back
// (every speak waits until the test lets it go) and can be mute (no speech to be had).
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/services/speech.h"

namespace testing_support {

struct VoiceLog {
    std::atomic<int> spoken{0};
    std::mutex mutex;
    std::condition_variable opened;
    bool held = false;
    std::vector<std::string> texts;  // language:text, in the order spoken
    void letGo() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            held = false;
        }
        opened.notify_all();
    }
};

class TestVoice : public plat::SpeechEngine {
public:
    explicit TestVoice(std::shared_ptr<VoiceLog> log, bool mute = false) : log_(std::move(log)), mute_(mute) {}
    std::string voice() const override { return "test-tone"; }
    bool speak(const std::string& language, const std::string& text, std::vector<int16_t>& pcm, int& rate,
               std::string& why) override {
        {
            std::unique_lock<std::mutex> lock(log_->mutex);
            log_->opened.wait(lock, [this] { return !log_->held; });
            log_->texts.push_back(language + ":" + text);
        }
        if (mute_) {
            why = "the test voice is mute";
            return false;
        }
        ++log_->spoken;
        rate = 16000;
        const size_t n = 1600 + 400 * text.size();
        pcm.resize(n);
        const double f = 200.0 + 40.0 * double(static_cast<unsigned char>(text[0]) % 32);
        for (size_t i = 0; i < n; ++i) pcm[i] = int16_t(12000 * std::sin(6.2831853 * f * double(i) / rate));
        return true;
    }

private:
    std::shared_ptr<VoiceLog> log_;
    bool mute_;
};

}  // namespace testing_support
