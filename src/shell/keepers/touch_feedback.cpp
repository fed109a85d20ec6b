/*
 * Turns presses into short-lived effects in two stages. Each update compares the world's pressed
 * object and pointer with what was held before, and records only handles, places and start times;
 * the draw pass then works out every effect from the time elapsed. Whether a release was a snap, a
 * carry or a tap rests on counting the drag behaviours at the press and again at the release. A
 * start time of -1 means an effect has not run, and a finished one just stops being drawn, so it
 * needs no clearing.
 */
#include "shell/keepers/touch_feedback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "interaction/life_drawing.h"
#include "interaction/offer.h"
#include "platform/view/sprite.h"

namespace game {

namespace {

using life::extra;
using life::reshape;
using life::sizeOf;
using life::smooth;
using life::softBlot;

constexpr int kOnTop = 29000;  // rings and ripples: above the scene, under the idle hint

// A ring of light: an ellipse drawn only as its outline, with a fainter halo outside.
plat::PicturePtr ringOf(const char* name, float size, float width, plat::Color c) {
    const std::string part = std::string(name) + "-part";
    return plat::groupPicture(name,
                              {{plat::ringPicture(part, size, {{c.r, c.g, c.b, 0.35f}, width * 1.8f})},
                               {plat::ringPicture(part, size - width * 0.6f, {{c.r, c.g, c.b, 1.0f}, width})}},
                              size, size);
}

// The walk starts at the object itself and goes up through its parents, so the child pictures of a
// held item move with it. A null object is within nothing.
bool within(const plat::GameObject* o, const plat::GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// Drag behaviours on the object: those are what a child carries.
int dragsOn(const plat::GameObject& o) {
    int n = 0;
    // Only live, enabled behaviours count, so one that is disabled or destroyed during the hold
    // makes the number fall; Update reads that fall as a snap.
    for (auto& c : o.components())
        if (!c->destroyed() && c->enabled() && dynamic_cast<const Offering*>(c.get())) ++n;
    return n;
}

}  // namespace

void TouchFeedback::Start() {
    shadow_ = softBlot("lift-shadow", {0.1f, 0.08f, 0.2f, 0.11f}, 1.0f, 0.34f);
    glow_ = softBlot("lift-glow", {1.0f, 0.97f, 0.75f, 0.1f}, 1.0f, 1.0f);
    ring_ = ringOf("snap-ring", 1.5f, 0.07f, {1.0f, 0.93f, 0.55f, 1});
    rippleRing_ = ringOf("tap-ripple", 0.9f, 0.05f, {1, 1, 1, 1});
    // The world is handed this object itself, so OnDestroy has to take the pass back.
    world().addDrawPass(this);
}

void TouchFeedback::OnDestroy() { world().removeDrawPass(this); }

void TouchFeedback::ripple(plat::Vec3 at, double now) {
    // The four slots are used in turn: a fifth ripple replaces the oldest, even one still
    // spreading.
    ripples_[nextRipple_] = {at, now};
    nextRipple_ = (nextRipple_ + 1) % ripples_.size();
}

void TouchFeedback::snapped(plat::Vec3 at, const plat::GameObject* self, double now) {
    // The picture that shows the snap: the item where it landed, or (when it made way for the
    // picture of it in its place) the nearest thing now drawn there.
    ringAt_ = at;
    snapStart_ = now;
    squashed_ = {};
    if (self) {
        squashed_ = self->handle();
        return;
    }
    plat::Vec3 nearest = at;
    // Only a picture less than 0.5 units away is taken. With none that near, squashed_ stays empty
    // and the ring spreads at the given place without a squash.
    float best = 0.5f;
    world().forEachObject([&](plat::GameObject& o) {
        if (!o.activeInHierarchy()) return;
        auto* s = o.getComponent<plat::SpriteRenderer>();
        if (!s || s->color.a <= 0 || !s->picture()) return;
        const plat::Vec3 p = o.position();
        const float d = std::hypot(p.x - at.x, p.y - at.y);
        if (d < best) {
            best = d;
            squashed_ = o.handle();
            nearest = p;
        }
    });
    ringAt_ = nearest;
}

void TouchFeedback::Update() {
    plat::World& w = world();
    const double now = w.time();
    if (!w.flourishes()) return;
    plat::GameObject* nowPressed = w.pressedObject();
    const plat::ObjectHandle h = nowPressed ? nowPressed->handle() : plat::ObjectHandle{};
    const bool heldNow = w.pointerHeld();
    // The release comes before the press below, so that one update can end a hold and begin the
    // next when the pressed object changes while the pointer stays down.
    if (held_ && (!heldNow || !(h == pressed_))) {
        // Let go, or what was held is gone (it made way for its picture in its place).
        plat::GameObject* was = pressed_.get();
        if (dragsAtPress_ > 0) {
            // Two drags at the press and one now means the item snapped, and so does an item that
            // has gone. The latter has no position to ask for, so the last one seen during the
            // hold is used.
            const bool gone = !was || was->destroyed() || !was->activeInHierarchy();
            if (gone || dragsOn(*was) < dragsAtPress_) snapped(gone ? lastAt_ : was->position(), gone ? nullptr : was, now);
            else if (!moved_) ripple(w.screenToWorld(w.pointerScreen()), now);
            if (moved_) liftEnd_ = now;
        }
        held_ = false;
        pressed_ = {};
    }
    if (heldNow && !held_) {
        held_ = true;
        pressed_ = h;
        moved_ = false;
        dragsAtPress_ = nowPressed ? dragsOn(*nowPressed) : 0;
        if (nowPressed) pressedAt_ = lastAt_ = nowPressed->position();
        // Without a drag the ripple answers the press at once. A draggable thing waits for the
        // release, when it is known whether it was carried.
        if (dragsAtPress_ == 0) ripple(w.screenToWorld(w.pointerScreen()), now);
    }
    if (held_ && dragsAtPress_ > 0) {
        if (plat::GameObject* o = pressed_.get()) {
            lastAt_ = o->position();
            // Measured from the press, not from the last update, so a slow drag adds up to a lift
            // while a tremble under 0.02 units does not.
            if (!moved_ && std::hypot(lastAt_.x - pressedAt_.x, lastAt_.y - pressedAt_.y) > 0.02f) {
                moved_ = true;
                lifted_ = pressed_;
                liftStart_ = now;
                // Clears the previous release; otherwise its fall would also shrink this new lift.
                liftEnd_ = -1;
            }
        }
    }
}

float TouchFeedback::liftAmount(double now) const {
    if (liftStart_ < 0) return 0;
    float up = smooth(static_cast<float>((now - liftStart_) / kLiftIn));
    if (liftEnd_ >= 0) up *= 1 - smooth(static_cast<float>((now - liftEnd_) / kLiftOut));
    return up;
}

bool TouchFeedback::lifting() const { return lifted_.get() && liftAmount(world().time()) > 0; }
bool TouchFeedback::snapping() const { return snapStart_ >= 0 && world().time() - snapStart_ < kSnap; }
bool TouchFeedback::squashing() const { return snapping() && squashed_.get() && !world().calm(); }
int TouchFeedback::ripples() const {
    int n = 0;
    for (const Ripple& r : ripples_) n += r.start >= 0 && world().time() - r.start < kRipple;
    return n;
}

void TouchFeedback::decorate(std::vector<plat::Drawn>& items) const {
    const double now = world().time();
    const size_t n = items.size();  // what is added here is not decorated again

    // Held: the drawn copy rises a little and grows, a shadow stays on the ground under it
    // and a warm glow sits behind it.
    const float lift = liftAmount(now);
    if (const plat::GameObject* held = lift > 0 ? lifted_.get() : nullptr) {
        const plat::Vec3 pivot = held->position();
        // At full lift the picture is 8% larger and 0.12 units higher.
        const float s = 1 + 0.08f * lift, dy = 0.12f * lift;
        bool first = true;
        for (size_t i = 0; i < n; ++i) {
            plat::Drawn& d = items[i];
            if (!within(d.source, held) || !d.item.picture || d.item.tint.a <= 0) continue;
            // One shadow and one glow serve the whole item, sized and ordered by its first visible
            // picture.
            if (first) {
                first = false;
                const plat::Vec2 size = sizeOf(d);
                const float across = std::max(size.x, 0.4f);
                plat::Drawn shade = extra(shadow_, {pivot.x + 0.04f, pivot.y - size.y * 0.42f, d.z + 0.02f}, across, 0.9f * lift,
                                          d.order, d.z + 0.02f, d.seq);
                plat::Drawn glow = extra(glow_, {pivot.x, pivot.y + dy, d.z + 0.01f}, std::max(size.x, size.y) * 1.35f,
                                         lift, d.order, d.z + 0.01f, d.seq);
                // These pushes may move the vector's storage and leave `d` dangling, so both
                // extras are built beforehand and the reshape below goes through items[i].
                items.push_back(shade);
                items.push_back(glow);
            }
            reshape(items[i], pivot, s, s, dy);
        }
    }

    // Snapped: squash wide, spring tall, settle; a ring of light spreads from it.
    if (snapStart_ >= 0 && now - snapStart_ < kSnap) {
        const float f = static_cast<float>((now - snapStart_) / kSnap);
        if (const plat::GameObject* t = squashing() ? squashed_.get() : nullptr) {
            // A fading swing: at f = 0 the picture is 1.16 wide and 0.84 tall, at f = 1/3 about
            // 0.93 wide and 1.07 tall, and at f = 1 back to its own size.
            const float a = 0.16f * (1 - f) * (1 - f) * std::cos(f * 3 * plat::kPi);
            const plat::Vec3 pivot = t->position();
            for (size_t i = 0; i < n; ++i)
                if (within(items[i].source, t)) reshape(items[i], pivot, 1 + a, 1 - a, 0);
        }
        // The ring has faded out at 85% of the snap, about 0.38 s, while the picture is still
        // settling.
        const float g = std::min(1.0f, f / 0.85f);
        items.push_back(extra(ring_, ringAt_, 0.35f + 0.65f * std::sqrt(g), 0.9f * (1 - g) * (1 - g), kOnTop, -50, serial()));
    }

    for (const Ripple& r : ripples_) {
        if (r.start < 0 || now - r.start >= kRipple) continue;
        // The square root makes the ripple fast at first: a quarter of the way through, its size
        // is already 0.65 of the final 1.0.
        const float f = static_cast<float>((now - r.start) / kRipple);
        items.push_back(extra(rippleRing_, r.at, 0.3f + 0.7f * std::sqrt(f), 0.8f * (1 - f), kOnTop, -50, serial()));
    }
}

void startTouchFeedback(plat::World& w) {
    // One call is enough, since the keeper outlives scene loads; a second would add another pass
    // and draw the effects twice.
    plat::GameObject& keeper = w.create("TouchFeedback");
    keeper.addComponent<TouchFeedback>();
    w.keepAcrossLoads(keeper);
}

}  // namespace game
