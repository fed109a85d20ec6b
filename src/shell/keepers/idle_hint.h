#pragma once
// The idle hint: when the scene waits for the child and nothing has touched the screen for
// 6 s, a ghost hand shows the move (from the thing to its place, or a tap on the button), and
// again every 8 s; any touch stops it at once. It only draws: no step, no state, no log line
// and no touch area of the scene changes because of it.
#include <vector>

#include "interaction/offer.h"
#include "platform/scene/world.h"
#include "platform/view/picture.h"

namespace game {

class IdleHint final : public plat::Behaviour<IdleHint> {
public:
    static constexpr const char* kType = "IdleHint";
    static constexpr double kFirst = 6.0;  // quiet seconds before the first showing
    static constexpr double kAgain = 8.0;  // and between showings
    static constexpr double kShow = 1.6;   // one showing
    static constexpr double kSoon = 1.5;   // quiet seconds before a showing asked for soon

    void Start() override;
    void Update() override;
    void emit(std::vector<plat::Drawn>& out) const override;

    // The child went astray: the next showing comes after kSoon quiet seconds.
    void soon();
    bool showing() const { return showing_; }
    const Offer& move() const { return move_; }

private:
    void quiet();

    plat::PicturePtr hand_;
    int scene_ = -1;
    double idle_ = 0, nextAt_ = kFirst, t_ = 0;
    bool showing_ = false;
    Offer move_;
};

// The one idle hint of the game, kept across scene loads.
void startIdleHint(plat::World& w);
// Asks the game's idle hint (when there is one) to show the move soon.
void hintSoon(plat::World& w);

}  // namespace game
