/*
 * Drags an item into zones that are described by DropRow data. Press, move and release each walk
 * the item's rows and act only on the open ones. A move that brings the item inside an open row's
 * zone drops it at once: the drag removes itself, the item snaps into place, the row's acts run,
 * the controller's step is called and the row's flag goes down. A release before that puts the
 * item back at the position and sorting order that Start saved.
 */
#include "interaction/drop_zone_drag.h"

#include "interaction/effects.h"
#include "interaction/kit.h"
#include "platform/input/collider.h"
#include "platform/services/device.h"
#include "platform/view/animator.h"
#include "platform/view/sprite.h"
#include "state/game_manager.h"

namespace game {

namespace {

using D = DropAct;

constexpr plat::Color kArrowOn{1, 1, 1, 1};
constexpr int kHeldOrder = 60;
constexpr float kHeldZ = -2;

}  // namespace

void ItemsThrowDrag::downArrow(float pX, float pY) { game::downArrow(world(), pX, pY); }

plat::Vec3 ItemsThrowDrag::pointer() const {
    // The camera is orthographic: the depth (screenPoint.z, always 0) changes nothing.
    return world().screenToWorld(world().pointerScreen());
}

// Rows are looked up again only when BagsCounter differs from its value at the last lookup;
// looked_ forces the first one. The result refers to mine_, which a later call may refill.
const std::vector<const DropRow*>& ItemsThrowDrag::rows() const {
    const int counter = GameManager::Instance().BagsCounter;
    if (looked_ && counter == lookedAtCounter_) return mine_;
    looked_ = true;
    lookedAtCounter_ = counter;
    mine_ = dropRowsFor(world(), typeName(), gameObject().name());
    return mine_;
}

// Gives the first open row in table order, which is enough for an offer; the pointer handlers go
// through all open rows.
const DropRow* ItemsThrowDrag::firstOpenRow() const {
    for (const DropRow* r : rows())
        if (r->open()) return r;
    return nullptr;
}

void ItemsThrowDrag::setOwnOrder(int order) {
    if (auto* s = gameObject().getComponent<plat::SpriteRenderer>()) s->sortingOrder = order;
    else world().log().warning("\"" + gameObject().name() + "\" has no sprite for its drag");
}

bool ItemsThrowDrag::offer(Offer& out) const {
    const DropRow* r = held_ ? nullptr : firstOpenRow();
    if (!r || !touchable(gameObject())) return false;
    out.kind = Offer::Drag;
    out.from = gameObject().position();
    // Aims at the middle of the zone: xMin 1 and xMax 3 give x = 2.
    out.to = {(r->xMin + r->xMax) / 2, (r->yMin + r->yMax) / 2, 0};
    out.what = "drag " + gameObject().name() + " into its zone";
    return true;
}

void ItemsThrowDrag::Start() {
    position = gameObject().position();
    if (auto* s = gameObject().getComponent<plat::SpriteRenderer>()) sortingOrder = s->sortingOrder;
    rows();
}

void ItemsThrowDrag::OnPointerDown() {
    plat::World& w = world();
    plat::GameObject& self = gameObject();
    held_ = true;
    offset = self.position() - pointer();
    // A copy, so that the loop stays valid if something it runs changes BagsCounter and another
    // rows() call refills mine_.
    const std::vector<const DropRow*> mine = rows();
    for (const DropRow* row : mine) {
        if (!row->open()) continue;
        const DropRow& r = *row;
        // With several open rows each does its whole press in turn, so the arrow ends up where the
        // last one puts it.
        downArrow(r.pressArrow.x, r.pressArrow.y);
        setOwnOrder(kHeldOrder);
        tint(w, "Arrow", kArrowOn);
        sound(w, "click");
        if (r.pauseOnPress) w.tweens().pause(self);
        if (!r.extraArrow.empty()) hide(w, r.extraArrow);
        run(r.onPress);
    }
    if (ActionDownEvent) ActionDownEvent();
}

void ItemsThrowDrag::OnPointerDrag() {
    if (!held_) return;
    plat::GameObject& self = gameObject();
    const plat::Vec3 p = pointer() + offset;
    self.setPosition({p.x, p.y, kHeldZ});
    // Every row is tried, even after a drop; the flag of a row that dropped is already down.
    const std::vector<const DropRow*> mine = rows();
    // The position is read again for each row, so after a drop the later rows are tested against
    // the place the item snapped to.
    for (const DropRow* r : mine)
        if (r->open() && r->inside(self.position())) drop(*r);
    if (ActionMoveEvent) ActionMoveEvent();
}

void ItemsThrowDrag::drop(const DropRow& r) {
    plat::World& w = world();
    plat::GameObject& self = gameObject();
    // The row chooses whether its tweens stop before or after the effects are removed; at most one
    // of the two stop calls runs.
    if (r.stopTweens == StopOwnTweens::BeforeRemovals) w.tweens().stop(self);
    // Gone from now on: the release of this drag finds nothing to do.
    held_ = false;
    // The rest of this method and the caller's move callback still use this object's members, so
    // they rely on the component outliving this call.
    self.destroyComponent(this);
    // `removes` is a set of bits: kWobble | kCollider takes off the ButtonEffect and the collider
    // but leaves the ScaleBtnEffect.
    if (r.removes & kWobble) self.destroyComponent<ButtonEffect>();
    if (r.removes & kPulse) self.destroyComponent<ScaleBtnEffect>();
    if (r.removes & kCollider) self.destroyComponent<plat::BoxCollider2D>();
    if (r.stopTweens == StopOwnTweens::AfterRemovals) w.tweens().stop(self);
    // The parent has to change first because the snap is in local coordinates. Under an unscaled,
    // unturned parent at x = 5, a snap of x = 1 lands at world x = 6.
    if (!r.parentBeforeSnap.empty())
        if (plat::GameObject* parent = obj(w, r.parentBeforeSnap)) self.setParent(parent, true);
    self.setLocalPosition({r.snap.x, r.snap.y, 0});
    setOwnOrder(r.sortingAfterDrop);
    run(r.feedback);
    tint(w, "Arrow", arrowOff_);
    for (const std::string& arrow : r.alsoHidden) tint(w, arrow, arrowOff_);
    run(r.afterArrows);
    if (plat::GameObject* controller = obj(w, r.controller)) w.callStep(*controller, r.step);
    // Lowered last, so the acts and the controller's step still find the flag up. A row without a
    // flag has nothing to lower.
    if (r.flag) GameManager::Instance().*r.flag = false;
}

// Acts run in list order. Most find their target by name, but Animate plays on the dragged item
// itself, and Rotate takes its z angle from a.x.
void ItemsThrowDrag::run(const std::vector<DropAct>& acts) {
    plat::World& w = world();
    plat::GameObject& self = gameObject();
    for (const DropAct& a : acts) {
        switch (a.kind) {
            case D::Sound: sound(w, a.name); break;
            case D::StopSound: stopSound(w, a.name); break;
            case D::Particles: particles(w, a.name); break;
            case D::StopParticles: stopParticles(w, a.name); break;
            case D::Frame: setFrame(w, a.name, a.text); break;
            case D::Show: show(w, a.name); break;
            case D::Hide: hide(w, a.name); break;
            case D::Order: setOrder(w, a.name, a.n); break;
            case D::Scale:
                if (plat::GameObject* o = obj(w, a.name))
                    w.tween(*o, plat::Tween::scale().x(a.x).y(a.y).time(a.time).ease(plat::Ease::linear));
                break;
            case D::Rotate:
                if (plat::GameObject* o = obj(w, a.name))
                    w.tween(*o, plat::Tween::rotate().z(a.x).time(a.time).ease(plat::Ease::linear));
                break;
            case D::Animate:
                if (auto* anim = self.getComponent<plat::Animator>()) {
                    anim->setEnabled(true);
                    anim->play(a.text);
                } else {
                    w.log().warning("\"" + self.name() + "\" has no animator to play " + a.text);
                }
                break;
            case D::Detach:
                if (plat::GameObject* o = obj(w, a.name)) o->setParent(nullptr, true);
                break;
        }
    }
}

void ItemsThrowDrag::OnPointerUp() {
    if (!held_) return;
    held_ = false;
    plat::World& w = world();
    plat::GameObject& self = gameObject();
    w.device().setCursorVisible(true);
    const std::vector<const DropRow*> mine = rows();
    for (const DropRow* row : mine) {
        if (!row->open()) continue;
        const DropRow& r = *row;
        self.setPosition(position);
        tint(w, "Arrow", arrowOff_);
        if (r.resumeOnRelease) w.tweens().resume(self);
        if (!r.extraArrow.empty()) tint(w, r.extraArrow, kArrowOn);
        run(r.onRelease);
        // Restored after the release acts, so an Order act among them can't leave the item itself
        // at another order. On press and drop the order is set first, and there an act can
        // override it.
        setOwnOrder(sortingOrder);
    }
    if (ActionUpEvent) ActionUpEvent();
}

}  // namespace game
