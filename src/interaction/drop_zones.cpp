/*
 * Reads drop-zone tables from a scene's JSON, refuses a bad one with a message that says where it
 * is, and finds the rows for a drag at play time. Loading has two stages: the field readers turn
 * JSON into rows and check what a row shows on its own, then the bound check looks up the objects
 * and the step each row names. Code after a ctx.fail counts on it not returning. dropRowsFor hands
 * out pointers into the loaded tables, so those must stay put while a drag uses them.
 */
#include "interaction/drop_zones.h"

#include <sstream>

#include <nlohmann/json.hpp>

#include "interaction/drop_zone_drag.h"
#include "interaction/kit.h"

namespace game {

namespace {

using D = DropAct;
using json = nlohmann::json;
using Place = plat::LoadContext::Place;

// Streams the float instead of using std::to_string, so a message says 1.5 and not 1.500000.
std::string number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Ties a JSON key to its act. takesTo only allows the "to" field, and the switch in readAct is
// what reads it; takesTime both allows and demands "time". A new act therefore needs an entry here
// and, if it has a "to", a case there.
struct ActKind {
    const char* key;
    D::Kind kind;
    bool takesTo, takesTime;
};

constexpr ActKind kActs[] = {
    {"sound", D::Sound, false, false},         {"stopSound", D::StopSound, false, false},
    {"particles", D::Particles, false, false}, {"stopParticles", D::StopParticles, false, false},
    {"frame", D::Frame, true, false},          {"show", D::Show, false, false},
    {"hide", D::Hide, false, false},           {"order", D::Order, true, false},
    {"scale", D::Scale, true, true},           {"rotate", D::Rotate, true, true},
    {"animate", D::Animate, false, false},     {"detach", D::Detach, false, false},
};

// One act: {"sound": N}, {"frame": N, "to": F}, {"order": N, "to": 6},
// {"scale": N, "to": [x, y], "time": T}, {"rotate": N, "to": DEGREES, "time": T}, ...
DropAct readAct(const json& v, plat::LoadContext& ctx) {
    if (!v.is_object()) ctx.fail("an act is an object such as {\"sound\": \"task\"}");
    DropAct a;
    const ActKind* kind = nullptr;
    // The loop runs on after a match so that a second act key is caught: {"show": "A", "hide":
    // "B"} fails instead of quietly doing just one of them.
    for (const ActKind& k : kActs)
        if (v.contains(k.key)) {
            if (kind) ctx.fail(std::string("an act does one thing: \"") + kind->key + "\" and \"" + k.key + "\"");
            kind = &k;
            a.kind = k.kind;
        }
    if (!kind)
        ctx.fail("an act needs one of sound, stopSound, particles, stopParticles, frame, show, hide, order, scale, rotate, animate, detach");
    // Unknown fields are refused, so a misspelt or misplaced one cannot go unnoticed: {"sound":
    // "A", "time": 1} fails because sound takes no time.
    for (auto& [key, val] : v.items()) {
        if (key == kind->key || (key == "to" && kind->takesTo) || (key == "time" && kind->takesTime)) continue;
        ctx.fail(std::string("\"") + kind->key + "\" has no field \"" + key + "\"");
    }
    auto need = [&](const char* key) -> const json& {
        if (!v.contains(key)) ctx.fail(std::string("\"") + kind->key + "\" needs \"" + key + "\"");
        return v[key];
    };
    // For animate the value is an animator state, not an object, so it goes into text. name stays
    // empty, which lets needObjects pass over the act.
    if (a.kind == D::Animate) a.text = plat::readString(v[kind->key], ctx, kind->key);
    else a.name = plat::readString(v[kind->key], ctx, kind->key);
    switch (a.kind) {
        case D::Frame: a.text = plat::readString(need("to"), ctx, "to"); break;
        case D::Order: a.n = plat::readInt(need("to"), ctx, "to"); break;
        case D::Scale: {
            plat::Vec2 to = plat::readVec2(need("to"), ctx, "to");
            a.x = to.x;
            a.y = to.y;
            break;
        }
        case D::Rotate: a.x = plat::readFloat(need("to"), ctx, "to"); break;
        default: break;
    }
    if (kind->takesTime) {
        a.time = plat::readFloat(need("time"), ctx, "time");
        if (a.time < 0) ctx.fail("time: not below 0");
    }
    return a;
}

std::vector<DropAct> readActs(const json& v, plat::LoadContext& ctx) {
    if (!v.is_array()) ctx.fail("expected a list of acts");
    std::vector<DropAct> acts;
    for (size_t i = 0; i < v.size(); ++i) {
        Place at(ctx, "[" + std::to_string(i) + "]");
        acts.push_back(readAct(v[i], ctx));
    }
    return acts;
}

std::vector<std::string> readNames(const json& v, plat::LoadContext& ctx, const std::string& what) {
    if (!v.is_array()) ctx.fail("expected a list of names");
    std::vector<std::string> names;
    for (auto& e : v) names.push_back(plat::readString(e, ctx, what));
    return names;
}

DropRow readRow(const json& v, plat::LoadContext& ctx) {
    if (!v.is_object()) ctx.fail("a row is a JSON object");
    DropRow r;
    static const char* required[] = {"name", "xMin", "xMax", "yMin", "yMax", "snap", "sortingAfterDrop", "pressArrow", "step"};
    for (const char* k : required)
        if (!v.contains(k)) ctx.fail(std::string("the row has no \"") + k + "\"");
    // nlohmann::json goes through an object's keys in sorted order, not file order, so no branch
    // may count on another field having been read. Checks that compare fields wait until after the
    // loop.
    for (auto& [k, val] : v.items()) {
        Place at(ctx, k);
        if (k == "number") r.number = plat::readInt(val, ctx, k);
        else if (k == "name") r.name = plat::readString(val, ctx, k);
        else if (k == "plusBagsCounter") r.plusBagsCounter = plat::readBool(val, ctx, k);
        else if (k == "flag") {
            r.flagName = plat::readString(val, ctx, k);
            r.flag = GameManager::flagNamed(r.flagName);
            // A null flag means a row that is always open, so an unknown name has to fail here;
            // otherwise the row would answer at every moment.
            if (!r.flag) ctx.fail("\"" + r.flagName + "\" is not one of " + GameManager::kFlagNames);
        } else if (k == "xMin") r.xMin = plat::readFloat(val, ctx, k);
        else if (k == "xMax") r.xMax = plat::readFloat(val, ctx, k);
        else if (k == "yMin") r.yMin = plat::readFloat(val, ctx, k);
        else if (k == "yMax") r.yMax = plat::readFloat(val, ctx, k);
        else if (k == "snap") r.snap = plat::readVec2(val, ctx, k);
        else if (k == "sortingAfterDrop") r.sortingAfterDrop = plat::readInt(val, ctx, k);
        else if (k == "pressArrow") r.pressArrow = plat::readVec2(val, ctx, k);
        else if (k == "pauseOnPress") r.pauseOnPress = plat::readBool(val, ctx, k);
        else if (k == "extraArrow") r.extraArrow = plat::readString(val, ctx, k);
        else if (k == "onPress") r.onPress = readActs(val, ctx);
        else if (k == "resumeOnRelease") r.resumeOnRelease = plat::readBool(val, ctx, k);
        else if (k == "onRelease") r.onRelease = readActs(val, ctx);
        else if (k == "removes") {
            if (!val.is_array()) ctx.fail("expected a list of \"wobble\", \"pulse\", \"collider\"");
            // Each name sets one bit, so order and repeats make no difference: "wobble" and
            // "collider" give 1 | 4 = 5.
            for (auto& e : val) {
                std::string what = plat::readString(e, ctx, k);
                if (what == "wobble") r.removes |= kWobble;
                else if (what == "pulse") r.removes |= kPulse;
                else if (what == "collider") r.removes |= kCollider;
                else ctx.fail("\"" + what + "\" is not one of wobble, pulse, collider");
            }
        } else if (k == "stopTweens") {
            std::string what = plat::readString(val, ctx, k);
            if (what == "no") r.stopTweens = StopOwnTweens::No;
            else if (what == "afterRemovals") r.stopTweens = StopOwnTweens::AfterRemovals;
            else if (what == "beforeRemovals") r.stopTweens = StopOwnTweens::BeforeRemovals;
            else ctx.fail("\"" + what + "\" is not one of no, afterRemovals, beforeRemovals");
        } else if (k == "parentBeforeSnap") r.parentBeforeSnap = plat::readString(val, ctx, k);
        else if (k == "feedback") r.feedback = readActs(val, ctx);
        else if (k == "alsoHidden") r.alsoHidden = readNames(val, ctx, k);
        else if (k == "afterArrows") r.afterArrows = readActs(val, ctx);
        else if (k == "controller") r.controller = plat::readString(val, ctx, k);
        else if (k == "step") r.step = plat::readString(val, ctx, k);
        else ctx.fail("a row has no field \"" + k + "\"");
    }
    if (r.name.empty()) ctx.fail("the row's name is empty");
    // A zone drawn backwards holds no point: nothing could ever drop there.
    if (!(r.xMin < r.xMax)) ctx.fail("the zone is empty: xMin " + number(r.xMin) + " is not below xMax " + number(r.xMax));
    // inside() leaves the edges out, so equal limits are refused too: with yMin 2 and yMax 2 no y
    // lies between.
    if (!(r.yMin < r.yMax)) ctx.fail("the zone is empty: yMin " + number(r.yMin) + " is not below yMax " + number(r.yMax));
    return r;
}

// Two rows of one table for the same object must wait for different flags.
void refuseSecondRow(const DropZones& z, const DropRow& r, plat::LoadContext& ctx) {
    // A row without a flag is open at all times, so it clashes with any other row for the object,
    // flagged or not; rows waiting for p1 and p2 pass. r must not be in z.rows yet, or it would
    // clash with itself.
    for (const DropRow& o : z.rows)
        if (o.name == r.name && o.plusBagsCounter == r.plusBagsCounter && (o.flag == r.flag || !o.flag || !r.flag))
            ctx.fail("a second row for \"" + r.name + "\"" + (r.flag ? " with " + r.flagName : "") +
                     " (one row per object and flag)");
}

// An empty name passes, since it stands for an optional field left out or an act that names no
// object.
void needObject(plat::LoadContext& ctx, const std::string& name, const char* what) {
    if (!name.empty() && !ctx.object(name)) ctx.fail(std::string(what) + ": no object \"" + name + "\" in the scene");
}

void needObjects(plat::LoadContext& ctx, const std::vector<DropAct>& acts, const char* what) {
    for (const DropAct& a : acts) needObject(ctx, a.name, what);
}

// Every object a row names is in the scene, and its controller answers its step.
void checkRow(DropRow& r, const std::string& table, plat::LoadContext& ctx) {
    // A prefix alone is not the object's name, and the full one depends on a counter that changes
    // during play, so such a row is not looked up at load.
    if (!r.plusBagsCounter) needObject(ctx, r.name, "name");
    needObject(ctx, r.extraArrow, "extraArrow");
    needObject(ctx, r.parentBeforeSnap, "parentBeforeSnap");
    for (const std::string& a : r.alsoHidden) needObject(ctx, a, "alsoHidden");
    needObjects(ctx, r.onPress, "onPress");
    needObjects(ctx, r.onRelease, "onRelease");
    needObjects(ctx, r.feedback, "feedback");
    needObjects(ctx, r.afterArrows, "afterArrows");
    // The default goes in before requireStep, which needs the final controller, and it stays in
    // the row afterwards.
    if (r.controller.empty()) r.controller = table;
    plat::requireStep(ctx, r.controller, r.step, "controller and step");
}

// A registered type takes a table when what it makes is a drop-zone drag.
bool isDragType(const plat::ComponentType& t) {
    // The class behind a type is found by making an instance and casting it; the unique_ptr then
    // drops it. checkDrag may do this for every registered type, so making one must work without a
    // game object.
    std::unique_ptr<plat::Component> c = t.make();
    return dynamic_cast<ItemsThrowDrag*>(c.get()) != nullptr;
}

// The drag must be a registered type of the drop-zone kind; the message lists those there are.
void checkDrag(const std::string& drag, plat::LoadContext& ctx) {
    const plat::Registry* reg = ctx.registry();
    // Without a registry there is nothing to compare with, and the name is accepted as it is.
    if (!reg) return;
    if (const plat::ComponentType* t = reg->find(drag); t && isDragType(*t)) return;
    std::string known;
    for (const std::string& n : reg->names())
        if (const plat::ComponentType* t = reg->find(n); t && isDragType(*t)) known += (known.empty() ? "" : ", ") + n;
    ctx.fail("\"" + drag + "\" is not one of the drop-zone drags: " + known);
}

}  // namespace

std::string DropRow::objectName(int bagsCounter) const {
    return plusBagsCounter ? named(name, bagsCounter) : name;
}

// Compares names as they are with the current counter and leaves open() to the caller, so rows
// whose flag is down are returned too. The pointers lead into each DropZones::rows: adding rows or
// destroying the component makes them dangle.
std::vector<const DropRow*> dropRowsFor(plat::World& w, std::string_view drag, std::string_view objectName) {
    const int counter = GameManager::Instance().BagsCounter;
    std::vector<const DropRow*> found;
    w.forEachObject([&](plat::GameObject& o) {
        for (auto& c : o.components())
            if (auto* zones = dynamic_cast<DropZones*>(c.get()); zones && !zones->destroyed() && zones->drag == drag)
                for (const DropRow& r : zones->rows)
                    if (r.objectName(counter) == objectName) found.push_back(&r);
    });
    return found;
}

void DropZones::bind(plat::TypeBuilder<DropZones>& t) {
    t.custom("drag",
             [](DropZones& z, const json& v, plat::LoadContext& ctx) {
                 z.drag = plat::readString(v, ctx, "drag");
                 checkDrag(z.drag, ctx);
             })
        .custom("rows",
                [](DropZones& z, const json& v, plat::LoadContext& ctx) {
                    if (!v.is_array()) ctx.fail("expected a list of rows");
                    for (size_t i = 0; i < v.size(); ++i) {
                        std::string label = "[" + std::to_string(i) + "]";
                        // The label is made before readRow has checked the row, so each step
                        // towards the name is tested first; a row that is no object is still
                        // reported by its index.
                        if (v[i].is_object() && v[i].contains("name") && v[i]["name"].is_string())
                            label += " \"" + v[i]["name"].get<std::string>() + "\"";
                        Place at(ctx, label);
                        DropRow r = readRow(v[i], ctx);
                        refuseSecondRow(z, r, ctx);
                        z.rows.push_back(std::move(r));
                    }
                })
        .check([](DropZones& z, plat::LoadContext& ctx) {
            Place at(ctx, "rows");
            // Runs over finished rows, when objects listed later in the scene file exist as well;
            // the name of this table's object serves as the default controller.
            for (size_t i = 0; i < z.rows.size(); ++i) {
                Place row(ctx, "[" + std::to_string(i) + "] \"" + z.rows[i].name + "\"");
                checkRow(z.rows[i], z.gameObject().name(), ctx);
            }
        });
}

}  // namespace game
