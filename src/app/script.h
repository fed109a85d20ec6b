#pragma once
// The headless player's script lines, parsed one at a time: the numbers of a line are checked
// and converted here, so running a line never meets a value it cannot hold.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace app {

// Longest script line; a longer one is a bad line (a stream without line ends stays bounded).
constexpr size_t kMaxScriptLine = 4096;

enum class ScriptOp {
    Wait, WaitScene, Tap, Press, Move, Release, Drag, TapObject, DragObject, KeyBack, KeyDown, Switch, Pad, Type, Pause, Resume, Clock,
    ExpectScene, ExpectPref, ExpectLog, Print, Screenshot, CloseAds
};

struct ScriptLine {
    int number = 0;
    ScriptOp op = ScriptOp::Wait;
    std::vector<plat::Vec2> places;  // tap, press, move, drag and drag-object places, in world units
    int frames = 0;                  // a duration, in frames of 1/60 s
    bool hasFrames = false;
    int value = 0;                   // a scene number, a preference value or a way of the pad (plat::Pad)
    double seconds = 0;              // a wait-scene timeout as written, for its message
    std::string text;                // an object name, a key, a log text, a file or the text to type
};

// Line n of a script (without its line end). True with `out` empty for a blank or comment
// line; false with "line N: why" in error for a bad one.
bool parseScriptLine(std::string raw, int n, std::optional<ScriptLine>& out, std::string& error);

}  // namespace app
