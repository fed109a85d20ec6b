#pragma once
// A world built in code for the runtime's own tests: real services that keep to themselves,
// frames of 1/60 s, and a probe component that writes down what happens to it.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/steps.h"
#include "platform/scene/world.h"
#include "platform/services/headless_device.h"
#include "platform/services/prefs.h"
#include "platform/services/silent_audio.h"

namespace testing_support {

// Scenes made by functions, so a test can load one without files.
class CodeScenes : public plat::SceneSource {
public:
    std::vector<std::pair<std::string, std::function<void(plat::World&)>>> scenes;

    int sceneCount() const override { return static_cast<int>(scenes.size()); }
    std::string sceneName(int i) const override { return scenes.at(static_cast<size_t>(i)).first; }
    int sceneIndex(std::string_view name) const override {
        for (size_t i = 0; i < scenes.size(); ++i)
            if (scenes[i].first == name) return static_cast<int>(i);
        return -1;
    }
    bool build(plat::World& w, int i, std::string&) override {
        scenes.at(static_cast<size_t>(i)).second(w);
        return true;
    }
};

struct TestWorld {
    static constexpr double kFrame = 1.0 / 60.0;

    plat::Log log;
    plat::MemoryPrefs prefs;
    plat::HeadlessDevice device;
    plat::SilentAudio audio;
    plat::World world{plat::Services{&log, &prefs, &device, &audio}};

    void frame(const plat::InputEvents& in = {}) { world.frame(kFrame, in); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Whole frames for that many seconds of scene time.
    void run(double seconds) { frames(static_cast<int>(std::llround(seconds * 60.0))); }

    plat::InputEvent at(plat::InputKind k, plat::Vec3 worldPoint) const {
        plat::Vec2 px = world.worldToScreen(worldPoint);
        return plat::InputEvent{k, px.x, px.y};
    }
};

// Writes its life cycle, pointer phases and steps to `journal`; the hooks let a test act
// from inside a phase (destroy something, start a timer, add a component).
class Probe : public plat::Behaviour<Probe> {
public:
    static constexpr const char* kType = "Probe";

    std::vector<std::string>* journal = nullptr;
    std::string label;  // prefixed to every entry when several probes share a journal
    std::vector<std::pair<std::string, plat::Vec3>> stepsCalled;  // with the object's position then

    std::function<void(Probe&)> onStart, onUpdate, onDown, onDrag, onUp;

    void Start() override { note("Start", onStart); }
    void Update() override { note("Update", onUpdate); }
    void OnPointerDown() override { note("Down", onDown); }
    void OnPointerDrag() override { note("Drag", onDrag); }
    void OnPointerUp() override { note("Up", onUp); }
    void OnClick() override { note("Click", {}); }

    void Done() { step("Done"); }
    void A() { step("A"); }
    void B() { step("B"); }
    void Later() { step("Later"); }

    const plat::StepTableBase* steps() const override {
        static const plat::StepTable<Probe> t{AT_STEP(Done), AT_STEP(A), AT_STEP(B), AT_STEP(Later)};
        return &t;
    }

    std::vector<std::string> stepNames() const {
        std::vector<std::string> v;
        for (auto& [n, p] : stepsCalled) v.push_back(n);
        return v;
    }

private:
    void note(const char* what, const std::function<void(Probe&)>& hook) {
        if (journal) journal->push_back(label + what);
        if (hook) hook(*this);
    }
    void step(const char* name) {
        stepsCalled.emplace_back(name, gameObject().position());
        if (journal) journal->push_back(label + "step " + name);
    }
};

}  // namespace testing_support
