// The drop-zone drag on a fixture scene that holds every object of its table, out of every
// zone. The controllers are witnesses: when the drag calls one, it writes down what the
// world looks like at that moment, so the order of a drop shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "interaction/drop_zone_drag.h"
#include "interaction/effects.h"
#include "platform/choreo/tween.h"
#include "platform/data/registry.h"
#include "platform/input/collider.h"
#include "platform/scene/steps.h"
#include "platform/services/headless_device.h"
#include "platform/services/silent_audio.h"
#include "platform/view/animator.h"
#include "platform/view/particles.h"
#include "platform/view/sprite.h"
#include "state/game_manager.h"
#include "support/player.h"

namespace {

using game::GameManager;
using plat::Color;
using plat::Vec2;
using plat::Vec3;
using testing_support::Session;

// Index of the drop-zone scene among the drag fixtures; zones() passes it on as the scene to open.
constexpr int kZones = 2;
// Colours are compared exactly, channel by channel, so this transparent black is a different value
// from {1, 1, 1, 0}, the invisible white that some checks below expect. Swapping one for the other
// fails a test even though both draw nothing.
constexpr Color kOff{0, 0, 0, 0};
constexpr Color kOn{1, 1, 1, 1};

// A scene controller that answers the steps listed with the scene and tells the test.
class Witness : public plat::Behaviour<Witness>, private plat::StepTableBase {
public:
    static constexpr const char* kType = "Witness";
    // The steps this controller answers, filled from the scene. A step that is not listed is
    // refused by call(), so a drag that asks for a wrong name leaves no record.
    std::vector<std::string> names;
    // One hook shared by every Witness in the process, so it outlives a Session. Calls sets it and
    // clears it again; while it is empty, steps are only logged.
    static inline std::function<void(plat::World&, const std::string&)> seen;

