#include "app/autoplay.h"

#include <algorithm>

#include "shell/keepers/switch_play.h"

namespace app {

namespace {

// A pause after each move, so the scene's answer (a snap, a slide) can start.
constexpr double kSettle = 0.35;
// The same move this many times in a row without the scene moving on: it cannot be done.
constexpr int kMaxRepeats = 12;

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
    if (game::oneSwitchOn(w)) {
        // In one-switch play a press of the switch, and the game's own finger does the move.
        out.push_back(plat::InputEvent{.kind = plat::InputKind::Switch});
        phase_ = Phase::Settle;
        settle_ = kSettle;
        return;
    }
    const plat::Vec3 start = o.kind == game::Offer::Rub && !o.path.empty() ? o.path.front() : o.from;
    out.push_back(at(w, plat::InputKind::PointerDown, start));
    phase_ = o.kind == game::Offer::Tap ? Phase::Up : Phase::Carry;
}

std::vector<game::Offer> movesNow(plat::World& w) {
    if (!w.sceneHeld()) return game::offersNow(w);
    // A full-screen ad holds the scene: close it as soon as it can be closed.
    plat::GameObject* close = w.find("AdClose");
    if (!close || !close->activeInHierarchy()) return {};
    game::Offer tap;
    tap.from = close->position();
    tap.what = "close the ad";
    return {tap};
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
            if (game::oneSwitchOn(w)) {
                // The switch's light shows what a press plays; while its finger is at work
                // the game is busy, not stuck.
                if (const game::SwitchPlay* s = game::switchPlay(w); s && s->busy()) return;
                const game::Offer* lit = game::litMove(w);
                if (!lit) {
                    idle_ += dt;
                    if (idle_ > kPatience) {
                        stuck_ = true;
                        why_ = "scene " + std::to_string(w.sceneIndex()) + " (" + w.sceneName() + "): nothing lit for " +
                               std::to_string(static_cast<int>(kPatience)) + " s";
                    }
                    return;
                }
                idle_ = 0;
                begin(w, *lit, out);
                return;
            }
            std::vector<game::Offer> offers = movesNow(w);
            if (offers.empty() && w.sceneHeld()) return;  // waiting for the ad's close button is no sign of being stuck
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
            // A rub goes back and forth along its path, one leg every 0.25 s.
            out.push_back(at(w, plat::InputKind::PointerMove, game::fingerAlong(move_, t_, total, 0.25)));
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
