#pragma once
// The drop-zone drag: the child carries one named object into its zone (the item into the
// bin, the passport onto the counter, the meat into the pan, ...). Inside the zone the
// object snaps into place, gives its feedback, loses the drag and calls the scene's next
// step; let go anywhere else and it goes back home.
//
// The zones are data of the scene that uses them: a `DropZones` component in the scene file
// holds one row per object (see docs/scene-format.md). The drag finds its rows when it
// starts, and again when the bag counter that some names carry changes.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interaction/offer.h"
#include "platform/data/registry.h"
#include "platform/scene/world.h"

namespace game {

// One thing a drop (or, after the arrows, a second list) does, in order.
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
    Kind kind = Sound;
    std::string name;
    std::string text;
    int n = 0;
    float x = 0, y = 0, time = 0;
};

// What the drop does to the dragged object's own tweens.
enum class StopOwnTweens { No, AfterRemovals, BeforeRemovals };

// Components a drop removes besides the drag itself.
enum Removes : unsigned { kWobble = 1, kPulse = 2, kCollider = 4 };

struct DropRow {
    int number = 0;                 // its place in the scene's table, for reading
    std::string name;               // the object's name, or the prefix of it
    bool plusBagsCounter = false;   // the name is the prefix followed by GameManager::BagsCounter
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;  // the zone, world units, every edge outside
    plat::Vec2 snap;                // local position after the drop (z 0)
    int sortingAfterDrop = 0;
    plat::Vec2 pressArrow;          // where the hint arrow goes on press, world
    bool pauseOnPress = true;       // the object's tweens freeze while it is held
    std::string extraArrow;         // hidden on press, shown on release; empty: none
    std::string pressOrderOf;       // an object whose sorting order the press sets to pressOrder
    int pressOrder = 0;
    bool resumeOnRelease = true;    // the release lets the object's tweens run on
    unsigned removes = 0;           // Removes flags
    StopOwnTweens stopTweens = StopOwnTweens::No;
    std::string parentBeforeSnap;   // the object becomes a child of this one before the snap
    std::vector<DropAct> feedback;
    std::vector<std::string> alsoHidden;  // arrows hidden at the drop besides "Arrow"
    std::vector<DropAct> afterArrows;
    std::string controller;         // the object whose controller takes the step
    std::string step;

    std::string objectName(int bagsCounter) const;
    bool inside(plat::Vec3 p) const { return p.x > xMin && p.y > yMin && p.x < xMax && p.y < yMax; }
};

// The zones of one scene, as its file lists them.
class DropZones : public plat::Behaviour<DropZones> {
public:
    static constexpr const char* kType = "DropZones";
    // The drag that takes these rows: the shared one, or a scene's own drag with the same
    // mechanism and a table of its own ("TicketingDrag" in the sandwich kitchen).
    std::string drag = "ItemsThrowDrag";
    std::vector<DropRow> rows;
};

class ItemsThrowDrag : public plat::Behaviour<ItemsThrowDrag>, public Offering {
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

    ItemsThrowDrag() = default;
    // A copied object gets a fresh drag, which takes its own home when it starts.
    plat::Component* cloneFor(plat::GameObject&) const override { return new ItemsThrowDrag(); }

    // Carried to the middle of its zone.
    bool offer(Offer& out) const override;

protected:
    // A drag of another name that works the same way and takes the rows written for it.
    explicit ItemsThrowDrag(std::string_view table) : table_(table) {}

private:
    plat::Vec3 pointer() const;
    // The scene's rows for this object's name, looked up again only when the bag counter moved.
    const std::vector<const DropRow*>& rows() const;
    void drop(const DropRow& r);
    void run(const std::vector<DropAct>& acts);
    void setOwnOrder(int order);

    std::string_view table_ = kType;  // the `drag` of the DropZones whose rows are this drag's
    bool held_ = false;  // this drag took the press (one attached mid-hold waits for the next)
    mutable bool looked_ = false;
    mutable int lookedAtCounter_ = 0;
    mutable std::vector<const DropRow*> mine_;
};

// The scene-file reader of `DropZones`.
void registerDropZones(plat::Registry& r);

}  // namespace game
