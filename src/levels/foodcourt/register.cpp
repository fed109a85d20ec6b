#include "levels/foodcourt/register.h"

#include "levels/foodcourt/burger.h"
#include "levels/foodcourt/burger_decoration.h"
#include "levels/foodcourt/pasta_drags.h"
#include "levels/foodcourt/pasta_making.h"
#include "levels/foodcourt/sandwich.h"
#include "levels/foodcourt/sandwich_dec.h"
#include "levels/foodcourt/sandwich_making.h"

namespace game {

// One block per scene of the food court, so scenes land independently.
void registerFoodCourtComponents(plat::Registry& r) {
    // Burger kitchen and burger decoration.
    r.add<Burger>(Burger::kType);
    r.add<BurgerDecoration>(BurgerDecoration::kType);

    // Pasta making, its drags and its stirring.
    r.add<PastaMaking>(PastaMaking::kType);
    r.add<PastaDrag>(PastaDrag::kType);
    r.add<SpoonDrag>(SpoonDrag::kType);
    r.add<SpoonStirring>(SpoonStirring::kType);

    // Sandwich toasting, making and decoration.
    r.add<Sandwich>(Sandwich::kType);
    r.add<SandwichMaking>(SandwichMaking::kType);
    r.add<TicketingDrag>(TicketingDrag::kType);
    r.add<SandwichDec>(SandwichDec::kType);
}

}  // namespace game
