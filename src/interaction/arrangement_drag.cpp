/*
 * Reads arrangement profiles from JSON and runs the drag that obeys them. While a scene loads,
 * bind fills an Arrangement's profile, rejecting unknown fields and counters, then checks that the
 * controller and its steps exist. In play, Start looks up the profile for the drag's own type
 * name, and without one a press is ignored. Every move runs the placement test, so an item is
 * consumed in mid-drag and not on release. Placing raises a GameManager counter through a member
 * pointer and runs the acts listed for the new count.
 */
#include "interaction/arrangement_drag.h"

#include <nlohmann/json.hpp>

#include "interaction/kit.h"
#include "platform/services/device.h"
#include "platform/view/sprite.h"

namespace game {

namespace {

using A = PlacementAct;
using json = nlohmann::json;

// How close an item must come to its silhouette's centre, on each axis.
constexpr float kReach = 0.4f;

// The number is appended directly, so the trailing spaces are the only gap before it.
const char* const kCounterLine = " Arrangments Number Counter 2 =  ";

// {"sound": N}, {"particles": N}, {"cue": N, "particles": P}, {"step": S}, {"log": T}
PlacementAct readAct(const json& v, plat::LoadContext& ctx) {
    // The reading below counts on ctx.fail not returning: indexing a const json object with a key
    // it lacks is undefined behaviour.
    if (!v.is_object()) ctx.fail("an act is an object such as {\"step\": \"BagClose\"}");
    for (auto& [k, val] : v.items())
        if (k != "sound" && k != "particles" && k != "cue" && k != "step" && k != "log")
            ctx.fail("an act has no field \"" + k + "\"");
    PlacementAct act;
    // Cue is handled first because it is the one act with two keys; everything after it may insist
    // on exactly one. {"cue": "ding", "particles": "stars"} gives a = "ding" and b = "stars".
    if (v.contains("cue")) {
        if (v.size() != 2 || !v.contains("particles")) ctx.fail("a cue is {\"cue\": sound, \"particles\": name}");
        act.kind = A::Cue;
        act.a = plat::readString(v["cue"], ctx, "cue");
        act.b = plat::readString(v["particles"], ctx, "particles");
        return act;
    }
    // Also turns away an empty object, which would have no first key to read below.
    if (v.size() != 1) ctx.fail("an act does one thing");
    const std::string key = v.begin().key();
    const json& val = v.begin().value();
    // Log is the fallback, which is right only because the field list above has refused other keys
    // and a cue has already returned. A new kind must be added in both places, or it would load as
    // a Log.
    act.kind = key == "sound" ? A::Sound : key == "particles" ? A::Particles : key == "step" ? A::Step : A::Log;
    act.a = plat::readString(val, ctx, key);
    return act;
}

std::vector<PlacementAct> readActs(const json& v, plat::LoadContext& ctx) {
    if (!v.is_array()) ctx.fail("expected a list of acts");
    std::vector<PlacementAct> acts;
    for (size_t i = 0; i < v.size(); ++i) {
        plat::LoadContext::Place at(ctx, "[" + std::to_string(i) + "]");
        acts.push_back(readAct(v[i], ctx));
    }
    return acts;
}

// Turns a counter's name into a pointer to a GameManager member, so the profile stores which
// counter to use and not its value. An unknown name fails at load and not at the first placement.
int GameManager::*readCounter(const json& v, plat::LoadContext& ctx, const std::string& what) {
    const std::string name = plat::readString(v, ctx, what);
    int GameManager::*c = GameManager::counterNamed(name);
    if (!c) ctx.fail("\"" + name + "\" is not a counter of the game state");
    return c;
}

void readProfile(ArrangementProfile& p, const json& v, plat::LoadContext& ctx) {
    // The loop below sees only keys that are present, so missing ones have to be caught here.
    for (const char* k : {"member", "counter", "controller"})
        if (!v.contains(k)) ctx.fail(std::string("the profile has no \"") + k + "\"");
    for (auto& [k, val] : v.items()) {
        // These two keys are let through unread; without this line the final else would reject
        // them.
        if (k == "type" || k == "enabled") continue;
        plat::LoadContext::Place at(ctx, k);
        if (k == "member") p.type = plat::readString(val, ctx, k);
        else if (k == "counter") p.counter = readCounter(val, ctx, k);
        else if (k == "resetAtStart") p.resetAtStart = plat::readBool(val, ctx, k);
        else if (k == "hideArrow1OnDown") p.hideArrow1OnDown = plat::readBool(val, ctx, k);
        else if (k == "showArrow1OnUp") p.showArrow1OnUp = plat::readBool(val, ctx, k);
        else if (k == "hideArrow1OnPlace") p.hideArrow1OnPlace = plat::readBool(val, ctx, k);
        else if (k == "everyPlacement") p.everyPlacement = readActs(val, ctx);
        else if (k == "controller") p.controller = plat::readString(val, ctx, k);
        else if (k == "counts") {
            if (!val.is_array()) ctx.fail("expected a list of {\"count\": n, \"acts\": [...]}");
            // Rules keep the order of the file and equal counts are not merged, so two rows for
            // count 3 both run, the first one first.
            for (size_t i = 0; i < val.size(); ++i) {
                plat::LoadContext::Place row(ctx, "[" + std::to_string(i) + "]");
                const json& r = val[i];
                if (!r.is_object() || !r.contains("count") || !r.contains("acts") || r.size() != 2)
                    ctx.fail("expected {\"count\": n, \"acts\": [...]}");
                CountRule rule;
                rule.count = plat::readInt(r["count"], ctx, "count");
                plat::LoadContext::Place acts(ctx, "acts");
                rule.acts = readActs(r["acts"], ctx);
                p.counts.push_back(std::move(rule));
            }
        } else if (k == "logged") p.logged = val.is_null() ? nullptr : readCounter(val, ctx, k);
        else ctx.fail("an arrangement profile has no field \"" + k + "\"");
    }
}

// Only Step acts are checked, against the profile's controller. A wrong sound or particle name
// passes through here unnoticed.
void checkActs(const ArrangementProfile& p, const std::vector<PlacementAct>& acts, plat::LoadContext& ctx) {
    for (const PlacementAct& a : acts)
        if (a.kind == A::Step) plat::requireStep(ctx, p.controller, a.a, "controller and step");
}

}  // namespace

void Arrangement::bind(plat::TypeBuilder<Arrangement>& t) {
    t.whole([](Arrangement& a, const json& v, plat::LoadContext& ctx) { readProfile(a.profile, v, ctx); })
        .check([](Arrangement& a, plat::LoadContext& ctx) {
            // The controller is looked up before the acts, since each step is then checked on that
            // object.
            if (!ctx.object(a.profile.controller))
                ctx.fail("controller: no object \"" + a.profile.controller + "\" in the scene");
            checkActs(a.profile, a.profile.everyPlacement, ctx);
            for (const CountRule& r : a.profile.counts) checkActs(a.profile, r.acts, ctx);
        });
}

// Returns null after a warning when the item has no sprite, so callers must test the result.
plat::SpriteRenderer* ArrangementDrag::itemSprite() const {
    auto* s = gameObject().getComponent<plat::SpriteRenderer>();
    if (!s) world().log().warning("\"" + gameObject().name() + "\" has no sprite for its drag");
    return s;
}

void ArrangementDrag::downArrow(float pX, float pY) { game::downArrow(world(), pX, pY); }

// Offers nothing before Start has found a profile, while the item is held, once it is placed, or
// when it can't be touched or has no silhouette. `out` is written only when the result is true.
bool ArrangementDrag::offer(Offer& out) const {
    if (!profile_ || placed_ || held_ || !touchable(gameObject())) return false;
    plat::GameObject* slot = world().find(gameObject().name() + "a");
    if (!slot) return false;
    out.kind = Offer::Drag;
    out.from = gameObject().position();
    out.to = slot->position();
    out.what = "drag " + gameObject().name() + " onto " + slot->name();
    return true;
}

// Searches the components of every object and doesn't stop at a match, so if two profiles name the
// same type the last one visited wins. profile_ points into that Arrangement component, which
// therefore has to outlive the drag.
void ArrangementDrag::Start() {
    const std::string_view type = typeName();
    world().forEachObject([&](plat::GameObject& o) {
        for (auto& c : o.components())
            if (auto* a = dynamic_cast<Arrangement*>(c.get()); a && !a->destroyed() && a->profile.type == type)
                profile_ = &a->profile;
    });
    if (!profile_) {
        world().log().warning("\"" + gameObject().name() + "\": this scene has no arrangement profile for " + std::string(type));
        return;
    }
    // Runs in each item's Start, so an item that starts later, such as a copy made during play,
    // also zeroes the placements counted so far.
    if (profile_->resetAtStart) GameManager::Instance().*profile_->counter = 0;
    pos = gameObject().position();
    if (auto* s = itemSprite()) sortOrder = s->sortingOrder;
}

void ArrangementDrag::OnPointerDown() {
    if (!profile_) return;
    plat::World& w = world();
    plat::GameObject& item = gameObject();
    held_ = true;
    // Keeps the grabbed spot under the finger: an item at x = 2 pressed at x = 1.5 gets an offset
    // of 0.5, which each move adds back. Without it the item's centre would jump to the pointer.
    offset = item.position() - w.screenToWorld(w.pointerScreen());
    tint(w, item.name() + "a", {1, 1, 1, 0.5f});
    // A tween left running could move the item against the finger; a release without placement
    // resumes it.
    w.tweens().pause(item);
    if (auto* s = itemSprite()) s->sortingOrder = 200;
    sound(w, "click");
    if (profile_->hideArrow1OnDown) hide(w, "Arrow1");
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
    if (!profile_) return;
    plat::World& w = world();
    plat::GameObject* item = obj(w, first_object);
    plat::GameObject* slot = obj(w, second_object);
    if (!item || !slot) return;
    const plat::Vec3 a = item->position(), s = slot->position();
    // The zone is an open square and not a circle. With the silhouette at x = 2, x must lie
    // between 1.6 and 2.4, and exactly 2.4 misses. An item off by 0.39 on both axes is placed,
    // though its centre is about 0.55 away.
    const bool within = a.x > s.x - kReach && a.x < s.x + kReach && a.y > s.y - kReach && a.y < s.y + kReach;
    if (!within) return;

    // The names may be those of another item, and then this drag must not count as placed.
    if (item == &gameObject()) placed_ = true;
    hide(w, first_object);
    show(w, second_object);
    run(profile_->everyPlacement);
    if (profile_->hideArrow1OnPlace) hide(w, "Arrow1");

    int& counter = GameManager::Instance().*profile_->counter;
    counter += 1;
    // A copy, because a step called by one rule may change the counter; the remaining rules are
    // still compared with the count this placement reached.
    const int reached = counter;
    for (const CountRule& rule : profile_->counts)
        if (rule.count == reached) run(rule.acts);
    // Read afresh after the rules, so the line shows any change they made. It may be a different
    // counter from the one just raised.
    if (profile_->logged) w.log().debug(kCounterLine + std::to_string(GameManager::Instance().*profile_->logged));

    // Gone at the end of the frame; drawn under everything until then.
    if (auto* sp = item->getComponent<plat::SpriteRenderer>()) sp->sortingOrder = 0;
    w.destroy(*item);
    hide(w, "Arrow");
}

// Needs a profile, since a Step act reads the controller's name from it; place_sprites has checked
// that before it calls.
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
                if (plat::GameObject* c = obj(w, profile_->controller)) w.callStep(*c, act.a);
                break;
            case A::Log: w.log().debug(act.a); break;
        }
    }
}

void ArrangementDrag::OnPointerUp() {
    // A placed item must stop here: going on would tint the silhouette that was just shown back to
    // fully clear and send the item home.
    if (!held_ || placed_ || !profile_) return;
    held_ = false;
    plat::World& w = world();
    plat::GameObject& item = gameObject();
    w.device().setCursorVisible(true);
    tint(w, item.name() + "a", {1, 1, 1, 0});
    w.tweens().resume(item);
    if (auto* s = itemSprite()) s->sortingOrder = sortOrder;
    item.setPosition(pos);
    if (profile_->showArrow1OnUp) show(w, "Arrow1");
    if (ActionUpEvent) ActionUpEvent();
}

}  // namespace game
