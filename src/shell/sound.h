#pragma once
// The music keeper that survives scene loads, and the named-sound player.
#include <string>

#include "platform/scene/world.h"

namespace game {

class BgSoundController : public plat::Behaviour<BgSoundController> {
public:
    static constexpr const char* kType = "BgSoundController";
    static BgSoundController* instance;
    static BgSoundController* Instance() { return instance; }

    void Start() override;
    void OnDestroy() override;
};

class SoundController : public plat::Behaviour<SoundController> {
public:
    static constexpr const char* kType = "SoundController";
    static SoundController* inst;
    // The player, made on first use on an object of its own that survives scene loads.
    static SoundController& Inst(plat::World& w);

    void SoundPlaying(const std::string& SName);
    void SoundStop(const std::string& SName);
    void OnDestroy() override;
};

}  // namespace game
