#include "app/autoplay.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// A pause after each move, so the scene's answer (a snap, a slide) can start.
constexpr double kSettle = 0.35;
// The same move this many times in a row without the scene moving on: it cannot be done.
constexpr int kMaxRepeats = 12;

plat::Vec3 lerp(plat::Vec3 a, plat::Vec3 b, float f) { return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, 0}; }

}  // namespace

plat::InputEvent Autoplay::at(plat::World& w, plat::InputKind k, plat::Vec3 p) {
    finger_ = p;
    plat::Vec2 px = w.worldToScreen(p);
    return plat::InputEvent{k, px.x, px.y};
}

void Autoplay::begin(plat::World& w, const game::Offer& o, plat::InputEvents& out) {
    move_ = o;
    t_ = 0;
    played_ = o.what;
    if (o.what == last_) {
        if (++repeats_ >= kMaxRepeats) {
            stuck_ = true;
            why_ = "scene " + std::to_string(w.sceneIndex()) + " (" + w.sceneName() + "): \"" + o.what +
                   "\" played " + std::to_string(repeats_) + " times and the scene did not go on";
            return;
        }
    } else {
        last_ = o.what;
        repeats_ = 1;
    }
    const plat::Vec3 start = o.kind == game::Offer::Rub && !o.path.empty() ? o.path.front() : o.from;
    out.push_back(at(w, plat::InputKind::PointerDown, start));
    phase_ = o.kind == game::Offer::Tap ? Phase::Up : Phase::Carry;
}

void Autoplay::next(plat::World& w, double dt, plat::InputEvents& out) {
    if (stuck_) return;
    if (w.sceneIndex() != scene_) {
        scene_ = w.sceneIndex();
        idle_ = 0;
        last_.clear();
        repeats_ = 0;
    }
    switch (phase_) {
        case Phase::Look: {
            std::vector<game::Offer> offers = game::offersNow(w);
            // A full-screen ad holds the scene: close it as soon as it can be closed.
            if (plat::GameObject* close = w.sceneHeld() ? w.find("AdClose") : nullptr; close && close->activeInHierarchy()) {
                game::Offer tap;
                tap.from = close->position();
                tap.what = "close the ad";
                offers.assign(1, tap);
            } else if (w.sceneHeld()) {
                return;  // waiting for the ad's close button is no sign of being stuck
            }
            if (offers.empty()) {
                idle_ += dt;
                if (idle_ > kPatience) {
                    stuck_ = true;
                    why_ = "scene " + std::to_string(w.sceneIndex()) + " (" + w.sceneName() + "): nothing offered for " +
                           std::to_string(static_cast<int>(kPatience)) + " s" +
                           (played_.empty() ? " (no move played yet)" : " after \"" + played_ + "\"");
                }
                return;
            }
            idle_ = 0;
            begin(w, offers.front(), out);
            return;
        }
        case Phase::Carry: {
            t_ += dt;
            const double total = std::max(0.05f, move_.seconds);
            const float f = static_cast<float>(std::min(1.0, t_ / total));
            plat::Vec3 p;
            if (move_.kind == game::Offer::Rub && move_.path.size() > 1) {
                // Back and forth along the path, one leg every 0.25 s.
                const double legs = t_ / 0.25;
                const size_t n = move_.path.size() - 1;
                size_t leg = static_cast<size_t>(legs) % (2 * n);
                float g = static_cast<float>(legs - std::floor(legs));
                size_t a = leg < n ? leg : 2 * n - leg, b = leg < n ? leg + 1 : 2 * n - leg - 1;
                p = lerp(move_.path[a], move_.path[b], g);
            } else {
                p = lerp(move_.from, move_.to, f);
            }
            out.push_back(at(w, plat::InputKind::PointerMove, p));
            if (f >= 1.0f) phase_ = Phase::Up;
            return;
        }
        case Phase::Up: {
            out.push_back(at(w, plat::InputKind::PointerUp, finger_));
            phase_ = Phase::Settle;
            settle_ = kSettle;
            return;
        }
        case Phase::Settle:
            settle_ -= dt;
            if (settle_ <= 0) phase_ = Phase::Look;
            return;
    }
}

}  // namespace app
