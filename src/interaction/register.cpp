/*
 * Adds the interaction components to the registry, each under the kType its own class declares, so
 * the key is written in one place. The function adds just the classes it names: a new component
 * needs its own line here.
 */
#include "interaction/register.h"

#include "interaction/ambient.h"
#include "interaction/arrangement_drag.h"
#include "interaction/drop_zone_drag.h"
#include "interaction/drop_zones.h"
#include "interaction/effects.h"
#include "interaction/life.h"

namespace game {

void registerInteractionComponents(plat::Registry& r) {
    // These are the effects that downArrow and the scenes' attach calls can also add directly by
    // type, without going through a name.
    r.add<ButtonEffect>(ButtonEffect::kType);
    r.add<ScaleBtnEffect>(ScaleBtnEffect::kType);
    r.add<DownArrowEffect>(DownArrowEffect::kType);
    r.add<LeftArrowEffect>(LeftArrowEffect::kType);
    r.add<ArrowEffect>(ArrowEffect::kType);

    // The drags and the scenes' tables of them.
    r.add<PackingDrag>(PackingDrag::kType);
    r.add<WaitingAd>(WaitingAd::kType);
    r.add<ItemOfBurger>(ItemOfBurger::kType);
    r.add<ItemsOfSandwich>(ItemsOfSandwich::kType);
    r.add<PastaItemsD>(PastaItemsD::kType);
    r.add<Arrangement>(Arrangement::kType);
    r.add<ItemsThrowDrag>(ItemsThrowDrag::kType);
    r.add<DropZones>(DropZones::kType);

    // Small decorations and handlers.
    r.add<BlinkEffect>(BlinkEffect::kType);
    r.add<ReadyEffect>(ReadyEffect::kType);
    r.add<LoopRotate>(LoopRotate::kType);
    r.add<Rotation>(Rotation::kType);
    r.add<ScrollScript>(ScrollScript::kType);
    r.add<Done_BGScroller>(Done_BGScroller::kType);
    r.add<bgScrollling>(bgScrollling::kType);
    r.add<RotateAxix>(RotateAxix::kType);
    r.add<click>(click::kType);
    r.add<Drag>(Drag::kType);
    r.add<CollisionScript>(CollisionScript::kType);

    // The scenes' small life.
    r.add<Breathe>(Breathe::kType);
    // Drift, Spin, FlyBy and Celebration list their adjustable fields by name in a static bind; a
    // new field has to be added there too.
    r.add<Drift>(Drift::kType);
    r.add<Spin>(Spin::kType);
    r.add<FlyBy>(FlyBy::kType);
    r.add<Celebration>(Celebration::kType);
}

}  // namespace game
