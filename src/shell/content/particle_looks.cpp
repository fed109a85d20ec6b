/*
 * Hands the registry eleven named presets, each a callable that fills in a ParticleSettings when
 * it is run. Their pictures are made inside the callables, so registering builds none. A preset
 * writes just the fields its look needs, and the others keep what the settings already held.
 * Looping looks set loop and a rate, while the passing ones set a duration with a burst.
 */
#include "shell/content/particle_looks.h"

#include <memory>

#include "platform/view/particles.h"

namespace game {
namespace {

using plat::Color;
using plat::ParticleSettings;
using plat::PictureKind;
using plat::PicturePtr;

PicturePtr glyph(const char* utf8, float size) { return plat::glyphPicture(utf8, utf8, size); }

// The first argument is the same for every shape here, so kind, size and colour are all that tell
// two of them apart.
PicturePtr shape(PictureKind k, float w, float h, Color c) { return plat::shapePicture("particle", k, w, h, c); }

// Water and oil pour alike, in their own colours.
auto pouring(Color c) {
    // The colour is captured by copy because the callable outlives this call; a reference to c
    // would dangle by the time the preset is used.
    return [c](ParticleSettings& s) {
        s.pictures = {shape(PictureKind::Ellipse, 0.1f, 0.14f, c)};
        // At 40 drops a second, each living 0.5 to 0.7 seconds, about 20 to 28 are falling at
        // once. Raising the rate or the life raises that number in proportion.
        s.loop = true; s.rate = 40; s.lifeMin = 0.5f; s.lifeMax = 0.7f; s.speedMin = 0.5f; s.speedMax = 1;
        // Angle -90 points straight down, since world y runs up; confetti uses 90 to shoot
        // upwards.
        s.angle = -90; s.spread = 10; s.gravity = 6; s.alphaEnd = 0.8f; s.box = {0.08f, 0};
    };
}

// Salt and pepper are shaken alike.
auto shaken(Color c) {
    return [c](ParticleSettings& s) {
        s.pictures = {shape(PictureKind::Ellipse, 0.05f, 0.05f, c)};
        // Loop is not set, so a shake ends by its duration: 10 grains at the start and 30 a second
        // for 0.8 seconds make about 34.
        s.burst = 10; s.rate = 30; s.duration = 0.8f; s.lifeMin = 0.4f; s.lifeMax = 0.7f;
        s.speedMin = 0.3f; s.speedMax = 0.8f; s.angle = -90; s.spread = 30; s.gravity = 5; s.alphaEnd = 1;
    };
}

}  // namespace

void registerParticleLooks(plat::Registry& r) {
    r.addParticlePreset("burst", [](ParticleSettings& s) {  // the reward after a good move: stars flying out
        // Of the presets here, burst, sparkle and confetti are the ones that set joy.
        s.joy = true;
        s.pictures = {glyph("\xE2\xAD\x90", 0.35f), glyph("\xE2\x9C\xA8", 0.35f)};
        // No rate is given: the 18 stars come from the burst alone.
        s.burst = 18; s.duration = 0.1f; s.lifeMin = 0.5f; s.lifeMax = 0.9f;
        s.speedMin = 2; s.speedMax = 4; s.gravity = 3; s.sizeStart = 1; s.sizeEnd = 0.4f;
        s.spinMin = -180; s.spinMax = 180;
    });
    r.addParticlePreset("sparkle", [](ParticleSettings& s) {
        s.joy = true;
        s.pictures = {glyph("\xE2\x9C\xA8", 0.3f)};
        s.burst = 8; s.rate = 12; s.duration = 0.8f; s.lifeMin = 0.4f; s.lifeMax = 0.8f;
        // The box spreads the starting points over an area, so the twinkles do not all leave from
        // one spot.
        s.speedMin = 0.3f; s.speedMax = 1; s.box = {1, 1}; s.sizeStart = 0.6f; s.sizeEnd = 1.2f;
    });
    r.addParticlePreset("confetti", [](ParticleSettings& s) {
        s.joy = true;
        // Four pieces of one size that differ in colour alone; a new colour needs just another
        // entry.
        s.pictures = {shape(PictureKind::Rect, 0.12f, 0.07f, {1, 0.36f, 0.42f, 1}),
                      shape(PictureKind::Rect, 0.12f, 0.07f, {1, 0.8f, 0.2f, 1}),
                      shape(PictureKind::Rect, 0.12f, 0.07f, {0.3f, 0.75f, 1, 1}),
                      shape(PictureKind::Rect, 0.12f, 0.07f, {0.45f, 0.85f, 0.4f, 1})};
        s.burst = 60; s.duration = 0.1f; s.lifeMin = 1.2f; s.lifeMax = 2; s.speedMin = 3; s.speedMax = 6;
        s.angle = 90; s.spread = 80; s.gravity = 5; s.alphaEnd = 0.6f; s.spinMin = -360; s.spinMax = 360;
    });
    r.addParticlePreset("steam", [](ParticleSettings& s) {
        s.pictures = {shape(PictureKind::Ellipse, 0.35f, 0.35f, {1, 1, 1, 0.7f})};
        // No angle is set here, nor for fire, smoke and bubbles, so all four drift the way the
        // settings' default points.
        s.loop = true; s.rate = 10; s.lifeMin = 1; s.lifeMax = 1.6f; s.speedMin = 0.4f; s.speedMax = 0.8f;
        s.spread = 30; s.box = {0.6f, 0.1f}; s.sizeStart = 0.6f; s.sizeEnd = 1.8f; s.alphaStart = 0.7f;
    });
    r.addParticlePreset("fire", [](ParticleSettings& s) {
        s.pictures = {glyph("\xF0\x9F\x94\xA5", 0.35f)};
        s.loop = true; s.rate = 14; s.lifeMin = 0.3f; s.lifeMax = 0.6f; s.speedMin = 0.3f; s.speedMax = 0.7f;
        s.spread = 25; s.box = {0.5f, 0.05f}; s.sizeStart = 1; s.sizeEnd = 0.3f;
    });
    // pouring() runs now, and what it returns is the preset; its picture still waits until the
    // preset is applied.
    r.addParticlePreset("water", pouring({0.45f, 0.75f, 1, 0.9f}));
    r.addParticlePreset("oil", pouring({1, 0.82f, 0.25f, 0.9f}));
    r.addParticlePreset("salt", shaken({1, 1, 1, 1}));
    r.addParticlePreset("pepper", shaken({0.2f, 0.17f, 0.15f, 1}));
    r.addParticlePreset("smoke", [](ParticleSettings& s) {
        s.pictures = {shape(PictureKind::Ellipse, 0.4f, 0.4f, {0.85f, 0.85f, 0.9f, 0.6f})};
        s.loop = true; s.rate = 6; s.lifeMin = 1.5f; s.lifeMax = 2.5f; s.speedMin = 0.3f; s.speedMax = 0.6f;
        // The puff grows fourfold over its life, from 0.5 to 2 times its picture: 0.2 to 0.8 units
        // across.
        s.spread = 20; s.sizeStart = 0.5f; s.sizeEnd = 2;
    });
    r.addParticlePreset("bubbles", [](ParticleSettings& s) {
        s.pictures = {shape(PictureKind::Ellipse, 0.12f, 0.12f, {1, 1, 1, 0.8f})};
        s.loop = true; s.rate = 16; s.lifeMin = 0.3f; s.lifeMax = 0.6f; s.speedMin = 0.3f; s.speedMax = 0.8f;
        s.spread = 40; s.box = {1.2f, 0.1f}; s.sizeStart = 0.5f; s.sizeEnd = 1.2f;
    });
}

}  // namespace game
