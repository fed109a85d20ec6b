#pragma once
// The music keeper that survives scene loads, and the named-sound player.
#include <string>

#include "platform/scene/keeper.h"
#include "platform/scene/world.h"

namespace game {

// The music keeper: the first one survives scene loads with the music it carries; the copy a
// later visit of the menu brings destroys itself.
class BgSoundController : public plat::Keeper<BgSoundController> {
public:
    static constexpr const char* kType = "BgSoundController";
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
