#include "interaction/drop_zone_drag.h"

#include <nlohmann/json.hpp>

#include "interaction/effects.h"
#include "interaction/kit.h"
#include "platform/input/collider.h"
#include "platform/services/device.h"
#include "platform/view/animator.h"
#include "platform/view/sprite.h"
#include "state/game_manager.h"

namespace game {

namespace {

using D = DropAct;
using json = nlohmann::json;

constexpr plat::Color kArrowOff{0, 0, 0, 0};
constexpr plat::Color kArrowOn{1, 1, 1, 1};
constexpr int kHeldOrder = 60;
constexpr float kHeldZ = -2;

// One act: {"sound": N}, {"frame": N, "to": F}, {"order": N, "to": 6}, {"scale": N, "to": [x, y], "time": T}, ...
DropAct readAct(const json& v, plat::LoadContext& ctx) {
    static const std::pair<const char*, D::Kind> kinds[] = {
        {"sound", D::Sound}, {"stopSound", D::StopSound}, {"particles", D::Particles},
        {"stopParticles", D::StopParticles}, {"frame", D::Frame}, {"show", D::Show}, {"hide", D::Hide},
        {"order", D::Order}, {"scale", D::Scale}, {"animate", D::Animate}, {"detach", D::Detach}};
    if (!v.is_object()) ctx.fail("an act is an object such as {\"sound\": \"task\"}");
    DropAct a;
    const char* kind = nullptr;
    for (auto& [key, k] : kinds)
        if (v.contains(key)) {
            if (kind) ctx.fail(std::string("an act does one thing: \"") + kind + "\" and \"" + key + "\"");
            kind = key;
            a.kind = k;
        }
    if (!kind) ctx.fail("an act needs one of sound, stopSound, particles, stopParticles, frame, show, hide, order, scale, animate, detach");
    for (auto& [key, val] : v.items())
        if (key != kind && key != "to" && key != "time") ctx.fail("an act has no field \"" + key + "\"");
    auto need = [&](const char* key) -> const json& {
        if (!v.contains(key)) ctx.fail(std::string("\"") + kind + "\" needs \"" + key + "\"");
        return v[key];
    };
    if (a.kind == D::Animate) a.text = plat::readString(v[kind], ctx, kind);
    else a.name = plat::readString(v[kind], ctx, kind);
    switch (a.kind) {
        case D::Frame: a.text = plat::readString(need("to"), ctx, "to"); break;
        case D::Order: a.n = plat::readInt(need("to"), ctx, "to"); break;
        case D::Scale: {
            plat::Vec2 to = plat::readVec2(need("to"), ctx, "to");
            a.x = to.x;
            a.y = to.y;
            a.time = plat::readFloat(need("time"), ctx, "time");
            break;
        }
        default:
            if (v.contains("to") || v.contains("time")) ctx.fail(std::string("\"") + kind + "\" takes no \"to\" or \"time\"");
    }
    return a;
}

std::vector<DropAct> readActs(const json& v, plat::LoadContext& ctx) {
    if (!v.is_array()) ctx.fail("expected a list of acts");
    std::vector<DropAct> acts;
    for (size_t i = 0; i < v.size(); ++i) {
        plat::LoadContext::Place at(ctx, "[" + std::to_string(i) + "]");
        acts.push_back(readAct(v[i], ctx));
    }
    return acts;
}

DropRow readRow(const json& v, plat::LoadContext& ctx) {
    if (!v.is_object()) ctx.fail("a row is a JSON object");
    DropRow r;
    static const char* required[] = {"name", "xMin", "xMax", "yMin", "yMax", "snap", "sortingAfterDrop", "pressArrow", "controller", "step"};
    for (const char* k : required)
        if (!v.contains(k)) ctx.fail(std::string("the row has no \"") + k + "\"");
    for (auto& [k, val] : v.items()) {
        plat::LoadContext::Place at(ctx, k);
        if (k == "number") r.number = plat::readInt(val, ctx, k);
        else if (k == "name") r.name = plat::readString(val, ctx, k);
        else if (k == "plusBagsCounter") r.plusBagsCounter = plat::readBool(val, ctx, k);
        else if (k == "xMin") r.xMin = plat::readFloat(val, ctx, k);
        else if (k == "xMax") r.xMax = plat::readFloat(val, ctx, k);
        else if (k == "yMin") r.yMin = plat::readFloat(val, ctx, k);
        else if (k == "yMax") r.yMax = plat::readFloat(val, ctx, k);
        else if (k == "snap") r.snap = plat::readVec2(val, ctx, k);
        else if (k == "sortingAfterDrop") r.sortingAfterDrop = plat::readInt(val, ctx, k);
        else if (k == "pressArrow") r.pressArrow = plat::readVec2(val, ctx, k);
        else if (k == "pauseOnPress") r.pauseOnPress = plat::readBool(val, ctx, k);
        else if (k == "extraArrow") r.extraArrow = plat::readString(val, ctx, k);
        else if (k == "pressOrderOf") r.pressOrderOf = plat::readString(val, ctx, k);
        else if (k == "pressOrder") r.pressOrder = plat::readInt(val, ctx, k);
        else if (k == "resumeOnRelease") r.resumeOnRelease = plat::readBool(val, ctx, k);
        else if (k == "removes") {
            if (!val.is_array()) ctx.fail("expected a list of \"wobble\", \"pulse\", \"collider\"");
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
        else if (k == "alsoHidden") {
            if (!val.is_array()) ctx.fail("expected a list of names");
            for (auto& e : val) r.alsoHidden.push_back(plat::readString(e, ctx, k));
        } else if (k == "afterArrows") r.afterArrows = readActs(val, ctx);
        else if (k == "controller") r.controller = plat::readString(val, ctx, k);
        else if (k == "step") r.step = plat::readString(val, ctx, k);
        else ctx.fail("a row has no field \"" + k + "\"");
    }
    if (r.name.empty()) ctx.fail("the row's name is empty");
    return r;
}

// The objects a row names by their full name must be in the scene, and its controller must
// answer its step.
void checkRow(const DropRow& r, plat::LoadContext& ctx) {
    auto needObject = [&](const std::string& name, const char* what) {
        if (!name.empty() && !ctx.object(name)) ctx.fail(std::string(what) + ": no object \"" + name + "\" in the scene");
    };
    needObject(r.extraArrow, "extraArrow");
    needObject(r.pressOrderOf, "pressOrderOf");
    needObject(r.parentBeforeSnap, "parentBeforeSnap");
    for (const std::string& a : r.alsoHidden) needObject(a, "alsoHidden");
    plat::requireStep(ctx, r.controller, r.step, "controller and step");
}

}  // namespace

void registerDropZones(plat::Registry& reg) {
    reg.add<DropZones>(DropZones::kType)
        .custom("drag",
                [](DropZones& z, const json& v, plat::LoadContext& ctx) {
                    z.drag = plat::readString(v, ctx, "drag");
                    if (z.drag != "ItemsThrowDrag" && z.drag != "TicketingDrag")
                        ctx.fail("drag: \"" + z.drag + "\" is not one of ItemsThrowDrag, TicketingDrag");
                })
        .custom("rows",
                [](DropZones& z, const json& v, plat::LoadContext& ctx) {
                    if (!v.is_array()) ctx.fail("expected a list of rows");
                    for (size_t i = 0; i < v.size(); ++i) {
                        std::string label = "[" + std::to_string(i) + "]";
                        if (v[i].is_object() && v[i].contains("name") && v[i]["name"].is_string())
                            label += " \"" + v[i]["name"].get<std::string>() + "\"";
                        plat::LoadContext::Place at(ctx, label);
                        z.rows.push_back(readRow(v[i], ctx));
                    }
                })
        .check([](DropZones& z, plat::LoadContext& ctx) {
            plat::LoadContext::Place at(ctx, "rows");
            for (size_t i = 0; i < z.rows.size(); ++i) {
                plat::LoadContext::Place row(ctx, "[" + std::to_string(i) + "] \"" + z.rows[i].name + "\"");
                checkRow(z.rows[i], ctx);
            }
        });
}

std::string DropRow::objectName(int bagsCounter) const {
    return plusBagsCounter ? named(name, bagsCounter) : name;
}

void ItemsThrowDrag::downArrow(float pX, float pY) { game::downArrow(world(), pX, pY); }

plat::Vec3 ItemsThrowDrag::pointer() const {
    // The camera is orthographic: the depth (screenPoint.z, always 0) changes nothing.
    return world().screenToWorld(world().pointerScreen());
}

const std::vector<const DropRow*>& ItemsThrowDrag::rows() const {
    const int counter = GameManager::Instance().BagsCounter;
    if (looked_ && counter == lookedAtCounter_) return mine_;
    looked_ = true;
    lookedAtCounter_ = counter;
    mine_.clear();
    const std::string& me = gameObject().name();
    world().forEachObject([&](plat::GameObject& o) {
        for (auto& c : o.components())
            if (auto* zones = dynamic_cast<DropZones*>(c.get()); zones && !zones->destroyed() && zones->drag == table_)
                for (const DropRow& r : zones->rows)
                    if (r.objectName(counter) == me) mine_.push_back(&r);
    });
    return mine_;
}

void ItemsThrowDrag::setOwnOrder(int order) {
    if (auto* s = gameObject().getComponent<plat::SpriteRenderer>()) s->sortingOrder = order;
    else world().log().warning("\"" + gameObject().name() + "\" has no sprite for its drag");
}

bool ItemsThrowDrag::offer(Offer& out) const {
    if (held_ || rows().empty() || !touchable(gameObject())) return false;
    const DropRow& r = *rows().front();
    out.kind = Offer::Drag;
    out.from = gameObject().position();
    out.to = {(r.xMin + r.xMax) / 2, (r.yMin + r.yMax) / 2, 0};
    out.what = "drag " + gameObject().name() + " into its zone";
    return true;
}

void ItemsThrowDrag::Start() {
    position = gameObject().position();
    if (auto* s = gameObject().getComponent<plat::SpriteRenderer>()) sortingOrder = s->sortingOrder;
    rows();
}

void ItemsThrowDrag::OnPointerDown() {
    plat::World& w = world();
    plat::GameObject& self = gameObject();
    held_ = true;
    offset = self.position() - pointer();
    for (const DropRow* row : rows()) {
        const DropRow& r = *row;
        downArrow(r.pressArrow.x, r.pressArrow.y);
        setOwnOrder(kHeldOrder);
        tint(w, "Arrow", kArrowOn);
        sound(w, "click");
        if (r.pauseOnPress) w.tweens().pause(self);
        if (!r.extraArrow.empty()) hide(w, r.extraArrow);
        if (!r.pressOrderOf.empty()) setOrder(w, r.pressOrderOf, r.pressOrder);
    }
    if (ActionDownEvent) ActionDownEvent();
}

void ItemsThrowDrag::OnPointerDrag() {
    if (!held_) return;
    plat::GameObject& self = gameObject();
    const plat::Vec3 p = pointer() + offset;
    self.setPosition({p.x, p.y, kHeldZ});
    // Every row is tried, even after a drop.
    for (const DropRow* r : rows())
        if (r->inside(self.position())) drop(*r);
    if (ActionMoveEvent) ActionMoveEvent();
}

void ItemsThrowDrag::drop(const DropRow& r) {
    plat::World& w = world();
    plat::GameObject& self = gameObject();
    if (r.stopTweens == StopOwnTweens::BeforeRemovals) w.tweens().stop(self);
    // Gone from now on: the release of this drag finds nothing to do.
    self.destroyComponent(this);
    if (r.removes & kWobble) self.destroyComponent<ButtonEffect>();
    if (r.removes & kPulse) self.destroyComponent<ScaleBtnEffect>();
    if (r.removes & kCollider) self.destroyComponent<plat::BoxCollider2D>();
    if (r.stopTweens == StopOwnTweens::AfterRemovals) w.tweens().stop(self);
    if (!r.parentBeforeSnap.empty())
        if (plat::GameObject* parent = obj(w, r.parentBeforeSnap)) self.setParent(parent, true);
    self.setLocalPosition({r.snap.x, r.snap.y, 0});
    setOwnOrder(r.sortingAfterDrop);
    run(r.feedback);
    tint(w, "Arrow", kArrowOff);
    for (const std::string& arrow : r.alsoHidden) tint(w, arrow, kArrowOff);
    run(r.afterArrows);
    if (plat::GameObject* controller = obj(w, r.controller)) w.callStep(*controller, r.step);
}

void ItemsThrowDrag::run(const std::vector<DropAct>& acts) {
    plat::World& w = world();
    plat::GameObject& self = gameObject();
    for (const DropAct& a : acts) {
        switch (a.kind) {
            case D::Sound: sound(w, a.name); break;
            case D::StopSound: stopSound(w, a.name); break;
            case D::Particles: particles(w, a.name); break;
            case D::StopParticles: stopParticles(w, a.name); break;
            case D::Frame: setFrame(w, a.name, a.text); break;
            case D::Show: show(w, a.name); break;
            case D::Hide: hide(w, a.name); break;
            case D::Order: setOrder(w, a.name, a.n); break;
            case D::Scale:
                if (plat::GameObject* o = obj(w, a.name))
                    w.tween(*o, plat::Tween::scale().x(a.x).y(a.y).time(a.time).ease(plat::Ease::linear).then("", self.handle()));
                break;
            case D::Animate:
                if (auto* anim = self.getComponent<plat::Animator>()) {
                    anim->setEnabled(true);
                    anim->play(a.text);
                } else {
                    w.log().warning("\"" + self.name() + "\" has no animator to play " + a.text);
                }
                break;
            case D::Detach:
                if (plat::GameObject* o = obj(w, a.name)) o->setParent(nullptr, true);
                break;
        }
    }
}

void ItemsThrowDrag::OnPointerUp() {
    if (!held_) return;
    held_ = false;
    plat::World& w = world();
    plat::GameObject& self = gameObject();
    w.device().setCursorVisible(true);
    for (const DropRow* row : rows()) {
        const DropRow& r = *row;
        self.setPosition(position);
        tint(w, "Arrow", kArrowOff);
        if (r.resumeOnRelease) w.tweens().resume(self);
        if (!r.extraArrow.empty()) tint(w, r.extraArrow, kArrowOn);
        setOwnOrder(sortingOrder);
    }
    if (ActionUpEvent) ActionUpEvent();
}

}  // namespace game
