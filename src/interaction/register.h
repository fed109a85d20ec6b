#pragma once
#include "platform/data/registry.h"

namespace game {
// The effects and drag behaviours, by the names scene files use.
void registerInteractionComponents(plat::Registry& r);
}  // namespace game
