#include "platform/services/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

namespace plat::synth {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// An exponential decay with time constant tau has fallen by 80 dB after this many taus (and
// by 60 dB, where short noises and blips may stop, after the second).
constexpr double kTausToSilence = 9.21;
constexpr double kTausToQuiet = 6.91;
// Bar modes above this are left out: small ears do not need the glassy top.
constexpr double kBrightest = 12000.0;

// ---------------------------------------------------------------------------------------------
// Building blocks

// Struck notes already rendered in a clip, at unit level, under everything that shapes them:
// a tune strikes the same few notes again and again. The store keeps the most recently struck
// ones, up to a budget; a note it let go is rendered again, sample for sample the same.
class NoteStore {
public:
    static constexpr size_t kBudgetBytes = size_t(2) << 20;

    // The kept note, now the most recently used; nullptr if there is none.
    const std::vector<double>* find(const std::vector<double>& key) {
        const auto it = notes_.find(key);
        if (it == notes_.end()) return nullptr;
        it->second.used = ++clock_;
        return &it->second.samples;
    }

    // Keeps a new note, letting go of the least recently used ones beyond the budget.
    const std::vector<double>& add(std::vector<double> key, std::vector<double> samples) {
        const size_t bytes = samples.size() * sizeof(double);
        while (!notes_.empty() && bytes_ + bytes > kBudgetBytes) {
            auto oldest = notes_.begin();
            for (auto it = notes_.begin(); it != notes_.end(); ++it)
                if (it->second.used < oldest->second.used) oldest = it;
            bytes_ -= oldest->second.samples.size() * sizeof(double);
            notes_.erase(oldest);
        }
        bytes_ += bytes;
        Note& n = notes_[std::move(key)];
        n.samples = std::move(samples);
        n.used = ++clock_;
        return n.samples;
    }

    void clear() {
        notes_.clear();
        bytes_ = 0;
    }

private:
    struct Note {
        std::vector<double> samples;
        uint64_t used = 0;
    };
    std::map<std::vector<double>, Note> notes_;
    size_t bytes_ = 0;
    uint64_t clock_ = 0;
};

// A stereo mix being built. With `wrap` set (loops), whatever runs past the end comes back in
// at the start, so the end of the clip runs on into its beginning.
struct Stereo {
    std::vector<float> l, r;
    int rate;
    bool wrap;

    NoteStore notes;

    Stereo(size_t frames, int sampleRate, bool loops) : l(frames), r(frames), rate(sampleRate), wrap(loops) {}
    size_t size() const { return l.size(); }
    double seconds() const { return double(size()) / rate; }

    // Adds a mono voice that begins at frame `start`, with the given channel gains. What runs
    // past the end is cut off, or comes back in at the start of a loop.
    void mix(long start, const std::vector<double>& x, double gl, double gr) {
        const long n = long(size());
        long from = 0;
        while (from < long(x.size())) {
            long at = start + from;
            if (at >= n) {
                if (!wrap) return;
                at %= n;
            }
            const long count = std::min(long(x.size()) - from, n - at);
            float* L = l.data() + at;
            float* R = r.data() + at;
            const double* v = x.data() + from;
            for (long i = 0; i < count; ++i) {
                L[i] += float(v[i] * gl);
                R[i] += float(v[i] * gr);
            }
            from += count;
        }
    }
};

// splitmix64: small, fast and the same on every platform (the standard distributions are not).
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double white() { return range(-1.0, 1.0); }

private:
    uint64_t s_;
};

// Constant-power panning, unity in the middle. pan: -1 left .. +1 right.
std::pair<double, double> panGains(double pan) {
    const double a = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
    return {std::cos(a) * std::sqrt(2.0), std::sin(a) * std::sqrt(2.0)};
}

