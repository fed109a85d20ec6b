#include "shell/content/clips.h"

#include <mutex>

#include "platform/services/synth.h"
#include "platform/services/synth_voices.h"

namespace game {
namespace {

using namespace plat::synth;

// ---------------------------------------------------------------------------------------------
// Reward chimes: little major arpeggios, each its own.

void arpeggio(Stereo& s, const Timbre& timbre, std::initializer_list<std::pair<double, int>> notes,
              double amp0, double amp1) {
    const size_t count = notes.size();
    size_t k = 0;
    for (const auto& [t, note] : notes) {
        const double amp = count > 1 ? amp0 + (amp1 - amp0) * double(k) / double(count - 1) : amp1;
        const double pan = count > 1 ? -0.25 + 0.5 * double(k) / double(count - 1) : 0.0;
        strike(s, {t, midiHz(note), amp, pan, 0.0015}, timbre);
        ++k;
    }
}

void makeTask(Stereo& s) {  // C major up to the octave, on the glockenspiel
    arpeggio(s, kGlock, {{0.0, 84}, {0.075, 88}, {0.15, 91}, {0.225, 96}}, 0.7, 1.0);
    fadeOut(s, 0.14);
}

void makeTask1(Stereo& s) {  // G major on the marimba, topped with a glockenspiel sparkle
    arpeggio(s, kMarimba, {{0.0, 79}, {0.06, 83}, {0.12, 86}, {0.18, 91}}, 0.8, 1.0);
    strike(s, {0.18, midiHz(98), 0.25, 0.3}, kGlock);
    fadeOut(s, 0.12);
}

void makeTask2(Stereo& s) {  // a quick celesta run up the scale, then a high twinkle
    arpeggio(s, kCelesta, {{0.0, 84}, {0.05, 86}, {0.10, 88}, {0.15, 91}, {0.20, 93}, {0.25, 96}}, 0.6, 0.9);
    strike(s, {0.34, midiHz(100), 0.35, 0.35}, kGlock);
    strike(s, {0.40, midiHz(103), 0.25, -0.35}, kGlock);
    fadeOut(s, 0.18);
}

void makeTask3(Stereo& s) {  // "ta-da": two bells, then a rolled C major chord
    strike(s, {0.0, midiHz(79), 0.8, -0.2}, kBell);
    strike(s, {0.12, midiHz(84), 0.85, 0.2}, kBell);
    arpeggio(s, kBell, {{0.28, 84}, {0.30, 88}, {0.32, 91}, {0.34, 96}}, 0.55, 0.7);
    fadeOut(s, 0.22);
}

void makeCheer(Stereo& s) {  // the level's end: a bright rolled C major chord, bells over a glockenspiel
    arpeggio(s, kBell, {{0.0, 72}, {0.025, 76}, {0.05, 79}, {0.075, 84}}, 0.5, 0.6);
    arpeggio(s, kGlock, {{0.12, 88}, {0.15, 91}, {0.18, 96}}, 0.35, 0.45);
    strike(s, {0.3, midiHz(100), 0.3, 0.3}, kGlock);
    fadeOut(s, 0.3);
}

void makeTask4(Stereo& s) {  // F major with a pickup, marimba and glockenspiel together
    arpeggio(s, kMarimba, {{0.0, 84}, {0.045, 89}, {0.09, 93}, {0.135, 96}}, 0.7, 0.9);
    arpeggio(s, kGlock, {{0.0, 96}, {0.045, 101}, {0.09, 105}, {0.135, 108}}, 0.12, 0.2);
    fadeOut(s, 0.12);
}

void makeTryAgain(Stereo& s) {  // not that one: two soft low marimba notes, the second a step down
    strike(s, {0.0, midiHz(67), 0.8, -0.1}, kMarimba);
    strike(s, {0.16, midiHz(64), 0.9, 0.1}, kMarimba);
    fadeOut(s, 0.12);
}

// ---------------------------------------------------------------------------------------------
// Small clicks and taps

void makeClick(Stereo& s) {  // picking something up: a soft wooden pop
    chirp(s, {0.0, 1100, 380, 0.03, 1.0, 0.0008, 0.014});
    Rng rng(11);
    noiseBurst(s, rng, {0.0, 0.25, 0.0003, 0.003}, Biquad(Shape::Bandpass, s.rate, 3000, 1.2));
    fadeOut(s, 0.02);
}

void makePop(Stereo& s) {  // a bubble bursting: a quick upward bloop
    chirp(s, {0.0, 450, 1400, 0.05, 1.0, 0.001, 0.028, 0.0, 0.15});
    fadeOut(s, 0.03);
}

void makeKeytap(Stereo& s) {  // a plastic key going down
    Rng rng(23);
    noiseBurst(s, rng, {0.0, 0.7, 0.0003, 0.004}, Biquad(Shape::Bandpass, s.rate, 2400, 1.4));
    chirp(s, {0.0, 420, 300, 0.01, 0.5, 0.0005, 0.008});
    chirp(s, {0.0, 1900, 1900, 0.0, 0.25, 0.0003, 0.004});
    fadeOut(s, 0.015);
}

void makeTick(Stereo& s) {  // a clock's tick: a tiny woody knock
    Rng rng(31);
    noiseBurst(s, rng, {0.0, 0.8, 0.0002, 0.0025}, Biquad(Shape::Bandpass, s.rate, 4200, 3.0));
    chirp(s, {0.0, 2900, 2900, 0.0, 0.5, 0.0003, 0.006, 0.0, 0.1});
    chirp(s, {0.0, 1450, 1450, 0.0, 0.2, 0.0005, 0.008});
    fadeOut(s, 0.015);
}

void makeSwitchTick(Stereo& s) {  // the light moves on: one soft, high wooden note
    strike(s, {0.0, midiHz(93), 0.5, 0.0, 0.002}, kMarimba);
    fadeOut(s, 0.05);
}

void makeBeam(Stereo& s) {  // the scanner: a gentle rising beep with a light flutter
    const int rate = s.rate;
    const double len = s.seconds();
    Sine tone(660.0, rate), vibrato(6.0, rate), flutter(14.0, rate);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / rate;
        if (i % 8 == 0) {  // glide up an octave, then hold with a little vibrato
            const double f = t < 0.3 ? 660.0 * std::pow(2.0, t / 0.3) : 1320.0;
            tone.retune(f * (1.0 + 0.012 * vibrato.value()));
        }
        const double sn = tone.value(), cs = tone.cosine();
        const double v = sn + 0.12 * 2.0 * sn * cs + 0.04 * (3.0 * sn - 4.0 * sn * sn * sn);
        const double level = 1.0 - 0.25 * (0.5 + 0.5 * flutter.next());
        const double env = smooth(t / 0.015) * (1.0 - smooth((t - 0.36) / (len - 0.36)));
        const float x = float(v * level * env);
        s.l[i] += x;
        s.r[i] += x;
        tone.advance();
        vibrato.advance();
    }
}

// ---------------------------------------------------------------------------------------------
// Swishes

void makeWhoosh(Stereo& s) {  // something sliding in: a band of air sweeping up and back
    const int rate = s.rate;
    const double len = s.seconds();
    Rng rng(41);
    Biquad band(Shape::Bandpass, rate, 300, 0.9);
    Biquad soft(Shape::Lowpass, rate, 6000, 0.7);
    for (size_t i = 0; i < s.size(); ++i) {
        const double u = double(i) / rate / len;
        const double hump = std::sin(kPi * u);
        if (i % 16 == 0) band.tune(300.0 * std::pow(2200.0 / 300.0, std::pow(hump, 1.2)), 0.9);
        const double env = std::pow(std::sin(kPi * std::pow(u, 0.8)), 2.0);
        const double x = soft(band(rng.white())) * env;
        const auto [gl, gr] = panGains(-0.6 + 1.2 * u);
        s.l[i] += float(x * gl);
        s.r[i] += float(x * gr);
    }
}

void makeDoor(Stereo& s) {  // a sliding door: a soft swish that settles with a muffled bump
    const int rate = s.rate;
    Rng rng(53);
    Biquad body(Shape::Lowpass, rate, 500, 0.7);
    Biquad air(Shape::Bandpass, rate, 2500, 0.8);
    const double bumpAt = 0.66;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / rate;
        const double u = std::min(1.0, t / bumpAt);
        if (i % 16 == 0) body.tune(500.0 + 900.0 * std::sin(kPi * u), 0.7);
        const double env = smooth(t / 0.4) * (1.0 - smooth((t - 0.4) / (bumpAt + 0.06 - 0.4)));
        const double n = rng.white();
        const double x = (body(n) + 0.1 * air(n)) * env;
        s.l[i] += float(x);
        s.r[i] += float(x);
    }
    chirp(s, {bumpAt, 110, 80, 0.03, 0.5, 0.002, 0.05});
    noiseBurst(s, rng, {bumpAt, 0.3, 0.001, 0.01}, Biquad(Shape::Lowpass, rate, 400, 0.7));
    fadeOut(s, 0.05);
}