    // Each entry of the scene's "steps" array is appended to names as a string.
    static void bind(plat::TypeBuilder<Witness>& t) {
        t.custom("steps", [](Witness& w, const nlohmann::json& v, plat::LoadContext& ctx) {
            for (auto& n : v) w.names.push_back(plat::readString(n, ctx, "steps"));
        });
    }
    // The component is its own step table, so the pointer returned is good only as long as the
    // component lives.
    const plat::StepTableBase* steps() const override { return this; }

private:
    bool has(std::string_view n) const override { return std::find(names.begin(), names.end(), n) != names.end(); }
    bool hasWithInt(std::string_view) const override { return false; }
    // Runs the hook inside the drag's own call, before control returns to the drag. What the hook
    // sees is therefore the world in the middle of the drop: changes made before the call are
    // visible, later ones are not. The name joins object and step, as in "CheckIn.MoveInBin".
    bool call(plat::Component& c, std::string_view n) const override {
        if (!has(n)) return false;
        const std::string what = c.gameObject().name() + "." + std::string(n);
        c.world().log().debug("step " + what);
        if (seen) seen(c.world(), what);
        return true;
    }
    bool callInt(plat::Component&, std::string_view, int) const override { return false; }
};

// Handed to the player through extraComponents, so that the fixture scene can create Witness
// objects, a type that exists only in this test.
void registerWitness(plat::Registry& r) { r.add<Witness>(Witness::kType); }

testing_support::PlayOptions zones() {
    testing_support::PlayOptions o;
    o.assetsDir = testing_support::fixtures() + "/drag";
    o.scene = kZones;
    o.withRecorder = false;
    o.extraComponents = registerWitness;
    return o;
}

// Throws instead of using an EXPECT, because a reference has to be returned and there is nothing
// to refer to when the name is unknown. GoogleTest reports the exception as a failure of the
// running test.
plat::GameObject& object(Session& s, const std::string& name) {
    plat::GameObject* o = s.world().find(name);
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
}
plat::SpriteRenderer& spriteOf(Session& s, const std::string& name) {
    return *object(s, name).getComponent<plat::SpriteRenderer>();
}
Color colour(Session& s, const std::string& name) { return spriteOf(s, name).color; }

// The cast is to a reference, so a session with another audio service throws std::bad_cast here.
plat::SilentAudio& audio(Session& s) { return dynamic_cast<plat::SilentAudio&>(s.world().audio()); }
// Clip names in the order they were started since the last clearCalls(); other kinds of audio call
// are left out.
std::vector<std::string> played(Session& s) {
    std::vector<std::string> v;
    for (auto& c : audio(s).calls())
        if (c.kind == plat::SilentAudio::Call::Play) v.push_back(c.clip);
    return v;
}

// A destroyed component can still be in the object's list, so those are skipped. That way a
// removal shows at once, even when asked for in the middle of the frame being examined.
std::vector<std::string> componentsOf(const plat::GameObject& o) {
    std::vector<std::string> v;
    for (auto& c : o.components())
        if (!c->destroyed()) v.emplace_back(c->typeName());
    return v;
}
bool has(const std::vector<std::string>& v, const std::string& x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// std::to_string writes six decimals, so 2.9f goes into a script as "2.900000".
std::string num(float v) { return std::to_string(v); }
std::string at(Vec2 p) { return num(p.x) + " " + num(p.y); }

// What the world looked like when the drag called its controller.
struct AtStep {
    std::string call;
    std::vector<std::string> components;
    // Both are kept because they differ once the drop has put the object under a parent: the snap
    // point is compared with local, the place it must stay at with world.
    Vec3 local, world;
    std::string parent;
    int order = 0;
    Color arrow;
    // The sounds are those since the last clearCalls(), in the order played. The particles are in
    // the fixed order of the list in Calls, not the order they started, so a row must name them in
    // that order.
    std::vector<std::string> sounds, particles;
    std::vector<plat::TweenInfo> tweens;
};

// Writes down every controller call, with the state of the watched object at that moment.
class Calls {
public:
    // The hook captures this, so the object must stay where it was built until its destructor
    // clears the hook. A newer Calls takes the hook over, and an older one still in scope then
    // records nothing more.
    explicit Calls(std::string watched) : watched_(std::move(watched)) {
        Witness::seen = [this](plat::World& w, const std::string& call) {
            AtStep a;
            a.call = call;
            // The watched object must still exist when the controller is called; the lookup is
            // dereferenced directly. The same goes for "Arrow" and the particle objects below.
            plat::GameObject& o = *w.find(watched_);
            a.components = componentsOf(o);
            a.local = o.localPosition();
            a.world = o.position();
            a.parent = o.parent() ? o.parent()->name() : "";
            a.order = o.getComponent<plat::SpriteRenderer>()->sortingOrder;
            a.arrow = w.find("Arrow")->getComponent<plat::SpriteRenderer>()->color;
            for (auto& c : dynamic_cast<plat::SilentAudio&>(w.audio()).calls())
                if (c.kind == plat::SilentAudio::Call::Play) a.sounds.push_back(c.clip);
            for (const char* p : {"Particle1", "Particle2", "Particle3", "Particle4", "FireMobile", "Steam", "Steam2"})
                if (w.find(p)->getComponent<plat::ParticleSystem>()->isEmitting()) a.particles.push_back(p);
            // Taken at the moment of the call, so this holds both the tweens that survived the
            // drop and those it had already started.
            a.tweens = w.tweens().tweensOf(o);
            list.push_back(std::move(a));
        };
    }
    ~Calls() { Witness::seen = nullptr; }
    std::vector<AtStep> list;

private:
    std::string watched_;
};

bool hasTween(const std::vector<plat::TweenInfo>& v, plat::TweenKind k) {
    return std::any_of(v.begin(), v.end(), [k](const plat::TweenInfo& t) { return t.kind == k; });
}

struct RowCase {
    int row;
    const char* object;
    // The object is grabbed at its centre, so this is also where its centre would come to lie if
    // it did not drop.
    Vec2 into;          // a point inside its zone
    const char* call;   // controller.step
    // Expected local position at the controller call, relative to the parent if the drop gave it
    // one. Row 10 leaves it empty and checks its position in `more`.
    Vec2 snap;
    int order;          // after the drop
    std::vector<std::string> removed;  // besides the drag itself
    // Judged by whether a Rotate tween is still on the object at the call; scale tweens do not
    // count, since the drop may start one itself.
    bool stopsTweens;
    std::vector<std::string> sounds, particles;  // started by the drop, in order
    Vec2 arrowAt;       // where the press puts the hint arrow
    // pauses: the rotation stands still while the object is held. resumes: it moves again after a
    // release outside the zone. Row 5 pauses and does not resume; rows 15 to 19 never pause.
    bool pauses, resumes;
    // A second arrow, null if the row has none. It goes to invisible white while held, back to kOn
    // after a release outside, and to kOff after the drop.
    const char* extraArrow;
    std::optional<Vec2> scalesTo;  // the drop scales the object itself
    // Called after the whole move has run, so what it reads from the Session is later than the
    // AtStep, which is frozen at the controller call.
    std::function<void(Session&, const AtStep&)> more;
};

const std::string kWobble = "ButtonEffect", kPulse = "ScaleBtnEffect", kCollider = "BoxCollider2D";

const std::vector<RowCase>& rowCases() {
    static const std::vector<RowCase> cases{
        {1, "item3", {2.9f, -0.7f}, "CheckIn.MoveInBin", {2.96f, -0.23f}, 4, {kWobble}, true,
         {"task", "task3"}, {"Particle1"}, {3.42f, -0.64f}, true, true, nullptr, {},
         [](Session& s, const AtStep&) {
             EXPECT_EQ(spriteOf(s, "Green").frameName(), "green-glow-button");
             EXPECT_EQ(spriteOf(s, "Red").frameName(), "red-button");
         }},
        {2, "Bag3", {3.45f, -0.35f}, "CheckIn.MoveOut", {3.6f, -0.5f}, 4, {kWobble}, true,
         {"task", "task2"}, {"Particle4"}, {3.09f, 0.55f}, true, true, nullptr, {}, {}},
        // 3 and 4 share one zone.
        {3, "Passport", {-2.06f, -2.19f}, "TicketingCounter.VoiletCome", {-1.96f, -1.98f}, 24, {kWobble}, false,
         {"task", "task1"}, {"Particle1"}, {-1.48f, -1.23f}, true, true, nullptr, Vec2{0, 0}, {}},
        {4, "Cash1", {-2.06f, -2.19f}, "TicketingCounter.VoiletBack", {-1.96f, -1.98f}, 24, {kWobble}, false,
         {"task", "task2"}, {"Particle2"}, {-1.48f, -1.23f}, true, true, nullptr, Vec2{0, 0}, {}},
        {5, "Ticket2", {0.03f, -0.31f}, "TicketingCounter.ChracterOut", {0.25f, -0.31f}, 24, {}, false,
         {"task4", "task"}, {"Particle4"}, {0.2f, 0.4f}, true, false, "Arrow1", Vec2{0, 0}, {}},
        {6, "knife", {0.9f, -1.2f}, "Burger.KnifeCut1", {1.58f, -1.44f}, 4, {kWobble}, true,
         {}, {}, {0.5f, 0.7f}, true, true, nullptr, {}, {}},
        {7, "Lighter", {1.97f, -1.3f}, "Burger.LighterBack", {1.22f, -1.93f}, 7, {kWobble}, true,
         {"lighterSound"}, {"FireMobile"}, {1.69f, -1.17f}, true, true, nullptr, {}, {}},
        {8, "Pan", {1.88f, -0.72f}, "Burger.AddDragOil", {0.12f, -0.94f}, 9, {kWobble}, true,
         {"task3", "task"}, {"Particle4"}, {1.69f, -1.17f}, true, true, nullptr, {}, {}},
        {9, "Oil", {0.51f, -0.7f}, "Burger.AddOil", {-1.57f, -0.89f}, 10, {kPulse, kCollider}, true,
         {"task4", "task"}, {"Particle4"}, {1.64f, 0.28f}, true, true, nullptr, Vec2{1, 1}, {}},
        // The meat snaps in its grill, then leaves it where it lies; the sequence starts after.
        {10, "Meat", {1.67f, -1.24f}, "Burger.A", {}, 12, {kCollider}, true,
         {"BurnSound", "task2", "task"}, {"Particle4", "Steam"}, {1.64f, 0.28f}, true, true, "Arrow1", {},
         [](Session& s, const AtStep& a) {
             // The meat has no parent by now, so local and world must be the same point: the snap
             // position (4.5, 0.66) in the grill's space, turned into world space.
             EXPECT_EQ(a.parent, "");
             const Vec3 snapped = object(s, "Grill").transformPoint({4.5f, 0.66f, 0});
             EXPECT_EQ(a.world, snapped);
             EXPECT_EQ(a.local, snapped);
         }},
        {11, "Meat2", {-2.87f, -1.6f}, "Burger.Bg2Off", {0.05f, 0.215f}, 12, {kCollider}, true,
         {"task2", "task"}, {"Particle3", "Steam2"}, {-2.92f, -0.31f}, true, true, "Arrow2", {},
         [](Session& s, const AtStep& a) {
             // Unlike row 10, the meat stays a child of the plate, so its local snap point must
             // map through the plate to its world position.
             EXPECT_EQ(a.parent, "Plate2");
             EXPECT_EQ(a.world, object(s, "Plate2").transformPoint({0.05f, 0.215f, 0}));
         }},
        {12, "Meat3", {0.37f, -0.6f}, "Burger.NextCome", {0.35f, -0.74f}, 18, {kCollider}, false,
         {"task4", "task"}, {"Particle4"}, {0.41f, 0.42f}, true, true, "Arrow3", {}, {}},
        {13, "item9", {0.25f, -0.12f}, "BurgerDecoration.MoveOutKatchup", {0.32f, -0.7f}, 10, {kCollider}, true,
         {}, {}, {0.11f, 0.42f}, true, true, nullptr, {},
         [](Session& s, const AtStep&) {
             auto* anim = object(s, "item9").getComponent<plat::Animator>();
             EXPECT_TRUE(anim->enabled());
             EXPECT_EQ(anim->state(), "katchup");
         }},
        {14, "FryPan", {0.9f, -0.2f}, "PastaMaking.LastRotate", {0.7f, 0.25f}, 5, {kPulse, kCollider}, true,
         {}, {}, {2.4f, -0.18f}, true, true, nullptr, Vec2{1, 1},
         [](Session& s, const AtStep&) { EXPECT_EQ(spriteOf(s, "AnimationP").sortingOrder, 6); }},
        {15, "bread", {1.8f, 0.19f}, "Sandwich.Move1", {1.61f, -0.02f}, 5, {kPulse, kCollider}, true,
         {}, {}, {1.8f, 1.04f}, false, true, nullptr, {},
         [](Session& s, const AtStep&) {
             // The loaf that was dragged turns invisible and its twin at the target appears. That
             // twin, "bread1a", is the object row 17 drags on.
             EXPECT_EQ(colour(s, "bread1a"), kOn);
             EXPECT_EQ(colour(s, "bread"), (Color{1, 1, 1, 0}));
         }},
        {16, "bread2", {1.8f, 0.19f}, "Sandwich.Move2", {1.61f, -0.02f}, 5, {kPulse, kCollider}, true,
         {}, {}, {1.8f, 1.04f}, false, true, nullptr, {},
         [](Session& s, const AtStep&) {
             EXPECT_EQ(colour(s, "bread2a"), kOn);
             EXPECT_EQ(colour(s, "bread2"), (Color{1, 1, 1, 0}));
         }},
        {17, "bread1a", {-2.72f, -1.81f}, "Sandwich.AddDragB22", {-2.82f, -1.81f}, 5, {kCollider}, true,
         {"task3", "task"}, {"Particle3"}, {-2.7f, -0.7f}, false, true, "Arrow2", {},
         [](Session& s, const AtStep&) {
             EXPECT_EQ(colour(s, "bread11"), kOn);
             EXPECT_EQ(colour(s, "bread1a"), (Color{1, 1, 1, 0}));
         }},
        {18, "bread2a", {-2.72f, -1.81f}, "Sandwich.NextCome", {-2.82f, -1.81f}, 5, {kCollider}, true,
         {"task4", "task"}, {"Particle4"}, {-2.7f, -0.7f}, false, true, "Arrow2", {},
         [](Session& s, const AtStep&) {
             EXPECT_EQ(colour(s, "bread22"), kOn);
             EXPECT_EQ(colour(s, "bread2a"), (Color{1, 1, 1, 0}));
         }},
        {19, "kbab1", {-1.72f, -1.31f}, "SandwichMaking.NextCome", {0.05f, 0.02f}, 6, {kPulse, kCollider}, true,
         {"task4", "task"}, {"Particle4"}, {-1.77f, -0.15f}, false, true, nullptr, Vec2{1, 1}, {}},
    };
    return cases;
}

// Attaches the drag as a step does, with both attention effects so that their removal shows.
std::unique_ptr<Session> open(const char* objectName, int bags = 3) {
    // Failures are thrown because ASSERT macros need a function returning void. The bag counter is
    // set before the drag is attached; the default of 3 is what makes "item3" and "Bag3" the names
    // that rows 1 and 2 look for.
    auto s = std::make_unique<Session>(zones());
    if (!s->started()) throw std::runtime_error(s->startError());
    GameManager::Instance().BagsCounter = bags;
    plat::GameObject& o = object(*s, objectName);
    o.addComponent<game::ButtonEffect>();
    o.addComponent<game::ScaleBtnEffect>();
    o.addComponent<game::ItemsThrowDrag>();
    return s;
}

// Each row, in one launch: press (and hold), let go outside, then carry it into its zone.
TEST(ItemsThrowDrag, EveryRowPressReleaseAndDrop) {
    // Every row gets a new Session, so nothing dropped or counted in one row reaches the next.
    for (const RowCase& c : rowCases()) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " " + c.object);
        auto launch = open(c.object);
        Session& s = *launch;
        ASSERT_EQ(s.run("wait 0.1"), 0);
        plat::GameObject& o = object(s, c.object);
        // Read before the press, as a release outside must bring the object back to exactly this
        // point, z included.
        const Vec3 home = o.position();
        const Vec2 grab{home.x, home.y};

        // Press and hold.
        audio(s).clearCalls();
        ASSERT_EQ(s.run("press " + at(grab)), 0) << s.err();
        EXPECT_EQ(spriteOf(s, c.object).sortingOrder, 60);
        EXPECT_EQ(colour(s, "Arrow"), kOn);
        auto arrowTweens = s.world().tweens().tweensOf(object(s, "Arrow"));
        ASSERT_EQ(arrowTweens.size(), 1u);
        // The arrow's tween ends 0.2 below the place where the press puts it: for row 1 that is
        // from y -0.64 to -0.84.
        EXPECT_EQ(arrowTweens[0].to, (Vec3{c.arrowAt.x, c.arrowAt.y - 0.2f, 0}));
        EXPECT_EQ(played(s), std::vector<std::string>{"click"});
        if (c.extraArrow) {
            EXPECT_EQ(colour(s, c.extraArrow), (Color{1, 1, 1, 0}));
        }
        if (c.row == 14) {
            // The pan's picture overlay stays one above the pan itself: 61 over 60 while held, and
            // 6 over 5 after the drop.
            EXPECT_EQ(spriteOf(s, "AnimationP").sortingOrder, 61);
        }
        float turn = o.localEulerAngles().z;
        ASSERT_EQ(s.run("wait 0.2"), 0);
        // Reads as "unchanged exactly when the row pauses": for row 15, where pauses is false, the
        // angle has to differ after 0.2 s.
        EXPECT_EQ(o.localEulerAngles().z == turn, c.pauses) << "the wobble freezes while held";

        // Let go outside the zone: home, arrows as they were, order back.
        ASSERT_EQ(s.run("move " + num(home.x + 0.3f) + " " + num(home.y - 0.3f) + " 0.1"), 0);
        EXPECT_NEAR(o.position().x, home.x + 0.3f, 1e-5);  // it follows the finger, at z -2
        EXPECT_NEAR(o.position().y, home.y - 0.3f, 1e-5);
        EXPECT_EQ(o.position().z, -2);
        ASSERT_EQ(s.run("release"), 0);
        EXPECT_EQ(o.position(), home);
        EXPECT_EQ(colour(s, "Arrow"), kOff);
        if (c.extraArrow) {
            EXPECT_EQ(colour(s, c.extraArrow), kOn);
        }
        EXPECT_EQ(spriteOf(s, c.object).sortingOrder, 10);
        turn = o.localEulerAngles().z;
        ASSERT_EQ(s.run("wait 0.2"), 0);
        EXPECT_EQ(o.localEulerAngles().z != turn, c.resumes) << "the wobble goes on after the release";

        // Carry it into the zone.
        Calls calls(c.object);
        audio(s).clearCalls();
        ASSERT_EQ(s.run("press " + at(grab)), 0);
        // Cleared a second time so that the click of the press does not turn up among the drop's
        // sounds.
        audio(s).clearCalls();
        ASSERT_EQ(s.run("move " + at(c.into) + " 0.3"), 0);
        // The finger is still down here: the drop happens during the move as soon as the object is
        // inside the zone, not at the release.
        ASSERT_EQ(calls.list.size(), 1u);
        const AtStep& a = calls.list[0];
        EXPECT_EQ(a.call, c.call);
        EXPECT_FALSE(has(a.components, "ItemsThrowDrag"));
        for (const std::string& k : {kWobble, kPulse, kCollider})
            EXPECT_EQ(has(a.components, k), !has(c.removed, k)) << k;
        // Row 10's meat has left its parent by the time of the call, so its local position is no
        // longer the snap point.
        if (c.row != 10) {
            EXPECT_EQ(a.local, (Vec3{c.snap.x, c.snap.y, 0}));
        }
        EXPECT_EQ(a.order, c.order);
        EXPECT_EQ(a.arrow, kOff);
        if (c.extraArrow) {
            EXPECT_EQ(colour(s, c.extraArrow), kOff);
        }
        EXPECT_EQ(a.sounds, c.sounds);
        EXPECT_EQ(a.particles, c.particles);
        EXPECT_EQ(hasTween(a.tweens, plat::TweenKind::Rotate), !c.stopsTweens);
        if (c.scalesTo) {
            const Vec2 to = *c.scalesTo;
            // Any match will do, as other tweens can run on the object at the same time, such as
            // the rotation that goes on in row 3. Only x and y of the target are compared.
            EXPECT_TRUE(std::any_of(a.tweens.begin(), a.tweens.end(), [to](const plat::TweenInfo& t) {
                return t.kind == plat::TweenKind::Scale && t.to.x == to.x && t.to.y == to.y;
            })) << "a scale to " << to.x << ", " << to.y;
        }
        if (c.more) c.more(s, a);

        // The rest of that drag and its release change nothing.
        ASSERT_EQ(s.run("move " + num(c.into.x - 1) + " " + num(c.into.y + 0.5f) + " 0.2\nrelease\nwait 0.2"), 0);
        // The finger went on 1 to the left and 0.5 up before letting go, so an object that still
        // followed it, or went home, would fail here.
        EXPECT_EQ(o.position(), a.world);
        EXPECT_EQ(calls.list.size(), 1u);
        EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
    }
}

