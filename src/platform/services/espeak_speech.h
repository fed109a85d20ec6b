#pragma once
// Speech by eSpeak NG (Debian's libespeak-ng1 with espeak-ng-data), in a soft, slow, high
// voice for small children. The library is loaded the first time something is spoken, not
// with the program: it brings some thirty libraries along (the sound servers, codecs), and a
// launch that never reaches the ticket desk, or finds every clip in the cache, never maps it.
#include <string>

#include "platform/services/speech.h"

namespace plat {

class EspeakSpeech : public SpeechEngine {
public:
    EspeakSpeech() = default;
    ~EspeakSpeech() override;
    EspeakSpeech(const EspeakSpeech&) = delete;
    EspeakSpeech& operator=(const EspeakSpeech&) = delete;

    std::string voice() const override;
    bool speak(const std::string& language, const std::string& text, std::vector<int16_t>& pcm, int& rate,
               std::string& why) override;

    // The eSpeak NG voice for a language code: "pt-BR" and "pt_BR" -> "pt-BR", "fr_FR.UTF-8" ->
    // "fr"; empty for a code that is no language code at all.
    static std::string voiceFor(const std::string& language);
    // Whether this process has loaded the library so far.
    static bool loaded();

    struct Library;  // the calls the game makes, bound once per process

private:
    bool ready(std::string& why);

    const Library* lib_ = nullptr;
    bool tried_ = false;
    std::string failure_;
    int rate_ = 0;
    std::string current_;  // the voice set last
};

}  // namespace plat
