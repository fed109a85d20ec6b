#pragma once
#include "platform/data/registry.h"

namespace game {
// The food court's controllers and their own drag behaviours.
void registerFoodCourtComponents(plat::Registry& r);
}  // namespace game
