#include "levels/foodcourt/pasta_drags.h"

#include <algorithm>
#include <cstdlib>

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

// Fails with the place inside the table in front of the message.
struct Place {
    plat::LoadContext& ctx;
    std::string where;
    [[noreturn]] void fail(const std::string& what) const {
        ctx.fail(where + ": " + what);
        std::abort();  // never reached: the context throws
    }
    std::string at(const std::string& key) const { return where + " > " + key; }
};

std::string objectName(const json& v, const Place& p, const std::string& key) {
    std::string name = plat::readString(v, p.ctx, p.at(key));
    if (!p.ctx.object(name)) p.fail(key + ": there is no object named \"" + name + "\"");
    return name;
}

std::vector<std::string> objectNames(const json& v, const Place& p, const std::string& key) {
    if (!v.is_array()) p.fail(key + ": expected a list of object names");
    std::vector<std::string> names;
    for (auto& n : v) names.push_back(objectName(n, p, key));
    return names;
}

PastaAct readAct(const json& v, const Place& p) {
    static const char* kinds = "an act is {\"sound\": N}, {\"particles\": N}, {\"show\": N}, {\"hide\": N}, "
                               "{\"order\": N, \"to\": INT}, {\"scale\": N, \"to\": [x, y], \"time\": T} "
                               "or {\"rotate\": N, \"to\": DEGREES, \"time\": T}";
    if (!v.is_object()) p.fail(kinds);
    static const std::pair<const char*, A::Kind> keys[] = {{"sound", A::Sound}, {"particles", A::Particles},
                                                           {"show", A::Show},   {"hide", A::Hide},
                                                           {"order", A::Order}, {"scale", A::Scale},
                                                           {"rotate", A::Rotate}};
    for (auto& [key, kind] : keys) {
        if (!v.contains(key)) continue;
        PastaAct a{.kind = kind, .name = objectName(v[key], p, key)};
        const bool takesTo = kind == A::Order || kind == A::Scale || kind == A::Rotate;
        const bool takesTime = kind == A::Scale || kind == A::Rotate;
        for (auto& [k, f] : v.items()) {
            if (k == key || (k == "to" && takesTo) || (k == "time" && takesTime)) continue;
            p.fail(std::string(key) + ": unexpected key \"" + k + "\"; " + kinds);
        }
        if (takesTo && !v.contains("to")) p.fail(std::string(key) + ": needs \"to\"");
        if (takesTime && !v.contains("time")) p.fail(std::string(key) + ": needs \"time\"");
        if (kind == A::Order) a.n = plat::readInt(v["to"], p.ctx, p.at("to"));
        if (kind == A::Scale) {
            plat::Vec2 s = plat::readVec2(v["to"], p.ctx, p.at("to"));
            a.x = s.x;
            a.y = s.y;
        }
        if (kind == A::Rotate) a.x = plat::readFloat(v["to"], p.ctx, p.at("to"));
        if (takesTime) {
            a.time = plat::readFloat(v["time"], p.ctx, p.at("time"));
            if (a.time < 0) p.fail("time: not below 0");
        }
        return a;
    }
    p.fail(kinds);
}

std::vector<PastaAct> readActs(const json& v, const Place& p, const std::string& key) {
    if (!v.is_array()) p.fail(key + ": expected a list of acts");
    std::vector<PastaAct> acts;
    for (size_t i = 0; i < v.size(); ++i) acts.push_back(readAct(v[i], {p.ctx, p.at(key + "[" + std::to_string(i) + "]")}));
    return acts;
}

// A step the controller on `holder`'s object answers; the table comes after the controller.
void checkStep(const plat::Component& holder, const std::string& step, const Place& p) {
    if (step.empty()) p.fail("step: empty");
    for (auto& c : holder.gameObject().components()) {
        const plat::StepTableBase* st = c->steps();
        if (st && st->has(step)) return;
    }
    p.fail("step: no component of \"" + holder.gameObject().name() + "\" before this one has the step \"" + step + "\"");
}

const char* flagName(PanFlag f) { return f == PanFlag::P1 ? " (p1)" : f == PanFlag::P2 ? " (p2)" : ""; }

