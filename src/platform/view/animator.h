#pragma once
// An animator: named clips of key frames over a sprite's frame, alpha, offset, scale and
// turn. Enabled and told to play a state by name; the default state plays when enabled.
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/world.h"

namespace plat {

struct AnimKey {
    float t = 0;                 // seconds from the clip's start
    std::string frame;           // sprite frame shown from this key on (empty: unchanged)
    std::optional<float> alpha;  // sprite alpha
    std::optional<Vec2> offset;  // local position relative to where the clip started
    std::optional<float> scale;  // uniform local scale factor relative to the start
    std::optional<float> rot;    // degrees about z relative to the start
};

struct AnimClip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<AnimKey> keys;  // in time order
};

class Animator final : public Behaviour<Animator> {
public:
    static constexpr const char* kType = "Animator";

    std::vector<AnimClip> clips;
    std::string defaultState;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    // Plays the named state from its start; an unknown name is warned about.
    void play(const std::string& state);
    const std::string& state() const { return state_; }
    double stateTime() const { return time_; }

private:
    void applyAt(const AnimClip& c, float t);
    const AnimClip* clip(const std::string& name) const;

    std::string state_;
    double time_ = 0;
    bool basesTaken_ = false;
    Vec3 basePos_{}, baseScale_{1, 1, 1}, baseRot_{};
};

}  // namespace plat
