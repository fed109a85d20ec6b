#pragma once
#include "platform/data/registry.h"
#include "platform/scene/world.h"

namespace app {
// Every component type a scene file may name: the runtime's parts and the game's own.
void registerAllComponents(plat::Registry& r);
// What runs once when the application has loaded, before the first scene.
void launchStartUp(plat::World& world);
}  // namespace app
