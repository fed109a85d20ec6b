#include "levels/airport/register.h"

#include "levels/airport/packing.h"

namespace game {

void registerAirportComponents(plat::Registry& r) { r.add<Packing>("Packing"); }

}  // namespace game
