#include "levels/foodcourt/register.h"

#include "levels/foodcourt/burger.h"
#include "levels/foodcourt/burger_decoration.h"
#include "levels/foodcourt/pasta_drags.h"
#include "levels/foodcourt/pasta_making.h"
#include "levels/foodcourt/sandwich.h"
#include "levels/foodcourt/sandwich_dec.h"
#include "levels/foodcourt/sandwich_making.h"

namespace game {

// One line per scene of the food court, each in its own block so scenes land independently.
void registerFoodCourtComponents(plat::Registry& r) {
    // Burger kitchen and burger decoration.
    r.add<Burger>(Burger::kType).field("Bg2", &Burger::Bg2).field("Bg3", &Burger::Bg3);
    r.add<BurgerDecoration>(BurgerDecoration::kType).field("Gh", &BurgerDecoration::Gh);

    // Pasta making.
    r.add<PastaMaking>(PastaMaking::kType).field("BG2", &PastaMaking::BG2);
    registerPastaDrags(r);

    // Sandwich toasting, making and decoration.
    r.add<Sandwich>(Sandwich::kType);
    r.add<SandwichMaking>(SandwichMaking::kType);
    r.add<TicketingDrag>(TicketingDrag::kType);
    r.add<SandwichDec>(SandwichDec::kType);

    (void)r;
}

}  // namespace game
