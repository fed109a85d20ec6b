// The headless player's script: a stable little language that tests, QA and bug reports
// use to drive the game frame by frame.
#include "app/script.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>

#include "app/app.h"
#include "platform/data/json_file.h"
#include "platform/scene/world.h"
#include "platform/services/prefs.h"
#include "platform/view/sprite.h"
#include "platform/view/ui.h"
#include "shell/keepers/play_time.h"

namespace app {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// What the numbers of a line may be: every value is checked against these before it is
// converted, so no line can overflow a frame count or a scene number.
constexpr double kMaxSeconds = 3600;    // an hour of play in one line
constexpr double kMaxPlace = 1000;      // world units either side of the centre
constexpr long long kMaxScene = 9999;

using Op = ScriptOp;
using Line = ScriptLine;

// Splits on any whitespace, so runs of blanks or tabs between arguments do not matter and a blank
// line gives an empty list.
std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    std::string x;
    while (in >> x) w.push_back(x);
    return w;
}

// Takes the whole word or nothing: strtod must stop at the terminator, so "1.5x" fails. strtod
// also reads "nan" and "inf", and isfinite turns them away here because a NaN would slip through
// the callers' range checks, where each comparison with it is false.
bool number(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// Works in long long, so a value too big for an int is still seen and refused by the range check;
// beyond long long, from_chars itself reports an error. Callers keep lo and hi within int, which
// makes the last cast lossless. "-5" is read, "+5" is not.
bool wholeNumber(const std::string& s, long long lo, long long hi, int& out) {
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

bool seconds(const std::string& s, int& frames) {
    double d;
    if (!number(s, d) || d < 0 || d > kMaxSeconds) return false;
    // Rounds to the nearest frame: 0.5 gives 30, 0.02 gives 1 (from 1.2) and 0.005 gives 0 (from
    // 0.3). The longest duration, 3600, gives 216000 frames.
    frames = static_cast<int>(std::llround(d * 60.0));
    return true;
}

bool place(const std::string& xs, const std::string& ys, plat::Vec2& out) {
    double x, y;
    // The bounds are inclusive, and out is written only when both coordinates pass.
    if (!number(xs, x) || !number(ys, y) || std::fabs(x) > kMaxPlace || std::fabs(y) > kMaxPlace) return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

// Cuts the text out of the line itself instead of joining words, so blanks inside it survive:
// "type  a  b " with one word to skip gives "a  b". The answer is empty when nothing follows the
// command.
std::string restAfter(const std::string& line, size_t wordsToSkip) {
    // The casts to unsigned char below are needed because isspace is undefined for negative
    // values, which the bytes of UTF-8 text can be where char is signed.
    size_t i = 0;
    for (size_t w = 0; w < wordsToSkip; ++w) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    }
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t e = line.size();
    while (e > i && std::isspace(static_cast<unsigned char>(line[e - 1]))) --e;
    return line.substr(i, e - i);
}

}  // namespace

// The command is built in a local and moved to out only at the very end, so out is empty after a
// bad line as well as after a blank one; the return value tells the two apart.
bool parseScriptLine(std::string raw, int n, std::optional<ScriptLine>& out, std::string& error) {
    out.reset();
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(n) + ": " + why;
        return false;
    };
    // Measured before the carriage return and the comment are cut, so both count towards the
    // limit.
    if (raw.size() > kMaxScriptLine) return fail("longer than " + std::to_string(kMaxScriptLine) + " bytes");
    if (raw.find('\0') != std::string::npos) return fail("the line holds a NUL byte");
    // Lines are split at the newline alone, so a script with CRLF line ends leaves its carriage
    // return here.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // A # starts a comment anywhere, even inside free text: "type a#b" types only "a". With no #
    // in the line, find gives npos and substr keeps it all.
    std::string body = raw.substr(0, raw.find('#'));
    auto w = words(body);
    if (w.empty()) return true;
    Line l;
    l.number = n;
    const std::string& cmd = w[0];
    const size_t args = w.size() - 1;
    // Reads count pairs of X Y beginning at word from, so places(1, 2) reads words 1 to 4. It does
    // not check that the words exist: callers test args first and rely on || stopping there.
    auto places = [&](size_t from, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            plat::Vec2 p;
            if (!place(w[from + 2 * i], w[from + 2 * i + 1], p)) return false;
            l.places.push_back(p);
        }
        return true;
    };
    // A missing SECONDS is accepted and leaves l.frames alone, so a branch with a default has to
    // store it before calling this.
    auto optionalSeconds = [&](size_t at) {
        if (at >= w.size()) return true;
        l.hasFrames = true;
        return seconds(w[at], l.frames);
    };
    const std::string placeRange = " (places from -1000 to 1000, SECONDS from 0 to 3600)";
    if (cmd == "wait") {
        l.op = Op::Wait;
        if (args != 1 || !seconds(w[1], l.frames)) return fail("wait takes SECONDS (0 to 3600)");
    } else if (cmd == "wait-scene") {
        // The two defaults say the same thing, 60 s at 60 frames a second, and have to agree:
        // frames limits the wait, while seconds is what the timeout message shows.
        l.op = Op::WaitScene;
        l.seconds = 60;
        l.frames = 3600;
        bool ok = (args == 1 || args == 2) && wholeNumber(w[1], 0, kMaxScene, l.value);
        if (ok && args == 2) ok = number(w[2], l.seconds) && l.seconds >= 0 && l.seconds <= kMaxSeconds && seconds(w[2], l.frames);
        if (!ok) return fail("wait-scene takes N [TIMEOUT] (a scene number from 0 to 9999, TIMEOUT from 0 to 3600)");
    } else if (cmd == "tap" || cmd == "press") {
        l.op = cmd == "tap" ? Op::Tap : Op::Press;
        if (args != 2 || !places(1, 1)) return fail(cmd + " takes X Y" + placeRange);
    } else if (cmd == "move") {
        l.op = Op::Move;
        // Without SECONDS the frames stay 0, which moveTo raises to one.
        if (args < 2 || args > 3 || !places(1, 1) || !optionalSeconds(3)) return fail("move takes X Y [SECONDS]" + placeRange);
    } else if (cmd == "release") {
        l.op = Op::Release;
        if (args != 0) return fail("release takes nothing");
    } else if (cmd == "drag") {
        l.op = Op::Drag;
        l.frames = 30;
        if (args < 4 || args > 5 || !places(1, 2) || !optionalSeconds(5))
            return fail("drag takes X1 Y1 X2 Y2 [SECONDS]" + placeRange);
    } else if (cmd == "tap-object") {
        l.op = Op::TapObject;
        if (args != 1) return fail("tap-object takes NAME");
        l.text = w[1];
    } else if (cmd == "drag-object") {
        l.op = Op::DragObject;
        l.frames = 30;
        // Word 1 is the name, so the place starts at word 2 and SECONDS is word 4. A name with a
        // blank in it would be split and cannot be given.
        if (args < 3 || args > 4 || !places(2, 1) || !optionalSeconds(4))
            return fail("drag-object takes NAME X Y [SECONDS]" + placeRange);
        l.text = w[1];
    } else if (cmd == "key") {
        if (args != 1 || (w[1] != "back" && w[1] != "backspace" && w[1] != "enter" && w[1] != "switch"))
            return fail("key takes back, backspace, enter or switch");
        // Backspace and enter share one op, and run tells them apart by l.text.
        l.op = w[1] == "back" ? Op::KeyBack : w[1] == "switch" ? Op::Switch : Op::KeyDown;
        l.text = w[1];
    } else if (cmd == "pad") {
        // A game controller: A is the switch, the d-pad moves the light.
        const std::string way = args == 1 ? w[1] : "";
        // With a wrong number of arguments way is empty, the value becomes None and the check
        // below refuses the line. For "a" the value is None too, but run does not read it for
        // Switch.
        l.op = way == "a" ? Op::Switch : Op::Pad;
        l.value = static_cast<int>(way == "up" ? plat::Pad::Up : way == "down" ? plat::Pad::Down : way == "left" ? plat::Pad::Left
                                   : way == "right" ? plat::Pad::Right : plat::Pad::None);
        if (way != "a" && l.value == static_cast<int>(plat::Pad::None)) return fail("pad takes a, up, down, left or right");
    } else if (cmd == "type") {
        l.op = Op::Type;
        l.text = restAfter(body, 1);
        if (l.text.empty()) return fail("type takes TEXT");
    } else if (cmd == "pause" || cmd == "resume") {
        l.op = cmd == "pause" ? Op::Pause : Op::Resume;
        if (args != 0) return fail(cmd + " takes nothing");
    } else if (cmd == "clock") {
        l.op = Op::Clock;
        if (args != 1 || !seconds(w[1], l.frames)) return fail("clock takes SECONDS (from 0 to 3600)");
    } else if (cmd == "expect-scene") {
        l.op = Op::ExpectScene;
        if (args != 1 || !wholeNumber(w[1], 0, kMaxScene, l.value))
            return fail("expect-scene takes N (a scene number from 0 to 9999)");
    } else if (cmd == "expect-pref") {
        l.op = Op::ExpectPref;
        // The limits are those of the int that stores the value, so 2147483648 is refused and not
        // wrapped where int has 32 bits.
        if (args != 2 || !wholeNumber(w[2], INT_MIN, INT_MAX, l.value))
            return fail("expect-pref takes KEY VALUE (a whole number that an int holds)");
        l.text = w[1];
    } else if (cmd == "expect-log") {
        l.op = Op::ExpectLog;
        l.text = restAfter(body, 1);
        if (l.text.empty()) return fail("expect-log takes TEXT");
    } else if (cmd == "print") {
        l.op = Op::Print;
        if (args != 1) return fail("print takes NAME");
        l.text = w[1];
    } else if (cmd == "close-ads") {
        l.op = Op::CloseAds;
        if (args != 0) return fail("close-ads takes nothing");
    } else if (cmd == "screenshot") {
        l.op = Op::Screenshot;
        l.text = restAfter(body, 1);
        if (l.text.empty()) return fail("screenshot takes FILE");
    } else {
        return fail("unknown command " + plat::quote(cmd, 24));
    }
    out = std::move(l);
    return true;
}

