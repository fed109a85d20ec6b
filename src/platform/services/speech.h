#pragma once
// A voice that turns a few words into speech. The game speaks to a child who cannot read yet:
// the letters of the key tapped, the word a line of the ticket asks for, a "well done".
// Speaking is done ahead, on a worker (SpeechClips), never while a frame waits on it.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // Names the voice in the clips' file names: a clip made by another voice is not this one's.
    virtual std::string voice() const = 0;
    // Speaks `text` in `language` (a code such as "en", "fr", "pt-BR") into mono samples at
    // `rate` Hz. False with the reason when there is no speech to be had. One thread at a time.
    virtual bool speak(const std::string& language, const std::string& text, std::vector<int16_t>& pcm, int& rate,
                       std::string& why) = 0;
};

}  // namespace plat
