#pragma once
// Raw input from a back end, in window pixels (origin top-left, y down).
#include <vector>

namespace plat {

// Pause: the game is left (the window lost its focus or was minimised, the app went to the
// background); Resume: it is back. Switch: one press of a switch (a game controller's A
// button, a mouse button besides the first, which is the pointer). Pad: a push of a game
// controller's direction pad.
enum class InputKind { PointerDown, PointerMove, PointerUp, BackKey, Quit, Text, KeyDown, Pause, Resume, Switch, Pad };

// The keys of a hardware keyboard that do something besides typing a character.
enum class Key { None, Backspace, Enter };

// The four ways of a direction pad.
enum class Pad { None, Up, Down, Left, Right };

struct InputEvent {
    InputKind kind = InputKind::PointerMove;
    float x = 0, y = 0;    // pixels; pointer events only
    Key key = Key::None;   // KeyDown only
    Pad pad = Pad::None;   // Pad only
    char text[8] = {};     // Text only: the typed characters, UTF-8, zero-terminated
};

// One thing typed on a hardware keyboard this frame: a character, or Backspace or Enter.
struct TypedKey {
    Key key = Key::None;  // None: the character `ch`
    char32_t ch = 0;
};

using InputEvents = std::vector<InputEvent>;

}  // namespace plat
