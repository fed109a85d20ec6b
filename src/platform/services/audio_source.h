#pragma once
// An audio source on a named object: play (from the start), stop, is playing.
#include <string>

#include "platform/scene/world.h"

namespace plat {

class AudioSource final : public Behaviour<AudioSource> {
public:
    static constexpr const char* kType = "AudioSource";

    std::string clip;
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1;
    // Music (the menu's tune) or a sound: the two are switched off and on apart (World::setSoundOn).
    bool music = false;

    void Start() override;
    void OnDestroy() override;
    void OnDisable() override;

    void play();
    void stop();
    // Playing until the clip's end in scene time (for ever when looping), so the headless
    // player and the window agree.
    bool isPlaying() const;
    // Its group was switched off or on: a playing source falls silent, or a loop is heard
    // again from its start (a one-shot that played unheard stays unheard).
    void groupSwitched(bool on);

private:
    SoundGroup group() const;
    void sound();  // heard: at the loudness the world allows now
    bool playing_ = false;
    double startedAt_ = 0;
};

}  // namespace plat