// ---------------------------------------------------------------------------------------------
// Kitchen

void makeLighter(Stereo& s) {  // the flint's click, then the flame catching with a soft whoosh
    const int rate = s.rate;
    Rng rng(61);
    noiseBurst(s, rng, {0.01, 1.0, 0.0002, 0.0025}, Biquad(Shape::Bandpass, rate, 3500, 2.0));
    chirp(s, {0.01, 2300, 2300, 0.0, 0.35, 0.0003, 0.01});
    noiseBurst(s, rng, {0.035, 0.5, 0.0002, 0.002}, Biquad(Shape::Bandpass, rate, 4200, 2.0));
    Biquad flame(Shape::Bandpass, rate, 500, 0.8);
    Biquad rumble(Shape::Lowpass, rate, 180, 0.7);
    const double from = 0.05;
    for (size_t i = size_t(from * rate); i < s.size(); ++i) {
        const double t = double(i) / rate - from;
        if (i % 16 == 0) flame.tune(500.0 + 800.0 * smooth(t / 0.12) + 120.0 * std::sin(kTwoPi * 9.0 * t), 0.8);
        const double env = smooth(t / 0.09) * std::exp(-std::max(0.0, t - 0.09) / 0.18);
        const double n = rng.white();
        const double x = (0.55 * flame(n) + 0.5 * rumble(n)) * env;
        s.l[i] += float(x);
        s.r[i] += float(x);
    }
    fadeOut(s, 0.06);
}

