#pragma once
#include "platform/data/registry.h"

namespace game {
// The shell's scene controllers and components, by the names scene files use.
void registerShellComponents(plat::Registry& r);
}  // namespace game
