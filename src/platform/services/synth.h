#pragma once
// The synthesiser: every sound is made in code. The game registers its clips (a recipe drawn
// with the voices of synth_voices.h, a length and a level) at start-up, before a sound device
// opens; a clip is then rendered on demand to 16-bit signed PCM at any sample rate, mono or
// stereo (interleaved left, right). Rendering is deterministic: the same name, rate and channel
// count always give the same samples.
//
// Every clip stays below `kPeakLimit` of full scale, starts and ends at (or, for a loop, near)
// silence, and a looping clip joins its end to its start without a step.
#include <cstdint>
#include <string>
#include <vector>

namespace plat::synth {

struct Stereo;

struct ClipInfo {
    std::string name;
    double seconds;  // exact length; the rendered clip has round(seconds * rate) frames
    bool loops;      // meant to be played on repeat: the end runs on into the start
    // How loud it plays in the mix, times the source's own volume: the game's balance of its
    // sounds against one another and against the music. Rendering does not depend on it.
    double level = 1.0;
    // A bright extra (the level's cheer, a whoosh): calm play leaves it out.
    bool lively = false;
};

// The highest absolute sample value of any clip, as a fraction of full scale.
inline constexpr double kPeakLimit = 0.8;

// Adds a clip, or replaces the one of that name: `make` draws it into a mix of `info.seconds`
// (wrapping round when it loops); the rendered clip's loudest sample is `peak` of full scale.
// At start-up only: the sound devices read the table from their own threads.
void addClip(ClipInfo info, double peak, void (*make)(Stereo&));

// Every clip registered, in the order they were added.
const std::vector<ClipInfo>& clips();

// The clip of that name, or nullptr.
const ClipInfo* find(const std::string& name);

// Renders the clip: round(seconds * sampleRate) frames of `channels` samples each (1 or 2).
// An unknown name, a rate below 8000 or another channel count give an empty vector.
std::vector<int16_t> render(const std::string& name, int sampleRate, int channels);

// A RIFF/WAVE file image of interleaved 16-bit PCM (for listening to a clip outside the game).
std::vector<uint8_t> wavBytes(const std::vector<int16_t>& pcm, int sampleRate, int channels);
// Writes wavBytes() to `path`; false when the file cannot be written.
bool writeWav(const std::string& path, const std::vector<int16_t>& pcm, int sampleRate, int channels);

}  // namespace plat::synth
