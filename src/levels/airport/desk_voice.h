#pragma once
// The ticket desk's voice, for a child who cannot read the document yet: every key says its
// letter or digit as it is tapped, each line of the document says the word it asks for
// ("name", "passport number") as it comes and again after a wrong answer, and a right answer
// is praised, in the game's language.
//
// The words are spoken ahead, on a worker, as the desk opens (plat::SpeechClips); a word not
// ready when its moment comes is left out, never waited for. A key's letter cuts short what
// is being said; praise and the next line's word follow one another.
//
// Quiet when the grown-ups switched the voice off (kVoiceOff, in the parent corner) or the sounds off,
// and when the game has no voice at all (the headless player).
//
// Scene data, on the object "DeskVoice": "prompts", the word of each line of the document in
// the order of "words"; "praise", what a right answer may hear (one after the other). Both
// in English, translated by the catalogues under the context "spoken".
#include <deque>
#include <string>
#include <vector>

#include "platform/scene/world.h"
#include "shell/screens/parent_corner.h"

namespace game {

class DeskVoice : public plat::Behaviour<DeskVoice> {
public:
    static constexpr const char* kType = "DeskVoice";

    std::vector<std::string> prompts;
    std::vector<std::string> praise;

    // Both lists of words; as many prompts as the document has lines, checked as the scene loads.
    static void bind(plat::TypeBuilder<DeskVoice>& t);
    void Start() override;
    void Update() override;

    // The key's letter or digit, at once.
    void sayKey(const std::string& key);
    // The word of the document's line `line` (0 first), after what is being said.
    void sayPrompt(int line);
    // A right answer: the next of the praise, after what is being said.
    void praiseAnswer();

    // Whether the voice may speak now: switched on, and the sounds on.
    static bool allowed(const plat::World& w);
    // The language the desk speaks.
    static std::string language(const plat::World& w);
    // A word of the scene's, as the voice says it in the game's language.
    static std::string spoken(const std::string& words);
    // The voice of the running scene, or null.
    static DeskVoice* of(plat::World& w);

private:
    void say(const std::string& text, bool now);

    std::deque<std::string> waiting_;
    double until_ = 0;  // scene time when what is being said ends
    size_t nextPraise_ = 0;
};

}  // namespace game
