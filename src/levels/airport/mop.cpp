/*
 * Dragging the mop carries its head across the puddles, and each time the head enters one, that
 * puddle's sprite loses some alpha. That alpha is the only record of progress: the pointers, the
 * hint in offer and the bubbles all read it, and none of them is told of a rub directly. A press
 * must come first, since dragging and releasing do nothing until it has set held_.
 */
#include "levels/airport/mop.h"

#include <string>
#include <string_view>

#include "interaction/kit.h"
#include "platform/input/collider.h"
#include "platform/services/device.h"
#include "platform/view/particles.h"
#include "platform/view/sprite.h"

namespace game {

namespace {
constexpr std::string_view kSpots[] = {"W1", "W2", "W3"};
// Paired with kSpots by index; showWetSpots walks both with a fixed count of 3.
constexpr std::string_view kPointers[] = {"Arrow1", "Arrow2", "Arrow3"};
constexpr float kRub = 0.07f;  // what one rub takes off a puddle
}  // namespace

void showWetSpots(plat::World& w) {
    for (size_t k = 0; k < 3; ++k) {
        plat::SpriteRenderer* spot = sprite(w, kSpots[k]);
        if (!spot) continue;
        tint(w, kPointers[k], {1, 1, 1, spot->color.a >= 0 ? 1.0f : 0.0f});
    }
}

bool MopDrag::isMop() const { return gameObject().name() == "Mop"; }

bool MopDrag::offer(Offer& out) const {
    plat::World& w = world();
    const plat::GameObject& mop = gameObject();
    // No hint while the mop is in hand.
    if (held_ || !isMop() || !touchable(mop)) return false;
    plat::GameObject* head = w.find("MopCollider");
    auto* headArea = head ? head->getComponent<plat::BoxCollider2D>() : nullptr;
    if (!headArea) return false;
    const plat::Rect h = headArea->worldRect();
    // Where the finger goes to put the head's centre on a point: the mop keeps its offset.
    const plat::Vec3 grip = mop.position() - plat::Vec3{h.x + h.w / 2, h.y + h.h / 2, 0};
    for (std::string_view name : kSpots) {
        plat::GameObject* spot = w.find(name);
        if (!spot) continue;
        auto* s = spot->getComponent<plat::SpriteRenderer>();
        auto* area = spot->getComponent<plat::BoxCollider2D>();
        if (!s || s->color.a <= 0 || !area || !area->enabled()) continue;
        const plat::Rect r = area->worldRect();
        // Half the head's width plus 0.15 leaves the head wholly outside the puddle at both ends,
        // so each pass is a fresh entry, which is what takes alpha off.
        const float y = r.y + r.h / 2, clear = h.w / 2 + 0.15f;
        const plat::Vec3 left = plat::Vec3{r.x - clear, y, 0} + grip, right = plat::Vec3{r.x + r.w + clear, y, 0} + grip;
        // From the mop to beside the puddle, then three times through it, a quarter second a leg.
        out.kind = Offer::Rub;
        out.from = mop.position();
        out.path = {out.from, left, right, left, right};
        out.seconds = 1.0f;
        out.what = "rub " + std::string(name) + " with the mop";
        return true;
    }
    return false;
}

void MopDrag::OnPointerDown() {
    plat::World& w = world();
    plat::GameObject& mop = gameObject();
    take();
    setOrder(250);
    // Stops a running tween from pulling against the finger; OnPointerUp resumes it.
    w.tweens().pause(mop);
    if (!isMop()) return;
    showWetSpots(w);
    if (ActionDownEvent) ActionDownEvent();
}

void MopDrag::OnPointerDrag() {
    if (!held_) return;
    plat::World& w = world();
    const plat::Vec3 p = finger();
    gameObject().setPosition({p.x + offset.x, p.y + offset.y, 0});
    if (!isMop()) return;
    showWetSpots(w);
    if (ActionMoveEvent) ActionMoveEvent();
}

void MopDrag::OnPointerUp() {
    if (!held_) return;
    // Objects other than the mop also get this far, and stay where they are dropped.
    held_ = false;
    plat::World& w = world();
    plat::GameObject& mop = gameObject();
    w.tweens().resume(mop);
    w.device().setCursorVisible(true);
    if (!isMop()) return;
    hide(w, "Arrow");
    // Straight back to the wall: a jump, so the head rubs nothing on the way.
    mop.setPosition(position);
    // Must follow the move, so the collider is at its new place.
    plat::BoxCollider2D::jumped(mop);
    setOrder(sortingOrder);
    for (std::string_view pointer : kPointers) hide(w, pointer);
    if (ActionUpEvent) ActionUpEvent();
}

void MopCollider::OnTriggerEnter(plat::GameObject& other) {
    if (gameObject().name() != "MopCollider" || other.tag != "WaterSpot") return;
    plat::World& w = world();
    w.log().debug("ehehheh");
    auto* spot = other.getComponent<plat::SpriteRenderer>();
    if (!spot) {
        w.log().warning("the puddle \"" + other.name() + "\" has no sprite");
        return;
    }
    if (spot->color.a > 0) {
        // Alpha is not clamped at 0: from 1, fourteen rubs leave 0.02 and the fifteenth gives
        // -0.05. Below zero is what hides the pointer in showWetSpots, and the next entry then
        // switches the collider off.
        spot->color = {1, 1, 1, spot->color.a - kRub};
    } else if (auto* area = other.getComponent<plat::BoxCollider2D>()) {
        area->setEnabled(false);  // dry: it takes no more rubs
    }
}

void MopSuds::Start() {
    // Starting from the puddle's own alpha lets the very first rub count as a drop.
    if (auto* s = gameObject().getComponent<plat::SpriteRenderer>()) seen_ = s->color.a;
}

void MopSuds::Update() {
    auto* s = gameObject().getComponent<plat::SpriteRenderer>();
    if (!s || s->color.a >= seen_) return;
    // Follows the alpha downwards only, so each drop plays the bubbles once.
    seen_ = s->color.a;
    if (auto* bubbles = gameObject().getComponent<plat::ParticleSystem>()) bubbles->play();
}

}  // namespace game
