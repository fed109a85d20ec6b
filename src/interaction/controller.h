#pragma once
// The base of every scene controller. The scene is held in landscape every frame (a scene
// the child may turn sets `static constexpr bool kForcesLandscape = false;`), the hint arrow,
// the level end and a tween of a named object are one call each, and the steps that
// completions, timers and buttons call by name are listed once, in the scene's .cpp, each
// entry naming its method (platform/scene/steps.h):
//
//   const plat::StepTableBase* CheckIn::steps() const {
//       static const plat::StepTable<CheckIn> table{AT_STEP(clickBag), AT_STEP(MoveInBin), AT_STEP(MoveOut)};
//       return &table;
//   }
//
// Beside the steps, the scene's cast: every object the steps find by name, so a scene file
// without one fails to load, naming the file, the controller and the object. The header
// declares `static const plat::Cast& sceneCast();`.
//
//   AT_CAST(CheckIn, "chracter4", "Arrow", "task", counted("Bag", 1, 4), optional("Keeper"))
//
// Per-frame work of a scene goes in `onUpdate()`.
#include <string>
#include <string_view>

#include "interaction/kit.h"
#include "platform/choreo/tween.h"
#include "platform/scene/cast.h"
#include "platform/scene/steps.h"
#include "platform/scene/world.h"
#include "platform/services/device.h"

namespace game {

template <class T>
class Controller : public plat::Behaviour<T> {
public:
    static constexpr bool kForcesLandscape = true;

    void Update() override {
        if constexpr (T::kForcesLandscape) w().device().setOrientation(plat::Orientation::LandscapeLeft);
        static_cast<T*>(this)->onUpdate();
    }
    void onUpdate() {}
    const plat::Cast* cast() const override { return &T::sceneCast(); }

    // Places the hint arrow "Arrow" at world (pX, pY) and starts it bobbing.
    void downArrow(float pX, float pY) { game::downArrow(w(), pX, pY); }
    // The end of a level: stores its next level's key once and goes back to level selection.
    void finish(const std::string& nextLevelKey) { finishLevel(w(), nextLevelKey); }
    // Tweens the named object; false (and a warning) when the scene has no such object.
    bool tweenNamed(std::string_view name, plat::TweenCommand cmd) {
        plat::GameObject* o = obj(w(), name);
        if (o) w().tween(*o, std::move(cmd));
        return o != nullptr;
    }
    // The named object gets a drag and its effect: attach<ItemsThrowDrag, ButtonEffect>("knife").
    template <class... Parts>
    void attach(std::string_view name) {
        game::attach<Parts...>(w(), name);
    }
    // Runs one of this controller's steps after `seconds` of scene time.
    void after(double seconds, std::string step) { w().runAfter(this->gameObject(), std::move(step), seconds); }

    plat::World& w() const { return this->world(); }
};

}  // namespace game

// The objects a controller's steps find by name: plain names, counted("item", 1, 4) for
// "item1" to "item4", optional(...) for one the steps cope without.
#define AT_CAST(Class, ...)                          \
    const plat::Cast& Class::sceneCast() {           \
        using plat::counted;                         \
        using plat::optional;                        \
        static const plat::Cast cast{__VA_ARGS__};   \
        return cast;                                 \
    }
