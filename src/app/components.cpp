#include "app/components.h"

namespace app {

void registerAllComponents(plat::Registry& r) { plat::registerPlatformComponents(r); }

void launchStartUp(plat::World& world) { (void)world; }

}  // namespace app
