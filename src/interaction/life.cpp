#include "interaction/life.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "interaction/offer.h"
#include "platform/services/audio.h"
#include "platform/view/sprite.h"

namespace game {

namespace {

constexpr int kOnTop = 29000;  // rings and ripples: above the scene, under the idle hint

float smooth(float f) {
    f = std::clamp(f, 0.0f, 1.0f);
    return f * f * (3 - 2 * f);
}

// A soft blot: a few see-through ellipses, the smaller the denser, so its edge fades.
plat::PicturePtr softBlot(const char* name, plat::Color c, float w, float h) {
    std::vector<plat::PicturePart> parts;
    for (float k : {1.0f, 0.86f, 0.72f, 0.58f, 0.44f, 0.3f})
        parts.push_back({plat::shapePicture(std::string(name) + "-part", plat::PictureKind::Ellipse, w * k, h * k, c)});
    return plat::groupPicture(name, std::move(parts), w, h);
}

// A ring of light: an ellipse drawn only as its outline, with a fainter halo outside.
plat::PicturePtr ringOf(const char* name, float size, float width, plat::Color c) {
    const std::string part = std::string(name) + "-part";
    return plat::groupPicture(name,
                              {{plat::ringPicture(part, size, {{c.r, c.g, c.b, 0.35f}, width * 1.8f})},
                               {plat::ringPicture(part, size - width * 0.6f, {{c.r, c.g, c.b, 1.0f}, width})}},
                              size, size);
}

bool within(const plat::GameObject* o, const plat::GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// The drawn copy scaled by (sx, sy) about `pivot` and moved up by dy.
void reshape(plat::Drawn& d, plat::Vec3 pivot, float sx, float sy, float dy) {
    plat::Vec3& p = d.item.position;
    p.x = pivot.x + (p.x - pivot.x) * sx;
    p.y = pivot.y + (p.y - pivot.y) * sy + dy;
    d.item.scale.x *= sx;
    d.item.scale.y *= sy;
    if (d.item.clipped) {
        d.item.clip.x = pivot.x + (d.item.clip.x - pivot.x) * sx;
        d.item.clip.y = pivot.y + (d.item.clip.y - pivot.y) * sy + dy;
        d.item.clip.w *= sx;
        d.item.clip.h *= sy;
    }
}

// Width and height of a drawn item, world units.
plat::Vec2 sizeOf(const plat::Drawn& d) {
    const plat::Picture& p = *d.item.picture;
    const float w = p.w > 0 ? p.w : p.h;
    return {w * std::fabs(d.item.scale.x), p.h * std::fabs(d.item.scale.y)};
}

plat::Drawn extra(const plat::PicturePtr& pic, plat::Vec3 at, float scale, float alpha, int order, float z, uint64_t seq) {
    plat::Drawn d;
    d.order = order;
    d.z = z;
    d.seq = seq;
    d.item.picture = pic;
    d.item.position = at;
    d.item.scale = {scale, scale};
    d.item.tint = {1, 1, 1, alpha};
    return d;
}

// Drag behaviours on the object: those are what a child carries.
int dragsOn(const plat::GameObject& o) {
    int n = 0;
    for (auto& c : o.components())
        if (!c->destroyed() && c->enabled() && dynamic_cast<const Offering*>(c.get())) ++n;
    return n;
}

}  // namespace

// --- touch feedback ------------------------------------------------------------------------

void TouchFeedback::Start() {
    shadow_ = softBlot("lift-shadow", {0.1f, 0.08f, 0.2f, 0.11f}, 1.0f, 0.34f);
    glow_ = softBlot("lift-glow", {1.0f, 0.97f, 0.75f, 0.1f}, 1.0f, 1.0f);
    ring_ = ringOf("snap-ring", 1.5f, 0.07f, {1.0f, 0.93f, 0.55f, 1});
    rippleRing_ = ringOf("tap-ripple", 0.9f, 0.05f, {1, 1, 1, 1});
    world().addDrawPass(this);
}

void TouchFeedback::OnDestroy() { world().removeDrawPass(this); }

void TouchFeedback::ripple(plat::Vec3 at, double now) {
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
    if (held_ && (!heldNow || !(h == pressed_))) {
        // Let go, or what was held is gone (it made way for its picture in its place).
        plat::GameObject* was = pressed_.get();
        if (dragsAtPress_ > 0) {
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
        if (dragsAtPress_ == 0) ripple(w.screenToWorld(w.pointerScreen()), now);
    }
    if (held_ && dragsAtPress_ > 0) {
        if (plat::GameObject* o = pressed_.get()) {
            lastAt_ = o->position();
            if (!moved_ && std::hypot(lastAt_.x - pressedAt_.x, lastAt_.y - pressedAt_.y) > 0.02f) {
                moved_ = true;
                lifted_ = pressed_;
                liftStart_ = now;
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
        const float s = 1 + 0.08f * lift, dy = 0.12f * lift;
        bool first = true;
        for (size_t i = 0; i < n; ++i) {
            plat::Drawn& d = items[i];
            if (!within(d.source, held) || !d.item.picture || d.item.tint.a <= 0) continue;
            if (first) {
                first = false;
                const plat::Vec2 size = sizeOf(d);
                const float across = std::max(size.x, 0.4f);
                plat::Drawn shade = extra(shadow_, {pivot.x + 0.04f, pivot.y - size.y * 0.42f, d.z + 0.02f}, across, 0.9f * lift,
                                          d.order, d.z + 0.02f, d.seq);
                plat::Drawn glow = extra(glow_, {pivot.x, pivot.y + dy, d.z + 0.01f}, std::max(size.x, size.y) * 1.35f,
                                         lift, d.order, d.z + 0.01f, d.seq);
                items.push_back(shade);
                items.push_back(glow);
            }
            reshape(items[i], pivot, s, s, dy);
        }
    }

    // Snapped: squash wide, spring tall, settle; a ring of light spreads from it.
    if (snapStart_ >= 0 && now - snapStart_ < kSnap) {
        const float f = static_cast<float>((now - snapStart_) / kSnap);
        if (const plat::GameObject* t = squashed_.get()) {
            const float a = 0.16f * (1 - f) * (1 - f) * std::cos(f * 3 * plat::kPi);
            const plat::Vec3 pivot = t->position();
            for (size_t i = 0; i < n; ++i)
                if (within(items[i].source, t)) reshape(items[i], pivot, 1 + a, 1 - a, 0);
        }
        const float g = std::min(1.0f, f / 0.85f);
        items.push_back(extra(ring_, ringAt_, 0.35f + 0.65f * std::sqrt(g), 0.9f * (1 - g) * (1 - g), kOnTop, -50, serial()));
    }

    for (const Ripple& r : ripples_) {
        if (r.start < 0 || now - r.start >= kRipple) continue;
        const float f = static_cast<float>((now - r.start) / kRipple);
        items.push_back(extra(rippleRing_, r.at, 0.3f + 0.7f * std::sqrt(f), 0.8f * (1 - f), kOnTop, -50, serial()));
    }
}

void startTouchFeedback(plat::World& w) {
    plat::GameObject& keeper = w.create("TouchFeedback");
    keeper.addComponent<TouchFeedback>();
    w.keepAcrossLoads(keeper);
}

// --- the traveller -----------------------------------------------------------------------

void Breathe::Start() {
    last_ = gameObject().position();
    shadowPic_ = softBlot("feet-shadow", {0.15f, 0.1f, 0.25f, 0.08f}, 1.0f, 0.22f);
}

void Breathe::Update() {
    const plat::Vec3 p = gameObject().position();
    if (std::fabs(p.x - last_.x) + std::fabs(p.y - last_.y) > 1e-4f) movedAt_ = world().time();
    last_ = p;
}

void Breathe::jump() { jumpAt_ = world().time(); }

bool Breathe::walking() const { return world().time() - movedAt_ < 0.2; }

void Breathe::decorate(std::vector<plat::Drawn>& items, size_t first) const {
    const size_t n = items.size();
    if (first >= n) return;
    const double t = world().time();
    // Each traveller breathes in a rhythm of its own.
    const double phase = static_cast<double>(serial() % 7) * 0.37;
    const plat::Drawn& body = items[first];
    if (!body.item.picture || body.item.tint.a <= 0) return;
    const plat::Vec2 size = sizeOf(body);
    const plat::Vec3 feet{body.item.position.x, body.item.position.y - size.y * 0.5f, body.item.position.z};
    float sx = 1, sy = 1, dy = 0;
    const double sinceJump = t - jumpAt_;
    if (sinceJump >= 0 && sinceJump < Celebration::kHop * Celebration::kHops) {
        const float f = static_cast<float>(std::fmod(sinceJump, Celebration::kHop) / Celebration::kHop);
        dy = 0.5f * 4 * f * (1 - f);
        const float squash = f < 0.12f ? (0.12f - f) / 0.12f : (f > 0.9f ? (f - 0.9f) / 0.1f : 0);
        sx = 1 + 0.1f * squash;
        sy = 1 - 0.1f * squash;
    } else if (walking()) {
        dy = 0.07f * static_cast<float>(std::fabs(std::sin((t + phase) * 2 * plat::kPi * 1.8)));
    } else {
        const float b = static_cast<float>(std::sin((t + phase) * 2 * plat::kPi / seconds));
        sy = 1 + depth * (0.5f + 0.5f * b);
        sx = 1 - depth * 0.3f * (0.5f + 0.5f * b);
    }
    if (shadow && shadowPic_) {
        const float shrink = 1 - std::min(0.4f, dy);
        items.push_back(extra(shadowPic_, {feet.x, feet.y + 0.02f, feet.z + 0.01f}, size.x * 0.85f * shrink, body.item.tint.a,
                              body.order, feet.z + 0.01f, body.seq));
    }
    for (size_t i = first; i < n; ++i) reshape(items[i], feet, sx, sy, dy);
}

// --- ambient motion ----------------------------------------------------------------------

void Drift::decorate(std::vector<plat::Drawn>& items, size_t first) const {
    if (seconds <= 0) return;
    const double phase = static_cast<double>(serial() % 11) * 0.9;
    const float s = static_cast<float>(std::sin((world().time() + phase) * 2 * plat::kPi / seconds));
    for (size_t i = first; i < items.size(); ++i) {
        items[i].item.position.x += by.x * s;
        items[i].item.position.y += by.y * s;
    }
}

void Spin::decorate(std::vector<plat::Drawn>& items, size_t first) const {
    const float turn = static_cast<float>(std::fmod(world().time() * speed, 360.0));
    for (size_t i = first; i < items.size(); ++i) items[i].item.rotation += turn;
}

void FlyBy::decorate(std::vector<plat::Drawn>& items, size_t first) const {
    if (!picture || first >= items.size() || every <= 0 || seconds <= 0) return;
    const double into = std::fmod(world().time() + static_cast<double>(serial() % 5), static_cast<double>(every));
    if (into >= seconds) return;
    // Across the object's own picture (the sky in a window), and only inside it.
    const plat::Drawn& sky = items[first];
    if (!sky.item.picture || sky.item.tint.a <= 0) return;
    const plat::Vec2 whole = sizeOf(sky);
    const plat::Vec2 size{std::max(0.0f, whole.x - 2 * inset.x), std::max(0.0f, whole.y - 2 * inset.y)};
    const plat::Vec3 c = sky.item.position;
    const float f = static_cast<float>(into / seconds);
    const float span = size.x + 1.0f;
    plat::Drawn d = extra(picture, {c.x - span * 0.5f + span * f, c.y - climb * 0.5f + climb * f, c.z - 0.01f}, 1, sky.item.tint.a,
                          sky.order, c.z - 0.01f, sky.seq);
    d.item.rotation = -35;  // the glyph's nose points up and to the right: level it out a little
    d.item.clipped = true;
    d.item.clip = {c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y};
    if (sky.item.clipped) d.item.clip = sky.item.clip;
    items.push_back(d);
}

// --- the reward moment -------------------------------------------------------------------

void Celebration::play() {
    plat::World& w = world();
    if (start_ >= 0 || !w.flourishes()) return;
    start_ = w.time();
    if (!clip.empty() && w.soundOn(plat::SoundGroup::Sounds) && w.audio().hasClip(clip)) w.audio().play(serial(), clip, false, 0.8f);
    w.forEachObject([](plat::GameObject& o) {
        if (auto* b = o.getComponent<Breathe>()) b->jump();
    });
}

void celebrate(plat::World& w) {
    w.forEachObject([](plat::GameObject& o) {
        if (!o.activeInHierarchy()) return;
        if (auto* c = o.getComponent<Celebration>()) c->play();
    });
}

void Celebration::emit(std::vector<plat::Drawn>& out) const {
    if (start_ < 0 || !traveller || !world().flourishes()) return;
    const double t = world().time() - start_;
    const float pop = smooth(static_cast<float>(t / kPop));
    float dy = 0, sx = pop, sy = pop;
    if (t < kHop * kHops) {
        const float f = static_cast<float>(std::fmod(t, kHop) / kHop);
        dy = 0.55f * 4 * f * (1 - f);
        const float squash = f < 0.12f ? (0.12f - f) / 0.12f : (f > 0.9f ? (f - 0.9f) / 0.1f : 0);
        sx *= 1 + 0.12f * squash;
        sy *= 1 - 0.12f * squash;
    } else {
        sy *= 1 + 0.02f * static_cast<float>(0.5 + 0.5 * std::sin(t * 2 * plat::kPi / 2.8));
    }
    const float h = traveller->h;
    plat::Drawn d = extra(traveller, {at.x, at.y + h * 0.5f * sy + dy, -1}, 1, 1, 140, -1, serial());
    d.item.scale = {sx, sy};
    out.push_back(d);
}

}  // namespace game