// 0 -> 0, 1 -> 1 along half a cosine.
double smooth(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(kPi * x);
}

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A sine oscillator as a rotating phasor: sin(phase + 2 pi f n / rate) for n = 0, 1, 2...
// Far cheaper per sample than the maths library, for wobbles, swells and glides.
class Sine {
public:
    Sine(double freq, int rate, double phase = 0.0) : rate_(rate), zr_(std::cos(phase)), zi_(std::sin(phase)) {
        retune(freq);
    }
    void retune(double freq) {
        const double w = kTwoPi * freq / rate_;
        cr_ = std::cos(w);
        ci_ = std::sin(w);
    }
    double value() const { return zi_; }
    double cosine() const { return zr_; }
    void advance() {
        const double nr = zr_ * cr_ - zi_ * ci_;
        zi_ = zr_ * ci_ + zi_ * cr_;
        zr_ = nr;
        if (++count_ == 4096) {  // keep it on the unit circle
            count_ = 0;
            const double m = 1.0 / std::sqrt(zr_ * zr_ + zi_ * zi_);
            zr_ *= m;
            zi_ *= m;
        }
    }
    double next() {
        const double v = zi_;
        advance();
        return v;
    }

private:
    int rate_;
    double zr_, zi_, cr_ = 1.0, ci_ = 0.0;
    int count_ = 0;
};

// A second-order filter (the usual cookbook shapes), transposed direct form II.
enum class Shape { Lowpass, Highpass, Bandpass };

class Biquad {
public:
    Biquad(Shape shape, int rate, double freq, double q) : shape_(shape), rate_(rate) { tune(freq, q); }

    // New corner or centre; the state is kept, so a sweep stays smooth.
    void tune(double freq, double q) {
        const double f = std::clamp(freq, 10.0, 0.45 * rate_);
        const double w0 = kTwoPi * f / rate_;
        const double cw = std::cos(w0), alpha = std::sin(w0) / (2.0 * q);
        double b0 = 0, b1 = 0, b2 = 0;
        switch (shape_) {
        case Shape::Lowpass: b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2; break;
        case Shape::Highpass: b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2; break;
        case Shape::Bandpass: b0 = alpha; b1 = 0; b2 = -alpha; break;
        }
        const double a0 = 1 + alpha;
        b0_ = b0 / a0; b1_ = b1 / a0; b2_ = b2 / a0;
        a1_ = -2 * cw / a0; a2_ = (1 - alpha) / a0;
    }