void makePouring(Stereo& s) {  // liquid running into a pot, with gurgles
    const int rate = s.rate;
    const size_t n = s.size();
    Rng rng(71);
    Biquad stream(Shape::Bandpass, rate, 1100, 1.0);
    Biquad body(Shape::Lowpass, rate, 500, 0.7);
    Sine wander1(0.9, rate), wander2(2.3, rate, 1.0), flutter1(7.3, rate), flutter2(0.6, rate);
    for (size_t i = 0; i < n; ++i) {
        const double a = wander1.next(), b = wander2.next();
        if (i % 16 == 0) stream.tune(1100.0 * (1.0 + 0.25 * a + 0.15 * b), 1.0);
        const double flutter = 1.0 + 0.2 * flutter1.next() * flutter2.next();
        const double w = rng.white();
        const double x = 0.35 * (stream(w) + 0.4 * body(w)) * flutter;
        s.l[i] += float(x);
        s.r[i] += float(x);
    }
    for (int k = 0; k < 30; ++k) {
        const double t0 = rng.range(0.05, 1.7);
        bubble(s, t0, rng.range(350, 900), rng.range(0.6, 1.5), rng.range(0.25, 0.6), rng.range(0.012, 0.035),
               rng.range(-0.4, 0.4));
    }
    fadeIn(s, 0.12);
    fadeOut(s, 0.4);
}

