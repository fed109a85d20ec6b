#include "interaction/drop_zone_drag.h"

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
D sfx(const char* n) { return {.kind = D::Sound, .name = n}; }
D stopSfx(const char* n) { return {.kind = D::StopSound, .name = n}; }
D fx(const char* n) { return {.kind = D::Particles, .name = n}; }
D stopFx(const char* n) { return {.kind = D::StopParticles, .name = n}; }
D frame(const char* n, const char* f) { return {.kind = D::Frame, .name = n, .text = f}; }
D showing(const char* n) { return {.kind = D::Show, .name = n}; }
D hiding(const char* n) { return {.kind = D::Hide, .name = n}; }
D order(const char* n, int o) { return {.kind = D::Order, .name = n, .n = o}; }
D scaleTo(const char* n, float x, float y, float t) { return {.kind = D::Scale, .name = n, .x = x, .y = y, .time = t}; }
D animate(const char* state) { return {.kind = D::Animate, .text = state}; }
D detach(const char* n) { return {.kind = D::Detach, .name = n}; }

constexpr plat::Color kArrowOff{0, 0, 0, 0};
constexpr plat::Color kArrowOn{1, 1, 1, 1};
constexpr int kHeldOrder = 60;
constexpr float kHeldZ = -2;

using S = StopOwnTweens;

}  // namespace

