#pragma once
// A particle system: reward bursts, sparkles, steam, fire, pouring water and oil, salt.
// Emission and movement are simulated with the world's random numbers, so runs repeat.
#include <vector>

#include "platform/scene/world.h"
#include "platform/view/picture.h"

namespace plat {

struct ParticleSettings {
    std::vector<PicturePtr> pictures;  // each particle takes one of them
    float duration = 1;                // seconds of emission per play
    bool loop = false;                 // emit for as long as it plays
    float rate = 0;                    // particles per second while emitting
    int burst = 0;                     // particles at once when it starts playing
    float lifeMin = 0.6f, lifeMax = 1.2f;
    float speedMin = 1, speedMax = 2;  // world units per second
    float angle = 90, spread = 360;    // direction in degrees (90 = up) and the spread around it
    float gravity = 0;                 // units per second squared, down
    float sizeStart = 1, sizeEnd = 1;  // scale of the picture over the life
    float alphaStart = 1, alphaEnd = 0;
    float spinMin = 0, spinMax = 0;    // degrees per second
    Vec2 box{0, 0};                    // emission area around the object
    int sortingOrder = 150;
    bool playOnAwake = false;
    int maxParticles = 200;
    bool joy = false;                  // a burst of joy: simulated all the same, but not drawn in calm play
};

class ParticleSystem final : public Behaviour<ParticleSystem> {
public:
    static constexpr const char* kType = "ParticleSystem";

    ParticleSettings settings;

    void Start() override;
    void Update() override;
    void play();
    void stop();  // stops emitting; live particles fade out
    bool isPlaying() const { return emitting_ || !live_.empty(); }
    bool isEmitting() const { return emitting_; }
    size_t liveCount() const { return live_.size(); }

    void emit(std::vector<Drawn>& out) const override;

private:
    struct Particle {
        Vec3 pos, vel;
        float age = 0, life = 1, rot = 0, spin = 0;
        size_t pic = 0;
    };
    void spawn(int n);

    std::vector<Particle> live_;
    bool emitting_ = false;
    double emitted_ = 0;   // seconds of emission so far this play
    double owed_ = 0;      // fractional particles carried to the next frame
};

}  // namespace plat
