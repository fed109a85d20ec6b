#include "interaction/offer.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>

#include "interaction/effects.h"
#include "platform/choreo/tween.h"
#include "platform/input/collider.h"
#include "platform/view/sprite.h"
#include "platform/view/ui.h"

namespace game {

namespace {

// How far below the hint arrow's tip a button may sit and still count as pointed at.
constexpr float kArrowReach = 1.6f;

plat::Vec3 centreOf(const plat::GameObject& o) {
    if (auto* c = o.getComponent<plat::BoxCollider2D>()) {
        plat::Rect r = c->worldRect();
        return {r.x + r.w / 2, r.y + r.h / 2, 0};
    }
    return o.position();
}

// The arrow's tip over the button's touch area, or inside it.
bool pointedAt(plat::World& w, const plat::GameObject& button) {
    auto* c = button.getComponent<plat::BoxCollider2D>();
    if (!c) return false;
    const plat::Rect r = c->worldRect();
    for (const char* name : {"Arrow", "Arrow1", "Arrow2", "Arrow3"}) {
        plat::GameObject* a = w.find(name);
        if (!a || !a->activeInHierarchy()) continue;
        auto* s = a->getComponent<plat::SpriteRenderer>();
        if (!s || s->color.a <= 0) continue;
        plat::Vec3 tip = a->position();
        const float above = tip.y - (r.y + r.h);
        if (tip.x > r.x - 0.5f && tip.x < r.x + r.w + 0.5f && above > -r.h && above < kArrowReach) return true;
    }
    return false;
}

// What a kind of component can be to the child, found out once per kind: the demo asks every
// frame, and asking each component over and over what it is costs more than the rest.
struct Kinds {
    bool offering, wobble, button, uiButton;
};

const Kinds& kindsOf(const plat::Component& c) {
    // By the address of the kind's type record: hashing its name would cost about as much as
    // the casts it saves.
    static std::unordered_map<const std::type_info*, Kinds> known;
    auto [it, fresh] = known.try_emplace(&typeid(c));
    if (fresh)
        it->second = Kinds{dynamic_cast<const Offering*>(&c) != nullptr,
                           dynamic_cast<const ButtonEffect*>(&c) || dynamic_cast<const ScaleBtnEffect*>(&c),
                           dynamic_cast<const plat::Button*>(&c) != nullptr, dynamic_cast<const plat::UIButton*>(&c) != nullptr};
    return it->second;
}

}  // namespace

bool touchable(const plat::GameObject& o) {
    if (!o.activeInHierarchy()) return false;
    auto* c = o.getComponent<plat::BoxCollider2D>();
    if (!c || !c->enabled() || c->destroyed()) return false;
    if (auto* s = o.getComponent<plat::SpriteRenderer>(); s && s->color.a <= 0) return false;
    return true;
}

bool offerTap(plat::World& w, const plat::GameObject* button, Offer& out) {
    if (!button || !touchable(*button) || !w.tweens().tweensOf(*button).empty()) return false;
    out = Offer{};
    out.kind = Offer::Tap;
    out.from = centreOf(*button);
    if (!w.inDesignBox(out.from)) return false;
    out.what = "tap " + button->name();
    out.object = button->handle();
    return true;
}

plat::Vec3 fingerAlong(const Offer& o, double t, double seconds, double leg) {
    auto lerp = [](plat::Vec3 a, plat::Vec3 b, float f) { return plat::Vec3{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, 0}; };
    if (o.kind == Offer::Tap) return o.from;
    if (o.kind == Offer::Rub && o.path.size() > 1 && leg > 0) {
        const double legs = t / leg;
        const size_t n = o.path.size() - 1;
        const size_t at = static_cast<size_t>(legs) % (2 * n);
        const float g = static_cast<float>(legs - std::floor(legs));
        const size_t a = at < n ? at : 2 * n - at, b = at < n ? at + 1 : 2 * n - at - 1;
        return lerp(o.path[a], o.path[b], g);
    }
    return lerp(o.from, o.to, static_cast<float>(seconds > 0 ? std::min(1.0, t / seconds) : 1.0));
}

std::vector<Offer> offersNow(plat::World& w) {
    std::vector<Offer> drags, pointed, wobbling, next;
    w.forEachObject([&](plat::GameObject& o) {
        if (!o.activeInHierarchy()) return;
        bool wobbles = false;
        const plat::Component* button = nullptr;
        for (auto& c : o.components()) {
            if (!c->enabled() || c->destroyed()) continue;
            const Kinds& k = kindsOf(*c);
            if (k.offering && c->started()) {
                const size_t first = drags.size();
                dynamic_cast<const Offering*>(c.get())->offers(drags);
                // A move names its own object when a press must reach another than the offerer's.
                for (size_t i = first; i < drags.size(); ++i)
                    if (!drags[i].object.get()) drags[i].object = o.handle();
            }
            if (k.wobble) wobbles = true;
            if (auto* b = k.button ? dynamic_cast<const plat::Button*>(c.get()) : nullptr; b && !b->step.empty()) button = b;
            if (auto* u = k.uiButton ? dynamic_cast<const plat::UIButton*>(c.get()) : nullptr; u && u->interactable) button = u;
        }
        if (!button || !touchable(o)) return;
        Offer tap;
        tap.kind = Offer::Tap;
        tap.from = centreOf(o);
        // Beside the design box nothing can be touched (a wide window shows a parked button).
        if (!w.inDesignBox(tap.from)) return;
        tap.what = "tap " + o.name();
        tap.object = o.handle();
        if (pointedAt(w, o)) pointed.push_back(std::move(tap));
        else if (wobbles) wobbling.push_back(std::move(tap));
        // A level's closing button, once it has come to rest in view.
        else if (o.name() == "Next" && w.tweens().tweensOf(o).empty()) next.push_back(std::move(tap));
    });
    for (auto& o : pointed) drags.push_back(std::move(o));
    for (auto& o : wobbling) drags.push_back(std::move(o));
    for (auto& o : next) drags.push_back(std::move(o));
    return drags;
}

}  // namespace game
