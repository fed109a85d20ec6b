#pragma once
// Small pieces the airport levels' steps share: handing a thing to the child to carry.
#include <string_view>

#include "interaction/drop_zone_drag.h"
#include "interaction/effects.h"
#include "interaction/kit.h"

namespace game {

// The named object may now be carried to its drop zone; with a wobble that says "take me".
inline void offerToCarry(plat::World& w, std::string_view name, bool wobble) {
    if (wobble) attach<ItemsThrowDrag, ButtonEffect>(w, name);
    else attach<ItemsThrowDrag>(w, name);
}

}  // namespace game
