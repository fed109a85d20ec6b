#pragma once
// Raw input from a back end, in window pixels (origin top-left, y down).
#include <vector>

namespace plat {

enum class InputKind { PointerDown, PointerMove, PointerUp, BackKey, Quit };

struct InputEvent {
    InputKind kind = InputKind::PointerMove;
    float x = 0, y = 0;  // pixels; pointer events only
};

using InputEvents = std::vector<InputEvent>;

}  // namespace plat
