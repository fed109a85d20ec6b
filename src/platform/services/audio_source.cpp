/*
 * Keeps whether a source plays by scene time, apart from what is heard. play() records the start
 * and then calls sound() only if the group is on; groupSwitched() changes the sound and leaves
 * that record alone.
 */
#include "platform/services/audio_source.h"

#include "platform/services/audio.h"
#include "platform/services/synth.h"

namespace plat {

void AudioSource::Start() {
    if (playOnAwake && !playing_) play();
}

void AudioSource::play() {
    AudioOutput& out = world().audio();
    // An unknown clip returns before any state changes, so a source already playing stays as it
    // was.
    if (!out.hasClip(clip)) {
        world().log().warning("the audio source of \"" + gameObject().name() + "\" has no clip \"" + clip + "\"");
        return;
    }
    playing_ = true;
    startedAt_ = world().time();
    // Switched off, it plays all the same in the game's eyes; only nothing is heard.
    if (world().soundOn(group())) sound();
}

SoundGroup AudioSource::group() const { return music ? SoundGroup::Music : SoundGroup::Sounds; }

void AudioSource::sound() {
    const synth::ClipInfo* info = synth::find(clip);
    const float loudness = world().startLoudness(group(), info && info->lively);
    if (loudness > 0) world().audio().play(serial(), clip, loop, volume * loudness);
}

void AudioSource::groupSwitched(bool on) {
    if (!playing_) return;
    if (!on) world().audio().stop(serial());
    else if (loop) sound();
}

void AudioSource::stop() {
    if (!playing_) return;
    playing_ = false;
    world().audio().stop(serial());
}

bool AudioSource::isPlaying() const {
    if (!playing_) return false;
    if (loop) return true;
    // playing_ stays true after a one-shot ends, so time decides: a 2 s clip started at 10 plays
    // at 11.9, not at 12.
    return world().time() - startedAt_ < world().audio().clipLength(clip);
}

void AudioSource::OnDestroy() { stop(); }

void AudioSource::OnDisable() { stop(); }

}  // namespace plat