    double operator()(double x) {
        const double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

private:
    Shape shape_;
    int rate_;
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// Filters a loop as if it had always been playing: the filter settles on the last tenth of a
// second (our filters forget their past within a few milliseconds), then the pass that keeps
// its output starts. The first output follows on from the last without a seam.
void filterLoop(std::vector<float>& x, Biquad f, int rate) {
    const size_t settle = std::min(x.size(), size_t(rate / 10));
    for (size_t i = x.size() - settle; i < x.size(); ++i) f(x[i]);
    for (float& v : x) v = float(f(v));
}

void filterOnce(std::vector<float>& x, Biquad f) {
    for (float& v : x) v = float(f(v));
}

std::vector<float> whiteNoise(size_t n, Rng& rng) {
    std::vector<float> x(n);
    for (float& v : x) v = float(rng.white());
    return x;
}

// Adds a mono layer to both channels (times its pan gains).
void addLayer(Stereo& s, const std::vector<float>& x, double gain, double pan = 0.0) {
    const auto [gl, gr] = panGains(pan);
    for (size_t i = 0; i < s.size() && i < x.size(); ++i) {
        s.l[i] += float(x[i] * gain * gl);
        s.r[i] += float(x[i] * gain * gr);
    }
}

void fadeIn(Stereo& s, double seconds) {
    const size_t m = std::min(s.size(), size_t(std::lround(seconds * s.rate)));
    for (size_t i = 0; i < m; ++i) {
        const float g = float(smooth(double(i) / double(m)));
        s.l[i] *= g;
        s.r[i] *= g;
    }
}

// The last frame comes out exactly 0.
void fadeOut(Stereo& s, double seconds) {
    const size_t m = std::min(s.size(), size_t(std::lround(seconds * s.rate)));
    if (m < 2) return;
    for (size_t j = 0; j < m; ++j) {
        const size_t i = s.size() - 1 - j;
        const float g = float(smooth(double(j) / double(m - 1)));
        s.l[i] *= g;
        s.r[i] *= g;
    }
}

// Moves the start of a loop to its quietest moment, at the sample pair nearest zero. Any turn
// of a seamless loop is still seamless; this one also starts (and ends) next to silence.
void rotateToQuiet(Stereo& s) {
    const size_t n = s.size();
    const size_t w = std::max<size_t>(8, size_t(s.rate / 100));
    if (n < 2 * w) return;
    auto energy = [&](size_t i) { return double(s.l[i]) * s.l[i] + double(s.r[i]) * s.r[i]; };
    double sum = 0;
    for (size_t j = 0; j < w; ++j) sum += energy(j);
    double best = sum;
    size_t bestStart = 0;
    for (size_t i = 1; i < n; ++i) {
        sum += energy((i + w - 1) % n) - energy(i - 1);
        if (sum < best) {
            best = sum;
            bestStart = i;
        }
    }
    size_t k = bestStart;
    double kv = std::numeric_limits<double>::max();
    for (size_t j = 0; j < w; ++j) {
        const size_t i = (bestStart + j) % n, p = (i + n - 1) % n;
        const double v = std::fabs(s.l[i]) + std::fabs(s.r[i]) + std::fabs(s.l[p]) + std::fabs(s.r[p]);
        if (v < kv) {
            kv = v;
            k = i;
        }
    }
    std::rotate(s.l.begin(), s.l.begin() + long(k), s.l.end());
    std::rotate(s.r.begin(), s.r.begin() + long(k), s.r.end());
}

// ---------------------------------------------------------------------------------------------
// Voices

// One mode of a struck bar: frequency ratio to the note, level, decay time constant (s).
struct Partial {
    double ratio, amp, decay;
};
using Timbre = std::vector<Partial>;

struct Strike {
    double t0;               // start (s)
    double freq;             // Hz
    double amp;
    double pan = 0.0;
    double attack = 0.002;   // s, half-cosine rise
    double hold = 1e9;       // the bar is damped after this many seconds...
    double release = 0.12;   // ...and falls silent over this time
};

// Multiplies x[from .. from + m) by a half-cosine ramp, rising (0 -> 1) or falling (1 -> 0).
// The cosine comes from a recurrence, not the maths library: ramps are on every note.
void ramp(std::vector<double>& x, long from, long m, bool rising) {
    if (m <= 0) return;
    const double k = std::cos(kPi / double(m));
    double c0 = 1.0, c1 = k;  // cos(pi i / m) at i and i + 1
    const long end = std::min(long(x.size()), from + m);
    for (long i = from; i < end; ++i) {
        const double g = 0.5 - 0.5 * c0;
        x[size_t(i)] *= rising ? g : 1.0 - g;
        const double c2 = 2.0 * k * c1 - c0;
        c0 = c1;
        c1 = c2;
    }
}

// Raises the first `attack` samples and, from `hold` on, lets the voice fall silent over
// `release` samples (and cuts it there).
void shape(std::vector<double>& x, long attack, long hold, long release) {
    ramp(x, 0, attack, true);
    if (hold >= long(x.size())) return;
    ramp(x, hold, release, false);
    x.resize(size_t(std::min(long(x.size()), hold + release)));
}

// A mallet on a bar: a few decaying sine modes. Each mode is a two-pole resonator
// (y[n] = 2 r cos w y[n-1] - r^2 y[n-2] rings as r^n sin(n w)), so a note costs a couple of
// multiply-adds per mode and sample and no calls into the maths library.
// The note at unit level, from the clip's store of notes or rendered now.
const std::vector<double>& strikeShape(Stereo& s, const Strike& n, const Timbre& timbre, long len) {
    std::vector<double> key = {n.freq, n.attack, n.hold, n.release, double(len)};
    for (const Partial& p : timbre) key.insert(key.end(), {p.ratio, p.amp, p.decay});
    if (const std::vector<double>* kept = s.notes.find(key)) return *kept;

    const int rate = s.rate;
    struct Mode {
        double c1 = 0, c2 = 0, y1 = 0, y2 = 0;
    };
    Mode modes[4];
    int count = 0;
    for (const Partial& p : timbre) {
        const double f = n.freq * p.ratio;
        if (f >= std::min(0.45 * rate, kBrightest) || count == 4) continue;
        const double w = kTwoPi * f / rate, r = std::exp(-1.0 / (p.decay * rate)), a = p.amp;
        Mode& m = modes[count++];
        m.c1 = 2.0 * r * std::cos(w);
        m.c2 = r * r;
        m.y1 = -a * std::sin(w) / r;  // the two samples before the start of a * r^n sin(n w)
        m.y2 = -a * std::sin(2.0 * w) / (r * r);
    }
    std::vector<double> x(static_cast<size_t>(len));
    // The four resonators in plain locals: kept in registers, they run side by side.
    // Unused modes stay at zero.
    double a1 = modes[0].y1, a2 = modes[0].y2, b1 = modes[1].y1, b2 = modes[1].y2;
    double c1 = modes[2].y1, c2 = modes[2].y2, d1 = modes[3].y1, d2 = modes[3].y2;
    const double ka = modes[0].c1, la = modes[0].c2, kb = modes[1].c1, lb = modes[1].c2;
    const double kc = modes[2].c1, lc = modes[2].c2, kd = modes[3].c1, ld = modes[3].c2;
    for (long i = 0; i < len; ++i) {
        const double ya = ka * a1 - la * a2, yb = kb * b1 - lb * b2;
        const double yc = kc * c1 - lc * c2, yd = kd * d1 - ld * d2;
        a2 = a1; a1 = ya;
        b2 = b1; b1 = yb;
        c2 = c1; c1 = yc;
        d2 = d1; d1 = yd;
        x[size_t(i)] = (ya + yb) + (yc + yd);
    }
    const long hold = long(std::min(n.hold, 1e6) * rate);
    shape(x, std::max(1L, std::lround(n.attack * rate)), hold, std::max(1L, std::lround(n.release * rate)));
    return s.notes.add(std::move(key), std::move(x));
}

void strike(Stereo& s, const Strike& n, const Timbre& timbre) {
    const int rate = s.rate;
    double longest = 0;
    for (const Partial& p : timbre) longest = std::max(longest, p.decay * kTausToSilence);
    const long start = std::lround(n.t0 * rate);
    long len = std::min(long(longest * rate), long((std::min(n.hold, 1e6) + n.release) * rate) + 1);
    len = std::min(len, s.wrap ? long(s.size()) : long(s.size()) - start);  // nothing unheard
    if (len <= 0) return;
    const std::vector<double>& x = strikeShape(s, n, timbre, len);
    const auto [gl, gr] = panGains(n.pan);
    s.mix(start, x, n.amp * gl, n.amp * gr);
}

// A sine whose pitch glides exponentially from f0 to f1 in `glide` seconds and then holds:
// pops, bubbles, clicks and pings.
struct Chirp {
    double t0, f0, f1, glide, amp, attack, decay;
    double pan = 0.0;
    double second = 0.0;  // level of the octave above
};

void chirp(Stereo& s, const Chirp& c) {
    const int rate = s.rate;
    const double top = 0.45 * rate;
    const long len = long((c.attack + c.decay * kTausToQuiet) * rate);
    const long glide = long(c.glide * rate);
    const double step = glide > 0 ? std::pow(c.f1 / c.f0, 1.0 / double(glide)) : 1.0;
    const double d = std::exp(-1.0 / (c.decay * rate));
    double f = glide > 0 ? c.f0 : c.f1;
    double zr = 1.0, zi = 0.0, cr = 1.0, ci = 0.0, env = c.amp;
    std::vector<double> x(size_t(std::max(0L, len)));
    for (long i = 0; i < len; ++i) {
        if ((i & 7) == 0 && (i <= glide + 8 || (i & 4095) == 0)) {
            // the pitch moves slowly enough to retune every few samples while it glides
            const double w = kTwoPi * std::min(f, top) / rate;
            cr = std::cos(w);
            ci = std::sin(w);
            const double m = 1.0 / std::sqrt(zr * zr + zi * zi);
            zr *= m;
            zi *= m;
        }
        double v = zi;
        if (c.second > 0 && 2 * f < top) v += c.second * 2.0 * zi * zr;  // sin 2p = 2 sin p cos p
        x[size_t(i)] = env * v;
        const double nr = zr * cr - zi * ci;
        zi = zr * ci + zi * cr;
        zr = nr;
        env *= d;
        if (i < glide) f *= step;
    }
    shape(x, std::lround(c.attack * rate), len, 1);
    const auto [gl, gr] = panGains(c.pan);
    s.mix(std::lround(c.t0 * rate), x, gl, gr);
}

// A rising bubble: the pitch of a gas pocket climbs as it nears the surface.
void bubble(Stereo& s, double t0, double f0, double rise, double amp, double decay, double pan) {
    chirp(s, {t0, f0, f0 * (1.0 + rise), decay * 3.0, amp, 0.0015, decay, pan, 0.0});
}

// A burst of filtered noise: clicks, ticks, shaker grains.
struct Burst {
    double t0, amp, attack, decay;
    double pan = 0.0;
};

std::vector<double> burstShape(int rate, Rng& rng, const Burst& b, Biquad filter) {
    const long len = long((b.attack + b.decay * kTausToQuiet) * rate);
    const long ring = rate / 50;  // let the filter ring out
    const double d = std::exp(-1.0 / (b.decay * rate));
    std::vector<double> x(size_t(len + ring));
    double env = b.amp;
    for (long i = 0; i < len; ++i) {
        x[size_t(i)] = env * rng.white();
        env *= d;
    }
    shape(x, std::lround(b.attack * rate), long(x.size()), 1);
    for (double& v : x) v = filter(v);
    return x;
}

void noiseBurst(Stereo& s, Rng& rng, const Burst& b, Biquad filter) {
    const auto [gl, gr] = panGains(b.pan);
    s.mix(std::lround(b.t0 * s.rate), burstShape(s.rate, rng, b, filter), gl, gr);
}

// ---------------------------------------------------------------------------------------------
// Timbres

const Timbre kGlock = {{1.0, 1.0, 0.28}, {2.76, 0.22, 0.09}, {5.40, 0.08, 0.04}, {8.93, 0.03, 0.02}};
const Timbre kMarimba = {{1.0, 1.0, 0.22}, {3.98, 0.20, 0.05}, {9.9, 0.03, 0.015}};
const Timbre kCelesta = {{1.0, 1.0, 0.30}, {2.0, 0.25, 0.12}, {3.0, 0.06, 0.05}};
const Timbre kBell = {{1.0, 1.0, 0.42}, {2.0, 0.30, 0.25}, {3.0, 0.10, 0.12}, {4.2, 0.06, 0.06}};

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

// ---------------------------------------------------------------------------------------------
// The table

struct Recipe {
    ClipInfo info;
    double peak;  // loudest sample, as a fraction of full scale
    void (*make)(Stereo&);
};

const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> table = {
        {{"task", 0.7, false}, 0.65, makeTask},
        {{"task1", 0.6, false}, 0.65, makeTask1},
        {{"task2", 0.85, false}, 0.65, makeTask2},
        {{"task3", 0.9, false}, 0.65, makeTask3},
        {{"task4", 0.5, false}, 0.65, makeTask4},
        {{"cheer", 1.1, false}, 0.65, makeCheer},
        {{"click", 0.08, false}, 0.5, makeClick},
        {{"beam", 0.5, false}, 0.3, makeBeam},
        {{"tick", 0.05, false}, 0.45, makeTick},
        {{"PouringSound", 2.0, false}, 0.5, makePouring},
        {{"BoilingSound", 3.0, true}, 0.5, makeBoiling},
        {{"BurnSound", 1.5, false}, 0.4, makeBurn},
        {{"lighterSound", 0.6, false}, 0.5, makeLighter},
        {{"Frying", 2.5, true}, 0.4, makeFrying},
        {{"bgMusic", 20.0, true}, 0.4, makeMusic},
        {{"pop", 0.12, false}, 0.55, makePop},
        {{"whoosh", 0.5, false}, 0.45, makeWhoosh},
        {{"door", 0.8, false}, 0.45, makeDoor},
        {{"keytap", 0.06, false}, 0.45, makeKeytap},
    };
    return table;
}

const Recipe* recipe(const std::string& name) {
    for (const Recipe& r : recipes())
        if (r.info.name == name) return &r;
    return nullptr;
}

void putLE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

const std::vector<ClipInfo>& clips() {
    static const std::vector<ClipInfo> list = [] {
        std::vector<ClipInfo> v;
        for (const Recipe& r : recipes()) v.push_back(r.info);
        return v;
    }();
    return list;
}

const ClipInfo* find(const std::string& name) {
    for (const ClipInfo& c : clips())
        if (c.name == name) return &c;
    return nullptr;
}

std::vector<int16_t> render(const std::string& name, int sampleRate, int channels) {
    const Recipe* r = recipe(name);
    if (!r || sampleRate < 8000 || (channels != 1 && channels != 2)) return {};
    const size_t frames = size_t(std::lround(r->info.seconds * sampleRate));
    Stereo s(frames, sampleRate, r->info.loops);
    r->make(s);
    s.notes.clear();  // before the output is made: the two together are the clip's peak of memory
    if (!r->info.loops) {  // whatever the recipe did, no clip starts or stops with a step
        fadeIn(s, 0.002);
        fadeOut(s, 0.005);
    }
    float peak = 0.0f;
    for (size_t i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(s.l[i]), std::fabs(s.r[i])});
    const double gain = peak > 0 ? std::min(r->peak, kPeakLimit) / peak : 0.0;
    auto pcm = [gain](double v) {
        // shifted up to be positive, truncation rounds to nearest
        return int16_t(int(std::clamp(v * gain, -1.0, 1.0) * 32767.0 + 32768.5) - 32768);
    };
    // The samples of frame i take no more room than s.l[i] did: they are made in place in the
    // left channel's storage, so the right channel can go before the output is allocated.
    auto* bytes = reinterpret_cast<unsigned char*>(s.l.data());
    for (size_t i = 0; i < frames; ++i) {
        int16_t v[2];
        if (channels == 1) {
            v[0] = pcm(0.5 * (double(s.l[i]) + double(s.r[i])));
        } else {
            v[0] = pcm(s.l[i]);
            v[1] = pcm(s.r[i]);
        }
        std::memcpy(bytes + i * size_t(channels) * sizeof(int16_t), v, size_t(channels) * sizeof(int16_t));
    }
    std::vector<float>().swap(s.r);
    std::vector<int16_t> out(frames * size_t(channels));
    std::memcpy(out.data(), bytes, out.size() * sizeof(int16_t));
    return out;
}

std::vector<uint8_t> wavBytes(const std::vector<int16_t>& pcm, int sampleRate, int channels) {
    const uint32_t dataBytes = uint32_t(pcm.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    auto tag = [&out](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    putLE(out, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    putLE(out, 16, 4);
    putLE(out, 1, 2);  // PCM
    putLE(out, uint32_t(channels), 2);
    putLE(out, uint32_t(sampleRate), 4);
    putLE(out, uint32_t(sampleRate * channels * 2), 4);
    putLE(out, uint32_t(channels * 2), 2);
    putLE(out, 16, 2);
    tag("data");
    putLE(out, dataBytes, 4);
    for (int16_t v : pcm) putLE(out, uint16_t(v), 2);
    return out;
}

bool writeWav(const std::string& path, const std::vector<int16_t>& pcm, int sampleRate, int channels) {
    const std::vector<uint8_t> bytes = wavBytes(pcm, sampleRate, channels);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace plat::synth
