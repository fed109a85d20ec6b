#include "levels/foodcourt/pasta_drags.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "interaction/effects.h"
#include "interaction/kit.h"
#include "platform/services/device.h"
#include "platform/view/animator.h"
#include "platform/view/sprite.h"
#include "state/game_manager.h"

namespace game {

namespace {

using json = nlohmann::json;
using A = PastaAct;

// The object that carries the controller and both tables.
constexpr const char* kController = "PastaMaking";
constexpr int kHeldOrder = 60;
constexpr float kHeldZ = -2;

bool flagOn(PanFlag f) {
    switch (f) {
        case PanFlag::None: return true;
        case PanFlag::P1: return GameManager::Instance().p1;
        case PanFlag::P2: return GameManager::Instance().p2;
    }
    return false;
}

void clearFlag(PanFlag f) {
    if (f == PanFlag::P1) GameManager::Instance().p1 = false;
    if (f == PanFlag::P2) GameManager::Instance().p2 = false;
}

void run(plat::World& w, const std::vector<PastaAct>& acts) {
    namespace Tween = plat::Tween;
    for (const PastaAct& a : acts) {
        switch (a.kind) {
            case A::Sound: sound(w, a.name); break;
            case A::Particles: particles(w, a.name); break;
            case A::Show: show(w, a.name); break;
            case A::Hide: hide(w, a.name); break;
            case A::Order: setOrder(w, a.name, a.n); break;
            case A::Scale:
                if (plat::GameObject* o = obj(w, a.name))
                    w.tween(*o, Tween::scale().x(a.x).y(a.y).time(a.time).ease(plat::Ease::linear));
                break;
            case A::Rotate:
                if (plat::GameObject* o = obj(w, a.name))
                    w.tween(*o, Tween::rotate().z(a.x).time(a.time).ease(plat::Ease::linear));
                break;
        }
    }
}

// --- reading the tables ------------------------------------------------------------------

using Place = plat::LoadContext::Place;

// One act: {"sound": N}, {"show": N}, {"order": N, "to": 61}, {"scale": N, "to": [x, y], "time": T},
// {"rotate": N, "to": DEGREES, "time": T}, ...
PastaAct readAct(const json& v, plat::LoadContext& ctx) {
    static const std::pair<const char*, A::Kind> kinds[] = {{"sound", A::Sound}, {"particles", A::Particles},
                                                            {"show", A::Show},   {"hide", A::Hide},
                                                            {"order", A::Order}, {"scale", A::Scale},
                                                            {"rotate", A::Rotate}};
    if (!v.is_object()) ctx.fail("an act is an object such as {\"sound\": \"task\"}");
    PastaAct a;
    const char* kind = nullptr;
    for (auto& [key, k] : kinds)
        if (v.contains(key)) {
            if (kind) ctx.fail(std::string("an act does one thing: \"") + kind + "\" and \"" + key + "\"");
            kind = key;
            a.kind = k;
        }
    if (!kind) ctx.fail("an act needs one of sound, particles, show, hide, order, scale, rotate");
    const bool takesTo = a.kind == A::Order || a.kind == A::Scale || a.kind == A::Rotate;
    const bool takesTime = a.kind == A::Scale || a.kind == A::Rotate;
    for (auto& [key, val] : v.items()) {
        if (key == kind) continue;
        if ((key == "to" && takesTo) || (key == "time" && takesTime)) continue;
        ctx.fail(std::string("\"") + kind + "\" has no field \"" + key + "\"");
    }
    auto need = [&](const char* key) -> const json& {
        if (!v.contains(key)) ctx.fail(std::string("\"") + kind + "\" needs \"" + key + "\"");
        return v[key];
    };
    a.name = plat::readString(v[kind], ctx, kind);
    if (a.kind == A::Order) a.n = plat::readInt(need("to"), ctx, "to");
    if (a.kind == A::Scale) {
        plat::Vec2 to = plat::readVec2(need("to"), ctx, "to");
        a.x = to.x;
        a.y = to.y;
    }
    if (a.kind == A::Rotate) a.x = plat::readFloat(need("to"), ctx, "to");
    if (takesTime) {
        a.time = plat::readFloat(need("time"), ctx, "time");
        if (a.time < 0) ctx.fail("time: not below 0");
    }
    return a;
}

std::vector<PastaAct> readActs(const json& v, plat::LoadContext& ctx) {
    if (!v.is_array()) ctx.fail("expected a list of acts");
    std::vector<PastaAct> acts;
    for (size_t i = 0; i < v.size(); ++i) {
        Place at(ctx, "[" + std::to_string(i) + "]");
        acts.push_back(readAct(v[i], ctx));
    }
    return acts;
}

std::vector<std::string> readNames(const json& v, plat::LoadContext& ctx) {
    if (!v.is_array()) ctx.fail("expected a list of object names");
    std::vector<std::string> names;
    for (auto& n : v) names.push_back(plat::readString(n, ctx, "name"));
    return names;
}

PastaRow readRow(const json& v, plat::LoadContext& ctx) {
    if (!v.is_object()) ctx.fail("a row is a JSON object");
    static const char* required[] = {"name", "pressArrow", "xMin", "xMax", "yMin", "yMax", "snap", "sortingAfterDrop", "step"};
    for (const char* k : required)
        if (!v.contains(k)) ctx.fail(std::string("the row has no \"") + k + "\"");
    PastaRow r;
    for (auto& [k, val] : v.items()) {
        Place at(ctx, k);
        if (k == "number") r.number = plat::readInt(val, ctx, k);
        else if (k == "name") r.name = plat::readString(val, ctx, k);
        else if (k == "flag") {
            std::string f = plat::readString(val, ctx, k);
            if (f == "p1") r.flag = PanFlag::P1;
            else if (f == "p2") r.flag = PanFlag::P2;
            else ctx.fail("\"" + f + "\" is not one of p1, p2");
        } else if (k == "pressArrow") r.pressArrow = plat::readVec2(val, ctx, k);
        else if (k == "pauseOnPress") r.pauseOnPress = plat::readBool(val, ctx, k);
        else if (k == "extraArrow") r.extraArrow = plat::readString(val, ctx, k);
        else if (k == "onPress") r.onPress = readActs(val, ctx);
        else if (k == "xMin") r.xMin = plat::readFloat(val, ctx, k);
        else if (k == "xMax") r.xMax = plat::readFloat(val, ctx, k);
        else if (k == "yMin") r.yMin = plat::readFloat(val, ctx, k);
        else if (k == "yMax") r.yMax = plat::readFloat(val, ctx, k);
        else if (k == "removes") {
            if (!val.is_array()) ctx.fail("expected a list of \"wobble\", \"pulse\"");
            for (auto& e : val) {
                std::string what = plat::readString(e, ctx, k);
                if (what == "wobble") r.removesWobble = true;
                else if (what == "pulse") r.removesPulse = true;
                else ctx.fail("\"" + what + "\" is not one of wobble, pulse");
            }
        } else if (k == "stopTweens") {
            std::string what = plat::readString(val, ctx, k);
            if (what == "no") r.stopTweens = false;
            else if (what == "afterRemovals") r.stopTweens = true;
            else ctx.fail("\"" + what + "\" is not one of no, afterRemovals");
        } else if (k == "snap") r.snap = plat::readVec2(val, ctx, k);
        else if (k == "sortingAfterDrop") r.sortingAfterDrop = plat::readInt(val, ctx, k);
        else if (k == "feedback") r.feedback = readActs(val, ctx);
        else if (k == "alsoHidden") r.alsoHidden = readNames(val, ctx);
        else if (k == "step") r.step = plat::readString(val, ctx, k);
        else if (k == "resumeOnRelease") r.resumeOnRelease = plat::readBool(val, ctx, k);
        else if (k == "onRelease") r.onRelease = readActs(val, ctx);
        else ctx.fail("a row has no field \"" + k + "\"");
    }
    if (r.name.empty()) ctx.fail("the row's name is empty");
    if (!(r.xMin < r.xMax && r.yMin < r.yMax)) ctx.fail("the zone is empty: xMin < xMax and yMin < yMax");
    return r;
}

const char* flagName(PanFlag f) { return f == PanFlag::P1 ? " with p1" : f == PanFlag::P2 ? " with p2" : ""; }

void needObject(plat::LoadContext& ctx, const std::string& name, const char* what) {
    if (!name.empty() && !ctx.object(name)) ctx.fail(std::string(what) + ": no object \"" + name + "\" in the scene");
}

void needObjects(plat::LoadContext& ctx, const std::vector<PastaAct>& acts, const char* what) {
    for (const PastaAct& a : acts) needObject(ctx, a.name, what);
}

// Every object a row names is in the scene and the controller answers its step.
void checkRow(const PastaRow& r, plat::LoadContext& ctx) {
    needObject(ctx, r.name, "name");
    needObject(ctx, r.extraArrow, "extraArrow");
    needObjects(ctx, r.onPress, "onPress");
    needObjects(ctx, r.feedback, "feedback");
    needObjects(ctx, r.onRelease, "onRelease");
    for (const std::string& a : r.alsoHidden) needObject(ctx, a, "alsoHidden");
    plat::requireStep(ctx, kController, r.step, "step");
}

void readRows(PastaZones& z, const json& v, plat::LoadContext& ctx) {
    if (!v.is_array()) ctx.fail("expected a list of rows");
    for (size_t i = 0; i < v.size(); ++i) {
        std::string label = "[" + std::to_string(i) + "]";
        if (v[i].is_object() && v[i].contains("name") && v[i]["name"].is_string())
            label += " \"" + v[i]["name"].get<std::string>() + "\"";
        Place at(ctx, label);
        PastaRow r = readRow(v[i], ctx);
        // The pan has one row per flag; every other object has one row.
        for (const PastaRow& o : z.rows)
            if (o.name == r.name && (o.flag == r.flag || o.flag == PanFlag::None || r.flag == PanFlag::None))
                ctx.fail("a second row for \"" + r.name + "\"" + flagName(r.flag) + " (one row per object and flag)");
        z.rows.push_back(std::move(r));
    }
}

void checkRows(PastaZones& z, plat::LoadContext& ctx) {
    Place at(ctx, "rows");
    for (size_t i = 0; i < z.rows.size(); ++i) {
        Place row(ctx, "[" + std::to_string(i) + "] \"" + z.rows[i].name + "\"");
        checkRow(z.rows[i], ctx);
    }
}

void checkStirring(SpoonStirring& s, plat::LoadContext& ctx) {
    needObject(ctx, s.spoon, "spoon");
    needObject(ctx, s.arrow, "arrow");
    needObject(ctx, s.dish, "dish");
    for (const std::string& n : s.fades) needObject(ctx, n, "fades");
    for (const std::string& n : s.hideWhenDone) needObject(ctx, n, "hideWhenDone");
    if (s.spoon.empty() || s.dish.empty()) ctx.fail("the stirring needs its \"spoon\" and its \"dish\"");
    if (s.fades.empty()) ctx.fail("fades: the ingredients that fade as it is stirred (the first one measures it)");
    if (!(s.fadePerFrame > 0)) ctx.fail("fadePerFrame: above 0");
    if (!(s.xMin <= s.xMax && s.yMin <= s.yMax)) ctx.fail("the spoon's box is empty: xMin <= xMax and yMin <= yMax");
    plat::requireStep(ctx, kController, s.step, "step");
}

}  // namespace

const PastaZones* pastaZones(plat::World& w) {
    plat::GameObject* c = obj(w, kController);
    if (!c) return nullptr;
    const PastaZones* t = c->getComponent<PastaZones>();
    if (!t) w.log().warning("\"" + std::string(kController) + "\" has no PastaZones for the pasta drags");
    return t;
}

const SpoonStirring* spoonStirring(plat::World& w) {
    plat::GameObject* c = obj(w, kController);
    if (!c) return nullptr;
    const SpoonStirring* t = c->getComponent<SpoonStirring>();
    if (!t) w.log().warning("\"" + std::string(kController) + "\" has no SpoonStirring for the spoon");
    return t;
}

// --- PastaDrag -----------------------------------------------------------------------------

void PastaDrag::downArrow(float pX, float pY) { game::downArrow(world(), pX, pY); }

bool PastaDrag::matches(const PastaRow& r) const { return gameObject().name() == r.name && flagOn(r.flag); }

const PastaRow* PastaDrag::grabRow() const {
    if (const PastaZones* t = pastaZones(world()))
        for (const PastaRow& r : t->rows)
            if (matches(r)) return &r;
    return nullptr;
}

void PastaDrag::setOwnOrder(int order) {
    if (auto* s = gameObject().getComponent<plat::SpriteRenderer>()) s->sortingOrder = order;
    else world().log().warning("\"" + gameObject().name() + "\" has no sprite for its drag");
}

bool PastaDrag::offer(Offer& out) const {
    const PastaRow* r = held_ ? nullptr : grabRow();
    if (!r || !touchable(gameObject())) return false;
    out.kind = Offer::Drag;
    out.from = gameObject().position();
    out.to = {(r->xMin + r->xMax) / 2, (r->yMin + r->yMax) / 2, 0};
    out.what = "drag " + gameObject().name() + " onto its place";
    return true;
}

void PastaDrag::Start() {
    position = gameObject().position();
    if (auto* s = gameObject().getComponent<plat::SpriteRenderer>()) sortingOrder = s->sortingOrder;
}

void PastaDrag::OnPointerDown() {
    plat::World& w = world();
    plat::GameObject& self = gameObject();
    held_ = true;
    offset = self.position() - w.screenToWorld(w.pointerScreen());
    const PastaRow* r = grabRow();
    if (!r) return;
    downArrow(r->pressArrow.x, r->pressArrow.y);
    setOwnOrder(kHeldOrder);
    sound(w, "click");
    if (r->pauseOnPress) w.tweens().pause(self);
    if (!r->extraArrow.empty()) hide(w, r->extraArrow);
    run(w, r->onPress);
}

void PastaDrag::OnPointerDrag() {
    if (!held_) return;
    plat::World& w = world();
    plat::GameObject& self = gameObject();
    const plat::Vec3 p = w.screenToWorld(w.pointerScreen()) + offset;
    self.setPosition({p.x, p.y, kHeldZ});
    const PastaZones* t = pastaZones(w);
    if (!t) return;
    // Every row is tried, even after a landing; the flag of a landed row is already off.
    for (const PastaRow& r : t->rows)
        if (matches(r) && r.inside(self.position())) land(r);
}

void PastaDrag::land(const PastaRow& r) {
    plat::World& w = world();
    plat::GameObject& self = gameObject();
    held_ = false;  // gone at the end of the frame: the release of this hold finds nothing to do
    self.destroyComponent(this);
    if (r.removesWobble) self.destroyComponent<ButtonEffect>();
    if (r.removesPulse) self.destroyComponent<ScaleBtnEffect>();
    if (r.stopTweens) w.tweens().stop(self);
    self.setLocalPosition({r.snap.x, r.snap.y, 0});
    setOwnOrder(r.sortingAfterDrop);
    run(w, r.feedback);
    hide(w, "Arrow");
    for (const std::string& arrow : r.alsoHidden) hide(w, arrow);
    if (plat::GameObject* controller = obj(w, kController)) w.callStep(*controller, r.step);
    clearFlag(r.flag);
}

void PastaDrag::OnPointerUp() {
    if (!held_) return;
    held_ = false;
    plat::World& w = world();
    plat::GameObject& self = gameObject();
    w.device().setCursorVisible(true);
    const PastaRow* r = grabRow();
    if (!r) return;
    self.setPosition(position);
    hide(w, "Arrow");
    if (r->resumeOnRelease) w.tweens().resume(self);
    if (!r->extraArrow.empty()) show(w, r->extraArrow);
    run(w, r->onRelease);
    setOwnOrder(sortingOrder);
}

// --- SpoonDrag -----------------------------------------------------------------------------

void SpoonDrag::downArrow(float pX, float pY) { game::downArrow(world(), pX, pY); }

const SpoonStirring* SpoonDrag::settings() const {
    const SpoonStirring* s = spoonStirring(world());
    return s && gameObject().name() == s->spoon ? s : nullptr;
}

void SpoonDrag::setOwnOrder(int order) {
    if (auto* s = gameObject().getComponent<plat::SpriteRenderer>()) s->sortingOrder = order;
    else world().log().warning("\"" + gameObject().name() + "\" has no sprite for its drag");
}

bool SpoonDrag::offer(Offer& out) const {
    const SpoonStirring* s = held_ ? nullptr : settings();
    if (!s || !touchable(gameObject())) return false;
    out.kind = Offer::Rub;
    out.from = gameObject().position();
    // The finger starts on the spoon and stirs from one side of its box to the other.
    const plat::Vec3 at = gameObject().position();
    out.path = {at, {s->xMin, s->yMin, 0}, {s->xMax, s->yMax, 0}, at};
    // Long enough for the first ingredient to fade from opaque at one step a frame, and a little more.
    out.seconds = (1.0f / s->fadePerFrame + 10) / 60.0f;
    out.what = "stir with " + gameObject().name();
    return true;
}

void SpoonDrag::Start() {
    if (auto* s = gameObject().getComponent<plat::SpriteRenderer>()) sortOrder = s->sortingOrder;
}

void SpoonDrag::OnPointerDown() {
    const SpoonStirring* s = settings();
    if (!s) return;
    plat::World& w = world();
    plat::GameObject& spoon = gameObject();
    held_ = true;
    offset = spoon.position() - w.screenToWorld(w.pointerScreen());
    w.tweens().pause(spoon);
    setOwnOrder(s->pressOrder);
    sound(w, "click");
    hide(w, s->arrow);
    show(w, "Arrow");
    if (plat::GameObject* dish = obj(w, s->dish)) {
        if (auto* anim = dish->getComponent<plat::Animator>()) {
            anim->setEnabled(true);
            anim->play(anim->defaultState);
        } else {
            w.log().warning("\"" + s->dish + "\" has no animator to stir");
        }
    }
    show(w, s->dish);
    downArrow(s->pressArrow.x, s->pressArrow.y);
}

void SpoonDrag::OnPointerDrag() {
    if (!held_) return;
    const SpoonStirring* s = settings();
    if (!s) return;
    plat::World& w = world();
    plat::GameObject& spoon = gameObject();
    const plat::Vec3 p = w.screenToWorld(w.pointerScreen()) + offset;
    spoon.setPosition({std::clamp(p.x, s->xMin, s->xMax), std::clamp(p.y, s->yMin, s->yMax), 0});
    show(w, s->dish);
    setOwnOrder(sortOrder);
    // Time held counts, not the way the spoon went: every held frame fades them all a little.
    plat::SpriteRenderer* progress = sprite(w, s->fades.front());
    if (progress && progress->color.a > 0) {
        for (const std::string& name : s->fades)
            if (plat::SpriteRenderer* in = sprite(w, name)) in->color = {1, 1, 1, in->color.a - s->fadePerFrame};
        return;
    }
    // Stirred: the separate layers go, the dish stays and keeps turning.
    held_ = false;
    spoon.destroyComponent(this);
    for (const std::string& name : s->hideWhenDone) hide(w, name);
    if (plat::GameObject* controller = obj(w, kController)) w.callStep(*controller, s->step);
    hide(w, "Arrow");
    hide(w, s->arrow);
}

void SpoonDrag::OnPointerUp() {
    if (!held_) return;
    held_ = false;
    const SpoonStirring* s = settings();
    if (!s) return;
    plat::World& w = world();
    w.device().setCursorVisible(true);
    w.tweens().resume(gameObject());
    if (plat::GameObject* dish = obj(w, s->dish))
        if (auto* anim = dish->getComponent<plat::Animator>()) anim->setEnabled(false);
    setOwnOrder(sortOrder);
    hide(w, "Arrow");
    show(w, s->arrow);
}

// --- registration ------------------------------------------------------------------------

void registerPastaDrags(plat::Registry& r) {
    r.add<PastaDrag>(PastaDrag::kType);
    r.add<SpoonDrag>(SpoonDrag::kType);
    r.add<PastaZones>(PastaZones::kType).custom("rows", readRows).check(checkRows);
    r.add<SpoonStirring>(SpoonStirring::kType)
        .field("spoon", &SpoonStirring::spoon)
        .field("xMin", &SpoonStirring::xMin)
        .field("xMax", &SpoonStirring::xMax)
        .field("yMin", &SpoonStirring::yMin)
        .field("yMax", &SpoonStirring::yMax)
        .field("pressOrder", &SpoonStirring::pressOrder)
        .field("pressArrow", &SpoonStirring::pressArrow)
        .field("arrow", &SpoonStirring::arrow)
        .field("dish", &SpoonStirring::dish)
        .custom("fades", [](SpoonStirring& s, const json& v, plat::LoadContext& ctx) { s.fades = readNames(v, ctx); })
        .field("fadePerFrame", &SpoonStirring::fadePerFrame)
        .custom("hideWhenDone", [](SpoonStirring& s, const json& v, plat::LoadContext& ctx) { s.hideWhenDone = readNames(v, ctx); })
        .field("step", &SpoonStirring::step)
        .check(checkStirring);
}

}  // namespace game
