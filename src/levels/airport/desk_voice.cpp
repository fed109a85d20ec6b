#include "levels/airport/desk_voice.h"

#include <nlohmann/json.hpp>

#include "levels/airport/keyboard.h"
#include "platform/data/registry.h"
#include "platform/services/audio.h"
#include "platform/services/clip_cache.h"
#include "platform/services/language.h"
#include "platform/services/prefs.h"
#include "platform/services/speech_clips.h"

namespace game {
namespace {

constexpr float kVolume = 1.0f;
constexpr double kGap = 0.15;  // between two things said one after the other

// A list of words; the place in the message names the field.
std::vector<std::string> words(const nlohmann::json& v, plat::LoadContext& ctx) {
    if (!v.is_array() || v.empty()) ctx.fail("expected a list of words");
    std::vector<std::string> out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_string() || v[i].get<std::string>().empty()) ctx.fail("[" + std::to_string(i) + "] is not a word");
        out.push_back(v[i].get<std::string>());
    }
    return out;
}

}  // namespace

void DeskVoice::bind(plat::TypeBuilder<DeskVoice>& t) {
    t.custom("prompts", [](DeskVoice& d, const nlohmann::json& v, plat::LoadContext& ctx) { d.prompts = words(v, ctx); })
        .custom("praise", [](DeskVoice& d, const nlohmann::json& v, plat::LoadContext& ctx) { d.praise = words(v, ctx); })
        .check([](DeskVoice& d, plat::LoadContext& ctx) {
            // One word for each line of the document.
            const plat::GameObject* lines = ctx.object("words");
            if (lines && int(d.prompts.size()) != lines->childCount())
                ctx.fail("prompts: " + std::to_string(d.prompts.size()) + " words for the " +
                         std::to_string(lines->childCount()) + " lines of \"words\"");
        });
}

bool DeskVoice::allowed(const plat::World& w) {
    return w.speech() && w.soundOn(plat::SoundGroup::Sounds) && w.prefs().getInt(kVoiceOff, 0) != 1;
}

std::string DeskVoice::language(const plat::World&) { return plat::language(); }

// What the voice says for one of the scene's words: in the game's language, as spoken.
std::string DeskVoice::spoken(const std::string& words) { return plat::tr("spoken", words); }

DeskVoice* DeskVoice::of(plat::World& w) {
    plat::GameObject* o = w.find("DeskVoice");
    return o ? o->getComponent<DeskVoice>() : nullptr;
}

// The desk opens: every key's letter, every line's word and the praise are spoken ahead, the
// first line's word first, so they are ready long before the keyboard comes up.
void DeskVoice::Start() {
    plat::World& w = world();
    if (!w.speech()) return;
    std::vector<std::string> texts;
    if (!prompts.empty()) texts.push_back(spoken(prompts.front()));
    w.forEachObject([&](plat::GameObject& o) {
        if (o.getComponent<keyboard>() && o.name().size() == 1) texts.push_back(o.name());
    });
    for (const std::string& p : praise) texts.push_back(spoken(p));
    for (const std::string& p : prompts) texts.push_back(spoken(p));
    w.speech()->prepare(language(w), texts);
}

void DeskVoice::Update() {
    if (waiting_.empty() || world().sceneTime() < until_) return;
    const std::string next = waiting_.front();
    waiting_.pop_front();
    say(next, true);
}

void DeskVoice::sayKey(const std::string& key) {
    waiting_.clear();
    say(key, true);
}

void DeskVoice::sayPrompt(int line) {
    if (line >= 0 && size_t(line) < prompts.size()) say(spoken(prompts[size_t(line)]), false);
}

void DeskVoice::praiseAnswer() {
    if (praise.empty()) return;
    say(spoken(praise[nextPraise_++ % praise.size()]), false);
}

void DeskVoice::say(const std::string& text, bool now) {
    plat::World& w = world();
    if (!allowed(w)) return;
    if (!now && (w.sceneTime() < until_ || !waiting_.empty())) {
        waiting_.push_back(text);
        return;
    }
    const std::string lang = language(w);
    std::shared_ptr<const plat::ClipSamples> clip = w.speech()->find(lang, text);
    if (!clip) return;  // not spoken yet: left out
    w.audio().playSamples(serial(), clip, "speech:" + lang + ":" + text, kVolume);
    const size_t frames = clip->size() / size_t(w.speech()->channels());
    until_ = w.sceneTime() + double(frames) / w.speech()->rate() + kGap;
}

}  // namespace game
