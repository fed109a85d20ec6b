// The game's sounds are in the synthesiser for every test, as they are from the start of
// every launch: the runtime's own tests play them through its sound devices.
#include "shell/content/clips.h"

namespace {
[[maybe_unused]] const bool kGameSounds = (game::registerGameSounds(), true);
}  // namespace
