/*
 * Works out small motions from the world's time and applies them to the drawn copies, frame by
 * frame, so no motion builds up and the objects stay where they are. Breathe watches its object's
 * position in Update and picks hop, walk or breath in decorate; Drift, Spin and FlyBy need just
 * the clock and their fields. At a level's end celebrate starts each active Celebration, whose
 * play also makes the Breathe components jump, while emit draws a traveller of its own. The serial
 * number shifts the phase, so neighbours do not move in step.
 */
#include "interaction/life.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "interaction/life_drawing.h"
#include "platform/data/registry.h"
#include "platform/services/audio.h"
#include "platform/services/synth.h"

namespace game {

using life::extra;
using life::reshape;
using life::sizeOf;
using life::smooth;
using life::softBlot;

// --- the traveller -----------------------------------------------------------------------

void Breathe::bind(plat::TypeBuilder<Breathe>& t) {
    t.field("depth", &Breathe::depth).field("seconds", &Breathe::seconds).field("shadow", &Breathe::shadow);
}

void Breathe::Start() {
    // Starting from the real position keeps the first Update from taking the distance from the
    // origin for a step.
    last_ = gameObject().position();
    shadowPic_ = softBlot("feet-shadow", {0.15f, 0.1f, 0.25f, 0.08f}, 1.0f, 0.22f);
}

void Breathe::Update() {
    const plat::Vec3 p = gameObject().position();
    if (std::fabs(p.x - last_.x) + std::fabs(p.y - last_.y) > 1e-4f) movedAt_ = world().time();
    last_ = p;
}

void Breathe::jump() {
    if (!world().calm()) jumpAt_ = world().time();
}

// The 0.2 seconds of grace bridge frames without movement, so the picture does not flicker between
// bob and breath. movedAt_ starts at -10, so a traveller at time 0 counts as standing.
bool Breathe::walking() const { return world().time() - movedAt_ < 0.2; }

void Breathe::decorate(std::vector<plat::Drawn>& items, size_t first) const {
    // The count is taken before the shadow is added, so the loop at the end reshapes the
    // traveller's own items and leaves the shadow on the ground.
    const size_t n = items.size();
    if (first >= n) return;
    const double t = world().time();
    // Each traveller breathes in a rhythm of its own.
    const double phase = static_cast<double>(serial() % 7) * 0.37;
    // This refers into items, and adding the shadow may move the vector's storage: do not read
    // body after the push_back. Feet and size are copies for that reason.
    const plat::Drawn& body = items[first];
    if (!body.item.picture || body.item.tint.a <= 0) return;
    const plat::Vec2 size = sizeOf(body);
    const plat::Vec3 feet{body.item.position.x, body.item.position.y - size.y * 0.5f, body.item.position.z};
    float sx = 1, sy = 1, dy = 0;
    const double sinceJump = t - jumpAt_;
    if (sinceJump >= 0 && sinceJump < Celebration::kHop * Celebration::kHops) {
        const float f = static_cast<float>(std::fmod(sinceJump, Celebration::kHop) / Celebration::kHop);
        // A parabola over one hop, 0 at both ends and 0.5 at the middle. At 0.63 seconds the
        // second hop is half done: f is 0.5 and dy is 0.5.
        dy = 0.5f * 4 * f * (1 - f);
        // Full squash at take-off, gone by f = 0.12, then growing again from 0.9 to the landing;
        // at its fullest the body is 1.1 wide and 0.9 high.
        const float squash = f < 0.12f ? (0.12f - f) / 0.12f : (f > 0.9f ? (f - 0.9f) / 0.1f : 0);
        sx = 1 + 0.1f * squash;
        sy = 1 - 0.1f * squash;
    } else if (walking()) {
        // The absolute value folds the lower half of the wave up, so the feet never sink below the
        // ground and there are 3.6 bobs a second.
        dy = 0.07f * static_cast<float>(std::fabs(std::sin((t + phase) * 2 * plat::kPi * 1.8)));
    } else {
        const float b = static_cast<float>(std::sin((t + phase) * 2 * plat::kPi / seconds));
        // The wave is moved into 0 to 1, so the body only grows from its resting height: with
        // depth 0.025 up to 1.025, while the width narrows to 0.9925.
        sy = 1 + depth * (0.5f + 0.5f * b);
        sx = 1 - depth * 0.3f * (0.5f + 0.5f * b);
    }
    if (shadow && shadowPic_) {
        // The higher the jump, the smaller the shadow, by 40 percent at most.
        const float shrink = 1 - std::min(0.4f, dy);
        items.push_back(extra(shadowPic_, {feet.x, feet.y + 0.02f, feet.z + 0.01f}, size.x * 0.85f * shrink, body.item.tint.a,
                              body.order, feet.z + 0.01f, body.seq));
    }
    for (size_t i = first; i < n; ++i) reshape(items[i], feet, sx, sy, dy);
}

// --- ambient motion ----------------------------------------------------------------------

void Drift::bind(plat::TypeBuilder<Drift>& t) { t.field("by", &Drift::by).field("seconds", &Drift::seconds); }

void Drift::decorate(std::vector<plat::Drawn>& items, size_t first) const {
    if (seconds <= 0) return;
    const double phase = static_cast<double>(serial() % 11) * 0.9;
    const float s = static_cast<float>(std::sin((world().time() + phase) * 2 * plat::kPi / seconds));
    for (size_t i = first; i < items.size(); ++i) {
        items[i].item.position.x += by.x * s;
        items[i].item.position.y += by.y * s;
    }
}

void Spin::bind(plat::TypeBuilder<Spin>& t) { t.field("speed", &Spin::speed); }

void Spin::decorate(std::vector<plat::Drawn>& items, size_t first) const {
    // The turn is wrapped while still a double, so a long run does not lose precision in the
    // float. 120 degrees a second at 4 seconds gives 480, drawn as 120; a negative speed keeps its
    // sign.
    const float turn = static_cast<float>(std::fmod(world().time() * speed, 360.0));
    for (size_t i = first; i < items.size(); ++i) items[i].item.rotation += turn;
}

void FlyBy::bind(plat::TypeBuilder<FlyBy>& t) {
    t.field("picture", &FlyBy::picture)
        .field("every", &FlyBy::every)
        .field("seconds", &FlyBy::seconds)
        .field("climb", &FlyBy::climb)
        .field("inset", &FlyBy::inset);
}

void FlyBy::decorate(std::vector<plat::Drawn>& items, size_t first) const {
    if (!picture || first >= items.size() || every <= 0 || seconds <= 0) return;
    // The place within the current cycle. With the defaults a pass fills the first 4.5 of 11
    // seconds and nothing is drawn for the other 6.5.
    const double into = std::fmod(world().time() + static_cast<double>(serial() % 5), static_cast<double>(every));
    if (into >= seconds) return;
    // Across the object's own picture (the sky in a window), and only inside it.
    const plat::Drawn& sky = items[first];
    if (!sky.item.picture || sky.item.tint.a <= 0) return;
    const plat::Vec2 whole = sizeOf(sky);
    const plat::Vec2 size{std::max(0.0f, whole.x - 2 * inset.x), std::max(0.0f, whole.y - 2 * inset.y)};
    const plat::Vec3 c = sky.item.position;
    const float f = static_cast<float>(into / seconds);
    // The extra unit starts the pass half a unit outside one side of the window and ends it half a
    // unit beyond the other, so the clip hides the centre's start and finish.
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

void Celebration::bind(plat::TypeBuilder<Celebration>& t) {
    t.field("traveller", &Celebration::traveller).field("at", &Celebration::at).field("clip", &Celebration::clip);
}

void Celebration::play() {
    plat::World& w = world();
    // start_ doubles as the once-only guard. With flourishes off it stays at -1 and nothing is
    // drawn or played.
    if (start_ >= 0 || !w.flourishes()) return;
    start_ = w.time();
    if (!clip.empty() && w.soundOn(plat::SoundGroup::Sounds) && w.audio().hasClip(clip)) {
        const plat::synth::ClipInfo* info = plat::synth::find(clip);
        if (const float loudness = w.startLoudness(plat::SoundGroup::Sounds, info && info->lively); loudness > 0)
            w.audio().play(serial(), clip, false, 0.8f * loudness);
    }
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
    // Grows from nothing to full size in kPop seconds, half size at 0.125; smooth then holds it at
    // 1.
    const float pop = smooth(static_cast<float>(t / kPop));
    float dy = 0, sx = pop, sy = pop;
    if (t < kHop * kHops && !world().calm()) {
        const float f = static_cast<float>(std::fmod(t, kHop) / kHop);
        dy = 0.55f * 4 * f * (1 - f);
        const float squash = f < 0.12f ? (0.12f - f) / 0.12f : (f > 0.9f ? (f - 0.9f) / 0.1f : 0);
        sx *= 1 + 0.12f * squash;
        sy *= 1 - 0.12f * squash;
    } else {
        sy *= 1 + 0.02f * static_cast<float>(0.5 + 0.5 * std::sin(t * 2 * plat::kPi / 2.8));
    }
    const float h = traveller->h;
    // `at` marks the feet, so the centre sits half the scaled height above it. With h = 2 and sy =
    // 0.5 the centre is 0.5 up, and the feet stay put while the figure pops or squashes.
    plat::Drawn d = extra(traveller, {at.x, at.y + h * 0.5f * sy + dy, -1}, 1, 1, 140, -1, serial());
    d.item.scale = {sx, sy};
    out.push_back(d);
}

}  // namespace game