void makeBoiling(Stereo& s) {  // a pot on the boil: bubbles of every size over a low rumble
    const int rate = s.rate;
    const size_t n = s.size();
    const double len = s.seconds();
    Rng rng(83);
    for (int c = 0; c < 2; ++c) {
        std::vector<float> low = whiteNoise(n, rng), hiss = whiteNoise(n, rng);
        filterLoop(low, Biquad(Shape::Lowpass, rate, 300, 0.7), rate);
        filterLoop(hiss, Biquad(Shape::Bandpass, rate, 1200, 0.8), rate);
        std::vector<float>& out = c == 0 ? s.l : s.r;
        Sine swell(2.0 / len, rate, c);  // whole cycles to the loop
        for (size_t i = 0; i < n; ++i) out[i] += float((0.25 * low[i] + 0.04 * hiss[i]) * (1.0 + 0.15 * swell.next()));
    }
    int placed = 0;
    while (placed < 110) {
        const double t0 = rng.range(0.0, len);
        // the bubbles come in surges, three to the loop
        const double density = 0.45 + 0.55 * std::pow(std::sin(kPi * 3.0 * t0 / len), 2.0);
        if (rng.uniform() > density) continue;
        const double size = rng.uniform();  // 0 small .. 1 large
        bubble(s, t0, 180.0 * std::pow(650.0 / 180.0, 1.0 - size), rng.range(0.4, 1.2),
               (0.2 + 0.8 * size) * rng.range(0.6, 1.0), 0.012 + 0.04 * size, rng.range(-0.7, 0.7));
        ++placed;
    }
    rotateToQuiet(s);
}

void makeBurn(Stereo& s) {  // something hot touching the pan: a sizzle that dies away
    const int rate = s.rate;
    const size_t n = s.size();
    Rng rng(97);
    std::vector<float> hiss = whiteNoise(n, rng);
    filterOnce(hiss, Biquad(Shape::Highpass, rate, 3000, 0.7));
    filterOnce(hiss, Biquad(Shape::Lowpass, rate, 9000, 0.7));
    // a slowly wandering level, so the hiss seethes rather than sits still
    std::vector<float> grain = whiteNoise(n, rng);
    filterOnce(grain, Biquad(Shape::Lowpass, rate, 30, 0.7));
    float gmax = 1e-6f;
    for (float v : grain) gmax = std::max(gmax, std::fabs(v));
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double env = smooth(t / 0.03) * std::exp(-std::max(0.0, t - 0.05) / 0.6);
        const double seethe = 0.6 + 0.4 * std::fabs(grain[i] / gmax);
        const float x = float(0.5 * hiss[i] * env * seethe);
        s.l[i] += x;
        s.r[i] += x;
    }
    std::vector<float> crackle(n);
    for (int k = 0; k < 150; ++k) {
        const double t = 1.2 * std::pow(rng.uniform(), 1.6);  // thicker at first
        const size_t i = std::min(n - 1, size_t(t * rate));
        crackle[i] += float((rng.uniform() < 0.5 ? -1.0 : 1.0) * std::pow(rng.uniform(), 2.0));
    }
    filterOnce(crackle, Biquad(Shape::Bandpass, rate, 4000, 1.0));
    addLayer(s, crackle, 1.2);
    fadeOut(s, 0.2);
}

