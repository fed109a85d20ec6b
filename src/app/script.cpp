// The headless player's script: a stable little language that tests, QA and bug reports
// use to drive the game frame by frame.
#include <cmath>
#include <iostream>
#include <sstream>
#include <variant>

#include "app/app.h"
#include "platform/scene/world.h"
#include "platform/services/prefs.h"
#include "platform/view/sprite.h"
#include "platform/view/ui.h"

namespace app {
namespace {

constexpr double kFrame = 1.0 / 60.0;

enum class Op {
    Wait, WaitScene, Tap, Press, Move, Release, Drag, TapObject, DragObject, KeyBack,
    ExpectScene, ExpectPref, ExpectLog, Print, Screenshot
};

struct Line {
    int number = 0;
    Op op = Op::Wait;
    std::vector<double> nums;
    std::string text;  // an object name, a key, a log text or a file
    std::string source;
};

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    std::string x;
    while (in >> x) w.push_back(x);
    return w;
}

bool number(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

std::string restAfter(const std::string& line, size_t wordsToSkip) {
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

// Parses the whole script first, so a bad line fails before anything runs.
bool parse(const std::string& text, std::vector<Line>& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        ++n;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string body = raw.substr(0, raw.find('#'));
        auto w = words(body);
        if (w.empty()) continue;
        Line l;
        l.number = n;
        l.source = restAfter(body, 0);
        const std::string& cmd = w[0];
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(n) + ": " + why + ": " + l.source;
            return false;
        };
        auto nums = [&](size_t from, size_t minCount, size_t maxCount) {
            if (w.size() - from < minCount || w.size() - from > maxCount) return false;
            for (size_t i = from; i < w.size(); ++i) {
                double d;
                if (!number(w[i], d)) return false;
                l.nums.push_back(d);
            }
            return true;
        };
        if (cmd == "wait") {
            l.op = Op::Wait;
            if (!nums(1, 1, 1) || l.nums[0] < 0) return fail("wait takes SECONDS (0 or more)");
        } else if (cmd == "wait-scene") {
            l.op = Op::WaitScene;
            if (!nums(1, 1, 2) || l.nums[0] < 0) return fail("wait-scene takes N [TIMEOUT]");
        } else if (cmd == "tap") {
            l.op = Op::Tap;
            if (!nums(1, 2, 2)) return fail("tap takes X Y");
        } else if (cmd == "press") {
            l.op = Op::Press;
            if (!nums(1, 2, 2)) return fail("press takes X Y");
        } else if (cmd == "move") {
            l.op = Op::Move;
            if (!nums(1, 2, 3)) return fail("move takes X Y [SECONDS]");
        } else if (cmd == "release") {
            l.op = Op::Release;
            if (w.size() != 1) return fail("release takes nothing");
        } else if (cmd == "drag") {
            l.op = Op::Drag;
            if (!nums(1, 4, 5)) return fail("drag takes X1 Y1 X2 Y2 [SECONDS]");
        } else if (cmd == "tap-object") {
            l.op = Op::TapObject;
            if (w.size() != 2) return fail("tap-object takes NAME");
            l.text = w[1];
        } else if (cmd == "drag-object") {
            l.op = Op::DragObject;
            if (w.size() < 4) return fail("drag-object takes NAME X Y [SECONDS]");
            l.text = w[1];
            if (!nums(2, 2, 3)) return fail("drag-object takes NAME X Y [SECONDS]");
        } else if (cmd == "key") {
            l.op = Op::KeyBack;
            if (w.size() != 2 || w[1] != "back") return fail("the only key is back");
        } else if (cmd == "expect-scene") {
            l.op = Op::ExpectScene;
            if (!nums(1, 1, 1)) return fail("expect-scene takes N");
        } else if (cmd == "expect-pref") {
            l.op = Op::ExpectPref;
            if (w.size() != 3) return fail("expect-pref takes KEY VALUE");
            l.text = w[1];
            if (!nums(2, 1, 1)) return fail("expect-pref takes KEY VALUE (a whole number)");
        } else if (cmd == "expect-log") {
            l.op = Op::ExpectLog;
            l.text = restAfter(body, 1);
            if (l.text.empty()) return fail("expect-log takes TEXT");
        } else if (cmd == "print") {
            l.op = Op::Print;
            if (w.size() != 2) return fail("print takes NAME");
            l.text = w[1];
        } else if (cmd == "screenshot") {
            l.op = Op::Screenshot;
            l.text = restAfter(body, 1);
            if (l.text.empty()) return fail("screenshot takes FILE");
        } else {
            return fail("unknown command \"" + cmd + "\"");
        }
        out.push_back(std::move(l));
    }
    return true;
}

nlohmann::json vec(plat::Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

nlohmann::json describe(const plat::GameObject& o) {
    nlohmann::json j;
    j["name"] = o.name();
    j["position"] = vec(o.position());
    j["localPosition"] = vec(o.localPosition());
    j["rotation"] = vec(o.localEulerAngles());
    j["scale"] = vec(o.localScale());
    nlohmann::json color = nullptr, frame = nullptr, order = nullptr;
    if (auto* s = o.getComponent<plat::SpriteRenderer>()) {
        color = {s->color.r, s->color.g, s->color.b, s->color.a};
        frame = s->frameName();
    } else if (auto* im = o.getComponent<plat::UIImage>()) {
        color = {im->color.r, im->color.g, im->color.b, im->color.a};
    } else if (auto* t = o.getComponent<plat::TextMesh>()) {
        color = {t->color.r, t->color.g, t->color.b, t->color.a};
        frame = t->text();
    }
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

class Runner {
public:
    Runner(Game& g, std::ostream& out, std::ostream& err) : g_(g), w_(g.world()), out_(out), err_(err) {}

    void frames(int n, std::vector<plat::InputEvents> scheduled = {}) {
        for (int i = 0; i < n; ++i) {
            plat::InputEvents in = i < static_cast<int>(scheduled.size()) ? scheduled[static_cast<size_t>(i)] : plat::InputEvents{};
            if (held_ && in.empty()) in.push_back(pointer(plat::InputKind::PointerMove, at_));
            g_.frame(kFrame, in);
        }
    }
    void one(plat::InputEvents in) { g_.frame(kFrame, in); }

    plat::InputEvent pointer(plat::InputKind k, plat::Vec2 world) {
        plat::Vec2 px = w_.worldToScreen({world.x, world.y, 0});
        return plat::InputEvent{k, px.x, px.y};
    }
    static int framesFor(double seconds) { return static_cast<int>(std::llround(seconds * 60.0)); }

    void press(plat::Vec2 p) {
        at_ = p;
        held_ = true;
        one({pointer(plat::InputKind::PointerDown, p)});
    }
    void moveTo(plat::Vec2 p, double seconds) {
        int n = std::max(1, framesFor(seconds));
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

    bool objectCentre(const std::string& name, plat::Vec2& p, int line) {
        plat::GameObject* o = w_.find(name);
        if (!o) {
            err_ << "line " << line << ": there is no object named \"" << name << "\"\n";
            return false;
        }
        plat::Vec3 c = o->position();
        p = {c.x, c.y};
        return true;
    }

    // Answers the exit code of the line: 0 to go on.
    int run(const Line& l) {
        const auto& n = l.nums;
        switch (l.op) {
            case Op::Wait: frames(framesFor(n[0])); return 0;
            case Op::WaitScene: {
                int want = static_cast<int>(n[0]);
                double timeout = n.size() > 1 ? n[1] : 60.0;
                int limit = framesFor(timeout);
                for (int i = 0; i < limit && w_.sceneIndex() != want; ++i) frames(1);
                if (w_.sceneIndex() == want) return 0;
                err_ << "line " << l.number << ": wait-scene " << want << " timed out after " << timeout
                     << " s in scene " << w_.sceneIndex() << " (" << w_.sceneName() << ")\n";
                return 1;
            }
            case Op::Tap: {
                press({static_cast<float>(n[0]), static_cast<float>(n[1])});
                release();
                return 0;
            }
            case Op::Press: press({static_cast<float>(n[0]), static_cast<float>(n[1])}); return 0;
            case Op::Move:
                if (!held_) {
                    at_ = {static_cast<float>(n[0]), static_cast<float>(n[1])};
                    one({pointer(plat::InputKind::PointerMove, at_)});
                    return 0;
                }
                moveTo({static_cast<float>(n[0]), static_cast<float>(n[1])}, n.size() > 2 ? n[2] : 0);
                return 0;
            case Op::Release: release(); return 0;
            case Op::Drag:
                press({static_cast<float>(n[0]), static_cast<float>(n[1])});
                moveTo({static_cast<float>(n[2]), static_cast<float>(n[3])}, n.size() > 4 ? n[4] : 0.5);
                release();
                return 0;
            case Op::TapObject: {
                plat::Vec2 p;
                if (!objectCentre(l.text, p, l.number)) return 1;
                press(p);
                release();
                return 0;
            }
            case Op::DragObject: {
                plat::Vec2 p;
                if (!objectCentre(l.text, p, l.number)) return 1;
                press(p);
                moveTo({static_cast<float>(n[0]), static_cast<float>(n[1])}, n.size() > 2 ? n[2] : 0.5);
                release();
                return 0;
            }
            case Op::KeyBack: one({plat::InputEvent{plat::InputKind::BackKey, 0, 0}}); return 0;
            case Op::ExpectScene:
                if (w_.sceneIndex() == static_cast<int>(n[0])) return 0;
                err_ << "line " << l.number << ": expected scene " << n[0] << ", the game is in scene "
                     << w_.sceneIndex() << " (" << w_.sceneName() << ")\n";
                return 1;
            case Op::ExpectPref: {
                int got = w_.prefs().getInt(l.text, 0);
                if (got == static_cast<int>(n[0])) return 0;
                err_ << "line " << l.number << ": expected preference " << l.text << " = " << n[0] << ", it is "
                     << got << "\n";
                return 1;
            }
            case Op::ExpectLog:
                if (g_.log().contains(l.text)) return 0;
                err_ << "line " << l.number << ": no debug log line contains \"" << l.text << "\"\n";
                return 1;
            case Op::Print: {
                plat::GameObject* o = w_.find(l.text);
                if (!o) {
                    out_ << nlohmann::json{{"name", l.text}, {"found", false}}.dump() << "\n";
                    return 0;
                }
                out_ << describe(*o).dump() << "\n";
                return 0;
            }
            case Op::Screenshot: {
                std::string error;
                if (g_.screenshot(l.text, error)) return 0;
                err_ << "line " << l.number << ": screenshot failed: " << error << "\n";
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
    plat::Vec2 at_{};
    bool held_ = false;
};

}  // namespace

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
        if (game.quitRequested()) break;
    }
    return 0;
}

}  // namespace app
