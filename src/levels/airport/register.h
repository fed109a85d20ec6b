#pragma once
#include "platform/data/registry.h"

namespace game {
// The airport levels' controllers and their own drag behaviours.
void registerAirportComponents(plat::Registry& r);
}  // namespace game
