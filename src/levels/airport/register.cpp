/*
 * Adds the airport component types to the registry passed in, each under its class's own kType
 * string, and keeps no state of its own.
 */
#include "levels/airport/register.h"

#include "levels/airport/checkin.h"
#include "levels/airport/desk_voice.h"
#include "levels/airport/keyboard.h"
#include "levels/airport/mop.h"
#include "levels/airport/packing.h"
#include "levels/airport/ticketing.h"
#include "levels/airport/waiting_hall.h"

namespace game {

// One block per level so levels land independently.
void registerAirportComponents(plat::Registry& r) {
    // The key comes from the class itself, so the registered name is spelled in one place and
    // cannot drift from kType.
    r.add<Packing>(Packing::kType);

    // Check-in and ticketing counter.
    r.add<CheckIn>(CheckIn::kType);
    r.add<TicketingCounter>(TicketingCounter::kType);
    r.add<keyboard>(keyboard::kType);
    r.add<DeskVoice>(DeskVoice::kType);

    // Waiting hall.
    r.add<WaitingHall>(WaitingHall::kType);
    r.add<WaitingDrag>(WaitingDrag::kType);
    r.add<MopDrag>(MopDrag::kType);
    r.add<MopCollider>(MopCollider::kType);
    r.add<MopSuds>(MopSuds::kType);
}

}  // namespace game