// The zone is open on every side: a point on its edge is outside.
TEST(ItemsThrowDrag, ZoneEdgesDoNotDrop) {
    struct Case {
        // The object keeps its offset from the finger. "item3" rests at x -4.5, so a press at
        // -4.79 leaves it 0.29 to the right of the finger, and a move to 3.12 puts it at 3.41.
        const char* object;
        Vec2 press, move;  // chosen so that the object lands exactly where `lands` says
        Vec3 lands;
        bool drops;
    };
    const Case cases[] = {
        // Row 1's right edge, x 3.41 (the press is off-centre so the sum hits it exactly).
        {"item3", {-4.79f, 2.4f}, {3.12f, -0.5f}, {3.41f, -0.5f, -2}, false},
        {"item3", {-4.79f, 2.4f}, {3.1f, -0.5f}, {3.39f, -0.5f, -2}, true},
        // Row 14's right and top edges.
        {"FryPan", {-0.8f, 1.6f}, {2.7f, 0}, {3, 0, -2}, false},
        {"FryPan", {-0.5f, 1.6f}, {0.5f, 1.25f}, {0.5f, 1.25f, -2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " to " + num(c.lands.x) + ", " + num(c.lands.y));
        auto launch = open(c.object);
        Session& s = *launch;
        Calls calls(c.object);
        // The duration of 0 makes the move a single jump. A gradual one would carry the object
        // through the zone and drop it on the way to the edge.
        ASSERT_EQ(s.run("wait 0.1\npress " + at(c.press) + "\nmove " + at(c.move) + " 0"), 0);
        plat::GameObject& o = object(s, c.object);
        if (c.drops) {
            EXPECT_EQ(calls.list.size(), 1u);
        } else {
            // Without this check a landing slightly off the edge through rounding would also give
            // no drop, and the case would pass without testing the edge.
            EXPECT_EQ(o.position(), c.lands) << "the script must land exactly on the edge";
            EXPECT_TRUE(calls.list.empty());
            EXPECT_NE(o.getComponent<game::ItemsThrowDrag>(), nullptr);
        }
        EXPECT_TRUE(s.warnings().empty());
    }
}

// Rows 1 and 2 go by the bag being handled: with bag 3, "item3" drops and "item2" matches no
// row at all: no press effects, it just follows the finger and stays where it is let go.
TEST(ItemsThrowDrag, CheckInNamesFollowTheBagCounter) {
    auto launch = open("item3", 3);
    Session& s = *launch;
    object(s, "item2").addComponent<game::ItemsThrowDrag>();
    Calls calls("item2");
    ASSERT_EQ(s.run("wait 0.1"), 0);
    // Compared with its own earlier value, so the check is that the press leaves the arrow alone,
    // whatever the scene starts it as.
    const Color arrowBefore = colour(s, "Arrow");
    audio(s).clearCalls();
    ASSERT_EQ(s.run("press -3.5 2.4"), 0);
    EXPECT_EQ(spriteOf(s, "item2").sortingOrder, 10);
    EXPECT_TRUE(played(s).empty());
    EXPECT_EQ(colour(s, "Arrow"), arrowBefore);
    ASSERT_EQ(s.run("move 2.9 -0.7 0.3\nrelease"), 0);
    EXPECT_TRUE(calls.list.empty());
    // It even keeps the z of -2 it has while dragged, since without a matching row the release
    // neither sends it home nor restores its depth.
    EXPECT_EQ(object(s, "item2").position(), (Vec3{2.9f, -0.7f, -2}));

    Calls dropped("item3");
    // "item3" was untouched by the drag of "item2" and still drops at the same point, which shows
    // that the name decided and not the place.
    ASSERT_EQ(s.run("drag -4.5 2.4 2.9 -0.7 0.3"), 0);
    ASSERT_EQ(dropped.list.size(), 1u);
    EXPECT_EQ(dropped.list[0].call, "CheckIn.MoveInBin");
    EXPECT_TRUE(s.warnings().empty());
}

// A drag attached while the finger already holds the object waits for the next press: the
// object does not jump to the finger and keeps its real home.
TEST(ItemsThrowDrag, AttachedMidHoldWaitsForTheNextPress) {
    // open() is not used because it attaches the drag at once, while here the finger must be down
    // first.
    Session s(zones());
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_EQ(s.run("press -1.3 2.3\nmove -1 2 0.1"), 0);  // "Passport" at (-1.5, 2.4), held off-centre
    plat::GameObject& passport = object(s, "Passport");
    passport.addComponent<game::ItemsThrowDrag>();
    ASSERT_EQ(s.run("move 0 0 0.2\nrelease"), 0);
    EXPECT_EQ(passport.position(), (Vec3{-1.5f, 2.4f, 0}));
    // (0, 0) is outside the passport's zone, so this full drag ends in a return home. A home
    // wrongly taken during the earlier hold would show up now.
    ASSERT_EQ(s.run("drag -1.5 2.4 0 0 0.2"), 0);
    EXPECT_EQ(passport.position(), (Vec3{-1.5f, 2.4f, 0}));  // back home after a real drag too
    EXPECT_TRUE(s.warnings().empty());
}

}  // namespace
