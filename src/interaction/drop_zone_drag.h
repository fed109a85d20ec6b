#pragma once
// The drop-zone drag: the child carries one named object into its zone (the item into the
// bin, the passport onto the counter, the meat into the pan, ...). Inside the zone the
// object snaps into place, gives its feedback, loses the drag and calls the scene's next
// step; let go anywhere else and it goes back home. Every zone of the game is one row of the
// table in drop_zone_drag.cpp, keyed by the object's name.
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/world.h"

namespace game {

// One thing a drop (or, for row 10, the moment after the arrows) does, in order.
struct DropAct {
    enum Kind {
        Sound,          // play the sound of `name`
        StopSound,      // stop it
        Particles,      // start the particles of `name`
        StopParticles,  // stop them
        Frame,          // `name` shows the frame `text`
        Show,           // `name` white with alpha 1
        Hide,           // `name` white with alpha 0
        Order,          // `name` gets sorting order `n`
        Scale,          // scale `name` to (x, y) in `time`: linear, no step, the dragged object as target
        Animate,        // the dragged object's animator is enabled and plays state `text`
        Detach,         // `name` leaves its parent, keeping its world position
    };
    Kind kind;
    const char* name = nullptr;
    const char* text = nullptr;
    int n = 0;
    float x = 0, y = 0, time = 0;
};

// What the drop does to the dragged object's own tweens.
enum class StopOwnTweens { No, AfterRemovals, BeforeRemovals };

// Components a drop removes besides the drag itself.
enum Removes : unsigned { kWobble = 1, kPulse = 2, kCollider = 4 };

struct DropRow {
    int number;                 // its place in the table, for reading
    const char* name;           // the object's name, or the prefix of it
    bool plusBagsCounter;       // the name is the prefix followed by GameManager::BagsCounter
    float xMin, xMax, yMin, yMax;  // the zone, world units, every edge outside
    plat::Vec2 snap;            // local position after the drop (z 0)
    int sortingAfterDrop;
    plat::Vec2 pressArrow;      // where the hint arrow goes on press, world
    bool pauseOnPress;          // the object's tweens freeze while it is held
    const char* extraArrow;     // hidden on press, shown on release; null: none
    const char* pressOrderOf;   // an object whose sorting order the press sets to pressOrder
    int pressOrder;
    bool resumeOnRelease;       // the release lets the object's tweens run on
    unsigned removes;           // Removes flags
    StopOwnTweens stopTweens;
    const char* parentBeforeSnap;  // the object becomes a child of this one before the snap
    std::vector<DropAct> feedback;
    std::vector<const char*> alsoHidden;  // arrows hidden at the drop besides "Arrow"
    std::vector<DropAct> afterArrows;
    const char* controller;     // the object whose controller takes the step
    const char* step;

    std::string objectName(int bagsCounter) const;
    bool inside(plat::Vec3 p) const { return p.x > xMin && p.y > yMin && p.x < xMax && p.y < yMax; }
};

const std::vector<DropRow>& dropRows();

class ItemsThrowDrag : public plat::Behaviour<ItemsThrowDrag> {
public:
    static constexpr const char* kType = "ItemsThrowDrag";

    plat::Vec3 offset{};       // object position minus the pointer's world point at pointer down
    plat::Vec3 screenPoint{};  // the depth the pointer is taken at: always 0
    std::function<void()> ActionMoveEvent, ActionUpEvent, ActionDownEvent;
    plat::Vec3 position{};     // home: where the object was when the drag started
    int sortingOrder = 0;      // its sorting order then

    // Places and bobs the hint arrow "Arrow" at world (pX, pY).
    void downArrow(float pX, float pY);

    void Start() override;
    void OnPointerDown() override;
    void OnPointerDrag() override;
    void OnPointerUp() override;

    // A copied object gets a fresh drag, which takes its own home when it starts.
    plat::Component* cloneFor(plat::GameObject&) const override { return new ItemsThrowDrag(); }

private:
    plat::Vec3 pointer() const;
    bool named(const DropRow& r) const;
    void drop(const DropRow& r);
    void run(const std::vector<DropAct>& acts);
    void setOwnOrder(int order);

    bool held_ = false;  // this drag took the press (one attached mid-hold waits for the next)
};

}  // namespace game
