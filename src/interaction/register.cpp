#include "interaction/register.h"

#include "interaction/ambient.h"
#include "interaction/arrangement_drag.h"
#include "interaction/drop_zone_drag.h"
#include "interaction/effects.h"
#include "interaction/life.h"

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
    r.add<BlinkEffect>("BlinkEffect");
    r.add<ReadyEffect>("ReadyEffect");
    r.add<LoopRotate>("LoopRotate");
    r.add<Rotation>("Rotation");
    r.add<ScrollScript>("ScrollScript").field("speed", &ScrollScript::speed).field("direction", &ScrollScript::direction);
    r.add<Done_BGScroller>("Done_BGScroller")
        .field("scrollSpeed", &Done_BGScroller::scrollSpeed)
        .field("tileSizeZ", &Done_BGScroller::tileSizeZ);
    r.add<bgScrollling>("bgScrollling").field("speed", &bgScrollling::speed);
    r.add<RotateAxix>("RotateAxix");
    r.add<click>("click");
    r.add<Drag>("Drag");
    r.add<CollisionScript>("CollisionScript");
    r.add<Breathe>("Breathe").field("depth", &Breathe::depth).field("seconds", &Breathe::seconds).field("shadow", &Breathe::shadow);
    r.add<Drift>("Drift").field("by", &Drift::by).field("seconds", &Drift::seconds);
    r.add<Spin>("Spin").field("speed", &Spin::speed);
    r.add<FlyBy>("FlyBy")
        .field("picture", &FlyBy::picture)
        .field("every", &FlyBy::every)
        .field("seconds", &FlyBy::seconds)
        .field("climb", &FlyBy::climb)
        .field("inset", &FlyBy::inset);
    r.add<Celebration>("Celebration")
        .field("traveller", &Celebration::traveller)
        .field("at", &Celebration::at)
        .field("clip", &Celebration::clip);
}

}  // namespace game
