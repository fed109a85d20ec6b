#pragma once
// The game playing itself: a demo a parent can watch in the window, and a check, headless,
// that no scene can dead-end. It plays what the scene offers at the moment (a drag carried
// to its target, a button the hint arrow points at, a key of the expected detail), never a
// per-scene script, and moves like a finger: a press, a move of about half a second, a release.
// In one-switch play it plays as a child with a switch does: a press whenever a move is lit.
#include <string>
#include <vector>

#include "interaction/offer.h"
#include "platform/input/input_event.h"
#include "platform/scene/world.h"

namespace app {

// What a child can do now: close a full-screen ad once its close button shows, otherwise what
// the scene offers (nothing while an ad holds the scene).
std::vector<game::Offer> movesNow(plat::World& w);

class Autoplay {
public:
    // Scene time with nothing offered before it gives up.
    static constexpr double kPatience = 30.0;

    // The finger's events for the frame about to run, `dt` seconds long.
    void next(plat::World& w, double dt, plat::InputEvents& out);

    // True once it gave up; `why` names the scene and what it was waiting at.
    bool stuck() const { return stuck_; }
    const std::string& why() const { return why_; }
    // The last move it played ("drag item3 to item3a"); empty before the first.
    const std::string& lastMove() const { return played_; }

private:
    enum class Phase { Look, Carry, Up, Settle };

    void begin(plat::World& w, const game::Offer& o, plat::InputEvents& out);
    plat::InputEvent at(plat::World& w, plat::InputKind k, plat::Vec3 p);

    Phase phase_ = Phase::Look;
    game::Offer move_;
    double t_ = 0;         // time into the current move
    plat::Vec3 finger_{};  // where the finger is
    double idle_ = 0;      // scene time with nothing offered
    double settle_ = 0;    // time left to let the scene answer the last move
    int scene_ = -1;
    std::string played_;   // the last move played, in any scene
    std::string last_;     // the last move played in this scene, and how often in a row
    int repeats_ = 0;
    bool stuck_ = false;
    std::string why_;
};

}  // namespace app
