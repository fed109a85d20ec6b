#pragma once
// A component: behaviour attached to one object. Steps are public methods without
// arguments that tween completions, timers and buttons call by name (see steps.h).
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/handle.h"

namespace plat {

class GameObject;
class World;
class StepTableBase;
struct Cast;
template <class T>
class TypeBuilder;  // a class's scene-file settings (data/registry.h): `static void bind(TypeBuilder<Self>&)`
struct DrawItem;

// One picture a component wants drawn this frame, with its place in the draw order.
struct Drawn;

class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // The type name used by scene files and by `print`.
    virtual std::string_view typeName() const = 0;

    // Life cycle, all on the main thread. Awake runs once for the components of a scene that
    // has just been built, active ones only, before its first frame is drawn: set-up that must
    // already show in that frame. The scene's references are set; nothing has started yet.
    virtual void Awake() {}
    virtual void Start() {}
    // Every frame. A component that does nothing here is asked once and then no more.
    virtual void Update() { idle_ = true; }
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Pointer phases, delivered to the object under the finger through its collider.
    virtual void OnPointerDown() {}
    virtual void OnPointerDrag() {}  // every frame while held
    virtual void OnPointerUp() {}
    virtual void OnClick() {}         // released over the object it was pressed on
    virtual void OnTriggerEnter(GameObject& /*other*/) {}

    // Steps by name; the table lists the class's public steps.
    virtual const StepTableBase* steps() const { return nullptr; }
    // The objects it finds by name while it plays (see cast.h); checked when a scene loads.
    virtual const Cast* cast() const { return nullptr; }

    // Drawing: components that show something add their items; `order` is the sorting
    // order used for drawing and for picking the topmost object under the finger.
    virtual void emit(std::vector<Drawn>& /*out*/) const {}
    virtual bool sortingOrderOf(int& /*order*/) const { return false; }
    // Drawn-only flourishes (a breath, a drifting cloud, a turning fan): after every
    // component of the object has emitted, each may change the drawn copies of the object's
    // own items (n of them from `first`) or add more. Called only while the world draws its
    // flourishes; nothing of the object itself may change here.
    virtual void decorate(std::vector<Drawn>& /*items*/, size_t /*first*/) const {}

    // A fresh copy for object duplication; null when the component cannot be copied.
    virtual Component* cloneFor(GameObject& /*target*/) const { return nullptr; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool started() const { return started_; }
    bool destroyed() const { return destroyed_; }

    GameObject& gameObject() const { return *owner_; }
    World& world() const;
    uint64_t serial() const { return serial_; }
    ComponentHandle handle() const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    uint64_t serial_ = 0;
    bool enabled_ = true;
    bool started_ = false;
    bool destroyed_ = false;
    bool idle_ = false;  // its Update does nothing
};

}  // namespace plat
