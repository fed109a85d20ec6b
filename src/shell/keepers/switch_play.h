#pragma once
// Playing with one switch, and with a game controller anywhere. A light goes round the moves
// the scene offers: a glowing ring on the thing and on where it goes, with a soft tick, one
// move after another every 1, 1.5 or 2.5 s (the parent's choice); a single offered move stays
// lit. One press of the switch carries out the lit move with the game's own finger, slowly
// enough for the child to see the thing travel; the light comes back when the scene has
// answered.
//
// In one-switch play the switch is space, Enter, any mouse button, a tap anywhere or a game
// controller's A; only what is for grown-ups still takes a finger (the parent corner's button
// on the menu, the grown-up gate, the parent corner). Outside it a controller plays the same
// way without the light going round: A or the d-pad lights a move, the d-pad moves the light
// to the next move that way, A carries it out, and a touch of the screen puts the light out.
//
// Preferences: "oneSwitch" (1: on) and "oneSwitchMs", the time each move stays lit (1000,
// 1500 or 2500; anything else is 1500).
#include <map>
#include <vector>

#include "interaction/offer.h"
#include "platform/scene/world.h"
#include "platform/view/picture.h"

namespace game {

inline constexpr const char* kOneSwitch = "oneSwitch";
inline constexpr const char* kOneSwitchMs = "oneSwitchMs";
inline constexpr int kSwitchPaces[] = {1000, 1500, 2500};

class SwitchPlay final : public plat::Behaviour<SwitchPlay>, public plat::InputFilter {
public:
    static constexpr const char* kType = "SwitchPlay";
    static constexpr double kSettle = 0.35;  // after a move, before the light comes back

    ~SwitchPlay() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void emit(std::vector<plat::Drawn>& out) const override;
    void filter(plat::InputEvents& events, double dt) override;

    // The move lit now; null while the light is out or the finger is carrying a move out.
    const Offer* lit() const;
    // The game's finger is carrying out a move (or letting the scene answer it).
    bool busy() const { return phase_ != Phase::Idle; }

private:
    enum class Phase { Idle, Press, Hold, Carry, Up, Settle };

    std::vector<Offer> offered() const;
    void light(size_t index);
    void step(plat::Pad way);
    void begin();
    void play(plat::InputEvents& events, double dt);
    plat::InputEvent at(plat::InputKind kind, plat::Vec3 p) const;
    plat::PicturePtr ring(plat::Vec2 size) const;
    void drawRing(std::vector<plat::Drawn>& out, plat::Vec3 at, plat::Vec2 size, float breath) const;

    std::vector<Offer> offers_;
    size_t lit_ = 0;
    bool shown_ = false;     // the light is on (offers_[lit_])
    bool padLit_ = false;    // outside one-switch play: a controller lit it
    bool through_ = false;   // a grown-up's finger goes through to the scene until it lifts
    int scene_ = -1;
    double litFor_ = 0;      // how long the move has been lit
    double pulse_ = 0;       // the ring's breath
    Phase phase_ = Phase::Idle;
    Offer move_;             // what the finger carries out
    double t_ = 0, length_ = 0;
    plat::Vec3 finger_{};
    plat::PicturePtr hand_;
    mutable std::map<int, plat::PicturePtr> rings_;  // by size in hundredths
};

// The keeper, made once at launch and kept across scene loads and above them (a full-screen
// ad's close button is lit too).
void startSwitchPlay(plat::World& w);
SwitchPlay* switchPlay(const plat::World& w);
// The lit move, if any (the state dump shows it; the idle hint keeps quiet while it is lit).
const Offer* litMove(const plat::World& w);

bool oneSwitchOn(const plat::World& w);
void setOneSwitch(plat::World& w, bool on);
// Each move's time in the light, in milliseconds: one of kSwitchPaces.
int switchPace(const plat::World& w);
void setSwitchPace(plat::World& w, int ms);

}  // namespace game
