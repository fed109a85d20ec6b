#include "platform/choreo/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/world.h"

namespace plat {
namespace {

constexpr double kDoneEpsilon = 1e-9;

float wrap360(float a) {
    float r = std::fmod(a, 360.0f);
    return r < 0 ? r + 360.0f : r;
}

// A target angle more than half a turn below the start gets a turn added, one more than
// half a turn above gets a turn taken away: once, so far targets still spin several turns.
float shortWay(float start, float target) {
    if (target < start - 180.0f) return target + 360.0f;
    if (target > start + 180.0f) return target - 360.0f;
    return target;
}

// Pushed out along the axis, springing back to rest by the end.
constexpr double kPiD = 3.14159265358979323846;

float punchShape(double p) {
    double rest = 1 - p;
    return static_cast<float>(std::sin(5 * kPiD * p) * rest * rest);
}

// The shape's first and highest swing, found once: the curve is scaled by it so that the
// object is pushed by exactly the amount given.
float punchPeak() {
    // The swing tops out where tan(5 pi p) = 5 pi (1 - p) / 2, inside the first tenth.
    double lo = 0, hi = 0.1;
    for (int i = 0; i < 60; ++i) {
        double mid = (lo + hi) / 2;
        double slope = 5 * kPiD * std::cos(5 * kPiD * mid) * (1 - mid) - 2 * std::sin(5 * kPiD * mid);
        (slope > 0 ? lo : hi) = mid;
    }
    return punchShape(lo);
}

float punchCurve(float p) {
    if (p <= 0 || p >= 1) return 0;
    static const float peak = punchPeak();
    return punchShape(p) / peak;
}

Vec3 rotateZ(Vec3 v, float deg) {
    float r = deg * kDeg2Rad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

const char* tweenKindName(TweenKind k) {
    switch (k) {
        case TweenKind::Move: return "move";
        case TweenKind::Rotate: return "rotate";
        case TweenKind::Scale: return "scale";
        case TweenKind::Punch: return "punch";
    }
    return "move";
}

void TweenEngine::add(GameObject& target, TweenCommand cmd) {
    Running t;
    t.obj = &target;
    t.target = target.handle();
    t.delayLeft = cmd.wait;
    t.kind = cmd.kind;
    t.easing = cmd.easing;
    t.isLocal = cmd.isLocal;
    t.cmd = std::move(cmd);
    tweens_.push_back(std::move(t));
}

void TweenEngine::fill(ComponentHandle image, float to, float seconds, ComponentHandle owner,
                       std::function<void()> done) {
    Fill f;
    f.image = image;
    f.owner = owner;
    f.to = to;
    f.length = seconds;
    f.done = std::move(done);
    fills_.push_back(std::move(f));
}

Vec3 TweenEngine::current(const Running& t, const GameObject& obj) const {
    switch (t.cmd.kind) {
        case TweenKind::Move:
            return t.cmd.isLocal ? obj.localPosition() : obj.position();
        case TweenKind::Rotate: {
            Vec3 e = t.cmd.isLocal ? obj.localEulerAngles() : obj.eulerAngles();
            return {wrap360(e.x), wrap360(e.y), wrap360(e.z)};
        }
        case TweenKind::Scale:
            return obj.localScale();
        case TweenKind::Punch:
            return obj.localPosition();
    }
    return {};
}

void TweenEngine::begin(Running& t, GameObject& obj) {
    // Same kind already running on this object: identical wins, different is replaced.
    for (auto& o : tweens_) {
        if (&o == &t || o.dead || !o.started || o.kind != t.kind || o.obj != t.obj) continue;
        if (o.cmd == t.cmd) {
            t.dead = true;
            ++deadCount_;
            return;
        }
        o.dead = true;
        ++deadCount_;
    }
    t.started = true;
    t.from = current(t, obj);
    if (t.cmd.kind == TweenKind::Punch) {
        t.base = t.from;
        t.dest = {t.cmd.ax.value_or(0), t.cmd.ay.value_or(0), t.cmd.az.value_or(0)};
        t.length = t.cmd.duration;
        return;
    }
    t.dest = {t.cmd.ax.value_or(t.from.x), t.cmd.ay.value_or(t.from.y), t.cmd.az.value_or(t.from.z)};
    if (t.cmd.kind == TweenKind::Rotate) {
        t.dest.x = shortWay(t.from.x, t.dest.x);
        t.dest.y = shortWay(t.from.y, t.dest.y);
        t.dest.z = shortWay(t.from.z, t.dest.z);
    }
    if (t.cmd.spd) {
        float s = *t.cmd.spd;
        t.length = s > 0 ? (t.dest - t.from).length() / s : 0;
    } else {
        t.length = t.cmd.duration;
    }
}

void TweenEngine::apply(Running& t, GameObject& obj, float e) {
    const Vec3 a = t.forward ? t.from : t.dest;
    const Vec3 b = t.forward ? t.dest : t.from;
    Vec3 v{a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e, a.z + (b.z - a.z) * e};
    switch (t.kind) {
        case TweenKind::Move:
            if (t.isLocal) obj.setLocalPosition(v);
            else obj.setPosition(v);
            break;
        case TweenKind::Rotate:
            if (t.isLocal) obj.setLocalEulerAngles(v);
            else obj.setEulerAngles(v);
            break;
        case TweenKind::Scale:
            obj.setLocalScale(v);
            break;
        case TweenKind::Punch:
            break;
    }
}

void TweenEngine::advance(double dt) {
    advancing_ = true;
    const size_t n = tweens_.size();  // tweens added by completions wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        Running* t = &tweens_[i];
        if (t->dead) continue;
        GameObject* obj = t->obj;
        if (obj->destroyed()) {  // its tweens end with it
            t->dead = true;
            ++deadCount_;
            continue;
        }
        if (t->paused || !obj->activeInHierarchy()) continue;
        double step = dt;
        if (!t->started) {
            t->delayLeft -= step;
            if (t->delayLeft > kDoneEpsilon) continue;
            step = -t->delayLeft;  // what is left of this frame after the delay
            t->delayLeft = 0;
            begin(*t, *obj);
            if (t->dead) continue;
        }
        t->elapsed += step;
        const bool done = t->elapsed >= t->length - kDoneEpsilon;
        if (t->kind == TweenKind::Punch) {
            float p = done ? 1.0f : static_cast<float>(t->elapsed / t->length);
            Vec3 push = rotateZ(t->dest * punchCurve(p), obj->localEulerAngles().z);
            obj->setLocalPosition(t->base + push);
        } else {
            float p = done ? 1.0f : static_cast<float>(t->elapsed / t->length);
            apply(*t, *obj, done ? 1.0f : ease(t->easing, p));
        }
        if (!done) continue;
        // The final value is in place; now the pass ends.
        std::string step_name = t->cmd.onComplete;
        ObjectHandle callee = t->cmd.completionTarget.slot ? t->cmd.completionTarget : t->target;
        // A looping pass mostly ends part-way through a frame. This frame shows the pass's end
        // value; the rest of the frame's time counts towards the next pass, so the passes keep
        // their length on the clock instead of each rounding up to whole frames.
        double over = t->length > 0 ? std::fmod(std::max(0.0, t->elapsed - t->length), t->length) : 0;
        switch (t->cmd.looping) {
            case LoopType::None:
                t->dead = true;
                ++deadCount_;
                break;
            case LoopType::Loop:
                t->elapsed = over;
                if (t->kind != TweenKind::Punch) apply(*t, *obj, 0);
                break;
            case LoopType::PingPong:
                t->elapsed = over;
                t->forward = !t->forward;
                break;
        }
        if (!step_name.empty()) world_.callStep(callee, step_name);
        // A completion may have added tweens; the vector may have moved.
    }
    // Fill-amount tweens.
    const size_t nf = fills_.size();
    for (size_t i = 0; i < nf; ++i) {
        Fill* f = &fills_[i];
        if (f->dead) continue;
        Component* image = f->image.get();
        if (image && !f->fillable) f->fillable = dynamic_cast<HasFill*>(image);
        HasFill* img = image ? f->fillable : nullptr;
        if (!img) {
            f->dead = true;
            continue;
        }
        if (!f->started) {
            f->started = true;
            f->from = img->fillAmount();
        }
        f->elapsed += dt;
        bool done = f->elapsed >= f->length - kDoneEpsilon;
        float p = done ? 1.0f : static_cast<float>(f->elapsed / f->length);
        img->setFillAmount(done ? f->to : f->from + (f->to - f->from) * p);
        if (done) {
            f->dead = true;
            auto fn = std::move(f->done);
            bool ownerAlive = f->owner.get() != nullptr;
            if (fn && ownerAlive) fn();
        }
    }
    advancing_ = false;
    if (deadCount_ > 0 && deadCount_ * 4 >= tweens_.size()) {
        std::erase_if(tweens_, [](const Running& t) { return t.dead; });
        deadCount_ = 0;
    }
    std::erase_if(fills_, [](const Fill& f) { return f.dead; });
}

void TweenEngine::stop(const GameObject& target) {
    ObjectHandle h = target.handle();
    for (auto& t : tweens_)
        if (!t.dead && t.target == h) {
            t.dead = true;
            ++deadCount_;
        }
}

void TweenEngine::pause(const GameObject& target) {
    ObjectHandle h = target.handle();
    for (auto& t : tweens_)
        if (!t.dead && t.target == h) t.paused = true;
}

void TweenEngine::resume(const GameObject& target) {
    ObjectHandle h = target.handle();
    for (auto& t : tweens_)
        if (!t.dead && t.target == h) t.paused = false;
}

void TweenEngine::clear() {
    if (advancing_) {
        for (auto& t : tweens_) t.dead = true;
        for (auto& f : fills_) f.dead = true;
        deadCount_ = tweens_.size();
        return;
    }
    tweens_.clear();
    fills_.clear();
    deadCount_ = 0;
}

void TweenEngine::dropDead() {
    for (auto& t : tweens_)
        if (!t.dead && !t.target.get()) {
            t.dead = true;
            ++deadCount_;
        }
    if (!advancing_) {
        std::erase_if(tweens_, [](const Running& t) { return t.dead; });
        deadCount_ = 0;
    }
}

size_t TweenEngine::count() const {
    size_t n = 0;
    for (auto& t : tweens_)
        if (!t.dead && t.target.get()) ++n;
    return n;
}

std::vector<TweenInfo> TweenEngine::tweensOf(const GameObject& target) const {
    std::vector<TweenInfo> out;
    ObjectHandle h = target.handle();
    for (auto& t : tweens_) {
        if (t.dead || !(t.target == h)) continue;
        TweenInfo info{t.cmd.kind, {}, 0};
        if (t.started) {
            info.to = t.forward ? t.dest : t.from;
            info.remaining = std::max(0.0, t.length - t.elapsed);
        } else {
            Vec3 now = current(t, target);
            info.to = {t.cmd.ax.value_or(now.x), t.cmd.ay.value_or(now.y), t.cmd.az.value_or(now.z)};
            info.remaining = t.delayLeft + (t.cmd.spd ? 0.0 : t.cmd.duration);
        }
        if (t.cmd.looping != LoopType::None) info.remaining = -1;  // runs for ever
        out.push_back(info);
    }
    return out;
}

}  // namespace plat