void makeFrying(Stereo& s) {  // oil in a hot pan: dense crackle, the odd spit, a hiss beneath
    const int rate = s.rate;
    const size_t n = s.size();
    const double len = s.seconds();
    Rng rng(101);
    for (int c = 0; c < 2; ++c) {
        std::vector<float> crackle(n);
        for (int k = 0; k < 600; ++k) {
            const size_t i = size_t(rng.uniform() * double(n)) % n;
            const double a = (rng.uniform() < 0.5 ? -1.0 : 1.0) * std::pow(rng.uniform(), 3.0);
            crackle[i] += float(a);
            crackle[(i + 1) % n] -= float(0.5 * a);
        }
        filterLoop(crackle, Biquad(Shape::Bandpass, rate, 3500, 0.9), rate);
        filterLoop(crackle, Biquad(Shape::Highpass, rate, 1200, 0.7), rate);
        filterLoop(crackle, Biquad(Shape::Lowpass, rate, 9000, 0.7), rate);
        std::vector<float> hiss = whiteNoise(n, rng);
        filterLoop(hiss, Biquad(Shape::Highpass, rate, 2500, 0.7), rate);
        filterLoop(hiss, Biquad(Shape::Lowpass, rate, 8000, 0.7), rate);
        std::vector<float>& out = c == 0 ? s.l : s.r;
        Sine swell(3.0 / len, rate, 2.0 * c);  // whole cycles to the loop
        for (size_t i = 0; i < n; ++i) out[i] += float(2.5 * crackle[i] + 0.08 * hiss[i] * (1.0 + 0.3 * swell.next()));
    }
    for (int k = 0; k < 40; ++k) {  // spits of oil
        const Burst spit{rng.range(0.0, len), rng.range(0.4, 1.0), 0.0003, rng.range(0.003, 0.008), rng.range(-0.8, 0.8)};
        noiseBurst(s, rng, spit, Biquad(Shape::Bandpass, rate, rng.range(1500, 4000), 2.0));
    }
    rotateToQuiet(s);
}

// ---------------------------------------------------------------------------------------------
// Background music: eight bars in C major at 96 beats a minute, a marimba tune over an
// oom-pah of bass and soft chords, with a shaker. The last bar breathes out before the
// loop starts again.

void makeMusic(Stereo& s) {
    const double beat = 0.625;
    const double eighth = beat / 2;
    const double bar = 4 * beat;
    Rng rng(127);
    auto vary = [&rng] { return rng.range(0.92, 1.0); };

    // tune: (note, eighths); 0 is a rest
    static const std::pair<int, int> kTune[] = {
        {76, 2}, {79, 2}, {76, 1}, {74, 1}, {72, 2},  // C
        {76, 2}, {81, 2}, {79, 2}, {76, 2},           // Am
        {77, 2}, {81, 2}, {79, 1}, {77, 1}, {76, 2},  // F
        {74, 2}, {79, 2}, {77, 1}, {76, 1}, {74, 2},  // G
        {76, 2}, {79, 2}, {84, 2}, {79, 2},           // C
        {81, 2}, {79, 1}, {76, 1}, {72, 2}, {76, 2},  // Am
        {77, 2}, {81, 2}, {79, 2}, {74, 2},           // F G
        {72, 4}, {0, 2}, {67, 1}, {0, 1},             // C, and a little pickup
    };
    double t = 0.0;
    for (const auto& [note, eighths] : kTune) {
        const double dur = eighths * eighth;
        if (note != 0) {
            const double f = midiHz(note);
            const double tau = 0.5 * std::pow(440.0 / f, 0.3);
            const Timbre marimba = {{1.0, 1.0, tau}, {3.98, 0.18, 0.07}, {9.9, 0.04, 0.02}};
            strike(s, {t, f, vary(), -0.15, 0.003, dur * 0.9}, marimba);
            const int barIndex = int(t / bar + 1e-9);
            if (barIndex >= 4 && barIndex <= 6)  // the second half sparkles a little
                strike(s, {t, 2.0 * f, 0.15 * vary(), 0.4, 0.002, dur * 0.9}, kGlock);
        }
        t += dur;
    }

    // harmony: chords on beats 2 and 4, bass on 1 and 3 (0: none)
    struct Bar {
        int bass1, bass3;
        std::vector<int> chord2, chord4;
    };
    const std::vector<int> C = {60, 64, 67}, Am = {57, 60, 64}, F = {57, 60, 65}, G = {55, 59, 62};
    const Bar kBars[8] = {
        {48, 55, C, C}, {45, 52, Am, Am}, {41, 48, F, F}, {43, 50, G, G},
        {48, 55, C, C}, {45, 52, Am, Am}, {41, 43, F, G}, {48, 43, C, {}},
    };
    const Timbre bass = {{1.0, 1.0, 0.7}, {2.0, 0.35, 0.35}, {3.0, 0.1, 0.15}};
    const Timbre vibe = {{1.0, 1.0, 0.8}, {2.0, 0.05, 0.3}, {4.0, 0.12, 0.1}};
    for (int b = 0; b < 8; ++b) {
        const double t0 = b * bar;
        const Bar& h = kBars[b];
        const double bassHold = b == 7 ? beat * 0.9 : 2 * beat * 0.9;
        if (h.bass1) strike(s, {t0, midiHz(h.bass1), 0.6 * vary(), 0.0, 0.006, bassHold}, bass);
        if (h.bass3) strike(s, {t0 + 2 * beat, midiHz(h.bass3), 0.55 * vary(), 0.0, 0.006, beat * 0.9}, bass);
        for (int note : h.chord2) strike(s, {t0 + beat, midiHz(note), 0.2 * vary(), 0.25, 0.004, beat * 0.8}, vibe);
        for (int note : h.chord4) strike(s, {t0 + 3 * beat, midiHz(note), 0.2 * vary(), 0.25, 0.004, beat * 0.8}, vibe);
    }

    // shaker on the eighths, leaning on the off-beats; a few grains, taken in turn
    std::vector<double> grains[3];
    for (std::vector<double>& g : grains) g = burstShape(s.rate, rng, {0.0, 1.0, 0.003, 0.018}, Biquad(Shape::Highpass, s.rate, 6000, 0.7));
    const auto [gl, gr] = panGains(0.35);
    for (int k = 0; k < 8 * 8 - 1; ++k) {
        const double level = (k % 2 == 1 ? 0.05 : 0.028) * vary();
        s.mix(std::lround(k * eighth * s.rate), grains[k % 3], level * gl, level * gr);
    }
}

}  // namespace

