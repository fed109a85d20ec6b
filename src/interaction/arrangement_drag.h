#pragma once
// Arrangement drags: the child carries an item onto its silhouette ("item3" onto "item3a").
// When the item comes within 0.4 of the silhouette's centre on both axes it is consumed:
// the silhouette turns opaque, the item goes, a shared counter in the game state goes up and
// at given counts the scene's controller is called. Let go earlier and it jumps back home.
//
// The suitcase, the waiting hall, the burger, the sandwich and the pasta items all use this
// one drag; what differs between them is data: the scene file of each scene holds the
// profile of the member it uses, as an `Arrangement` component (see docs/scene-format.md).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interaction/offer.h"
#include "platform/data/registry.h"
#include "platform/scene/world.h"
#include "state/game_manager.h"

namespace plat {
class SpriteRenderer;
}

namespace game {

// One thing a placement does.
struct PlacementAct {
    enum Kind {
        Sound,      // play the sound of `a`
        Particles,  // start the particles of `a`
        Cue,        // sound `a`, then sound "task", then particles `b`
        Step,       // the step `a` on the member's controller object
        Log,        // the debug log line `a`
    };
    Kind kind = Sound;
    std::string a;
    std::string b;
};

// What happens when the counter reaches `count`, in order.
struct CountRule {
    int count;
    std::vector<PlacementAct> acts;
};

// Everything that tells the members apart.
struct ArrangementProfile {
    std::string type;                        // the member's type name
    int GameManager::*counter = nullptr;     // the placements of the scene
    bool resetAtStart = false;               // each item's drag sets the counter to 0 when it starts
    bool hideArrow1OnDown = false;           // "Arrow1" on pointer down / up / placement
    bool showArrow1OnUp = false;
    bool hideArrow1OnPlace = false;
    std::vector<PlacementAct> everyPlacement;  // before the counter goes up
    std::string controller;                  // the object whose controller the count rules call
    std::vector<CountRule> counts;
    int GameManager::*logged = nullptr;      // printed after the count rules; null: no line
};

// A scene's profile of one member, as its file gives it.
class Arrangement : public plat::Behaviour<Arrangement> {
public:
    static constexpr const char* kType = "Arrangement";
    ArrangementProfile profile;

    // The whole profile at once; its controller and steps checked when the scene has loaded.
    static void bind(plat::TypeBuilder<Arrangement>& t);
};

// The drag itself, shared by all members.
class ArrangementDrag : public plat::Component, public Offering {
public:
    plat::Vec3 offset{};  // item position minus the pointer's world point at pointer down
    plat::Vec3 pos{};     // home: where the item was when the drag started
    int sortOrder = 0;    // the item's sorting order when the drag started
    std::function<void()> ActionDownEvent, ActionMoveEvent, ActionUpEvent;

    // The placement test of an item against its silhouette (both by name); places the item
    // when it is strictly within 0.4 of the silhouette's centre on both axes.
    void place_sprites(const std::string& first_object, const std::string& second_object);
    // Places and bobs the hint arrow "Arrow" at world (pX, pY).
    void downArrow(float pX, float pY);

    // The scene's profile of this member; null until the drag starts, or when the scene has none.
    const ArrangementProfile* profile() const { return profile_; }
    bool placed() const { return placed_; }

    void Start() override;
    void OnPointerDown() override;
    void OnPointerDrag() override;
    void OnPointerUp() override;

    // Carried onto its silhouette.
    bool offer(Offer& out) const override;

protected:
    ArrangementDrag() = default;

private:
    plat::SpriteRenderer* itemSprite() const;
    void run(const std::vector<PlacementAct>& acts);

    const ArrangementProfile* profile_ = nullptr;
    bool held_ = false;  // this drag took the press (a drag attached mid-hold waits for the next one)
    bool placed_ = false;
};

// A member: its type name and its profile.
template <class Member>
class ArrangementMember : public ArrangementDrag {
public:
    std::string_view typeName() const override { return Member::kType; }
    // A copied item gets a fresh drag, which takes its own home when it starts.
    plat::Component* cloneFor(plat::GameObject&) const override { return new Member(); }

protected:
    ArrangementMember() = default;
};

// The suitcase of the packing level.
class PackingDrag final : public ArrangementMember<PackingDrag> {
public:
    static constexpr const char* kType = "PackingDrag";
};

// The waiting hall's items.
class WaitingAd final : public ArrangementMember<WaitingAd> {
public:
    static constexpr const char* kType = "WaitingAd";
};

// The burger decoration's toppings.
class ItemOfBurger final : public ArrangementMember<ItemOfBurger> {
public:
    static constexpr const char* kType = "ItemOfBurger";
};

// The sandwich decoration's toppings.
class ItemsOfSandwich final : public ArrangementMember<ItemsOfSandwich> {
public:
    static constexpr const char* kType = "ItemsOfSandwich";
};

// Items put with a scene that count on the burger's counter.
class PastaItemsD final : public ArrangementMember<PastaItemsD> {
public:
    static constexpr const char* kType = "PastaItemsD";
};

}  // namespace game
