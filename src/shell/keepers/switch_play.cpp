#include "shell/keepers/switch_play.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "interaction/card_pieces.h"
#include "interaction/grown_up_gate.h"
#include "platform/input/collider.h"
#include "platform/services/audio_source.h"
#include "platform/services/prefs.h"
#include "platform/view/viewport.h"
#include "shell/screens/parent_corner.h"

namespace game {

namespace {

using plat::InputKind;
using plat::Vec3;

constexpr int kOrder = 32100;        // over everything, a full-screen ad's close button too
constexpr float kZ = -400;
constexpr double kTapHold = 0.25;    // a tap stays down this long
constexpr double kGrab = 0.3;        // a drag holds the thing a moment before it sets off
constexpr double kSpeed = 2.5;       // units a second: a drag the eye can follow
constexpr double kShortest = 0.9, kLongest = 2.4;  // a drag's time, whatever its length
constexpr double kRubLeg = 0.4;      // a rub's one stroke
constexpr double kRubSlower = 1.6;   // against the move's own time
constexpr double kBreath = 1.2;      // the ring grows and shrinks a little, once in this time
constexpr float kTargetRing = 1.3f;  // the ring on where the thing goes
constexpr float kTipBelow = 0.38f;   // the hand glyph's fingertip sits this far above its centre
constexpr const char* kGrownUpsButton = "ParentCornerBtn";
// The no and yes of the pop-ups that ask a question over the scene.
constexpr std::pair<const char*, const char*> kPopUps[] = {{"BackPopNo", "BackPopYes"}, {"PopNo", "PopYes"}};

const plat::Color kGlow = card::rgb(0xFFFFFF, 0.55f), kRing = card::rgb(0xFFB703), kEdge = card::rgb(0xFF7A00);

float smooth(float f) { return f * f * (3 - 2 * f); }

// The size of the ring around the thing: its touch area with room to spare, but never past
// the edge of the design box, where it would be cut (a full-screen ad's close button sits in
// its corner); never smaller than the touch area itself either.
plat::Vec2 thingRing(const plat::World& w, const Offer& o) {
    float tw = 1.1f, th = 1.1f;
    if (const plat::GameObject* g = o.object.get())
        if (auto* c = g->getComponent<plat::BoxCollider2D>()) {
            const plat::Rect r = c->worldRect();
            tw = r.w;
            th = r.h;
        }
    const plat::Rect box = plat::computeViewport(w.camera(), w.viewportWidth(), w.viewportHeight()).boxWorld();
    const float roomX = 2 * (std::min(o.from.x - box.x, box.x + box.w - o.from.x) - 0.1f);
    const float roomY = 2 * (std::min(o.from.y - box.y, box.y + box.h - o.from.y) - 0.1f);
    auto fit = [](float touch, float room) { return std::max(std::min(std::clamp(touch * 1.15f + 0.3f, 0.9f, 3.4f), room), touch); };
    return {fit(tw, roomX), fit(th, roomY)};
}

// Where the thing goes, when it goes somewhere: a drag's end, the middle of what a rub rubs.
bool targetOf(const Offer& o, Vec3& out) {
    if (o.kind == Offer::Drag) {
        out = o.to;
        return true;
    }
    if (o.kind == Offer::Rub && o.path.size() > 1) {
        Vec3 sum{};
        for (size_t i = 1; i < o.path.size(); ++i) sum = sum + o.path[i];
        const float n = static_cast<float>(o.path.size() - 1);
        out = {sum.x / n, sum.y / n, 0};
        return true;
    }
    return false;
}

bool sameMove(const Offer& a, const Offer& b) { return a.what == b.what && a.object == b.object; }

}  // namespace

SwitchPlay::~SwitchPlay() = default;

void SwitchPlay::Start() {
    world().setInputFilter(this);
    hand_ = card::glyph("\xF0\x9F\x91\x86", 0.95f);  // a hand pointing up
}

void SwitchPlay::OnDestroy() {
    if (world().inputFilter() == this) world().setInputFilter(nullptr);
}

const Offer* SwitchPlay::lit() const { return shown_ && !busy() && lit_ < offers_.size() ? &offers_[lit_] : nullptr; }

std::vector<Offer> SwitchPlay::offered() const {
    plat::World& w = world();
    std::vector<Offer> out;
    // The grown-ups' cards take a finger only.
    if (grownUpGateOpen(w) || parentCornerOpen(w)) return out;
    Offer o;
    // A full-screen ad holds the scene: its close button, once it shows, is the one move.
    if (w.sceneHeld()) {
        if (offerTap(w, w.find("AdClose"), o)) {
            o.what = "close the ad";
            out.push_back(o);
        }
        return out;
    }
    // A question on top of the scene ("Back to the map?", the menu's "Leave the game?"): stay,
    // or go. Put away, its buttons wait beside the box and are not offered.
    for (auto [no, yes] : kPopUps) {
        if (!offerTap(w, w.find(no), o)) continue;
        out.push_back(o);
        if (offerTap(w, w.find(yes), o)) out.push_back(o);
        return out;
    }
    return offersNow(w);
}

void SwitchPlay::light(size_t index) {
    lit_ = index;
    shown_ = true;
    litFor_ = 0;
    if (auto* a = gameObject().getComponent<plat::AudioSource>()) a->play();
}

void SwitchPlay::Update() {
    plat::World& w = world();
    const double dt = w.deltaTime();
    pulse_ = std::fmod(pulse_ + dt, kBreath);
    if (w.sceneIndex() != scene_) {
        scene_ = w.sceneIndex();
        shown_ = false;
    }
    if (busy()) return;
    const bool one = oneSwitchOn(w);
    std::vector<Offer> now;
    if (one || padLit_) now = offered();
    if (now.empty()) {
        offers_.clear();
        shown_ = false;
        return;
    }
    // The move lit stays lit while it is still offered, wherever it now is in the list.
    size_t kept = now.size();
    for (size_t i = 0; shown_ && i < now.size() && lit_ < offers_.size(); ++i)
        if (sameMove(now[i], offers_[lit_])) kept = i;
    offers_ = std::move(now);
    if (kept == offers_.size()) {
        light(0);
        return;
    }
    lit_ = kept;
    if (!one || offers_.size() < 2) return;
    litFor_ += dt;
    if (litFor_ >= switchPace(w) / 1000.0) light((lit_ + 1) % offers_.size());
}

// The d-pad: to the nearest move that way, or else to the next (right, down) or the one
// before (left, up) in the light's round.
void SwitchPlay::step(plat::Pad way) {
    if (!shown_ || lit_ >= offers_.size()) {
        padLit_ = true;  // the light comes on at the first move
        return;
    }
    const Vec3 here = offers_[lit_].from;
    const float dx = way == plat::Pad::Right ? 1.0f : way == plat::Pad::Left ? -1.0f : 0.0f;
    const float dy = way == plat::Pad::Up ? 1.0f : way == plat::Pad::Down ? -1.0f : 0.0f;
    size_t best = offers_.size();
    float bestScore = 0;
    for (size_t i = 0; i < offers_.size(); ++i) {
        if (i == lit_) continue;
        const float ox = offers_[i].from.x - here.x, oy = offers_[i].from.y - here.y;
        const float along = ox * dx + oy * dy, across = std::fabs(ox * dy - oy * dx);
        if (along < 0.2f || across > 2 * along) continue;
        const float score = along + 2 * across;
        if (best == offers_.size() || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    const size_t n = offers_.size();
    const bool onward = way == plat::Pad::Right || way == plat::Pad::Down;
    if (best == n) best = onward ? (lit_ + 1) % n : (lit_ + n - 1) % n;
    if (best != lit_) light(best);
    else litFor_ = 0;
}

void SwitchPlay::begin() {
    move_ = offers_[lit_];
    shown_ = false;
    phase_ = Phase::Press;
    t_ = 0;
    length_ = 0;
    if (move_.kind == Offer::Drag) {
        const float dx = move_.to.x - move_.from.x, dy = move_.to.y - move_.from.y;
        length_ = std::clamp(std::sqrt(dx * dx + dy * dy) / kSpeed, kShortest, kLongest);
    } else if (move_.kind == Offer::Rub) {
        length_ = std::max(0.5, move_.seconds * kRubSlower);
    }
}

plat::InputEvent SwitchPlay::at(InputKind kind, Vec3 p) const {
    const plat::Vec2 px = world().worldToScreen(p);
    return plat::InputEvent{kind, px.x, px.y};
}

// The game's finger, one frame of it.
void SwitchPlay::play(plat::InputEvents& events, double dt) {
    plat::World& w = world();
    // The scene let go of the finger (a pop-up, an ad): the move is over.
    const bool lost = (phase_ == Phase::Hold || phase_ == Phase::Carry) && !w.pointerHeld();
    if (lost) {
        phase_ = Phase::Settle;
        t_ = 0;
    }
    switch (phase_) {
        case Phase::Idle: return;
        case Phase::Press:
            finger_ = move_.kind == Offer::Rub && !move_.path.empty() ? move_.path.front() : move_.from;
            events.push_back(at(InputKind::PointerDown, finger_));
            phase_ = Phase::Hold;
            return;
        case Phase::Hold:
            t_ += dt;
            events.push_back(at(InputKind::PointerMove, finger_));
            if (t_ >= (move_.kind == Offer::Tap ? kTapHold : kGrab)) {
                phase_ = move_.kind == Offer::Tap ? Phase::Up : Phase::Carry;
                t_ = 0;
            }
            return;
        case Phase::Carry: {
            t_ += dt;
            const float f = static_cast<float>(std::min(1.0, t_ / length_));
            // A drag eases off and on; a rub strokes evenly.
            const double along = move_.kind == Offer::Drag ? smooth(f) * length_ : t_;
            finger_ = fingerAlong(move_, along, length_, kRubLeg);
            events.push_back(at(InputKind::PointerMove, finger_));
            if (f >= 1.0f) phase_ = Phase::Up;
            return;
        }
        case Phase::Up:
            events.push_back(at(InputKind::PointerUp, finger_));
            phase_ = Phase::Settle;
            t_ = 0;
            return;
        case Phase::Settle:
            t_ += dt;
            if (t_ >= kSettle) phase_ = Phase::Idle;
            return;
    }
}

void SwitchPlay::filter(plat::InputEvents& events, double dt) {
    plat::World& w = world();
    // Most frames bring no events: then only the finger's own move, if one is under way, goes on.
    if (events.empty()) {
        if (busy()) play(events, dt);
        return;
    }
    const bool one = oneSwitchOn(w);
    const bool grownUps = one && (grownUpGateOpen(w) || parentCornerOpen(w));  // asked in one-switch play only
    // A finger on the button of the parent corner is a grown-up's.
    auto forGrownUps = [&w](const plat::InputEvent& e) {
        const plat::GameObject* o = w.objectUnder(w.screenToWorld({e.x, e.y}));
        return o && o->name() == kGrownUpsButton;
    };
    int presses = 0;
    plat::Pad ways[8];
    size_t wayCount = 0;
    auto kept = events.begin();
    for (const plat::InputEvent& e : events) {
        bool take = false;  // the switch takes it: the scene never sees it
        switch (e.kind) {
            case InputKind::Switch:
                ++presses;
                take = true;
                break;
            case InputKind::Pad:
                if (wayCount < std::size(ways)) ways[wayCount++] = e.pad;
                take = true;
                break;
            case InputKind::PointerDown:
                if (busy()) {
                    take = true;
                } else if (one && !grownUps && !forGrownUps(e)) {
                    ++presses;
                    take = true;
                } else {
                    through_ = true;
                    if (!one) padLit_ = shown_ = false;  // a touch: the child plays by hand
                }
                break;
            case InputKind::PointerMove:
            case InputKind::PointerUp:
                take = busy() || (one && !grownUps && !through_);
                if (e.kind == InputKind::PointerUp) through_ = false;
                break;
            case InputKind::Text:
                if (one && !grownUps && std::strcmp(e.text, " ") == 0) {
                    ++presses;
                    take = true;
                }
                break;
            case InputKind::KeyDown:
                if (one && !grownUps && e.key == plat::Key::Enter) {
                    ++presses;
                    take = true;
                }
                break;
            default: break;
        }
        if (!take) *kept++ = e;
    }
    events.erase(kept, events.end());
    if (!busy())
        for (size_t i = 0; i < wayCount; ++i) step(ways[i]);
    // A press while a finger of the child's own holds the screen waits for nothing: it is lost.
    if (presses > 0 && !busy() && !w.pointerHeld()) {
        if (lit()) begin();
        else if (!one) padLit_ = true;  // the first press lights the first move
    }
    if (busy()) play(events, dt);
}

void SwitchPlay::emit(std::vector<plat::Drawn>& out) const {
    const plat::World& w = world();
    const float breath = w.flourishes() ? 1.0f + 0.05f * std::sin(static_cast<float>(pulse_ / kBreath) * 6.2831853f) : 1.0f;
    if (const Offer* o = lit()) {
        const plat::Vec2 size = thingRing(w, *o);
        drawRing(out, o->from, size, breath);
        if (Vec3 to; targetOf(*o, to)) drawRing(out, to, {kTargetRing, kTargetRing}, breath);
        return;
    }
    if (!busy() || phase_ == Phase::Settle) return;
    if (Vec3 to; targetOf(move_, to)) drawRing(out, to, {kTargetRing, kTargetRing}, breath);
    // The game's own finger on the glass.
    plat::Drawn d;
    d.order = kOrder + 1;
    d.z = kZ;
    d.seq = serial();
    d.item.picture = hand_;
    d.item.position = {finger_.x, finger_.y - kTipBelow, kZ};
    d.item.tint = {1, 1, 1, 0.9f};
    out.push_back(std::move(d));
}

plat::PicturePtr SwitchPlay::ring(plat::Vec2 size) const {
    // Sizes in twentieths: a handful of pictures for the whole game.
    const int kw = static_cast<int>(std::lround(size.x * 20)), kh = static_cast<int>(std::lround(size.y * 20));
    plat::PicturePtr& p = rings_[kw * 1000 + kh];
    if (p) return p;
    const float rw = static_cast<float>(kw) / 20, rh = static_cast<float>(kh) / 20;
    const plat::Color none{1, 1, 1, 0};
    p = card::group({{card::shape(plat::PictureKind::Ellipse, rw + 0.24f, rh + 0.24f, none, 0, kGlow, 0.16f)},
                     {card::shape(plat::PictureKind::Ellipse, rw, rh, none, 0, kRing, 0.13f)},
                     {card::shape(plat::PictureKind::Ellipse, rw - 0.2f, rh - 0.2f, none, 0, kEdge, 0.04f)}});
    return p;
}

void SwitchPlay::drawRing(std::vector<plat::Drawn>& out, Vec3 at, plat::Vec2 size, float breath) const {
    plat::Drawn d;
    d.order = kOrder;
    d.z = kZ;
    d.seq = serial();
    d.item.picture = ring(size);
    d.item.position = {at.x, at.y, kZ};
    d.item.scale = {breath, breath};
    out.push_back(std::move(d));
}

void startSwitchPlay(plat::World& w) {
    plat::GameObject& keeper = w.create("SwitchPlay");
    auto* tick = keeper.addComponent<plat::AudioSource>();
    tick->clip = "switchTick";
    keeper.addComponent<SwitchPlay>();
    w.placeAbove(keeper);
}

SwitchPlay* switchPlay(const plat::World& w) {
    thread_local const plat::NameWatch keeper("SwitchPlay");  // asked every frame
    plat::GameObject* o = keeper.find(w);
    return o ? o->getComponent<SwitchPlay>() : nullptr;
}

const Offer* litMove(const plat::World& w) {
    const SwitchPlay* s = switchPlay(w);
    return s ? s->lit() : nullptr;
}

bool oneSwitchOn(const plat::World& w) {
    static const std::string key = kOneSwitch;  // asked twice a frame: the key is made once
    return w.prefs().getInt(key, 0) == 1;
}

void setOneSwitch(plat::World& w, bool on) {
    if (oneSwitchOn(w) != on) w.prefs().setInt(kOneSwitch, on ? 1 : 0);
}

int switchPace(const plat::World& w) {
    const int ms = w.prefs().getInt(kOneSwitchMs, 0);
    for (int pace : kSwitchPaces)
        if (ms == pace) return ms;
    return 1500;
}

void setSwitchPace(plat::World& w, int ms) {
    if (switchPace(w) != ms) w.prefs().setInt(kOneSwitchMs, ms);
}

}  // namespace game
