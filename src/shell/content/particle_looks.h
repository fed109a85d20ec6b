#pragma once
// The game's particle looks, by the names scene files give as a "preset".
#include "platform/data/registry.h"

namespace game {

// burst, sparkle, confetti, steam, fire, water, oil, salt, pepper, smoke, bubbles.
void registerParticleLooks(plat::Registry& r);

}  // namespace game
