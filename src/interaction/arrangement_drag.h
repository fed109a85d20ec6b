#pragma once
// Arrangement drags: the child carries an item onto its silhouette ("item3" onto "item3a").
// When the item comes within 0.4 of the silhouette's centre on both axes it is consumed:
// the silhouette turns opaque, the item goes, a shared counter in the game state goes up and
// at given counts the scene's controller is called. Let go earlier and it jumps back home.
//
// The suitcase, the waiting hall, the burger, the sandwich and the pasta items all use this
// one drag; what differs between them is data, a profile per member, looked up by the
// member's type name.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
    Kind kind;
    const char* a;
    const char* b = nullptr;
};

// What happens when the counter reaches `count`, in order.
struct CountRule {
    int count;
    std::vector<PlacementAct> acts;
};

// Everything that tells the members apart.
struct ArrangementProfile {
    const char* type;                // the member's type name
    int GameManager::*counter;       // the placements of the scene
    bool resetAtStart;               // each item's drag sets the counter to 0 when it starts
    bool hideArrow1OnDown;           // "Arrow1" on pointer down / up / placement
    bool showArrow1OnUp;
    bool hideArrow1OnPlace;
    std::vector<PlacementAct> everyPlacement;  // before the counter goes up
    const char* controller;          // the object whose controller the count rules call
    std::vector<CountRule> counts;
    int GameManager::*logged;        // printed after the count rules; null: no line
};

// The profile of a member, by type name; every member has one.
const ArrangementProfile& arrangementProfile(std::string_view type);
const std::vector<ArrangementProfile>& arrangementProfiles();

// The drag itself, shared by all members.
class ArrangementDrag : public plat::Component {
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

    const ArrangementProfile& profile() const { return profile_; }
    bool placed() const { return placed_; }

    void Start() override;
    void OnPointerDown() override;
    void OnPointerDrag() override;
    void OnPointerUp() override;

protected:
    explicit ArrangementDrag(const ArrangementProfile& p) : profile_(p) {}

private:
    plat::SpriteRenderer* itemSprite() const;
    void run(const std::vector<PlacementAct>& acts);

    const ArrangementProfile& profile_;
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
    ArrangementMember() : ArrangementDrag(arrangementProfile(Member::kType)) {}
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