// Every drop zone of the game. Rows 1-2 check-in, 3-5 ticketing counter, 6-12 burger
// kitchen, 13 burger decoration, 14 pasta, 15-18 sandwich toasting, 19 sandwich making.
const std::vector<DropRow>& dropRows() {
    static const std::vector<DropRow> rows{
        {.number = 1, .name = "item", .plusBagsCounter = true,
         .xMin = 2.38f, .xMax = 3.41f, .yMin = -1.88f, .yMax = 0.41f, .snap = {2.96f, -0.23f}, .sortingAfterDrop = 4,
         .pressArrow = {3.42f, -0.64f}, .pauseOnPress = true, .extraArrow = nullptr, .resumeOnRelease = true,
         .removes = kWobble, .stopTweens = S::AfterRemovals,
         .feedback = {sfx("task"), fx("Particle1"), sfx("task3"), frame("Green", "green-glow-button"), frame("Red", "red-button")},
         .controller = "CheckIn", .step = "MoveInBin"},
        {.number = 2, .name = "Bag", .plusBagsCounter = true,
         .xMin = 2.54f, .xMax = 4.37f, .yMin = -0.97f, .yMax = 0.28f, .snap = {3.6f, -0.5f}, .sortingAfterDrop = 4,
         .pressArrow = {3.09f, 0.55f}, .pauseOnPress = true, .extraArrow = nullptr, .resumeOnRelease = true,
         .removes = kWobble, .stopTweens = S::AfterRemovals,
         .feedback = {sfx("task"), fx("Particle4"), sfx("task2")},
         .controller = "CheckIn", .step = "MoveOut"},
        {.number = 3, .name = "Passport",
         .xMin = -3.06f, .xMax = -1.06f, .yMin = -3.51f, .yMax = -0.87f, .snap = {-1.96f, -1.98f}, .sortingAfterDrop = 24,
         .pressArrow = {-1.48f, -1.23f}, .pauseOnPress = true, .extraArrow = nullptr, .resumeOnRelease = true,
         .removes = kWobble, .stopTweens = S::No,
         .feedback = {scaleTo("Passport", 0, 0, 1), sfx("task"), fx("Particle1"), sfx("task1")},
         .controller = "TicketingCounter", .step = "VoiletCome"},
        {.number = 4, .name = "Cash1",
         .xMin = -3.06f, .xMax = -1.06f, .yMin = -3.51f, .yMax = -0.87f, .snap = {-1.96f, -1.98f}, .sortingAfterDrop = 24,
         .pressArrow = {-1.48f, -1.23f}, .pauseOnPress = true, .extraArrow = nullptr, .resumeOnRelease = true,
         .removes = kWobble, .stopTweens = S::No,
         .feedback = {scaleTo("Cash1", 0, 0, 1), sfx("task"), fx("Particle2"), sfx("task2")},
         .controller = "TicketingCounter", .step = "VoiletBack"},
        {.number = 5, .name = "Ticket2",
         .xMin = -0.83f, .xMax = 0.9f, .yMin = -1.14f, .yMax = 0.51f, .snap = {0.25f, -0.31f}, .sortingAfterDrop = 24,
         .pressArrow = {0.2f, 0.4f}, .pauseOnPress = true, .extraArrow = "Arrow1", .resumeOnRelease = false,
         .removes = 0, .stopTweens = S::No,
         .feedback = {scaleTo("Ticket2", 0, 0, 0.4f), sfx("task4"), sfx("task"), fx("Particle4")},
         .alsoHidden = {"Arrow1"},
         .controller = "TicketingCounter", .step = "ChracterOut"},
        {.number = 6, .name = "knife",
         .xMin = 0.2f, .xMax = 1.61f, .yMin = -2.66f, .yMax = 0.29f, .snap = {1.58f, -1.44f}, .sortingAfterDrop = 4,
         .pressArrow = {0.5f, 0.7f}, .pauseOnPress = true, .extraArrow = nullptr, .resumeOnRelease = true,
         .removes = kWobble, .stopTweens = S::AfterRemovals,
         .feedback = {},
         .controller = "Burger", .step = "KnifeCut1"},
        {.number = 7, .name = "Lighter",
         .xMin = 0.73f, .xMax = 3.21f, .yMin = -2.66f, .yMax = 0.07f, .snap = {1.22f, -1.93f}, .sortingAfterDrop = 7,
         .pressArrow = {1.69f, -1.17f}, .pauseOnPress = true, .extraArrow = nullptr, .resumeOnRelease = true,
         .removes = kWobble, .stopTweens = S::AfterRemovals,
         .feedback = {fx("FireMobile"), sfx("lighterSound")},
         .controller = "Burger", .step = "LighterBack"},
        {.number = 8, .name = "Pan",
         .xMin = -0.19f, .xMax = 3.95f, .yMin = -2.6f, .yMax = 1.16f, .snap = {0.12f, -0.94f}, .sortingAfterDrop = 9,
         .pressArrow = {1.69f, -1.17f}, .pauseOnPress = true, .extraArrow = nullptr, .resumeOnRelease = true,
         .removes = kWobble, .stopTweens = S::AfterRemovals,
         .feedback = {sfx("task3"), sfx("task"), fx("Particle4")},
         .controller = "Burger", .step = "AddDragOil"},
        {.number = 9, .name = "Oil",
         .xMin = -0.82f, .xMax = 1.84f, .yMin = -2.03f, .yMax = 0.64f, .snap = {-1.57f, -0.89f}, .sortingAfterDrop = 10,
         .pressArrow = {1.64f, 0.28f}, .pauseOnPress = true, .extraArrow = nullptr, .resumeOnRelease = true,
         .removes = kPulse | kCollider, .stopTweens = S::AfterRemovals,
         .feedback = {sfx("task4"), sfx("task"), fx("Particle4"), scaleTo("Oil", 1, 1, 0.4f)},
         .controller = "Burger", .step = "AddOil"},
        {.number = 10, .name = "Meat",
         .xMin = -0.25f, .xMax = 3.59f, .yMin = -2.55f, .yMax = 0.07f, .snap = {4.5f, 0.66f}, .sortingAfterDrop = 12,
         .pressArrow = {1.64f, 0.28f}, .pauseOnPress = true, .extraArrow = "Arrow1", .resumeOnRelease = true,
         .removes = kCollider, .stopTweens = S::AfterRemovals,
         .feedback = {fx("Steam"), sfx("BurnSound")},
         .alsoHidden = {"Arrow1"},
         .afterArrows = {detach("Meat"), sfx("task2"), sfx("task"), fx("Particle4")},
         // The Burger controller answers its timed sequence `A` as a step of that name.
         .controller = "Burger", .step = "A"},
        {.number = 11, .name = "Meat2",
         .xMin = -4.5f, .xMax = -1.23f, .yMin = -2.8f, .yMax = -0.43f, .snap = {0.05f, 0.215f}, .sortingAfterDrop = 12,
         .pressArrow = {-2.92f, -0.31f}, .pauseOnPress = true, .extraArrow = "Arrow2", .resumeOnRelease = true,
         .removes = kCollider, .stopTweens = S::AfterRemovals, .parentBeforeSnap = "Plate2",
         .feedback = {stopFx("Steam"), sfx("task2"), sfx("task"), fx("Particle3"), fx("Steam2"), stopSfx("BurnSound")},
         .alsoHidden = {"Arrow2"},
         .controller = "Burger", .step = "Bg2Off"},
        {.number = 12, .name = "Meat3",
         .xMin = -1.04f, .xMax = 1.78f, .yMin = -1.61f, .yMax = 0.42f, .snap = {0.35f, -0.74f}, .sortingAfterDrop = 18,
         .pressArrow = {0.41f, 0.42f}, .pauseOnPress = true, .extraArrow = "Arrow3", .resumeOnRelease = true,
         .removes = kCollider, .stopTweens = S::No,
         .feedback = {sfx("task4"), sfx("task"), fx("Particle4")},
         .alsoHidden = {"Arrow3"},
         .controller = "Burger", .step = "NextCome"},
        {.number = 13, .name = "item9",
         .xMin = -0.87f, .xMax = 1.37f, .yMin = -1.37f, .yMax = 1.13f, .snap = {0.32f, -0.7f}, .sortingAfterDrop = 10,
         .pressArrow = {0.11f, 0.42f}, .pauseOnPress = true, .extraArrow = nullptr, .resumeOnRelease = true,
         .removes = kCollider, .stopTweens = S::BeforeRemovals,
         .feedback = {animate("katchup")},
         .controller = "BurgerDecoration", .step = "MoveOutKatchup"},
        {.number = 14, .name = "FryPan",
         .xMin = -1.19f, .xMax = 3, .yMin = -1.68f, .yMax = 1.25f, .snap = {0.7f, 0.25f}, .sortingAfterDrop = 5,
         .pressArrow = {2.4f, -0.18f}, .pauseOnPress = true, .extraArrow = nullptr,
         .pressOrderOf = "AnimationP", .pressOrder = 61, .resumeOnRelease = true,
         .removes = kPulse | kCollider, .stopTweens = S::AfterRemovals,
         .feedback = {order("AnimationP", 6), scaleTo("FryPan", 1, 1, 0.4f)},
         .controller = "PastaMaking", .step = "LastRotate"},
        {.number = 15, .name = "bread",
         .xMin = 0.33f, .xMax = 3.3f, .yMin = -0.73f, .yMax = 1.11f, .snap = {1.61f, -0.02f}, .sortingAfterDrop = 5,
         .pressArrow = {1.8f, 1.04f}, .pauseOnPress = false, .extraArrow = nullptr, .resumeOnRelease = true,
         .removes = kPulse | kCollider, .stopTweens = S::AfterRemovals,
         .feedback = {showing("bread1a"), hiding("bread")},
         .controller = "Sandwich", .step = "Move1"},
        {.number = 16, .name = "bread2",
         .xMin = 0.33f, .xMax = 3.3f, .yMin = -0.73f, .yMax = 1.11f, .snap = {1.61f, -0.02f}, .sortingAfterDrop = 5,
         .pressArrow = {1.8f, 1.04f}, .pauseOnPress = false, .extraArrow = nullptr, .resumeOnRelease = true,
         .removes = kPulse | kCollider, .stopTweens = S::AfterRemovals,
         .feedback = {showing("bread2a"), hiding("bread2")},
         .controller = "Sandwich", .step = "Move2"},
        {.number = 17, .name = "bread1a",
         .xMin = -4.05f, .xMax = -1.39f, .yMin = -2.93f, .yMax = -0.69f, .snap = {-2.82f, -1.81f}, .sortingAfterDrop = 5,
         .pressArrow = {-2.7f, -0.7f}, .pauseOnPress = false, .extraArrow = "Arrow2", .resumeOnRelease = true,
         .removes = kCollider, .stopTweens = S::AfterRemovals,
         .feedback = {showing("bread11"), hiding("bread1a"), sfx("task3"), sfx("task"), fx("Particle3")},
         .alsoHidden = {"Arrow2"},
         .controller = "Sandwich", .step = "AddDragB22"},
        {.number = 18, .name = "bread2a",
         .xMin = -4.05f, .xMax = -1.39f, .yMin = -2.93f, .yMax = -0.69f, .snap = {-2.82f, -1.81f}, .sortingAfterDrop = 5,
         .pressArrow = {-2.7f, -0.7f}, .pauseOnPress = false, .extraArrow = "Arrow2", .resumeOnRelease = true,
         .removes = kCollider, .stopTweens = S::AfterRemovals,
         .feedback = {showing("bread22"), hiding("bread2a"), sfx("task4"), sfx("task"), fx("Particle4"), stopFx("Steam")},
         .alsoHidden = {"Arrow2"},
         .controller = "Sandwich", .step = "NextCome"},
        {.number = 19, .name = "kbab1",
         .xMin = -3.7f, .xMax = 0.25f, .yMin = -2.78f, .yMax = 0.16f, .snap = {0.05f, 0.02f}, .sortingAfterDrop = 6,
         .pressArrow = {-1.77f, -0.15f}, .pauseOnPress = false, .extraArrow = nullptr, .resumeOnRelease = true,
         .removes = kPulse | kCollider, .stopTweens = S::AfterRemovals,
         .feedback = {sfx("task4"), sfx("task"), fx("Particle4"), scaleTo("kbab1", 1, 1, 0.4f)},
         .controller = "SandwichMaking", .step = "NextCome"},
    };
    return rows;
}

