#include "shell/keepers/idle_hint.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "interaction/grown_up_gate.h"
#include "shell/keepers/back_to_map.h"
#include "shell/keepers/play_time.h"
#include "shell/keepers/switch_play.h"

namespace game {

namespace {

constexpr int kOnTop = 30000;     // above every scene's sprites
constexpr float kHandSize = 0.95f;
constexpr float kTipBelow = 0.38f;  // the glyph's fingertip sits this far above its centre

float smooth(float f) { return f * f * (3 - 2 * f); }

}  // namespace

void IdleHint::Start() {
    hand_ = plat::glyphPicture("idle-hint-hand", "\xF0\x9F\x91\x86", kHandSize);  // a hand pointing up
}

void IdleHint::quiet() {
    idle_ = 0;
    nextAt_ = kFirst;
    showing_ = false;
}

void IdleHint::soon() {
    if (!showing_) nextAt_ = std::min(nextAt_, idle_ + kSoon);
}

void IdleHint::Update() {
    plat::World& w = world();
    if (w.sceneIndex() != scene_) {
        scene_ = w.sceneIndex();
        quiet();
    }
    // A pop-up on top of the scene is no moment to show the scene's moves, nor is a move the
    // switch's light shows already.
    if (w.pointerHeld() || backToMapOpen(w) || grownUpGateOpen(w) || litMove(w) || restShowing(w)) {
        quiet();
        return;
    }
    const double dt = w.deltaTime();
    idle_ += dt;
    if (showing_) {
        t_ += dt;
        if (t_ >= kShow) showing_ = false;
        return;
    }
    if (idle_ < nextAt_) return;
    nextAt_ += kAgain;
    std::vector<Offer> offers = offersNow(w);
    if (offers.empty()) return;
    move_ = offers.front();
    t_ = 0;
    showing_ = true;
}

void IdleHint::emit(std::vector<plat::Drawn>& out) const {
    if (!showing_ || !hand_) return;
    const float f = static_cast<float>(t_ / kShow);
    // Fades in, does the move, fades out.
    const float alpha = 0.8f * std::min({1.0f, f / 0.15f, (1.0f - f) / 0.15f});
    plat::Vec3 p = move_.from;
    float press = 0;  // how far the hand is pushed down onto the glass
    if (move_.kind == Offer::Tap) {
        press = std::sin(std::min(1.0f, f / 0.6f) * 3.14159f) * 0.12f;
    } else {
        const std::vector<plat::Vec3>& path = move_.path;
        const float g = smooth(std::clamp((f - 0.15f) / 0.65f, 0.0f, 1.0f));
        if (move_.kind == Offer::Rub && path.size() > 1) {
            const float along = g * static_cast<float>(path.size() - 1);
            const size_t i = std::min(path.size() - 2, static_cast<size_t>(along));
            const float h = along - static_cast<float>(i);
            p = {path[i].x + (path[i + 1].x - path[i].x) * h, path[i].y + (path[i + 1].y - path[i].y) * h, 0};
        } else {
            p = {move_.from.x + (move_.to.x - move_.from.x) * g, move_.from.y + (move_.to.y - move_.from.y) * g, 0};
        }
    }
    plat::Drawn d;
    d.order = kOnTop;
    d.z = -100;
    d.seq = serial();
    d.item.picture = hand_;
    d.item.position = {p.x, p.y - kTipBelow - press, -100};
    d.item.tint = {1, 1, 1, alpha};
    out.push_back(std::move(d));
}

void startIdleHint(plat::World& w) {
    plat::GameObject& keeper = w.create("IdleHint");
    keeper.addComponent<IdleHint>();
    w.keepAcrossLoads(keeper);
}

void hintSoon(plat::World& w) {
    if (plat::GameObject* keeper = w.find("IdleHint"))
        if (auto* hint = keeper->getComponent<IdleHint>()) hint->soon();
}

}  // namespace game
