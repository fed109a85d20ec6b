/*
 * Runs the waiting hall by polling: onUpdate() watches the basket's child count and the alpha of
 * the puddles, and acts once on each, behind its own flag. WaitingDrag feeds the first test by
 * making dropped litter a child of the basket. The basket's exit leads to MopCome and the mop's
 * exit to Adjust, which makes the four things draggable one after another. The count of things put
 * back lives in GameManager, outside this controller, so it has to be reset here.
 */
#include "levels/airport/waiting_hall.h"

#include <string_view>

#include "interaction/arrangement_drag.h"
#include "interaction/effects.h"
#include "interaction/kit.h"
#include "interaction/life.h"
#include "levels/airport/mop.h"
#include "platform/input/collider.h"
#include "platform/services/device.h"
#include "platform/view/sprite.h"
#include "state/game_manager.h"

namespace game {

using plat::Ease;
namespace Tween = plat::Tween;

namespace {

constexpr std::string_view kLitter[] = {"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "t10"};
constexpr std::string_view kSpots[] = {"W1", "W2", "W3"};

// The basket's mouth: litter let go strictly inside drops in.
constexpr float kBasketLeft = -3.96f, kBasketRight = -2.93f, kBasketBottom = -1.71f, kBasketTop = -0.66f;
// The basket's one picture child plus the ten bits of litter.
constexpr int kFullBasket = 11;

}  // namespace

AT_CAST(WaitingHall,
        counted("t", 1, 10), "basket", "Mop", "MopCollider", counted("W", 1, 3), counted("item", 1, 4), "Next", "task",
        "task1", "task2", "Particle2", "shine")

const plat::StepTableBase* WaitingHall::steps() const {
    static const plat::StepTable<WaitingHall> table{
        AT_STEP(T111), AT_STEP(MopCome), AT_STEP(AddDragMop), AT_STEP(Adjust), AT_STEP(Item1Come),
        AT_STEP(Item2Come), AT_STEP(NextCome), AT_STEP(clickNext)};
    return &table;
}

void WaitingHall::Start() {
    // The things put back count from none, however the last visit ended: each count brings the
    // next thing to where the one before lay, and "Next" comes at the fourth.
    GameManager::Instance().itemsCounter22 = 0;
    after(0.2, "T111");
    check = false;
    check2 = false;
    counter = 0;
}

void WaitingHall::onUpdate() {
    plat::World& w = world();
    if (!check) {
        plat::GameObject* basket = obj(w, "basket");
        // The match is exact: with nine bits in, the count is 10 and nothing happens. Any other
        // child added to the basket would upset the sum, so kFullBasket must follow such a change.
        if (basket && basket->childCount() == kFullBasket) {
            w.tween(*basket, Tween::move().x(-5.9f).time(1).ease(Ease::linear).then("MopCome", gameObject().handle()));
            sound(w, "task2");
            sound(w, "task");
            particles(w, "Particle2");
            // The basket still has its eleven children on the next update, so without this flag
            // the tween and sounds would start over each time.
            check = true;
        }
    }

    if (!check2) {
        bool dry = true;
        // All three puddles must pass. Alphas of 0, -0.02 and 0.1 still count as wet, and so does
        // a puddle whose sprite is not found.
        for (std::string_view spot : kSpots) {
            plat::SpriteRenderer* s = sprite(w, spot);
            dry = dry && s && s->color.a <= 0;
        }
        if (dry) {
            plat::GameObject* mop = obj(w, "Mop");
            if (mop) {
                // The colliders go off and the drag is removed before the exit tween starts, so
                // that a mop still in the hand is not pulled two ways.
                if (auto* b = mop->getComponent<plat::BoxCollider2D>()) b->setEnabled(false);
                if (plat::GameObject* head = obj(w, "MopCollider"))
                    if (auto* b = head->getComponent<plat::BoxCollider2D>()) b->setEnabled(false);
                mop->destroyComponent<MopDrag>();
                w.tween(*mop, Tween::move().x(-5.95f).time(1.5f).ease(Ease::linear).then("Adjust", gameObject().handle()));
            }
            sound(w, "task1");
            sound(w, "task");
            particles(w, "shine");
            check2 = true;
        }
    }
}

void WaitingHall::T111() {
    for (std::string_view name : kLitter) attach<WaitingDrag, ScaleBtnEffect>(name);
}

void WaitingHall::MopCome() {
    tweenNamed("Mop", Tween::move().x(-3.63f).y(0.54f).local().time(1).ease(Ease::linear).then("AddDragMop", gameObject().handle()));
}

void WaitingHall::AddDragMop() { attach<MopDrag, ScaleBtnEffect>("Mop"); }

// Counts up before use: the first call, after the mop has left, frees "item1", and the arrivals of
// "item3" and "item4" call it again. A fifth call makes the counter 5, logs and attaches nothing.
void WaitingHall::Adjust() {
    counter += 1;
    if (counter > 4) {
        world().log().debug("done");
        return;
    }
    attach<WaitingAd, ScaleBtnEffect>(named("item", counter));
}

// Items 3 and 4 come in from the right to where the first two lay.
void WaitingHall::Item1Come() {
    tweenNamed("item3", Tween::move().x(2.09f).y(-1.01f).local().time(1).ease(Ease::linear).then("Adjust", gameObject().handle()));
}

void WaitingHall::Item2Come() {
    tweenNamed("item4", Tween::move().x(2.09f).y(-1.01f).local().time(1).ease(Ease::linear).then("Adjust", gameObject().handle()));
}

void WaitingHall::NextCome() {
    celebrate(w());
    tweenNamed("Next", Tween::move().x(3.5f).y(-2.33f).time(5).ease(Ease::linear));
    // GameManager keeps this count beyond the scene, so it is not left at its final value.
    GameManager::Instance().itemsCounter22 = 0;
}

void WaitingHall::clickNext() { finish("L6"); }

// The target is local to the basket, the litter's parent by now: from 0.83 at the rim down to
// -0.14 in two seconds.
void WaitingHall::T1Move(plat::GameObject& litter) {
    world().tween(litter, Tween::move().x(-0.01f).y(-0.14f).local().time(2).ease(Ease::easeOutBounce));
}

// --- the litter ----------------------------------------------------------------------------

bool WaitingDrag::offer(Offer& out) const {
    // Litter in the hand or out of reach offers nothing, and out is left unwritten.
    if (held_ || !touchable(gameObject())) return false;
    out.kind = Offer::Drag;
    out.from = gameObject().position();
    // The middle of the mouth, (-3.445, -1.185), which lies well within the strict limits that
    // OnPointerDrag() tests.
    out.to = {(kBasketLeft + kBasketRight) / 2, (kBasketBottom + kBasketTop) / 2, 0};
    out.what = "drag " + gameObject().name() + " into the basket";
    return true;
}

void WaitingDrag::OnPointerDown() {
    plat::World& w = world();
    plat::GameObject& litter = gameObject();
    take();
    w.log().debug("yeshh");
    if (litter.tag == "trash") {
        setOrder(60);
        downArrow(-3.4f, -0.68f);  // over the basket
        tint(w, "Arrow", {1, 1, 1, 1});
        sound(w, "click");
    }
    if (ActionDownEvent) ActionDownEvent();
}

void WaitingDrag::OnPointerDrag() {
    if (!held_) return;
    plat::World& w = world();
    plat::GameObject& litter = gameObject();
    const plat::Vec3 p = finger();
    litter.setPosition({p.x + offset.x, p.y + offset.y, -2});  // in the hand, over the rest
    for (std::string_view name : kLitter) {
        if (litter.name() != name) continue;
        const plat::Vec3 at = litter.position();
        // Tested on every move, so the litter drops as soon as its position enters the mouth,
        // without waiting for the finger to lift. A position of (-3.4, -1.2) is in; (-2.93, -1.2)
        // lies on the edge and is out.
        if (!(at.x > kBasketLeft && at.x < kBasketRight && at.y > kBasketBottom && at.y < kBasketTop)) break;
        w.log().debug("in req");
        litter.destroyComponent(this);
        // With its collider gone the litter cannot be picked out again, which would lower the
        // basket's child count.
        litter.destroyComponent<plat::BoxCollider2D>();
        litter.destroyComponent<ScaleBtnEffect>();
        tint(w, "Arrow", {0, 0, 0, 0});
        w.tween(litter, Tween::scale().x(1).y(1).time(1).ease(Ease::linear));
        plat::GameObject* basket = obj(w, "basket");
        // The parent is set before the local position, because the rim coordinates below are meant
        // in the basket's space.
        if (basket) litter.setParent(basket);
        litter.setLocalPosition({-0.01f, 0.83f, 0});  // over the rim
        setOrder(4);
        if (plat::GameObject* hall = obj(w, "WaitingHall"))
            if (auto* c = hall->getComponent<WaitingHall>()) c->T1Move(litter);
        break;
    }
    if (ActionMoveEvent) ActionMoveEvent();
}

void WaitingDrag::OnPointerUp() {
    if (!held_) return;
    held_ = false;
    plat::World& w = world();
    plat::GameObject& litter = gameObject();
    w.device().setCursorVisible(true);
    // Undoes what OnPointerDown() set up: the order of 60 gives way to the stored one and the
    // arrow turns transparent. The litter returns to its stored position in one jump, with no
    // tween.
    if (litter.tag == "trash") {
        setOrder(sortingOrder);
        litter.setPosition(position);
        tint(w, "Arrow", {0, 0, 0, 0});
    }
    if (ActionUpEvent) ActionUpEvent();
}

}  // namespace game
