#pragma once
#include "platform/data/registry.h"

namespace game {
// The ads, analytics and cross-promotion parts, by the names scene files use.
void registerMonetisationComponents(plat::Registry& r);
}  // namespace game