void registerGameSounds() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct Clip {
            ClipInfo info;
            double peak;  // loudest sample, as a fraction of full scale
            void (*make)(Stereo&);
        };
        // name, length, loops, level in the mix (against the music, which plays at full level),
        // lively (left out in calm play); the loudest sample; the recipe
        const Clip table[] = {
            {{"task", 0.7, false, 0.5}, 0.65, makeTask},
            {{"task1", 0.6, false, 0.5}, 0.65, makeTask1},
            {{"task2", 0.85, false, 0.5}, 0.65, makeTask2},
            {{"task3", 0.9, false, 0.5}, 0.65, makeTask3},
            {{"task4", 0.5, false, 0.5}, 0.65, makeTask4},
            {{"cheer", 1.1, false, 0.5, true}, 0.65, makeCheer},
            {{"tryAgain", 0.6, false}, 0.35, makeTryAgain},
            {{"click", 0.08, false, 0.7}, 0.5, makeClick},
            {{"beam", 0.5, false, 0.7}, 0.3, makeBeam},
            {{"tick", 0.05, false}, 0.45, makeTick},
            {{"PouringSound", 2.0, false, 0.7}, 0.5, makePouring},
            {{"BoilingSound", 3.0, true, 0.5}, 0.5, makeBoiling},
            {{"BurnSound", 1.5, false}, 0.4, makeBurn},
            {{"lighterSound", 0.6, false, 0.5}, 0.5, makeLighter},
            {{"Frying", 2.5, true, 0.5}, 0.4, makeFrying},
            {{"bgMusic", 20.0, true}, 0.4, makeMusic},
            {{"pop", 0.12, false}, 0.55, makePop},
            {{"whoosh", 0.5, false, 1.0, true}, 0.45, makeWhoosh},
            {{"door", 0.8, false}, 0.45, makeDoor},
            {{"keytap", 0.06, false, 0.8}, 0.45, makeKeytap},
            {{"switchTick", 0.15, false, 0.35}, 0.35, makeSwitchTick},
        };
        for (const Clip& c : table) addClip(c.info, c.peak, c.make);
    });
}

}  // namespace game
