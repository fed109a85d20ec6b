/*
 * Simulates short-lived pictures and turns them into draw items. Starting a play resets the
 * emission clock and spawns the burst; each update then adds the particles due by rate, moves and
 * ages the live ones and drops the expired. Drawing reads that state without changing it.
 * Particles live in world space, so they don't follow the object once spawned.
 */
#include "platform/view/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/view/sprite.h"

namespace plat {

void ParticleSystem::Start() {
    if (settings.playOnAwake && !emitting_) play();
}

void ParticleSystem::play() {
    emitting_ = true;
    emitted_ = 0;
    owed_ = 0;
    spawn(settings.burst);
}

void ParticleSystem::stop() { emitting_ = false; }

void ParticleSystem::spawn(int n) {
    // With no pictures nothing is spawned and no random number is drawn. Past `maxParticles` the
    // rest of `n` is dropped, not carried over.
    if (settings.pictures.empty()) return;
    Random& rnd = world().random();
    Vec3 at = gameObject().position();
    float turn = gameObject().eulerAngles().z;
    for (int i = 0; i < n && static_cast<int>(live_.size()) < settings.maxParticles; ++i) {
        Particle p;
        p.pos = {at.x + rnd.range(-0.5f, 0.5f) * settings.box.x, at.y + rnd.range(-0.5f, 0.5f) * settings.box.y, at.z};
        float a = (settings.angle + turn + rnd.range(-0.5f, 0.5f) * settings.spread) * kDeg2Rad;
        float v = rnd.range(settings.speedMin, settings.speedMax);
        p.vel = {std::cos(a) * v, std::sin(a) * v, 0};
        p.life = rnd.range(settings.lifeMin, settings.lifeMax);
        p.spin = rnd.range(settings.spinMin, settings.spinMax);
        // The random number is drawn even when the spin is zero and the result is discarded, so
        // turning spin on or off doesn't shift the later draws.
        p.rot = rnd.range(0.0f, 360.0f) * (settings.spinMax != 0 || settings.spinMin != 0 ? 1.0f : 0.0f);
        p.pic = settings.pictures.size() > 1 ? static_cast<size_t>(rnd.rangeInt(0, static_cast<int>(settings.pictures.size()))) : 0;
        live_.push_back(p);
    }
}

void ParticleSystem::Update() {
    float dt = world().deltaTime();
    if (emitting_) {
        emitted_ += dt;
        if (settings.rate > 0) {
            // At rate 20 and 1/60 s a frame adds a third of a particle, so one appears about every
            // third frame.
            owed_ += settings.rate * dt;
            int n = static_cast<int>(owed_);
            owed_ -= n;
            spawn(n);
        }
        if (!settings.loop && emitted_ >= settings.duration) emitting_ = false;
    }
    if (live_.empty()) return;
    for (auto& p : live_) {
        p.age += dt;
        // Velocity changes before position, and particles spawned above already take this frame's
        // step.
        p.vel.y -= settings.gravity * dt;
        p.pos = p.pos + p.vel * dt;
        p.rot += p.spin * dt;
    }
    std::erase_if(live_, [](const Particle& p) { return p.age >= p.life; });
}

void ParticleSystem::emit(std::vector<Drawn>& out) const {
    if (live_.empty() || settings.pictures.empty() || (settings.joy && world().calm())) return;
    Vec3 s = gameObject().lossyScale();
    for (auto& p : live_) {
        // A zero life counts as finished, avoiding a division by zero. At age 0.3 of life 1.2, `f`
        // is 0.25 and alpha 1 to 0 gives 0.75.
        float f = p.life > 0 ? p.age / p.life : 1;
        float size = settings.sizeStart + (settings.sizeEnd - settings.sizeStart) * f;
        Drawn d;
        d.order = settings.sortingOrder;
        d.z = p.pos.z;
        d.seq = serial();
        d.item.picture = settings.pictures[p.pic];
        d.item.position = p.pos;
        d.item.rotation = p.rot;
        d.item.scale = {size * s.x, size * s.y};
        d.item.tint = {1, 1, 1, settings.alphaStart + (settings.alphaEnd - settings.alphaStart) * f};
        out.push_back(std::move(d));
    }
}

}  // namespace plat
