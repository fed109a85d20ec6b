#include "levels/foodcourt/register.h"

namespace game {

// One line per scene of the food court, each in its own block so scenes land independently.
void registerFoodCourtComponents(plat::Registry& r) {
    // Burger kitchen and burger decoration.

    // Pasta making.

    // Sandwich toasting, making and decoration.

    (void)r;
}

}  // namespace game
