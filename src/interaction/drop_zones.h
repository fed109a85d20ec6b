#pragma once
// The drop zones of a scene: one row per object the child carries somewhere (the item into
// the bin, the passport onto the counter, the pot onto the stove, ...), with what the grab,
// the drop and a release outside the zone do. A `DropZones` component in the scene file holds
// a table of rows for one drop-zone drag (see docs/scene-format.md); every drag of that kind
// reads the rows with its object's name.
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/registry.h"
#include "platform/scene/world.h"
#include "state/game_manager.h"

namespace game {

// One thing a grab, a drop or a release does, in order.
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
        Scale,          // scale `name` to (x, y) in `time`: linear, no step
        Rotate,         // rotate `name` to z `x` degrees in `time`: linear, no step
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
    // A flag of the game state the row waits for, cleared after its step: the pot is dragged
    // twice, onto the stove while p1 and over the plate while p2. Null: always.
    bool GameManager::*flag = nullptr;
    std::string flagName;
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;  // the zone, world units, every edge outside
    plat::Vec2 snap;                // local position after the drop (z 0)
    int sortingAfterDrop = 0;
    // The grab.
    plat::Vec2 pressArrow;          // where the hint arrow goes, world
    bool pauseOnPress = true;       // the object's tweens (its wobble too) freeze while it is held
    std::string extraArrow;         // hidden on the grab, shown on a release; empty: none
    std::vector<DropAct> onPress;
    // A release outside the zone.
    bool resumeOnRelease = true;
    std::vector<DropAct> onRelease;
    // The drop.
    unsigned removes = 0;           // Removes flags
    StopOwnTweens stopTweens = StopOwnTweens::No;
    std::string parentBeforeSnap;   // the object becomes a child of this one before the snap
    std::vector<DropAct> feedback;
    std::vector<std::string> alsoHidden;  // arrows hidden at the drop besides "Arrow"
    std::vector<DropAct> afterArrows;
    std::string controller;         // the object whose controller takes the step (the table's own when not given)
    std::string step;

    std::string objectName(int bagsCounter) const;
    // The row answers now: its flag, if it has one, is up.
    bool open() const { return !flag || GameManager::Instance().*flag; }
    bool inside(plat::Vec3 p) const { return p.x > xMin && p.y > yMin && p.x < xMax && p.y < yMax; }
};

// One table of a scene, as its file lists it.
class DropZones : public plat::Behaviour<DropZones> {
public:
    static constexpr const char* kType = "DropZones";
    // The drop-zone drag that takes these rows: the shared one, or any registered drag of
    // the same kind with a table of its own, named by its registered type.
    std::string drag = "ItemsThrowDrag";
    std::vector<DropRow> rows;

    // Its rows as the file lists them, each checked when the scene has loaded; `drag` takes
    // any registered drop-zone drag.
    static void bind(plat::TypeBuilder<DropZones>& t);
};

// Every row of the scene's tables for `drag` whose object is called `objectName` now (with the
// bag counter as it is), in table order.
std::vector<const DropRow*> dropRowsFor(plat::World& w, std::string_view drag, std::string_view objectName);

}  // namespace game
