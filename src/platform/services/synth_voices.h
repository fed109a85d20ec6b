#pragma once
// The synthesiser's voices: the building blocks that clip recipes draw with. A struck bar
// (glockenspiel, marimba, celesta, bell), pitch glides for pops and pings, bursts of filtered
// noise, filters, fades and panning, all deterministic: the same calls give the same samples
// on every machine. The clips themselves (what the game sounds like) are the game's and are
// registered with synth::addClip at start-up.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace plat::synth {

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
inline std::pair<double, double> panGains(double pan) {
    const double a = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
    return {std::cos(a) * std::sqrt(2.0), std::sin(a) * std::sqrt(2.0)};
}

// 0 -> 0, 1 -> 1 along half a cosine.
inline double smooth(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(kPi * x);
}

inline double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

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
inline void filterLoop(std::vector<float>& x, Biquad f, int rate) {
    const size_t settle = std::min(x.size(), size_t(rate / 10));
    for (size_t i = x.size() - settle; i < x.size(); ++i) f(x[i]);
    for (float& v : x) v = float(f(v));
}

inline void filterOnce(std::vector<float>& x, Biquad f) {
    for (float& v : x) v = float(f(v));
}

inline std::vector<float> whiteNoise(size_t n, Rng& rng) {
    std::vector<float> x(n);
    for (float& v : x) v = float(rng.white());
    return x;
}

// Adds a mono layer to both channels (times its pan gains).
inline void addLayer(Stereo& s, const std::vector<float>& x, double gain, double pan = 0.0) {
    const auto [gl, gr] = panGains(pan);
    for (size_t i = 0; i < s.size() && i < x.size(); ++i) {
        s.l[i] += float(x[i] * gain * gl);
        s.r[i] += float(x[i] * gain * gr);
    }
}

inline void fadeIn(Stereo& s, double seconds) {
    const size_t m = std::min(s.size(), size_t(std::lround(seconds * s.rate)));
    for (size_t i = 0; i < m; ++i) {
        const float g = float(smooth(double(i) / double(m)));
        s.l[i] *= g;
        s.r[i] *= g;
    }
}

// The last frame comes out exactly 0.
inline void fadeOut(Stereo& s, double seconds) {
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
inline void rotateToQuiet(Stereo& s) {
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
inline void ramp(std::vector<double>& x, long from, long m, bool rising) {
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
inline void shape(std::vector<double>& x, long attack, long hold, long release) {
    ramp(x, 0, attack, true);
    if (hold >= long(x.size())) return;
    ramp(x, hold, release, false);
    x.resize(size_t(std::min(long(x.size()), hold + release)));
}

// A mallet on a bar: a few decaying sine modes. Each mode is a two-pole resonator
// (y[n] = 2 r cos w y[n-1] - r^2 y[n-2] rings as r^n sin(n w)), so a note costs a couple of
// multiply-adds per mode and sample and no calls into the maths library.
// The note at unit level, from the clip's store of notes or rendered now.
inline const std::vector<double>& strikeShape(Stereo& s, const Strike& n, const Timbre& timbre, long len) {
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

inline void strike(Stereo& s, const Strike& n, const Timbre& timbre) {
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

inline void chirp(Stereo& s, const Chirp& c) {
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
inline void bubble(Stereo& s, double t0, double f0, double rise, double amp, double decay, double pan) {
    chirp(s, {t0, f0, f0 * (1.0 + rise), decay * 3.0, amp, 0.0015, decay, pan, 0.0});
}

// A burst of filtered noise: clicks, ticks, shaker grains.
struct Burst {
    double t0, amp, attack, decay;
    double pan = 0.0;
};

inline std::vector<double> burstShape(int rate, Rng& rng, const Burst& b, Biquad filter) {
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

inline void noiseBurst(Stereo& s, Rng& rng, const Burst& b, Biquad filter) {
    const auto [gl, gr] = panGains(b.pan);
    s.mix(std::lround(b.t0 * s.rate), burstShape(s.rate, rng, b, filter), gl, gr);
}

// ---------------------------------------------------------------------------------------------
// Timbres

const Timbre kGlock = {{1.0, 1.0, 0.28}, {2.76, 0.22, 0.09}, {5.40, 0.08, 0.04}, {8.93, 0.03, 0.02}};
const Timbre kMarimba = {{1.0, 1.0, 0.22}, {3.98, 0.20, 0.05}, {9.9, 0.03, 0.015}};
const Timbre kCelesta = {{1.0, 1.0, 0.30}, {2.0, 0.25, 0.12}, {3.0, 0.06, 0.05}};
const Timbre kBell = {{1.0, 1.0, 0.42}, {2.0, 0.30, 0.25}, {3.0, 0.10, 0.12}, {4.2, 0.06, 0.06}};

}  // namespace plat::synth
