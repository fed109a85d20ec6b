/*
 * Plays key-frame clips on a game object. A started state records the object's local position,
 * scale and turn, and each update advances a clock, maps it into the clip and poses the object
 * afresh from that record. Since the pose depends only on the record and the clip time, nothing
 * accumulates from frame to frame.
 */
#include "platform/view/animator.h"

#include <cmath>

#include "platform/view/sprite.h"

namespace plat {

const AnimClip* Animator::clip(const std::string& name) const {
    for (auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

void Animator::Start() {
    if (state_.empty() && !defaultState.empty()) play(defaultState);
}

void Animator::OnEnable() {
    // Until Start has run, the default is left to it. A state already set survives disabling, so
    // enabling again resumes it at its old time.
    if (started() && state_.empty() && !defaultState.empty()) play(defaultState);
}

void Animator::play(const std::string& state) {
    // An unknown name returns before anything is touched, so the current state plays on.
    if (!clip(state)) {
        world().log().warning("the animator of \"" + gameObject().name() + "\" has no state \"" + state + "\"");
        return;
    }
    state_ = state;
    time_ = 0;
    GameObject& o = gameObject();
    basePos_ = o.localPosition();
    baseScale_ = o.localScale();
    baseRot_ = o.localEulerAngles();
    basesTaken_ = true;
    applyAt(*clip(state), 0);
}

void Animator::Update() {
    if (state_.empty()) return;
    const AnimClip* c = clip(state_);
    if (!c) return;
    time_ += world().deltaTime();
    float t = static_cast<float>(time_);
    // A looping clip of length 2 at time 5 shows t = 1; one that doesn't loop holds its end pose.
    if (c->loop && c->length > 0) t = std::fmod(t, c->length);
    else if (t > c->length) t = c->length;
    applyAt(*c, t);
}

void Animator::applyAt(const AnimClip& c, float t) {
    GameObject& o = gameObject();
    auto* sprite = o.getComponent<SpriteRenderer>();
    // Frames switch at their key; numbers run straight between the keys around t.
    const AnimKey* frameKey = nullptr;
    // The last match wins, which relies on the keys being in time order.
    for (auto& k : c.keys)
        if (!k.frame.empty() && k.t <= t) frameKey = &k;
    if (frameKey && sprite && sprite->frameName() != frameKey->frame) sprite->setFrame(frameKey->frame, false);

    // Keys without the wanted value are skipped, so each property has its own neighbours. Alpha 0
    // at 1 s and 1 at 3 s gives 0.25 at 1.5 s; outside the keys the nearest value holds.
    auto track = [&](auto get) -> std::optional<float> {
        const AnimKey *before = nullptr, *after = nullptr;
        for (auto& k : c.keys) {
            if (!get(k)) continue;
            if (k.t <= t) before = &k;
            else if (!after) after = &k;
        }
        if (!before && !after) return std::nullopt;
        if (!before) return *get(*after);
        if (!after || after->t <= before->t) return *get(*before);
        float f = (t - before->t) / (after->t - before->t);
        return *get(*before) + (*get(*after) - *get(*before)) * f;
    };
    if (auto a = track([](const AnimKey& k) { return k.alpha; }); a && sprite) sprite->color.a = *a;
    auto ox = track([](const AnimKey& k) { return k.offset ? std::optional<float>(k.offset->x) : std::nullopt; });
    auto oy = track([](const AnimKey& k) { return k.offset ? std::optional<float>(k.offset->y) : std::nullopt; });
    if (ox || oy) o.setLocalPosition({basePos_.x + ox.value_or(0), basePos_.y + oy.value_or(0), basePos_.z});
    if (auto s = track([](const AnimKey& k) { return k.scale; }))
        o.setLocalScale({baseScale_.x * *s, baseScale_.y * *s, baseScale_.z});
    if (auto r = track([](const AnimKey& k) { return k.rot; }))
        o.setLocalEulerAngles({baseRot_.x, baseRot_.y, baseRot_.z + *r});
}

}  // namespace plat
