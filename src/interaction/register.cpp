#include "interaction/register.h"

#include "interaction/arrangement_drag.h"
#include "interaction/drop_zone_drag.h"
#include "interaction/effects.h"

namespace game {

void registerInteractionComponents(plat::Registry& r) {
    r.add<ButtonEffect>("ButtonEffect");
    r.add<ScaleBtnEffect>("ScaleBtnEffect");
    r.add<DownArrowEffect>("DownArrowEffect");
    r.add<LeftArrowEffect>("LeftArrowEffect");
    r.add<ArrowEffect>("ArrowEffect");
    r.add<PackingDrag>(PackingDrag::kType);
    r.add<WaitingAd>(WaitingAd::kType);
    r.add<ItemOfBurger>(ItemOfBurger::kType);
    r.add<ItemsOfSandwich>(ItemsOfSandwich::kType);
    r.add<PastaItemsD>(PastaItemsD::kType);
    registerDropZoneDrag(r);
    registerArrangementProfiles(r);
}

}  // namespace game