PastaRow readRow(const json& v, const Place& p, const PastaZones& table) {
    if (!v.is_object()) p.fail("a row is a JSON object");
    for (const char* required : {"number", "name", "pressArrow", "xMin", "xMax", "yMin", "yMax", "snap", "sortingAfterDrop", "step"})
        if (!v.contains(required)) p.fail("the row has no \"" + std::string(required) + "\"");
    PastaRow r;
    for (auto& [k, f] : v.items()) {
        const std::string at = p.at(k);
        if (k == "number") r.number = plat::readInt(f, p.ctx, at);
        else if (k == "name") r.name = objectName(f, p, k);
        else if (k == "flag") {
            std::string s = plat::readString(f, p.ctx, at);
            if (s == "p1") r.flag = PanFlag::P1;
            else if (s == "p2") r.flag = PanFlag::P2;
            else p.fail("flag: \"p1\" or \"p2\", not \"" + s + "\"");
        } else if (k == "pressArrow") r.pressArrow = plat::readVec2(f, p.ctx, at);
        else if (k == "pauseOnPress") r.pauseOnPress = plat::readBool(f, p.ctx, at);
        else if (k == "extraArrow") r.extraArrow = objectName(f, p, k);
        else if (k == "onPress") r.onPress = readActs(f, p, k);
        else if (k == "xMin") r.xMin = plat::readFloat(f, p.ctx, at);
        else if (k == "xMax") r.xMax = plat::readFloat(f, p.ctx, at);
        else if (k == "yMin") r.yMin = plat::readFloat(f, p.ctx, at);
        else if (k == "yMax") r.yMax = plat::readFloat(f, p.ctx, at);
        else if (k == "removes") {
            if (!f.is_array()) p.fail("removes: a list of \"wobble\" or \"pulse\"");
            for (auto& e : f) {
                std::string s = plat::readString(e, p.ctx, at);
                if (s == "wobble") r.removesWobble = true;
                else if (s == "pulse") r.removesPulse = true;
                else p.fail("removes: \"wobble\" or \"pulse\", not \"" + s + "\"");
            }
        } else if (k == "stopTweens") {
            std::string s = plat::readString(f, p.ctx, at);
            if (s == "no") r.stopTweens = false;
            else if (s == "afterRemovals") r.stopTweens = true;
            else p.fail("stopTweens: \"no\" or \"afterRemovals\", not \"" + s + "\"");
        } else if (k == "snap") r.snap = plat::readVec2(f, p.ctx, at);
        else if (k == "sortingAfterDrop") r.sortingAfterDrop = plat::readInt(f, p.ctx, at);
        else if (k == "feedback") r.feedback = readActs(f, p, k);
        else if (k == "alsoHidden") r.alsoHidden = objectNames(f, p, k);
        else if (k == "step") r.step = plat::readString(f, p.ctx, at);
        else if (k == "resumeOnRelease") r.resumeOnRelease = plat::readBool(f, p.ctx, at);
        else if (k == "onRelease") r.onRelease = readActs(f, p, k);
        else p.fail("unknown key \"" + k + "\"");
    }
    if (!(r.xMin < r.xMax && r.yMin < r.yMax)) p.fail("the landing place is empty: xMin < xMax and yMin < yMax");
    checkStep(table, r.step, p);
    return r;
}

void readRows(PastaZones& table, const json& v, plat::LoadContext& ctx) {
    for (auto& [k, f] : v.items())
        if (k != "type" && k != "enabled" && k != "rows") ctx.fail("\"PastaZones\" has no field \"" + k + "\" (rows)");
    if (!v.contains("rows") || !v["rows"].is_array()) ctx.fail("rows: expected a list of rows");
    const json& rows = v["rows"];
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string where = "rows[" + std::to_string(i) + "]";
        if (rows[i].is_object() && rows[i].contains("name") && rows[i]["name"].is_string())
            where += " \"" + rows[i]["name"].get<std::string>() + "\"";
        Place p{ctx, where};
        PastaRow r = readRow(rows[i], p, table);
        for (const PastaRow& o : table.rows)
            if (o.name == r.name && (o.flag == r.flag || o.flag == PanFlag::None || r.flag == PanFlag::None))
                p.fail("a second row for \"" + r.name + "\"" + flagName(r.flag) + ": one row per object and flag");
        table.rows.push_back(std::move(r));
    }
}

void finishStirring(SpoonStirring& s, plat::LoadContext& ctx) {
    Place p{ctx, "SpoonStirring"};
    for (const std::string* name : {&s.spoon, &s.arrow, &s.dish})
        if (!ctx.object(*name)) p.fail("there is no object named \"" + *name + "\"");
    for (auto& list : {&s.fades, &s.hideWhenDone})
        for (const std::string& name : *list)
            if (!ctx.object(name)) p.fail("there is no object named \"" + name + "\"");
    if (s.fades.empty()) p.fail("fades: the ingredients that fade, the first one's alpha measuring the stirring");
    if (!(s.fadePerFrame > 0)) p.fail("fadePerFrame: above 0");
    if (!(s.xMin <= s.xMax && s.yMin <= s.yMax)) p.fail("the spoon's box is empty: xMin <= xMax and yMin <= yMax");
    checkStep(s, s.step, p);
}

std::vector<std::string> readNames(const json& v, plat::LoadContext& ctx, const char* what) {
    if (!v.is_array()) ctx.fail(std::string(what) + ": expected a list of object names");
    std::vector<std::string> names;
    for (auto& n : v) names.push_back(plat::readString(n, ctx, what));
    return names;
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
    r.add<PastaZones>(PastaZones::kType).whole(readRows);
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
        .custom("fades", [](SpoonStirring& s, const json& v, plat::LoadContext& ctx) { s.fades = readNames(v, ctx, "fades"); })
        .field("fadePerFrame", &SpoonStirring::fadePerFrame)
        .custom("hideWhenDone",
                [](SpoonStirring& s, const json& v, plat::LoadContext& ctx) { s.hideWhenDone = readNames(v, ctx, "hideWhenDone"); })
        .field("step", &SpoonStirring::step)
        .finish(finishStirring);
}

}  // namespace game
