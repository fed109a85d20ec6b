/*
 * Resolves handles and carries out what scene objects do: placement through the parent chain,
 * switching on and off, owning components and calling their steps by name. World positions, angles
 * and scales are not stored; each call works them out by walking up the parents. The world keeps
 * the slots, the name index and the lists of awake objects and touch areas, so changes here are
 * reported to it through activityChanged, wakeTree and moved. Destroying a component only marks
 * it; the world removes it at the end of the frame.
 */
#include "platform/scene/object.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/steps.h"
#include "platform/scene/world.h"

namespace plat {
namespace {

Vec3 rotZ(Vec3 v, float deg) {
    if (deg == 0) return v;
    float r = deg * kDeg2Rad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

Vec3 mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// A scale of 0 on an axis gives 0 there instead of infinity: (6, 4, 1) by (2, 0, 1) is (3, 0, 1).
Vec3 divSafe(Vec3 a, Vec3 b) {
    auto d = [](float x, float y) { return y == 0 ? 0.0f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}

}  // namespace

GameObject* ObjectHandle::get() const { return world ? world->slotObject(slot, gen) : nullptr; }

Component* ComponentHandle::get() const {
    GameObject* o = owner.get();
    if (!o) return nullptr;
    // The serial number tells components apart, and one marked destroyed already counts as gone.
    for (auto& c : o->components())
        if (c->serial() == serial && !c->destroyed()) return c.get();
    return nullptr;
}

World& Component::world() const { return owner_->world(); }

ComponentHandle Component::handle() const { return ComponentHandle{owner_->handle(), serial_}; }

void Component::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    owner_->world().activityChanged();
    if (destroyed_ || !owner_->activeInHierarchy()) return;
    if (on) OnEnable();
    else OnDisable();
}

GameObject::GameObject(World& w, std::string name) : world_(&w), name_(std::move(name)) {}

GameObject::~GameObject() = default;

ObjectHandle GameObject::handle() const {
    return ObjectHandle{slot_, world_->slots_[slot_].gen, world_};
}

void GameObject::setName(std::string name) {
    if (name == name_) return;
    // Unindexing looks the object up by its old name, so it must come before the change.
    world_->unindexName(*this);
    name_ = std::move(name);
    world_->indexName(*this);
}

bool GameObject::aboveScene() const {
    const GameObject* root = this;
    while (root->parent_) root = root->parent_;
    return root->above_;
}

void GameObject::setActive(bool on) {
    if (on == active_) return;
    bool wasActive = activeInHierarchy();
    active_ = on;
    world_->activityChanged();
    if (on) world_->wakeTree(*this);
    // Under a parent that is off nothing really changed, so the components hear nothing.
    if (wasActive == activeInHierarchy()) return;
    for (auto& c : components_) {
        if (c->destroyed() || !c->enabled()) continue;
        if (on) c->OnEnable();
        else c->OnDisable();
    }
}

Vec3 GameObject::lossyScale() const {
    Vec3 s = localScale_;
    for (const GameObject* p = parent_; p; p = p->parent_) s = mul(s, p->localScale_);
    return s;
}

// Adding angles suits turns about z alone; the sum is not wrapped, so 300 under 90 gives 390.
Vec3 GameObject::eulerAngles() const {
    Vec3 e = localRot_;
    for (const GameObject* p = parent_; p; p = p->parent_) e = e + p->localRot_;
    return e;
}

void GameObject::setEulerAngles(Vec3 world) {
    localRot_ = parent_ ? world - parent_->eulerAngles() : world;
    moved();
}

// Scales, turns, then shifts at each level up to the root. For a root at (10, 0), scale 2, turned
// 90 degrees, local (1, 0) becomes (2, 0), (0, 2), then (10, 2).
Vec3 GameObject::transformPoint(Vec3 local) const {
    Vec3 p = local;
    for (const GameObject* o = this; o; o = o->parent_) p = o->localPos_ + rotZ(mul(p, o->localScale_), o->localRot_.z);
    return p;
}

// Undoes transformPoint in reverse, outermost parent first; an axis scaled to 0 comes back as 0.
Vec3 GameObject::inverseTransformPoint(Vec3 world) const {
    Vec3 parentLocal = parent_ ? parent_->inverseTransformPoint(world) : world;
    return divSafe(rotZ(parentLocal - localPos_, -localRot_.z), localScale_);
}

Vec3 GameObject::position() const {
    return parent_ ? parent_->transformPoint(localPos_) : localPos_;
}

void GameObject::setPosition(Vec3 world) {
    localPos_ = parent_ ? parent_->inverseTransformPoint(world) : world;
    moved();
}



void GameObject::moved() {
    // Already marked since the last test, along with what hung below it then.
    if (movedSince_ == world_->areasWorkedOut_) return;
    movedSince_ = world_->areasWorkedOut_;
    world_->staleBelow(*this);
}

void GameObject::setParent(GameObject* p, bool keepWorld) {
    if (p == parent_) return;
    for (GameObject* a = p; a; a = a->parent_)
        if (a == this) return;  // never under itself
    // Read through the old parent, before the link changes.
    Vec3 wp = position();
    Vec3 wr = eulerAngles();
    Vec3 ws = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = p;
    // The new parent may have been marked before this child joined, so the child reports its own
    // move.
    moved();
    world_->activityChanged();  // under another parent it may be active, or above the scene, or not
    world_->wakeTree(*this);
    if (p) p->children_.push_back(this);
    if (keepWorld) {
        setPosition(wp);
        setEulerAngles(wr);
        // World scale 6 under a parent of world scale 2 becomes a local 3.
        localScale_ = p ? divSafe(ws, p->lossyScale()) : ws;
    }
}

Component* GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    raw->serial_ = world_->nextSerial();
    components_.push_back(std::move(c));
    // The world takes a handle at once, which needs the owner and serial set above.
    world_->componentAdded(*raw);
    return raw;
}

Component* GameObject::getComponent(std::string_view typeName) const {
    for (auto& c : components_)
        if (!c->destroyed() && c->typeName() == typeName) return c.get();
    return nullptr;
}

void GameObject::destroyComponent(Component* c) {
    if (!c || c->destroyed_) return;
    c->destroyed_ = true;
    world_->destroyPending_ = true;
}

bool GameObject::sendStep(std::string_view step) {
    // Index loop: a step may add components to this object.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed()) continue;
        if (auto* t = c->steps(); t && t->has(step)) {
            t->call(*c, step);
            return true;
        }
    }
    return false;
}

bool GameObject::sendStep(std::string_view step, int arg) {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed()) continue;
        // Steps with a number have their own list, so a plain step of the same name is passed
        // over.
        if (auto* t = c->steps(); t && t->hasWithInt(step)) {
            t->callInt(*c, step, arg);
            return true;
        }
    }
    return false;
}

}  // namespace plat
