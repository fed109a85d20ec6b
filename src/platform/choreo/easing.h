#pragma once
// The easing table, numbered as the scene files and the tween commands use it.
#include <cstdint>
#include <optional>
#include <string_view>

namespace plat {

enum class Ease : uint8_t {
    easeInQuad, easeOutQuad, easeInOutQuad, easeInCubic, easeOutCubic, easeInOutCubic,
    easeInQuart, easeOutQuart, easeInOutQuart, easeInQuint, easeOutQuint, easeInOutQuint,
    easeInSine, easeOutSine, easeInOutSine, easeInExpo, easeOutExpo, easeInOutExpo,
    easeInCirc, easeOutCirc, easeInOutCirc, linear, spring, easeInBounce, easeOutBounce,
    easeInOutBounce, easeInBack, easeOutBack, easeInOutBack, easeInElastic, easeOutElastic,
    easeInOutElastic, punch,
    Count
};

// Value of the easing at elapsed fraction p (0..1), as a fraction of the way from start to
// target: the tween sets start + (target - start) * ease(e, p).
float ease(Ease e, float p);
std::string_view easeName(Ease e);
std::optional<Ease> easeByName(std::string_view name);

}  // namespace plat
