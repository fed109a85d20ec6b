#pragma once
// A component that keeps its object for the rest of the game: the first of its kind to start
// marks its object to survive scene loads and becomes `instance`; a copy that a scene visited
// again brings along destroys its own object (at the end of the frame), so the first plays on.
//
//   class MusicKeeper : public plat::Keeper<MusicKeeper> { ... };
//
// A keeper's own start-up goes in onKept(), which runs on the surviving one only; its own
// clean-up in onKeeperDestroy(). A keeper of another world (tests make many) is no rival.
#include "platform/scene/world.h"

namespace plat {

template <class T>
class Keeper : public Behaviour<T> {
public:
    static inline T* instance = nullptr;
    static T* Instance() { return instance; }

    void Start() final {
        T* self = static_cast<T*>(this);
        if (instance && instance != self && &instance->world() == &this->world() &&
            &instance->gameObject() != &this->gameObject()) {
            this->world().destroy(this->gameObject());
            return;
        }
        instance = self;
        this->world().keepAcrossLoads(this->gameObject());
        onKept();
    }
    void OnDestroy() final {
        if (instance == static_cast<T*>(this)) instance = nullptr;
        onKeeperDestroy();
    }
    // Whether this one is the keeper (false for a copy on its way out).
    bool kept() const { return instance == static_cast<const T*>(this); }

protected:
    virtual void onKept() {}
    virtual void onKeeperDestroy() {}
};

}  // namespace plat
