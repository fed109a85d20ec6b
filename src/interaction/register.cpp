#include "interaction/register.h"

#include "interaction/effects.h"

namespace game {

void registerInteractionComponents(plat::Registry& r) {
    r.add<ButtonEffect>("ButtonEffect");
    r.add<ScaleBtnEffect>("ScaleBtnEffect");
    r.add<DownArrowEffect>("DownArrowEffect");
    r.add<LeftArrowEffect>("LeftArrowEffect");
    r.add<ArrowEffect>("ArrowEffect");
}

}  // namespace game
