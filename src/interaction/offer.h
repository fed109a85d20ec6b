#pragma once
// What a waiting piece of a scene asks of the child at this moment: a drag that waits to be
// carried to its target, a button that waits to be tapped, a mop that waits to rub its
// spots. The self-playing demo plays these moves and the idle hint shows them; neither
// changes a step, a counter or a log line of the scene.
//
// A component that can wait for the child derives from Offering as well as from its base,
// and answers `offer` from what it knows now (its drop zone, its silhouette, the basket...).
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/world.h"

namespace game {

struct Offer {
    enum Kind {
        Tap,   // press and release at `from`
        Drag,  // press at `from`, carry to `to` in `seconds`, release
        Rub,   // press at `from`, move back and forth through `path` for `seconds`, release
    };
    Kind kind = Tap;
    plat::Vec3 from{};
    plat::Vec3 to{};
    std::vector<plat::Vec3> path;  // Rub: the points to pass, in order
    float seconds = 0.5f;
    std::string what;  // for messages: "drag item3 to item3a"
    plat::ObjectHandle object;  // who offers it: what a press at `from` must reach
};

class Offering {
public:
    virtual ~Offering() = default;
    // True, with the move, when this component waits for the child now.
    virtual bool offer(Offer& out) const = 0;
    // Every move it waits for now, the likeliest first; a component that waits for one of
    // several (the final scene's two buttons) answers them all here.
    virtual void offers(std::vector<Offer>& out) const {
        Offer o;
        if (offer(o)) out.push_back(std::move(o));
    }
};

// A button of a scene's own that waits to be tapped: seen, touchable, in the design box and at
// rest (not sliding in). True with the tap.
bool offerTap(plat::World& w, const plat::GameObject* button, Offer& out);

// Whether the child can see and touch the object: active, drawn (alpha above zero when it
// has a sprite) and with a collider. Offers of hidden things are never made.
bool touchable(const plat::GameObject& o);

// Where a finger playing the move is `t` seconds after its press, for a move that lasts
// `seconds` in all: on the way from `from` to `to` (a tap stays at `from`), or back and forth
// along a rub's path, a leg every `leg` seconds. The self-playing demo and the switch's finger
// both move so.
plat::Vec3 fingerAlong(const Offer& o, double t, double seconds, double leg);

// Every offer the scene makes now, drags first, then the buttons a hint arrow points at or
// that wobble or pulse to be tapped.
std::vector<Offer> offersNow(plat::World& w);

}  // namespace game
