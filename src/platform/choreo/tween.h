#pragma once
// The tween engine: move, rotate, scale and punch objects over time or at a speed, with a
// delay, an easing, a loop type and a completion step called by name.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/choreo/easing.h"
#include "platform/core/math.h"
#include "platform/scene/handle.h"

namespace plat {

class World;
class HasFill;

enum class TweenKind : uint8_t { Move, Rotate, Scale, Punch };
enum class LoopType : int { None = 0, Loop = 1, PingPong = 2 };

const char* tweenKindName(TweenKind k);

// One request to animate one object. Built fluently:
//   Tween::move().x(1.2f).y(-0.5f).time(1).ease(Ease::linear).then("NextStep", controller)
struct TweenCommand {
    // What every frame of the tween reads comes first.
    TweenKind kind = TweenKind::Move;
    Ease easing = Ease::easeOutExpo;
    LoopType looping = LoopType::None;
    bool isLocal = false;
    std::optional<float> ax, ay, az;  // the axes given; the others keep their start value
    float duration = 1;
    float wait = 0;
    std::optional<float> spd;
    std::string onComplete;
    ObjectHandle completionTarget;  // none: the animated object

    TweenCommand& x(float v) { ax = v; return *this; }
    TweenCommand& y(float v) { ay = v; return *this; }
    TweenCommand& z(float v) { az = v; return *this; }
    TweenCommand& to(Vec3 p) { ax = p.x; ay = p.y; az = p.z; return *this; }
    TweenCommand& time(float s) { duration = s; return *this; }
    TweenCommand& delay(float s) { wait = s; return *this; }
    TweenCommand& speed(float s) { spd = s; return *this; }
    TweenCommand& ease(Ease e) { easing = e; return *this; }
    TweenCommand& loop(LoopType l) { looping = l; return *this; }
    TweenCommand& local(bool on = true) { isLocal = on; return *this; }
    TweenCommand& then(std::string step) { onComplete = std::move(step); return *this; }
    TweenCommand& then(std::string step, ObjectHandle target) {
        onComplete = std::move(step);
        completionTarget = target;
        return *this;
    }
    bool operator==(const TweenCommand&) const = default;
};

namespace Tween {
inline TweenCommand move() { return TweenCommand{.kind = TweenKind::Move}; }
inline TweenCommand rotate() { return TweenCommand{.kind = TweenKind::Rotate}; }
inline TweenCommand scale() { return TweenCommand{.kind = TweenKind::Scale}; }
inline TweenCommand punch() { return TweenCommand{.kind = TweenKind::Punch}; }
}  // namespace Tween

// What `print` shows of a tween.
struct TweenInfo {
    TweenKind kind;
    Vec3 to;
    double remaining;
};

class TweenEngine {
public:
    explicit TweenEngine(World& w) : world_(w) {}

    void add(GameObject& target, TweenCommand cmd);
    // Fill amount of a UI image (0..1) to `to` in `seconds`, linear; `done` runs once at the
    // end, only while `owner` is alive.
    void fill(ComponentHandle image, float to, float seconds, ComponentHandle owner, std::function<void()> done);

    void stop(const GameObject& target);    // no completion runs; the object stays put
    void pause(const GameObject& target);
    void resume(const GameObject& target);
    void clear();                            // everything (scene load)
    void dropDead();                         // tweens of objects that are gone

    void advance(double dt);

    size_t count() const;
    std::vector<TweenInfo> tweensOf(const GameObject& target) const;

private:
    // Laid out for the frame's pass over every tween: what it reads of each fills the first
    // cache line, the command's kind, easing and space copied there from the command (which
    // starts on the next line and is read only as a pass begins or ends). The pass goes to the
    // object straight: a tween is dead before the end of the frame lets its object go (see
    // dropDead), so the pointer never outlives the object for a live tween.
    struct alignas(64) Running {
        GameObject* obj = nullptr;
        bool started = false;
        bool paused = false;
        bool dead = false;
        bool forward = true;
        TweenKind kind = TweenKind::Move;
        Ease easing = Ease::easeOutExpo;
        bool isLocal = false;
        double elapsed = 0;
        double length = 0;  // seconds of one pass
        Vec3 from{}, dest{};
        ObjectHandle target;  // the same object, for what asks after it by handle
        TweenCommand cmd;
        double delayLeft = 0;
        Vec3 base{};  // punch: where the object springs back to
    };
    struct Fill {
        ComponentHandle image, owner;
        HasFill* fillable = nullptr;  // the image as something with a fill, once looked at (valid while image is)
        float from = 0, to = 0;
        double elapsed = 0, length = 0;
        bool started = false, dead = false;
        std::function<void()> done;
    };

    void begin(Running& t, GameObject& obj);
    void apply(Running& t, GameObject& obj, float eased);
    Vec3 current(const Running& t, const GameObject& obj) const;

    World& world_;
    std::vector<Running> tweens_;
    std::vector<Fill> fills_;
    bool advancing_ = false;
    size_t deadCount_ = 0;
};

}  // namespace plat

namespace plat {
// A UI image whose fill amount the engine can animate.
class HasFill {
public:
    virtual ~HasFill() = default;
    virtual float fillAmount() const = 0;
    virtual void setFillAmount(float f) = 0;
};
}  // namespace plat
