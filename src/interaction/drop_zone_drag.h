#pragma once
// The drop-zone drag: the child carries one named object into its zone (the item into the
// bin, the passport onto the counter, the meat into the pan, ...). Inside the zone the
// object snaps into place, gives its feedback, loses the drag and calls the scene's next
// step; let go anywhere else and it goes back home.
//
// The zones are data of the scene that uses them (interaction/drop_zones.h): the drag finds
// its rows when it starts, and again when the bag counter that some names carry changes. A
// scene's own drag with a table of its own is a few lines: `DropZoneDragOf<Self>` with a
// `kType`, registered like any component, and a `DropZones` whose `drag` names it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interaction/drop_zones.h"
#include "interaction/offer.h"
#include "platform/data/registry.h"
#include "platform/scene/world.h"

namespace game {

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

    // A copied object gets a fresh drag, which takes its own home when it starts.
    plat::Component* cloneFor(plat::GameObject&) const override { return new ItemsThrowDrag(); }

    // Carried to the middle of its zone.
    bool offer(Offer& out) const override;

protected:
    // What the drag hides arrows with: no colour at all, unless a scene's own drag hides them white.
    plat::Color arrowOff_{0, 0, 0, 0};

private:
    plat::Vec3 pointer() const;
    // The scene's rows for this object's name, looked up again only when the bag counter
    // moved; the ones whose flag is down are skipped where they are used.
    const std::vector<const DropRow*>& rows() const;
    const DropRow* firstOpenRow() const;
    void drop(const DropRow& r);
    void run(const std::vector<DropAct>& acts);
    void setOwnOrder(int order);

    bool held_ = false;  // this drag took the press (one attached mid-hold waits for the next)
    mutable bool looked_ = false;
    mutable int lookedAtCounter_ = 0;
    mutable std::vector<const DropRow*> mine_;
};

// A scene's own drop-zone drag: the same mechanism, with the rows of the `DropZones` whose
// `drag` is Self::kType.
template <class Self>
class DropZoneDragOf : public ItemsThrowDrag {
public:
    std::string_view typeName() const override { return Self::kType; }
    plat::Component* cloneFor(plat::GameObject&) const override { return new Self(); }
};

}  // namespace game
