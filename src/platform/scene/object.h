#pragma once
// A named scene object: transform, hierarchy, activity, tag and components.
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace plat {

class World;

class alignas(64) GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void setName(std::string name);

    // Activity: inactive objects are not drawn, get no pointer and run nothing.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const {  // asked of many objects every frame: kept inline
        for (const GameObject* o = this; o; o = o->parent_)
            if (!o->active_) return false;
        return true;
    }
    void setActive(bool on);

    // Transform. Rotation is Euler degrees; only z turns the picture in this 2D world.
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p) {
        localPos_ = p;
        moved();
    }
    Vec3 position() const;  // world
    void setPosition(Vec3 world);
    Vec3 localEulerAngles() const { return localRot_; }
    void setLocalEulerAngles(Vec3 e) {
        localRot_ = e;
        moved();
    }
    Vec3 eulerAngles() const;  // world
    void setEulerAngles(Vec3 world);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        moved();
    }
    Vec3 lossyScale() const;
    // World point of a point given in this object's local frame, and back.
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    GameObject* parent() const { return parent_; }
    // Re-parent; keepWorld keeps the world position (and rotation, scale as far as 2D allows).
    void setParent(GameObject* p, bool keepWorld = true);
    const std::vector<GameObject*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* child(int i) const { return children_.at(static_cast<size_t>(i)); }

    // Components.
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    Component* addComponent(std::unique_ptr<Component> c) { return attach(std::move(c)); }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_) {
            if (c->destroyed()) continue;
            // A class nothing derives from is its own type or not at all: no cast to try.
            if constexpr (std::is_final_v<T>) {
                const Component& held = *c;
                if (typeid(held) == typeid(T)) return static_cast<T*>(c.get());
            } else if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    Component* getComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Destroys the component at the end of the frame; it gets no more events from now on.
    void destroyComponent(Component* c);
    template <class T>
    void destroyComponent() {
        if (auto* c = getComponent<T>()) destroyComponent(c);
    }

    // Calls a step by name on the first component that has it. Answers whether one did.
    bool sendStep(std::string_view step);
    bool sendStep(std::string_view step, int arg);

    bool destroyed() const { return destroyed_; }
    bool survivesLoad() const { return survives_; }
    // Above every scene (an ad over the game): still touched and updated while the scene is held.
    bool aboveScene() const;
    World& world() const { return *world_; }
    ObjectHandle handle() const;

private:
    friend class World;
    GameObject(World& w, std::string name);
    Component* attach(std::unique_ptr<Component> c);
    // It or where it hangs changed: the world works out its touch areas, and those of the
    // objects under it, again before it next tests them (once each between two tests).
    void moved();

    // What a frame asks of many objects (are you on, where are you, did you move) comes first,
    // in one cache line of its own; the names, asked after seldom, come last.
    World* world_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Vec3 localPos_{};
    uint32_t movedSince_ = 0;  // the world's areas were last worked out before this move
    uint32_t slot_ = 0;
    // How many touch areas it has; past what the count can hold it stays there, so that an
    // object with that many is still followed.
    uint16_t areas_ = 0;
    bool active_ = true;
    bool destroyed_ = false;
    bool survives_ = false;
    bool above_ = false;  // on a root: it and its children are above the scene
    Vec3 localRot_{};
    Vec3 localScale_{1, 1, 1};
    std::vector<std::unique_ptr<Component>> components_;
    std::string name_;

public:
    std::string tag;  // last, with the name: see above
};

}  // namespace plat
