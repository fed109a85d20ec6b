/*
 * Turns the elapsed fraction of a tween into the fraction of the way covered, and maps each curve
 * to and from its text name. One switch computes every curve; the bouncing ones share a helper,
 * and the overshooting and elastic ones share constants. The name table is indexed by the enum's
 * number, so both lookups rest on the two lists having the same order. Nothing here holds state,
 * so calls can come in any order.
 */
#include "platform/choreo/easing.h"

#include <array>
#include <cmath>

namespace plat {
namespace {

constexpr float kPiF = 3.14159265358979323846f;

// Four parabolas joined where each reaches 1. The divisor 2.75 goes with k, its square: at p =
// 1/2.75 the first arc gives exactly 1, and the second starts there with 0.25 + 0.75 = 1. Changing
// either number alone opens jumps at the joins.
float outBounce(float p) {
    const float k = 7.5625f;
    if (p < 1.0f / 2.75f) return k * p * p;
    if (p < 2.0f / 2.75f) {
        p -= 1.5f / 2.75f;
        // The lowest point of this arc; the dips below 1 shrink by four each time: 0.25, 0.0625,
        // 0.015625.
        return k * p * p + 0.75f;
    }
    if (p < 2.5f / 2.75f) {
        p -= 2.25f / 2.75f;
        return k * p * p + 0.9375f;
    }
    p -= 2.625f / 2.75f;
    return k * p * p + 0.984375f;
}

// Period 0.3 with the amplitude equal to the change: the phase is a quarter period.
constexpr float kElasticPeriod = 0.3f;
// A quarter period makes the sine -1 at zero, which is what lets easeOutElastic start at 1 - 1 =
// 0.
constexpr float kElasticPhase = kElasticPeriod / 4.0f;  // 0.075

// Sets the overshoot: easeInBack dips to about -0.1 near p = 0.42 before heading for the target.
constexpr float kBack = 1.70158f;

// Must follow the order of Ease. A name too many fails to compile, but one too few leaves an empty
// entry at the end.
constexpr std::array<std::string_view, static_cast<int>(Ease::Count)> kNames = {
    "easeInQuad", "easeOutQuad", "easeInOutQuad", "easeInCubic", "easeOutCubic",
    "easeInOutCubic", "easeInQuart", "easeOutQuart", "easeInOutQuart", "easeInQuint",
    "easeOutQuint", "easeInOutQuint", "easeInSine", "easeOutSine", "easeInOutSine",
    "easeInExpo", "easeOutExpo", "easeInOutExpo", "easeInCirc", "easeOutCirc",
    "easeInOutCirc", "linear", "spring", "easeInBounce", "easeOutBounce", "easeInOutBounce",
    "easeInBack", "easeOutBack", "easeInOutBack", "easeInElastic", "easeOutElastic",
    "easeInOutElastic", "punch"};

}  // namespace

// Expects p within 0..1: past 1, the root in easeInCirc and the power in spring give NaN. The
// result is not clamped, as back, elastic and spring curves go outside 0..1 on purpose.
float ease(Ease e, float p) {
    switch (e) {
        case Ease::easeInQuad: return p * p;
        case Ease::easeOutQuad: return -p * (p - 2);
        case Ease::easeInOutQuad: {
            float q = p * 2;
            if (q < 1) return 0.5f * q * q;
            // The second half restarts at q = 0..1; p = 0.75 gives q = 0.5 and 0.875. The cubic
            // and higher curves subtract 2 instead, running q from -1 up to 0.
            q -= 1;
            return -0.5f * (q * (q - 2) - 1);
        }
        case Ease::easeInCubic: return p * p * p;
        case Ease::easeOutCubic: {
            float q = p - 1;
            return q * q * q + 1;
        }
        case Ease::easeInOutCubic: {
            float q = p * 2;
            if (q < 1) return 0.5f * q * q * q;
            q -= 2;
            return 0.5f * (q * q * q + 2);
        }
        case Ease::easeInQuart: return p * p * p * p;
        case Ease::easeOutQuart: {
            float q = p - 1;
            return -(q * q * q * q - 1);
        }
        case Ease::easeInOutQuart: {
            float q = p * 2;
            if (q < 1) return 0.5f * q * q * q * q;
            q -= 2;
            return -0.5f * (q * q * q * q - 2);
        }
        case Ease::easeInQuint: return p * p * p * p * p;
        case Ease::easeOutQuint: {
            float q = p - 1;
            return q * q * q * q * q + 1;
        }
        case Ease::easeInOutQuint: {
            float q = p * 2;
            if (q < 1) return 0.5f * q * q * q * q * q;
            q -= 2;
            return 0.5f * (q * q * q * q * q + 2);
        }
        case Ease::easeInSine: return 1 - std::cos(p * kPiF / 2);
        case Ease::easeOutSine: return std::sin(p * kPiF / 2);
        case Ease::easeInOutSine: return -0.5f * (std::cos(kPiF * p) - 1);
        // The exponentials never quite reach their ends: the ends are given exactly.
        case Ease::easeInExpo: return p <= 0 ? 0 : std::pow(2.0f, 10 * (p - 1));
        case Ease::easeOutExpo: return p >= 1 ? 1 : 1 - std::pow(2.0f, -10 * p);
        case Ease::easeInOutExpo: {
            if (p <= 0) return 0;
            if (p >= 1) return 1;
            float q = p * 2;
            if (q < 1) return 0.5f * std::pow(2.0f, 10 * (q - 1));
            q -= 1;
            return 0.5f * (-std::pow(2.0f, -10 * q) + 2);
        }
        case Ease::easeInCirc: return -(std::sqrt(1 - p * p) - 1);
        case Ease::easeOutCirc: {
            float q = p - 1;
            return std::sqrt(1 - q * q);
        }
        case Ease::easeInOutCirc: {
            float q = p * 2;
            if (q < 1) return -0.5f * (std::sqrt(1 - q * q) - 1);
            q -= 2;
            return 0.5f * (std::sqrt(1 - q * q) + 1);
        }
        case Ease::linear: return p;
        case Ease::spring: {
            // The power fades the swing to nothing at p = 1, so it ends on 1; at p = 0.5 the
            // result is already about 1.05.
            float v = std::sin(p * kPiF * (0.2f + 2.5f * p * p * p)) * std::pow(1 - p, 2.2f) + p;
            return v * (1 + 1.2f * (1 - p));
        }
        // The outward bounce turned round in both time and value.
        case Ease::easeInBounce: return 1 - outBounce(1 - p);
        case Ease::easeOutBounce: return outBounce(p);
        case Ease::easeInOutBounce:
            if (p < 0.5f) return (1 - outBounce(1 - p * 2)) * 0.5f;
            return outBounce(p * 2 - 1) * 0.5f + 0.5f;
        case Ease::easeInBack: return p * p * ((kBack + 1) * p - kBack);
        case Ease::easeOutBack: {
            float q = p - 1;
            return q * q * ((kBack + 1) * q + kBack) + 1;
        }
        case Ease::easeInOutBack: {
            // The larger overshoot makes up for the halving below, keeping the dip near 0.1.
            float s = kBack * 1.525f;
            float q = p * 2;
            if (q < 1) return 0.5f * (q * q * ((s + 1) * q - s));
            q -= 2;
            return 0.5f * (q * q * ((s + 1) * q + s) + 2);
        }
        case Ease::easeInElastic: {
            if (p <= 0) return 0;
            if (p >= 1) return 1;
            float q = p - 1;
            return -(std::pow(2.0f, 10 * q) * std::sin((q - kElasticPhase) * (2 * kPiF) / kElasticPeriod));
        }
        case Ease::easeOutElastic:
            if (p <= 0) return 0;
            if (p >= 1) return 1;
            return 1 + std::pow(2.0f, -10 * p) * std::sin((p - kElasticPhase) * (2 * kPiF) / kElasticPeriod);
        case Ease::easeInOutElastic: {
            if (p <= 0) return 0;
            if (p >= 1) return 1;
            const float period = 0.3f * 1.5f;
            const float phase = period / 4;
            float q = p * 2 - 1;
            // Both halves give 0.5 at q = 0, so they join without a jump.
            if (q < 0) return -0.5f * std::pow(2.0f, 10 * q) * std::sin((q - phase) * (2 * kPiF) / period);
            return std::pow(2.0f, -10 * q) * std::sin((q - phase) * (2 * kPiF) / period) * 0.5f + 1;
        }
        case Ease::punch: {
            // Out and back: ends where it started.
            if (p <= 0 || p >= 1) return 0;
            // Equals 1 - easeOutElastic: it starts near 1, crosses 0 at p = 0.075 and swings to
            // about -0.35 at p = 0.15.
            return std::pow(2.0f, -10 * p) * std::sin((p - kElasticPhase) * (2 * kPiF) / kElasticPeriod) * -1.0f;
        }
        case Ease::Count: break;
    }
    // Count or a number beyond the list moves linearly, matching the name easeName gives it.
    return p;
}

std::string_view easeName(Ease e) {
    int i = static_cast<int>(e);
    return i >= 0 && i < static_cast<int>(Ease::Count) ? kNames[static_cast<size_t>(i)] : "linear";
}

// The match is exact, case included; an unknown name gives nullopt, leaving the fallback to the
// caller.
std::optional<Ease> easeByName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace plat