namespace {

// Parses the whole script first, so a bad line fails before anything runs.
bool parse(const std::string& text, std::vector<Line>& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        std::optional<ScriptLine> l;
        // raw may be moved from because getline clears it before the next read. n also counts
        // blank and comment lines, so messages match the script's own numbering, though such lines
        // are not stored.
        if (!parseScriptLine(std::move(raw), ++n, l, error)) return false;
        if (l) out.push_back(std::move(*l));
    }
    return true;
}

// JSON for standard output, whatever bytes the names hold.
std::string jsonLine(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

nlohmann::json vec(plat::Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

// Builds what print shows. The color, frame and sortingOrder keys are present for any object and
// stay null when no component supplies them.
nlohmann::json describe(const plat::GameObject& o) {
    nlohmann::json j;
    j["name"] = o.name();
    j["position"] = vec(o.position());
    j["localPosition"] = vec(o.localPosition());
    j["rotation"] = vec(o.localEulerAngles());
    j["scale"] = vec(o.localScale());
    nlohmann::json color = nullptr, frame = nullptr, order = nullptr;
    // The first kind found wins: sprite, then image, then text. A text mesh puts its text under
    // "frame", and an image leaves that null.
    if (auto* s = o.getComponent<plat::SpriteRenderer>()) {
        color = {s->color.r, s->color.g, s->color.b, s->color.a};
        frame = s->frameName();
    } else if (auto* im = o.getComponent<plat::UIImage>()) {
        color = {im->color.r, im->color.g, im->color.b, im->color.a};
    } else if (auto* t = o.getComponent<plat::TextMesh>()) {
        color = {t->color.r, t->color.g, t->color.b, t->color.a};
        frame = t->text();
    }
    // The first live component that reports an order decides; a destroyed one may still be in the
    // list and is passed over.
    for (auto& c : o.components()) {
        int ord;
        if (!c->destroyed() && c->sortingOrderOf(ord)) {
            order = ord;
            break;
        }
    }
    j["color"] = color;
    j["sortingOrder"] = order;
    j["frame"] = frame;
    j["active"] = o.activeInHierarchy();
    nlohmann::json comps = nlohmann::json::array();
    for (auto& c : o.components())
        if (!c->destroyed()) comps.push_back(std::string(c->typeName()));
    j["components"] = comps;
    nlohmann::json tw = nlohmann::json::array();
    for (auto& t : const_cast<plat::World&>(o.world()).tweens().tweensOf(o))
        tw.push_back({{"kind", plat::tweenKindName(t.kind)}, {"to", vec(t.to)}, {"remaining", t.remaining}});
    j["tweens"] = tw;
    return j;
}

// Plays parsed lines as input to the game. It remembers the finger between lines, so press, move
// and release can be separate commands, and it remembers close-ads; one Runner therefore has to
// serve the whole script.
class Runner {
public:
    Runner(Game& g, std::ostream& out, std::ostream& err) : g_(g), w_(g.world()), out_(out), err_(err) {}

    // Frame i gets the i-th scheduled events, if there are that many. While the finger is down, a
    // frame without events gets a move on the spot, so the game goes on hearing of it. Ads are
    // looked for only here, during wait and wait-scene, and not with the finger down, since
    // closing one needs a press of its own.
    void frames(int n, std::vector<plat::InputEvents> scheduled = {}) {
        for (int i = 0; i < n; ++i) {
            plat::InputEvents in = i < static_cast<int>(scheduled.size()) ? scheduled[static_cast<size_t>(i)] : plat::InputEvents{};
            if (held_ && in.empty()) in.push_back(pointer(plat::InputKind::PointerMove, at_));
            g_.frame(kFrame, in);
            if (closeAds_ && !held_) closeAnAd();
        }
    }

    // A parent beside the child closes a full-screen ad as soon as its close button shows.
    void closeAnAd() {
        // Closing plays two frames more than the caller asked for, the press and the release. They
        // go through one() and not frames(), so this cannot call itself again.
        plat::GameObject* close = adClose_.find(w_);
        if (!close || !close->activeInHierarchy()) return;
        plat::Vec3 c = close->position();
        press({c.x, c.y});
        release();
    }
    // Plays a single frame with just these events: no move is added for a held finger, and no ad
    // is closed.
    void one(plat::InputEvents in) { g_.frame(kFrame, in); }

    plat::InputEvent pointer(plat::InputKind k, plat::Vec2 world) {
        // Scripts give places in world units on the z = 0 plane, while input events carry screen
        // pixels. Converting at each event uses the view as it is at that moment.
        plat::Vec2 px = w_.worldToScreen({world.x, world.y, 0});
        return plat::InputEvent{k, px.x, px.y};
    }

    void press(plat::Vec2 p) {
        at_ = p;
        held_ = true;
        one({pointer(plat::InputKind::PointerDown, p)});
    }
    // Moves in equal steps from the finger's last place: from x = 0 to 6 in 3 frames it visits 2,
    // 4 and 6. The start is copied first because at_ changes in the loop. At least one frame is
    // played, so a zero duration still arrives and f never divides by zero.
    void moveTo(plat::Vec2 p, int frameCount) {
        int n = std::max(1, frameCount);
        plat::Vec2 from = at_;
        for (int i = 1; i <= n; ++i) {
            float f = static_cast<float>(i) / static_cast<float>(n);
            at_ = {from.x + (p.x - from.x) * f, from.y + (p.y - from.y) * f};
            one({pointer(plat::InputKind::PointerMove, at_)});
        }
    }
    void release() {
        held_ = false;
        one({pointer(plat::InputKind::PointerUp, at_)});
    }

    // Takes the object's position once and drops z, so a drag-object starts there even if the
    // object moves later. It writes the message itself; callers just return 1.
    bool objectCentre(const std::string& name, plat::Vec2& p, int line) {
        plat::GameObject* o = w_.find(name);
        if (!o) {
            err_ << "line " << line << ": there is no object named " << plat::quote(name) << "\n";
            return false;
        }
        plat::Vec3 c = o->position();
        p = {c.x, c.y};
        return true;
    }

    // Answers the exit code of the line: 0 to go on.
    int run(const Line& l) {
        const auto& p = l.places;
        switch (l.op) {
            case Op::Wait: frames(l.frames); return 0;
            case Op::WaitScene: {
                // The scene is tested before each frame, so a game already there plays none, and
                // once more after the loop, since the last frame may have brought the scene.
                for (int i = 0; i < l.frames && w_.sceneIndex() != l.value; ++i) frames(1);
                if (w_.sceneIndex() == l.value) return 0;
                err_ << "line " << l.number << ": wait-scene " << l.value << " timed out after " << l.seconds
                     << " s in scene " << w_.sceneIndex() << " (" << plat::printable(w_.sceneName(), 80) << ")\n";
                return 1;
            }
            case Op::Tap:
                // A tap takes two frames: down in the first, up in the second.
                press(p[0]);
                release();
                return 0;
            case Op::Press: press(p[0]); return 0;
            case Op::Move:
                // With the finger up the pointer jumps to the place in one frame, and SECONDS has
                // no effect.
                if (!held_) {
                    at_ = p[0];
                    one({pointer(plat::InputKind::PointerMove, at_)});
                    return 0;
                }
                moveTo(p[0], l.frames);
                return 0;
            case Op::Release: release(); return 0;
            case Op::Drag:
                press(p[0]);
                moveTo(p[1], l.frames);
                release();
                return 0;
            case Op::TapObject: {
                plat::Vec2 c;
                // The name is looked up as the line runs, so the object may have been created by
                // the lines before it.
                if (!objectCentre(l.text, c, l.number)) return 1;
                press(c);
                release();
                return 0;
            }
            case Op::DragObject: {
                plat::Vec2 c;
                if (!objectCentre(l.text, c, l.number)) return 1;
                press(c);
                moveTo(p[0], l.frames);
                release();
                return 0;
            }
            case Op::KeyBack: one({plat::InputEvent{plat::InputKind::BackKey, 0, 0}}); return 0;
            case Op::KeyDown: {
                plat::InputEvent e{.kind = plat::InputKind::KeyDown};
                e.key = l.text == "enter" ? plat::Key::Enter : plat::Key::Backspace;
                one({e});
                return 0;
            }
            case Op::Switch: one({plat::InputEvent{.kind = plat::InputKind::Switch}}); return 0;
            case Op::Pad: one({plat::InputEvent{.kind = plat::InputKind::Pad, .pad = static_cast<plat::Pad>(l.value)}}); return 0;
            case Op::Type:
                // One character a frame, as fingers on a keyboard give them.
                for (size_t i = 0; i < l.text.size();) {
                    plat::InputEvent e{.kind = plat::InputKind::Text};
                    size_t k = 0;
                    // Keeps the bytes of one UTF-8 character in one event. Continuation bytes look
                    // like 10xxxxxx, which the 0xC0 mask tests: C3 A9 goes out as one character of
                    // two bytes. Four bytes is the longest a character can be.
                    do e.text[k++] = l.text[i++];
                    while (i < l.text.size() && (static_cast<unsigned char>(l.text[i]) & 0xC0) == 0x80 && k < 4);
                    one({e});
                }
                return 0;
            // The window was left (a held finger is let go) and came back.
            case Op::Pause:
                // No PointerUp is sent: only the Runner's own note of the finger is cleared, so
                // later waits add no moves for it.
                held_ = false;
                one({plat::InputEvent{plat::InputKind::Pause, 0, 0}});
                return 0;
            case Op::Resume: one({plat::InputEvent{plat::InputKind::Resume, 0, 0}}); return 0;
            // Time passes between two frames, as it does for a game left alone: only the
            // play-time limit's clock sees it.
            case Op::Clock:
                // "clock 90" was parsed to 5400 frames and becomes 90 s again here, with no frame
                // played. When there is no play-time object the line does nothing and still
                // passes.
                if (game::PlayTime* t = game::playTime(w_)) t->pass(l.frames * kFrame);
                return 0;
            case Op::ExpectScene:
                if (w_.sceneIndex() == l.value) return 0;
                err_ << "line " << l.number << ": expected scene " << l.value << ", the game is in scene "
                     << w_.sceneIndex() << " (" << plat::printable(w_.sceneName(), 80) << ")\n";
                return 1;
            case Op::ExpectPref: {
                int got = w_.prefs().getInt(l.text, 0);
                if (got == l.value) return 0;
                err_ << "line " << l.number << ": expected preference " << plat::printable(l.text, 80) << " = " << l.value << ", it is "
                     << got << "\n";
                return 1;
            }
            case Op::ExpectLog:
                if (g_.log().contains(l.text)) return 0;
                err_ << "line " << l.number << ": no debug log line contains " << plat::quote(l.text, 200) << "\n";
                return 1;
            case Op::Print: {
                plat::GameObject* o = w_.find(l.text);
                if (!o) {
                    // A missing object is an answer and not a failure, so the script goes on.
                    out_ << jsonLine({{"name", l.text}, {"found", false}}) << "\n";
                    return 0;
                }
                out_ << jsonLine(describe(*o)) << "\n";
                return 0;
            }
            // Only sets the flag: the closing happens in later waits, and no command clears it.
            case Op::CloseAds: closeAds_ = true; return 0;
            case Op::Screenshot: {
                std::string error;
                if (g_.screenshot(l.text, error)) return 0;
                err_ << "line " << l.number << ": screenshot failed: " << plat::printable(error) << "\n";
                return 1;
            }
        }
        return 0;
    }

private:
    Game& g_;
    plat::World& w_;
    std::ostream& out_;
    std::ostream& err_;
    // The finger's last place in world units. It outlives a release, and closing an ad moves it to
    // the button.
    plat::Vec2 at_{};
    bool held_ = false;
    bool closeAds_ = false;
    plat::NameWatch adClose_{"AdClose"};
};

}  // namespace

// Returns 2 for a script that does not parse, 1 when a line fails as it runs, and otherwise 0.
int runScript(Game& game, const std::string& text, std::ostream& out, std::ostream& err) {
    std::vector<Line> lines;
    std::string error;
    if (!parse(text, lines, error)) {
        err << error << "\n";
        return 2;
    }
    Runner r(game, out, err);
    for (auto& l : lines) {
        int code = r.run(l);
        if (code) return code;
        // Tested after the code, so a line that fails still counts when the game quits during it.
        // Lines after the quit are not run, expectations included, and the result is 0.
        if (game.quitRequested()) break;
    }
    return 0;
}

// Runs each line as it arrives, so, unlike in runScript, the lines before a bad one have already
// been played when it returns 2. The descriptor is read here but not closed.
int runScriptStream(Game& game, int fd, std::ostream& out, std::ostream& err) {
    Runner r(game, out, err);
    std::string pending, error;
    // pending is never longer than this, so its storage does not have to grow.
    pending.reserve(kMaxScriptLine);
    char buf[8192];
    int n = 0;
    // One line, as soon as its end has come; what it printed is out at once.
    auto runLine = [&](std::string raw) {
        std::optional<ScriptLine> l;
        if (!parseScriptLine(std::move(raw), ++n, l, error)) {
            err << error << "\n";
            return 2;
        }
        // An empty l is a blank or comment line: it counts in n but plays nothing.
        int code = l ? r.run(*l) : 0;
        out.flush();
        return code;
    };
    for (;;) {
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0) {
            // A signal cut the read short before any data came, so it is simply tried again.
            if (errno == EINTR) continue;
            err << "the script stream cannot be read (" << std::strerror(errno) << ")\n";
            return 2;
        }
        if (got == 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            if (buf[i] != '\n') {
                // A line too long fails here, before more of it is kept.
                if (pending.size() == kMaxScriptLine) {
                    // n counts the lines already run, so the one still being collected is n + 1.
                    err << "line " << n + 1 << ": longer than " << kMaxScriptLine << " bytes\n";
                    return 2;
                }
                pending += buf[i];
                continue;
            }
            // runLine takes a copy, so pending is still whole here and can be cleared for the next
            // line.
            int code = runLine(pending);
            pending.clear();
            if (code) return code;
            if (game.quitRequested()) return 0;
        }
    }
    // The last line may come without a newline and is run once the stream ends.
    if (!pending.empty()) return runLine(pending);
    return 0;
}

}  // namespace app