std::string DropRow::objectName(int bagsCounter) const {
    return plusBagsCounter ? named(name, bagsCounter) : std::string(name);
}

void ItemsThrowDrag::downArrow(float pX, float pY) { game::downArrow(world(), pX, pY); }

plat::Vec3 ItemsThrowDrag::pointer() const {
    // The camera is orthographic: the depth (screenPoint.z, always 0) changes nothing.
    return world().screenToWorld(world().pointerScreen());
}

bool ItemsThrowDrag::named(const DropRow& r) const {
    return gameObject().name() == r.objectName(GameManager::Instance().BagsCounter);
}

void ItemsThrowDrag::setOwnOrder(int order) {
    if (auto* s = gameObject().getComponent<plat::SpriteRenderer>()) s->sortingOrder = order;
    else world().log().warning("\"" + gameObject().name() + "\" has no sprite for its drag");
}

void ItemsThrowDrag::Start() {
    position = gameObject().position();
    if (auto* s = gameObject().getComponent<plat::SpriteRenderer>()) sortingOrder = s->sortingOrder;
}

void ItemsThrowDrag::OnPointerDown() {
    plat::World& w = world();
    plat::GameObject& self = gameObject();
    held_ = true;
    offset = self.position() - pointer();
    for (const DropRow& r : dropRows()) {
        if (!named(r)) continue;
        downArrow(r.pressArrow.x, r.pressArrow.y);
        setOwnOrder(kHeldOrder);
        tint(w, "Arrow", kArrowOn);
        sound(w, "click");
        if (r.pauseOnPress) w.tweens().pause(self);
        if (r.extraArrow) hide(w, r.extraArrow);
        if (r.pressOrderOf) setOrder(w, r.pressOrderOf, r.pressOrder);
    }
    if (ActionDownEvent) ActionDownEvent();
}

void ItemsThrowDrag::OnPointerDrag() {
    if (!held_) return;
    plat::GameObject& self = gameObject();
    const plat::Vec3 p = pointer() + offset;
    self.setPosition({p.x, p.y, kHeldZ});
    // Every row is tried, even after a drop.
    for (const DropRow& r : dropRows())
        if (named(r) && r.inside(self.position())) drop(r);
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
    if (r.parentBeforeSnap)
        if (plat::GameObject* parent = obj(w, r.parentBeforeSnap)) self.setParent(parent, true);
    self.setLocalPosition({r.snap.x, r.snap.y, 0});
    setOwnOrder(r.sortingAfterDrop);
    run(r.feedback);
    tint(w, "Arrow", kArrowOff);
    for (const char* arrow : r.alsoHidden) tint(w, arrow, kArrowOff);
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
    for (const DropRow& r : dropRows()) {
        if (!named(r)) continue;
        self.setPosition(position);
        tint(w, "Arrow", kArrowOff);
        if (r.resumeOnRelease) w.tweens().resume(self);
        if (r.extraArrow) tint(w, r.extraArrow, kArrowOn);
        setOwnOrder(sortingOrder);
    }
    if (ActionUpEvent) ActionUpEvent();
}

}  // namespace game
