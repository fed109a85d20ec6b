#pragma once
// Handles to objects and components that may be gone. A handle is a slot index plus the
// generation of the slot when the handle was taken; get() answers null once the thing died.
#include <cstdint>

namespace plat {

class GameObject;
class Component;
class World;

struct ObjectHandle {
    uint32_t slot = 0;   // 0 is never a live slot
    uint32_t gen = 0;
    World* world = nullptr;
    GameObject* get() const;
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectHandle& o) const { return slot == o.slot && gen == o.gen && world == o.world; }
};

// A component handle: the owning object's handle plus the component's serial number.
struct ComponentHandle {
    ObjectHandle owner;
    uint64_t serial = 0;
    Component* get() const;
    template <class T>
    T* as() const { return dynamic_cast<T*>(get()); }
};

}  // namespace plat
