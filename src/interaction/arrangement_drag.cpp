#include "interaction/arrangement_drag.h"

#include <cstdlib>
#include <iostream>

#include "interaction/kit.h"
#include "platform/services/device.h"
#include "platform/view/sprite.h"

namespace game {

namespace {

using A = PlacementAct;
constexpr A step(const char* s) { return {A::Step, s}; }
constexpr A cue(const char* sound, const char* particles) { return {A::Cue, sound, particles}; }
constexpr A logLine(const char* s) { return {A::Log, s}; }

// How close an item must come to its silhouette's centre, on each axis.
constexpr float kReach = 0.4f;

const char* const kCounterLine = " Arrangments Number Counter 2 =  ";

}  // namespace

// The members, side by side.
const std::vector<ArrangementProfile>& arrangementProfiles() {
    static const std::vector<ArrangementProfile> table{
        {
            .type = "PackingDrag",
            .counter = &GameManager::ObjectsCounter2,
            .resetAtStart = true,
            .hideArrow1OnDown = false, .showArrow1OnUp = false, .hideArrow1OnPlace = false,
            .everyPlacement = {{A::Sound, "task"}, {A::Particles, "Particle1"}},
            .controller = "Packing",
            .counts = {{12, {step("BagClose")}}},
            .logged = &GameManager::ObjectsCounter2,
        },
        {
            .type = "WaitingAd",
            .counter = &GameManager::itemsCounter22,
            .resetAtStart = false,
            .hideArrow1OnDown = true, .showArrow1OnUp = false, .hideArrow1OnPlace = true,
            .everyPlacement = {},
            .controller = "WaitingHall",
            .counts = {{1, {step("Adjust"), cue("task2", "Particle2")}},
                       {2, {step("Item1Come"), cue("task3", "Particle3")}},
                       {3, {step("Item2Come"), cue("task4", "Particle4")}},
                       {4, {step("NextCome"), cue("task1", "Particle1")}}},
            .logged = &GameManager::itemsCounter22,
        },
        {
            .type = "ItemOfBurger",
            .counter = &GameManager::itemsCounter2,
            .resetAtStart = false,
            .hideArrow1OnDown = true, .showArrow1OnUp = false, .hideArrow1OnPlace = true,
            .everyPlacement = {},
            .controller = "BurgerDecoration",
            .counts = {{1, {cue("task1", "Particle1"), step("PlateOut")}},
                       {4, {step("PlateOut"), cue("task2", "Particle2")}},
                       {7, {step("PlateOut"), cue("task3", "Particle3")}},
                       {8, {step("PlateOut"), cue("task4", "Particle4")}},
                       {9, {cue("task1", "Particle1"), step("NextCome"), logLine("burger is ready")}}},
            // It prints the packing counter, not its own.
            .logged = &GameManager::ObjectsCounter2,
        },
        {
            .type = "ItemsOfSandwich",
            .counter = &GameManager::ItemssCount2,
            .resetAtStart = false,
            .hideArrow1OnDown = true, .showArrow1OnUp = true, .hideArrow1OnPlace = true,
            .everyPlacement = {},
            .controller = "SandwichDec",
            .counts = {{1, {step("PlateOut"), cue("task2", "Particle2")}},
                       {2, {step("PlateOut"), cue("task3", "Particle3")}},
                       {3, {step("PlateOut"), cue("task1", "Particle1")}},
                       {4, {step("PlateOut"), cue("task4", "Particle4")}},
                       {5, {step("PlateOut"), cue("task2", "Particle2")}},
                       {6, {cue("task3", "Particle3"), step("GridOut"), logLine("SAndwich is ready")}}},
            .logged = nullptr,
        },
        {
            .type = "PastaItemsD",
            .counter = &GameManager::itemsCounter2,
            .resetAtStart = true,
            .hideArrow1OnDown = true, .showArrow1OnUp = true, .hideArrow1OnPlace = true,
            .everyPlacement = {},
            .controller = "BurgerDecoration",
            .counts = {{1, {step("PlateOut")}},
                       {4, {step("PlateOut")}},
                       {7, {step("PlateOut")}},
                       {8, {step("PlateOut")}},
                       {10, {logLine("burger is ready")}}},
            .logged = &GameManager::ObjectsCounter2,
        },
    };
    return table;
}

const ArrangementProfile& arrangementProfile(std::string_view type) {
    for (const ArrangementProfile& p : arrangementProfiles())
        if (type == p.type) return p;
    std::cerr << "airport-trip: no arrangement profile for " << type << "\n";
    std::abort();  // a member class without its row: a programming fault
}

plat::SpriteRenderer* ArrangementDrag::itemSprite() const {
    auto* s = gameObject().getComponent<plat::SpriteRenderer>();
    if (!s) world().log().warning("\"" + gameObject().name() + "\" has no sprite for its drag");
    return s;
}

void ArrangementDrag::downArrow(float pX, float pY) { game::downArrow(world(), pX, pY); }

void ArrangementDrag::Start() {
    if (profile_.resetAtStart) GameManager::Instance().*profile_.counter = 0;
    pos = gameObject().position();
    if (auto* s = itemSprite()) sortOrder = s->sortingOrder;
}

void ArrangementDrag::OnPointerDown() {
    plat::World& w = world();
    plat::GameObject& item = gameObject();
    held_ = true;
    offset = item.position() - w.screenToWorld(w.pointerScreen());
    tint(w, item.name() + "a", {1, 1, 1, 0.5f});
    w.tweens().pause(item);
    if (auto* s = itemSprite()) s->sortingOrder = 200;
    sound(w, "click");
    if (profile_.hideArrow1OnDown) hide(w, "Arrow1");
    if (ActionDownEvent) ActionDownEvent();
}

void ArrangementDrag::OnPointerDrag() {
    if (!held_) return;
    plat::World& w = world();
    plat::GameObject& item = gameObject();
    plat::Vec3 p = w.screenToWorld(w.pointerScreen()) + offset;
    item.setPosition({p.x, p.y, 0});
    const std::string name = item.name();
    place_sprites(name, name + "a");
    if (ActionMoveEvent) ActionMoveEvent();
}

void ArrangementDrag::place_sprites(const std::string& first_object, const std::string& second_object) {
    plat::World& w = world();
    plat::GameObject* item = obj(w, first_object);
    plat::GameObject* slot = obj(w, second_object);
    if (!item || !slot) return;
    const plat::Vec3 a = item->position(), s = slot->position();
    const bool within = a.x > s.x - kReach && a.x < s.x + kReach && a.y > s.y - kReach && a.y < s.y + kReach;
    if (!within) return;

    if (item == &gameObject()) placed_ = true;
    hide(w, first_object);
    show(w, second_object);
    run(profile_.everyPlacement);
    if (profile_.hideArrow1OnPlace) hide(w, "Arrow1");

    int& counter = GameManager::Instance().*profile_.counter;
    counter += 1;
    const int reached = counter;
    for (const CountRule& rule : profile_.counts)
        if (rule.count == reached) run(rule.acts);
    if (profile_.logged) w.log().debug(kCounterLine + std::to_string(GameManager::Instance().*profile_.logged));

    // Gone at the end of the frame; drawn under everything until then.
    if (auto* sp = item->getComponent<plat::SpriteRenderer>()) sp->sortingOrder = 0;
    w.destroy(*item);
    hide(w, "Arrow");
}

void ArrangementDrag::run(const std::vector<PlacementAct>& acts) {
    plat::World& w = world();
    for (const PlacementAct& act : acts) {
        switch (act.kind) {
            case A::Sound: sound(w, act.a); break;
            case A::Particles: particles(w, act.a); break;
            case A::Cue:
                sound(w, act.a);
                sound(w, "task");
                particles(w, act.b);
                break;
            case A::Step:
                if (plat::GameObject* c = obj(w, profile_.controller)) w.callStep(*c, act.a);
                break;
            case A::Log: w.log().debug(act.a); break;
        }
    }
}

void ArrangementDrag::OnPointerUp() {
    if (!held_ || placed_) return;
    held_ = false;
    plat::World& w = world();
    plat::GameObject& item = gameObject();
    w.device().setCursorVisible(true);
    tint(w, item.name() + "a", {1, 1, 1, 0});
    w.tweens().resume(item);
    if (auto* s = itemSprite()) s->sortingOrder = sortOrder;
    item.setPosition(pos);
    if (profile_.showArrow1OnUp) show(w, "Arrow1");
    if (ActionUpEvent) ActionUpEvent();
}

}  // namespace game
