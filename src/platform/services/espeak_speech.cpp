#include "platform/services/espeak_speech.h"

#include <dlfcn.h>
#include <espeak-ng/speak_lib.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>

namespace plat {
namespace {

// The variant and the settings of the game's voice: a woman's voice a little higher than
// usual, and slower, so that a letter is heard whole.
constexpr const char* kVariant = "f3";
constexpr int kWordsPerMinute = 130;
constexpr int kPitch = 62;    // 50 is the voice's own
constexpr int kRange = 60;    // a little more melody than usual

std::atomic<bool> g_loaded{false};
// eSpeak NG keeps one voice and one output for the whole process: one speaker at a time.
std::mutex g_speaking;

struct Words {
    std::vector<int16_t>* out;
};

int collect(short* wav, int count, espeak_EVENT* events) {
    if (!wav || count <= 0 || !events) return 0;
    auto* words = static_cast<Words*>(events->user_data);
    if (words) words->out->insert(words->out->end(), wav, wav + count);
    return 0;
}

}  // namespace

struct EspeakSpeech::Library {
    decltype(&::espeak_Initialize) initialize;
    decltype(&::espeak_SetSynthCallback) setSynthCallback;
    decltype(&::espeak_SetVoiceByName) setVoiceByName;
    decltype(&::espeak_SetParameter) setParameter;
    decltype(&::espeak_Synth) synth;
    decltype(&::espeak_Synchronize) synchronize;
    int rate = 0;
    std::string error;  // empty when whole and started
};

namespace {

const EspeakSpeech::Library* loadOnce(std::string& why);

}  // namespace

EspeakSpeech::~EspeakSpeech() = default;

bool EspeakSpeech::loaded() { return g_loaded; }

// The variant and its settings: a clip made with other settings is another voice's.
std::string EspeakSpeech::voice() const {
    return std::string("espeak-ng-") + kVariant + "-" + std::to_string(kWordsPerMinute) + "-" + std::to_string(kPitch) + "-" +
           std::to_string(kRange);
}

std::string EspeakSpeech::voiceFor(const std::string& language) {
    // "pt_BR.UTF-8@euro" -> "pt" and "BR"
    std::string lang, region;
    size_t i = 0;
    while (i < language.size() && std::isalpha(static_cast<unsigned char>(language[i])))
        lang += char(std::tolower(static_cast<unsigned char>(language[i++])));
    if (lang.size() < 2 || lang.size() > 3) return {};
    if (i < language.size() && (language[i] == '_' || language[i] == '-')) {
        ++i;
        while (i < language.size() && std::isalpha(static_cast<unsigned char>(language[i])))
            region += char(std::toupper(static_cast<unsigned char>(language[i++])));
    }
    // Brazil's Portuguese is a voice of its own; every other region speaks its language's.
    if (lang == "pt" && region == "BR") return "pt-BR";
    if (lang == "en" && region == "US") return "en-US";
    return lang;
}

bool EspeakSpeech::ready(std::string& why) {
    if (!tried_) {
        tried_ = true;
        lib_ = loadOnce(failure_);
    }
    if (!lib_) why = failure_;
    return lib_ != nullptr;
}

bool EspeakSpeech::speak(const std::string& language, const std::string& text, std::vector<int16_t>& pcm, int& rate,
                         std::string& why) {
    pcm.clear();
    std::lock_guard<std::mutex> one(g_speaking);
    if (!ready(why)) return false;
    std::string name = voiceFor(language);
    if (name.empty()) {
        why = "\"" + language + "\" is not a language code";
        return false;
    }
    const std::string wanted = name + "+" + kVariant;
    if (wanted != current_) {
        if (lib_->setVoiceByName(wanted.c_str()) != EE_OK) {
            // A language eSpeak NG does not speak: not in some other one's voice either.
            current_.clear();
            why = "eSpeak NG has no voice for \"" + language + "\"";
            return false;
        }
        lib_->setParameter(espeakRATE, kWordsPerMinute, 0);
        lib_->setParameter(espeakPITCH, kPitch, 0);
        lib_->setParameter(espeakRANGE, kRange, 0);
        current_ = wanted;
    }
    Words words{&pcm};
    lib_->setSynthCallback(&collect);
    const espeak_ERROR e = lib_->synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &words);
    lib_->synchronize();
    if (e != EE_OK) {
        pcm.clear();
        why = "eSpeak NG could not speak \"" + text + "\"";
        return false;
    }
    rate = lib_->rate;
    if (pcm.empty()) {
        why = "eSpeak NG said nothing for \"" + text + "\"";
        return false;
    }
    return true;
}

namespace {

EspeakSpeech::Library load() {
    EspeakSpeech::Library l{};
    void* handle = ::dlopen("libespeak-ng.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = ::dlerror();
        l.error = std::string("eSpeak NG cannot be loaded (") + (e ? e : "libespeak-ng.so.1 not found") +
                  "); the Debian packages are libespeak-ng1 and espeak-ng-data";
        return l;
    }
    g_loaded = true;  // kept for the rest of the process: eSpeak NG holds global state
    bool whole = true;
    auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(handle, name));
        if (!fn && whole) {
            whole = false;
            l.error = std::string("eSpeak NG has no ") + name;
        }
    };
    bind(l.initialize, "espeak_Initialize");
    bind(l.setSynthCallback, "espeak_SetSynthCallback");
    bind(l.setVoiceByName, "espeak_SetVoiceByName");
    bind(l.setParameter, "espeak_SetParameter");
    bind(l.synth, "espeak_Synth");
    bind(l.synchronize, "espeak_Synchronize");
    if (!whole) return l;
    // Spoken into our own buffers; DONT_EXIT: a missing data folder is an answer, not an exit.
    l.rate = l.initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (l.rate <= 0) l.error = "eSpeak NG did not start (is espeak-ng-data installed?)";
    return l;
}

const EspeakSpeech::Library* loadOnce(std::string& why) {
    static const EspeakSpeech::Library lib = load();
    if (!lib.error.empty()) {
        why = lib.error;
        return nullptr;
    }
    return &lib;
}

}  // namespace

}  // namespace plat
