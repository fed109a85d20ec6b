/*
 * Turns a held pointer on the spoon into a stirred dish, and loads and checks the settings that
 * govern it. The settings sit on the controller's object and are looked up there on each event, so
 * the drag itself keeps little more than the held flag, the grab offset and the resting sort
 * order. A grab starts the dish's animation, each held drag call moves the spoon and lowers the
 * ingredients' alpha, and a release stops the animation. Progress lives in the sprites' alpha, so
 * a later grab carries on from there. The end removes the drag and calls the configured step.
 */
#include "levels/foodcourt/pasta_drags.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "interaction/kit.h"
#include "platform/services/device.h"
#include "platform/view/animator.h"
#include "platform/view/sprite.h"

namespace game {

namespace {

using json = nlohmann::json;

// The object that carries the controller, the pasta drag's table and the stirring.
constexpr const char* kController = "PastaMaking";

std::vector<std::string> readNames(const json& v, plat::LoadContext& ctx) {
    if (!v.is_array()) ctx.fail("expected a list of object names");
    std::vector<std::string> names;
    for (auto& n : v) names.push_back(plat::readString(n, ctx, "name"));
    return names;
}

// An empty name passes, which lets the hint arrow be left out; the spoon and the dish are refused
// separately when empty.
void needObject(plat::LoadContext& ctx, const std::string& name, const char* what) {
    if (!name.empty() && !ctx.object(name)) ctx.fail(std::string(what) + ": no object \"" + name + "\" in the scene");
}

void checkStirring(SpoonStirring& s, plat::LoadContext& ctx) {
    needObject(ctx, s.spoon, "spoon");
    needObject(ctx, s.arrow, "arrow");
    needObject(ctx, s.dish, "dish");
    for (const std::string& n : s.fades) needObject(ctx, n, "fades");
    for (const std::string& n : s.hideWhenDone) needObject(ctx, n, "hideWhenDone");
    if (s.spoon.empty() || s.dish.empty()) ctx.fail("the stirring needs its \"spoon\" and its \"dish\"");
    // OnPointerDrag reads `fades.front()` without a test, so one name at least must be there.
    if (s.fades.empty()) ctx.fail("fades: the ingredients that fade as it is stirred (the first one measures it)");
    // offer() divides by this value, and it alone lowers the alpha: at 0 the stirring would never
    // end. The negated test refuses NaN too.
    if (!(s.fadePerFrame > 0)) ctx.fail("fadePerFrame: above 0");
    // std::clamp needs its low bound no higher than its high one. Equal bounds are allowed and pin
    // the spoon on that axis.
    if (!(s.xMin <= s.xMax && s.yMin <= s.yMax)) ctx.fail("the spoon's box is empty: xMin <= xMax and yMin <= yMax");
    plat::requireStep(ctx, kController, s.step, "step");
}

}  // namespace

void SpoonStirring::bind(plat::TypeBuilder<SpoonStirring>& t) {
    t.field("spoon", &SpoonStirring::spoon)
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
        .custom("hideWhenDone",
                [](SpoonStirring& s, const json& v, plat::LoadContext& ctx) { s.hideWhenDone = readNames(v, ctx); })
        .field("step", &SpoonStirring::step)
        .check(checkStirring);
}

const SpoonStirring* spoonStirring(plat::World& w) {
    plat::GameObject* c = obj(w, kController);
    if (!c) return nullptr;
    const SpoonStirring* t = c->getComponent<SpoonStirring>();
    if (!t) w.log().warning("\"" + std::string(kController) + "\" has no SpoonStirring for the spoon");
    return t;
}

// --- SpoonDrag -----------------------------------------------------------------------------

void SpoonDrag::downArrow(float pX, float pY) { game::downArrow(world(), pX, pY); }

// Null on any object but the configured spoon, so a drag attached elsewhere neither grabs nor
// makes an offer.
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
    // With the default fadePerFrame of 0.005 the time set below is about (200 + 10) / 60 = 3.5 s.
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
    // The gap between spoon and pointer at the grab; each drag adds it back, so the spoon does not
    // jump to the finger.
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
    // The alpha is tested before it is lowered, so the finish comes one drag call after the fade
    // that reaches zero. Each ingredient loses the same amount from its own alpha, but only the
    // first decides the end.
    if (progress && progress->color.a > 0) {
        for (const std::string& name : s->fades)
            if (plat::SpriteRenderer* in = sprite(w, name)) in->color = {1, 1, 1, in->color.a - s->fadePerFrame};
        return;
    }
    // Stirred: the separate layers go, the dish stays and keeps turning.
    held_ = false;
    // `held_` is already false, so the release that follows returns at once and leaves the dish's
    // animator running. From here on only the locals are used, no member of this drag.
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
    // The dish stays visible and merely stops moving.
    if (plat::GameObject* dish = obj(w, s->dish))
        if (auto* anim = dish->getComponent<plat::Animator>()) anim->setEnabled(false);
    setOwnOrder(sortOrder);
    hide(w, "Arrow");
    show(w, s->arrow);
}

}  // namespace game
