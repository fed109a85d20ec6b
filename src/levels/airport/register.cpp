#include "levels/airport/register.h"

#include "levels/airport/packing.h"

namespace game {

// One block per level so levels land independently.
void registerAirportComponents(plat::Registry& r) {
    r.add<Packing>("Packing");

    // Check-in and ticketing counter.

    // Waiting hall.
}

}  // namespace game
