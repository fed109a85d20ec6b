// The tween engine and the easing table, driven through a world frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/choreo/easing.h"
#include "platform/choreo/tween.h"
#include "test_world.h"

namespace {

using plat::Ease;
using plat::GameObject;
using plat::LoopType;
using plat::Vec3;
namespace Tween = plat::Tween;
using testing_support::Probe;
using testing_support::TestWorld;

// Default slack for positions read in mid-flight. Where a finished tween must land on its target
// exactly, the tests compare with EXPECT_EQ instead of widening this.
constexpr float kTol = 1e-4f;

void expectNear(Vec3 got, Vec3 want, float tol = kTol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Brings an angle into one turn, so equal orientations compare equal: 370 gives 10. fmod keeps the
// sign of its argument, so -90 stays -90 and needs the extra 360 to become 270.
float wrapped(float deg) {
    float r = std::fmod(deg, 360.0f);
    return r < 0 ? r + 360.0f : r;
}

// --- easing --------------------------------------------------------------------------------

struct EaseCase {
    Ease e;
    float p;
    float want;
};
// gtest finds PrintTo by argument-dependent lookup, so it has to stay in the same namespace as
// EaseCase. Without it a failure would dump the raw bytes of the struct.
void PrintTo(const EaseCase& c, std::ostream* os) { *os << plat::easeName(c.e) << " at " << c.p; }

class EaseValues : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseValues, MatchTheFormula) {
    const EaseCase& c = GetParam();
    EXPECT_NEAR(plat::ease(c.e, c.p), c.want, 1e-5f) << plat::easeName(c.e) << " at p = " << c.p;
}

// The five easings the scenes use. At p = 1 every one gives the target exactly.
INSTANTIATE_TEST_SUITE_P(
    UsedByTheGame, EaseValues,
    ::testing::Values(
        EaseCase{Ease::linear, 0, 0}, EaseCase{Ease::linear, 0.25f, 0.25f}, EaseCase{Ease::linear, 0.5f, 0.5f},
        EaseCase{Ease::linear, 1, 1},
        // 1 - 2^(-10 p)
        EaseCase{Ease::easeOutExpo, 0, 0}, EaseCase{Ease::easeOutExpo, 0.25f, 0.8232233f},
        EaseCase{Ease::easeOutExpo, 0.5f, 0.96875f}, EaseCase{Ease::easeOutExpo, 1, 1},
        // sin(p pi / 2)
        EaseCase{Ease::easeOutSine, 0, 0}, EaseCase{Ease::easeOutSine, 0.25f, 0.3826834f},
        EaseCase{Ease::easeOutSine, 0.5f, 0.7071068f}, EaseCase{Ease::easeOutSine, 1, 1},
        // the four-segment bounce: first and second segments
        EaseCase{Ease::easeOutBounce, 0, 0}, EaseCase{Ease::easeOutBounce, 0.25f, 0.47265625f},
        EaseCase{Ease::easeOutBounce, 0.5f, 0.765625f}, EaseCase{Ease::easeOutBounce, 1, 1},
        // 1 + 2^(-10 p) sin((p - 0.075) 2 pi / 0.3)
        EaseCase{Ease::easeOutElastic, 0, 0}, EaseCase{Ease::easeOutElastic, 0.25f, 0.9116117f},
        EaseCase{Ease::easeOutElastic, 0.5f, 1.015625f}, EaseCase{Ease::easeOutElastic, 1, 1}),
    [](const auto& info) {
        // Test names must be unique and hold nothing but letters, digits and underscores, hence p
        // as a whole percentage: 0.25 gives "easeOutSine_at_25". Two points of one easing that
        // truncate to the same percentage would clash.
        return std::string(plat::easeName(info.param.e)) + "_at_" + std::to_string(static_cast<int>(info.param.p * 100));
    });

// The index of a name is the number of its Ease value, which the round-trip test below relies on.
// A new easing needs its name at the matching place here, not just at the end.
constexpr std::array<const char*, 33> kEaseNames = {
    "easeInQuad",     "easeOutQuad",   "easeInOutQuad",  "easeInCubic",    "easeOutCubic",     "easeInOutCubic",
    "easeInQuart",    "easeOutQuart",  "easeInOutQuart", "easeInQuint",    "easeOutQuint",     "easeInOutQuint",
    "easeInSine",     "easeOutSine",   "easeInOutSine",  "easeInExpo",     "easeOutExpo",      "easeInOutExpo",
    "easeInCirc",     "easeOutCirc",   "easeInOutCirc",  "linear",         "spring",           "easeInBounce",
    "easeOutBounce",  "easeInOutBounce", "easeInBack",   "easeOutBack",    "easeInOutBack",    "easeInElastic",
    "easeOutElastic", "easeInOutElastic", "punch"};

TEST(Easing, EveryEasingStartsAtZeroAndEndsAtOneButPunchReturns) {
    // This catches a list of the wrong length at compile time but not a wrong order, which is left
    // to NamesRoundTripInTheirNumberedOrder. It needs Ease::Count to stay the last enumerator.
    static_assert(kEaseNames.size() == static_cast<size_t>(Ease::Count));
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
        Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(plat::easeName(e));
        EXPECT_NEAR(plat::ease(e, 0), 0, 1e-5f);
        EXPECT_NEAR(plat::ease(e, 1), e == Ease::punch ? 0 : 1, 1e-5f);
    }
    // Both ends of punch are 0, so a punch that returned 0 throughout would pass the loop above.
    // This sample at p = 0.1 rules that out.
    EXPECT_GT(std::fabs(plat::ease(Ease::punch, 0.1f)), 0.1f);  // it does move in between
}

TEST(Easing, NamesRoundTripInTheirNumberedOrder) {
    for (size_t i = 0; i < kEaseNames.size(); ++i) {
        Ease e = static_cast<Ease>(i);
        EXPECT_EQ(plat::easeName(e), kEaseNames[i]) << "number " << i;
        auto back = plat::easeByName(kEaseNames[i]);
        // ASSERT rather than EXPECT, because the next line dereferences the optional and that is
        // undefined when it is empty.
        ASSERT_TRUE(back.has_value()) << kEaseNames[i];
        EXPECT_EQ(static_cast<int>(*back), static_cast<int>(i));
    }
    EXPECT_FALSE(plat::easeByName("EaseOutExpo").has_value());  // names are exact
    EXPECT_FALSE(plat::easeByName("").has_value());
}

// --- tween commands ------------------------------------------------------------------------

struct TweenTest : ::testing::Test {
    TestWorld tw;
    plat::World& w = tw.world;
    GameObject& obj = w.create("Bag");
    Probe* probe = obj.addComponent<Probe>();

    // Gives the full length of the object's single tween. Call it after exactly one frame: a tween
    // of 1 s then has 59/60 s left, and adding kFrame makes it 1 s again.
    double lengthOfOnlyTween() {
        auto infos = w.tweens().tweensOf(obj);
        // ASSERT_EQ cannot be used here because it returns void and this function returns a
        // double. So a wrong count is only recorded, and the empty list is guarded below before it
        // is indexed.
        EXPECT_EQ(infos.size(), 1u);
        return infos.empty() ? 0 : infos[0].remaining + TestWorld::kFrame;  // one frame has run
    }
};

struct SpeedCase {
    const char* what;
    plat::TweenCommand cmd;
    // Start value of whichever property the command changes: angles for a rotate, scale for a
    // scale, otherwise position.
    Vec3 from;
    double seconds;
};
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.what; }

// Takes WithParamInterface instead of TestWithParam because TweenTest already derives from
// ::testing::Test, and a second copy of that base would be ambiguous.
class SpeedDuration : public TweenTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedDuration, IsDistanceOverSpeed) {
    const SpeedCase& c = GetParam();
    // The start has to be in place before the command is given, since the duration comes from the
    // distance between it and the target.
    if (c.cmd.kind == plat::TweenKind::Rotate) obj.setLocalEulerAngles(c.from);
    else if (c.cmd.kind == plat::TweenKind::Scale) obj.setLocalScale(c.from);
    else obj.setPosition(c.from);
    w.tween(obj, c.cmd);
    // One frame and no more, to match the single frame that lengthOfOnlyTween adds back.
    tw.frame();
    EXPECT_NEAR(lengthOfOnlyTween(), c.seconds, 1e-6);
}

// Worked lengths: the diagonal is 5 units at speed 5, so 1 s, and its time(9) loses to the speed.
// From x 1 to -1 is 2 units at 0.5, so 4 s, and the unnamed y of 7 adds no distance. 90 degrees at
// 45 take 2 s. Scale x from 1 to 3 at speed 1 takes 2 s, with y and z left at 1.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SpeedDuration,
    ::testing::Values(
        SpeedCase{"move along a 3-4-5 diagonal", Tween::move().x(3).y(4).speed(5).time(9), {0, 0, 0}, 1.0},
        SpeedCase{"move of one axis only", Tween::move().x(-1).speed(0.5f), {1, 7, 0}, 4.0},
        SpeedCase{"rotate in degrees per second", Tween::rotate().z(90).speed(45), {0, 0, 0}, 2.0},
        SpeedCase{"scale by the length of the change", Tween::scale().x(3).speed(1), {1, 1, 1}, 2.0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(TweenTest, AMoveOfOneAxisKeepsTheOthers) {
    obj.setPosition({0, 1, 0});
    // No time or speed is given, so the default length has to fit within the 1 s run below.
    w.tween(obj, Tween::move().x(2));
    tw.run(1.0);
    EXPECT_EQ(obj.position(), Vec3(2, 1, 0));  // the final value exactly
    EXPECT_EQ(w.tweens().count(), 0u);
}

TEST_F(TweenTest, WorldAndLocalMovesUnderAParent) {
    GameObject& shelf = w.create("Shelf");
    shelf.setPosition({1, 0, 0});
    obj.setParent(&shelf, false);
    // With the shelf at x 1 this puts the object at (1, 1, 0) in the world. The world move to x 2
    // must therefore end at local x 2 - 1 = 1.
    obj.setLocalPosition({0, 1, 0});

    w.tween(obj, Tween::move().x(2));  // world x 2
    tw.run(1.0);
    EXPECT_EQ(obj.position(), Vec3(2, 1, 0));
    EXPECT_EQ(obj.localPosition(), Vec3(1, 1, 0));

    // As a world move this would go nowhere, since world x is 2 already. Taken as local it goes
    // from 1 to 2, which puts world x at 1 + 2 = 3.
    w.tween(obj, Tween::move().x(2).local());  // local x 2
    tw.run(1.0);
    EXPECT_EQ(obj.localPosition(), Vec3(2, 1, 0));
    EXPECT_EQ(obj.position(), Vec3(3, 1, 0));
}

TEST_F(TweenTest, ADelayedMoveStartsFromWhereTheObjectIsWhenTheDelayEnds) {
    w.tween(obj, Tween::move().x(4).time(1).ease(Ease::linear));
    // Same kind as the move already running, yet while it waits it must not cut that one short: x
    // still gets to 4 at 1 s, half a second before this one begins.
    w.tween(obj, Tween::move().y(2).time(1).delay(1.5f).ease(Ease::linear));
    tw.run(1.5);
    expectNear(obj.position(), {4, 0, 0});
    tw.run(0.5);
    expectNear(obj.position(), {4, 1, 0});  // x kept from the first move, not the 0 it had at the command
    tw.run(0.5);
    EXPECT_EQ(obj.position(), Vec3(4, 2, 0));
}

// The conflict rule, on a move to x 2 in 1 s with completion "A" that has run for 0.5 s.
struct ConflictCase {
    const char* what;
    plat::TweenCommand second;
    // Number of tweens in the world one frame after the second command: 1 when it was dropped or
    // took the first one's place, 2 when both run.
    size_t tweensAfter;
    float halfway;  // x half a second after the second command
    // Completion steps over the whole run, in the order they were called. A tween that was
    // replaced must not appear here.
    std::vector<std::string> steps;
    Vec3 end;
};
void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.what; }

class Conflict : public TweenTest, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(Conflict, SameKindIdenticalIsDroppedDifferentReplaces) {
    const ConflictCase& c = GetParam();
    const auto first = Tween::move().x(2).time(1).ease(Ease::linear).then("A");
    w.tween(obj, first);
    // Linear over 1 s, so x is 1 when the second command arrives.
    tw.run(0.5);
    w.tween(obj, c.second);
    tw.frame();
    EXPECT_EQ(w.tweens().count(), c.tweensAfter) << c.what;
    // Together with the single frame above this makes 30 frames, half a second at 60 frames per
    // second, the moment the halfway value is meant for.
    tw.frames(29);
    EXPECT_NEAR(obj.position().x, c.halfway, 0.02f) << c.what;
    // Long enough for each case to finish, so a completion wrongly kept from the first move would
    // still turn up in the list of steps.
    tw.run(3);
    EXPECT_EQ(probe->stepNames(), c.steps) << c.what;
    expectNear(obj.position(), c.end);
    EXPECT_EQ(w.tweens().count(), 0u);
}

// Halfway values, counted from x 1 at the second command: if it is dropped, the first move has
// arrived at 2; towards -2 it is 1 - 3 / 2 = -0.5; towards 2 with a new full second it is 1 + 1 /
// 2 = 1.5. The third case differs from the first move in its completion name alone, and that is
// enough to make it a replacement.
INSTANTIATE_TEST_SUITE_P(
    Rules, Conflict,
    ::testing::Values(
        // The first one runs on and ends on time.
        ConflictCase{"the same move again", Tween::move().x(2).time(1).ease(Ease::linear).then("A"), 1, 2, {"A"}, {2, 0, 0}},
        // The second one starts from x 1 where the first was stopped.
        ConflictCase{"a move elsewhere", Tween::move().x(-2).time(1).ease(Ease::linear).then("B"), 1, -0.5f, {"B"},
                     {-2, 0, 0}},
        ConflictCase{"the same target with another step", Tween::move().x(2).time(1).ease(Ease::linear).then("B"), 1,
                     1.5f, {"B"}, {2, 0, 0}},
        ConflictCase{"a rotate beside it", Tween::rotate().z(90).time(1).ease(Ease::linear).then("B"), 2, 2, {"A", "B"},
                     {2, 0, 0}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(TweenTest, PingPongRunsThereAndBackForEverAndLoopRestarts) {
    w.tween(obj, Tween::move().x(1).time(1).ease(Ease::linear).loop(LoopType::PingPong));
    GameObject& other = w.create("Other");
    w.tween(other, Tween::move().x(1).time(1).ease(Ease::linear).loop(LoopType::Loop));
    const float wantPing[] = {0.5f, 1, 0.5f, 0, 0.5f, 1};
    const float wantLoop[] = {0.5f, 0, 0.5f, 0, 0.5f, 0};  // back at the start as each pass ends
    for (int half = 0; half < 6; ++half) {
        tw.run(0.5);
        // The slack is well below one frame's movement, 1/60 or about 0.017, so a tween lagging by
        // a single frame fails.
        EXPECT_NEAR(obj.position().x, wantPing[half], 2e-3f) << "pingPong after " << (half + 1) * 0.5 << " s";
        EXPECT_NEAR(other.position().x, wantLoop[half], 2e-3f) << "loop after " << (half + 1) * 0.5 << " s";
    }
    tw.run(60);
    EXPECT_EQ(w.tweens().count(), 2u);
    // A looping tween has no end to count down to, so remaining holds the marker -1 and must not
    // be used as a time.
    EXPECT_EQ(w.tweens().tweensOf(obj).at(0).remaining, -1);  // shown as running for ever
}

// The wobble: +5 to -5 degrees at 45 degrees per second, a pass of 0.222 s that ends part-way
// through a frame at 60 frames per second. The frame a pass ends in shows its exact end value;
// the rest of that frame belongs to the next pass, so after ten passes the swing is where the
// clock says, not a frame per pass behind.
}  // namespace
namespace plat {
// LoopType belongs to plat, and argument-dependent lookup searches there, so the unnamed namespace
// is closed and reopened around this one function.
void PrintTo(LoopType t, std::ostream* os) { *os << (t == LoopType::Loop ? "loop" : "pingPong"); }
}  // namespace plat
namespace {

class LoopTiming : public TweenTest, public ::testing::WithParamInterface<LoopType> {};

TEST_P(LoopTiming, APassEndingMidFrameCarriesTheRestIntoTheNext) {
    const LoopType type = GetParam();
    // 10 degrees at 45 per second, about 0.222 s or 13.33 frames, so most passes end between two
    // frames.
    const double pass = 10.0 / 45.0;
    obj.setLocalEulerAngles({0, 0, 5});
    w.tween(obj, Tween::rotate().z(-5).speed(45).ease(Ease::linear).loop(type).then("Done"));
    // The expected angle comes from the clock alone, not from earlier frames, so drift cannot hide
    // in it. At t = 0.3 s the swing is 0.35 of the way into its second pass: pingPong is on its
    // way back at -5 + 3.5 = -1.5, loop is on its way down again at 5 - 3.5 = 1.5.
    auto angleAt = [&](double t) {  // where the swing should be t seconds in
        double into = std::fmod(t, pass) / pass;
        bool back = type == LoopType::PingPong && std::fmod(t, 2 * pass) >= pass;
        return back ? -5 + 10 * into : 5 - 10 * into;
    };
    std::vector<double> passEnds;
    // 160 frames are 2.67 s, or 12 passes, which leaves a margin over the ten that are checked at
    // the end.
    for (int frame = 1; frame <= 160; ++frame) {
        tw.frame();
        const double t = frame * TestWorld::kFrame;
        // Maps the angle into -180 to 180, so that -5 reads the same whether it is held as -5 or
        // as 355.
        float got = wrapped(obj.localEulerAngles().z + 180) - 180;
        // The completion step is called at the end of each pass, so a longer list marks the frame
        // in which a pass ended. One entry per frame is enough, as a pass lasts more than 13
        // frames.
        if (probe->stepsCalled.size() > passEnds.size()) {
            passEnds.push_back(t);
            // pingPong turns at the end value; loop starts again from the start value
            float end = type == LoopType::Loop || passEnds.size() % 2 == 0 ? 5 : -5;
            ASSERT_NEAR(got, end, 1e-4) << "pass " << passEnds.size() << " ends";
            continue;
        }
        const double fromEdge = std::min(std::fmod(t, pass), pass - std::fmod(t, pass));
        // Three passes take exactly 40 frames, so frame 40 and its multiples fall on a boundary,
        // where rounding in fmod can put t at the end of one pass or the start of the next.
        if (fromEdge < 1e-6) continue;  // on a boundary to the microsecond: either end is right
        ASSERT_NEAR(got, angleAt(t), 1e-2) << "after " << frame << " frames";
    }
    // Must stop the test when it fails, because the loop below indexes the first ten entries.
    ASSERT_GE(passEnds.size(), 10u);
    // If the rest of the frame were lost, each pass would take 14 whole frames instead of 13.33.
    // The tenth would then end at frame 140 rather than 134, far outside the one frame allowed.
    for (size_t k = 0; k < 10; ++k)  // each pass ends in the frame its time falls in
        EXPECT_NEAR(passEnds[k], (k + 1) * pass, TestWorld::kFrame + 1e-6) << "pass " << k + 1;
}

INSTANTIATE_TEST_SUITE_P(Types, LoopTiming, ::testing::Values(LoopType::PingPong, LoopType::Loop),
                         [](const auto& info) { return info.param == LoopType::Loop ? "loop" : "pingPong"; });

TEST_F(TweenTest, RotateTakesTheShortWayWithinHalfATurn) {
    obj.setLocalEulerAngles({0, 0, 350});
    w.tween(obj, Tween::rotate().z(10).time(1).ease(Ease::linear));
    tw.run(0.25);
    // The short way from 350 to 10 is +20 degrees, so a quarter of the time gives 350 + 5 = 355.
    // Wrapping lets the end be held as either 370 or 10.
    EXPECT_NEAR(wrapped(obj.eulerAngles().z), 355, 1e-3f);  // the long way would be at 265
    tw.run(0.75);
    EXPECT_NEAR(wrapped(obj.eulerAngles().z), 10, 1e-3f);
}

TEST_F(TweenTest, RotateToMinus1080TurnsTwiceIn16SecondsAtSpeed45) {
    // The turn covers 720 degrees, 16 s at 45 per second. It ends at -720, one whole turn short of
    // the number given but the same orientation.
    w.tween(obj, Tween::rotate().z(-1080).speed(45).ease(Ease::linear).then("Done"));
    tw.run(2);
    EXPECT_NEAR(obj.eulerAngles().z, -90, 1e-2f);
    tw.run(13.9);
    EXPECT_TRUE(probe->stepsCalled.empty());
    // 15.9 s at 45 degrees per second. The angle is compared without wrapping, so eulerAngles has
    // to keep count of whole turns and not fold back into 360.
    EXPECT_NEAR(obj.eulerAngles().z, -715.5f, 1e-2f);
    tw.run(0.1);
    EXPECT_EQ(probe->stepNames(), std::vector<std::string>{"Done"});
    EXPECT_FLOAT_EQ(obj.eulerAngles().z, -720);
}

TEST_F(TweenTest, CompletionRunsOnceAfterTheFinalValueOnItsTarget) {
    GameObject& ctrl = w.create("Ctrl");
    Probe* ctrlProbe = ctrl.addComponent<Probe>();
    // easeOutBack overshoots: only the exact final value is (1.5, -0.5, 0).
    w.tween(obj, Tween::move().x(1.5f).y(-0.5f).time(0.3f).ease(Ease::easeOutBack).then("Done"));
    // A handle given to then() sends the step to that object instead of the one being tweened, so
    // "A" must reach the controller's probe and not the bag's.
    w.tween(obj, Tween::scale().x(2).time(0.3f).then("A", ctrl.handle()));
    tw.run(1);
    ASSERT_EQ(probe->stepNames(), std::vector<std::string>{"Done"});
    // The probe stores a position with each call. Finding the exact end there shows that the final
    // value is written before the step is called.
    EXPECT_EQ(probe->stepsCalled[0].second, Vec3(1.5f, -0.5f, 0));
    EXPECT_EQ(ctrlProbe->stepNames(), std::vector<std::string>{"A"});
    EXPECT_EQ(obj.localScale(), Vec3(2, 1, 1));
}

TEST_F(TweenTest, ACompletionStepNobodyHasOnlyWarns) {
    w.tween(obj, Tween::move().x(1).time(0.5f).then("Missing"));
    w.tween(obj, Tween::rotate().z(30).time(1).ease(Ease::linear).then("A"));
    w.tween(obj, Tween::scale().x(3).time(0.5f).then(""));  // the empty name is no step
    tw.run(1.5);
    // Exactly one warning also shows that the empty name raised none. ASSERT, because the next
    // lines read the first entry.
    ASSERT_EQ(tw.log.warnings().size(), 1u);
    EXPECT_NE(tw.log.warnings()[0].find("\"Missing\""), std::string::npos) << tw.log.warnings()[0];
    EXPECT_NE(tw.log.warnings()[0].find("\"Bag\""), std::string::npos) << tw.log.warnings()[0];
    EXPECT_TRUE(tw.log.lines().empty());
    EXPECT_EQ(obj.position(), Vec3(1, 0, 0));
    EXPECT_EQ(probe->stepNames(), std::vector<std::string>{"A"});  // the other tweens carried on
}

TEST_F(TweenTest, StopRemovesRunningAndWaitingTweensWithoutTheirCompletion) {
    w.tween(obj, Tween::move().x(2).time(1).ease(Ease::linear).then("A"));
    // Still in its delay when stop is called at 0.5 s, so the test covers a tween that has not yet
    // touched the object.
    w.tween(obj, Tween::rotate().z(45).time(1).delay(2).then("B"));
    tw.run(0.5);
    w.tweens().stop(obj);
    Vec3 where = obj.position();
    EXPECT_NEAR(where.x, 1, 1e-3f);
    // Outlasts both tweens, the later of which would have ended 3 s after its command, so a
    // survivor would move the object or call its step.
    tw.run(5);
    EXPECT_TRUE(probe->stepsCalled.empty());
    EXPECT_EQ(obj.position(), where);
    EXPECT_EQ(obj.eulerAngles(), Vec3(0, 0, 0));
    EXPECT_EQ(w.tweens().count(), 0u);
}

TEST_F(TweenTest, PauseFreezesTheMoveAndTheDelayResumeGoesOn) {
    GameObject& other = w.create("Other");
    w.tween(obj, Tween::move().x(1).time(1).delay(1).ease(Ease::linear).then("Done"));
    w.tween(other, Tween::move().x(1).time(1).ease(Ease::linear));
    tw.run(0.5);
    w.tweens().pause(obj);
    w.tweens().pause(other);
    // Longer than either tween with its delay, so time leaking through the pause would finish them
    // both.
    tw.run(5);
    EXPECT_EQ(obj.position().x, 0);  // still waiting: half of its delay left
    EXPECT_NEAR(other.position().x, 0.5f, 1e-3f);
    w.tweens().resume(obj);
    w.tweens().resume(other);
    tw.run(0.5);
    EXPECT_NEAR(obj.position().x, 0, 1e-6f);  // the delay has just run out
    EXPECT_NEAR(other.position().x, 1, 1e-6f);
    tw.run(0.5);
    EXPECT_NEAR(obj.position().x, 0.5f, 1e-3f);
    EXPECT_TRUE(probe->stepsCalled.empty());
    tw.run(0.5);
    EXPECT_EQ(obj.position().x, 1);
    EXPECT_EQ(probe->stepNames(), std::vector<std::string>{"Done"});
}

TEST_F(TweenTest, PunchSpringsBackToWhereItWas) {
    obj.setPosition({1, 1, 0});
    w.tween(obj, Tween::punch().y(0.5f).time(0.5f).then("Done"));
    float furthest = 0;
    // 30 frames are 0.5 s, the whole length of the punch, so the checks after the loop see its
    // end.
    for (int i = 0; i < 30; ++i) {
        tw.frame();
        furthest = std::max(furthest, std::fabs(obj.position().y - 1));
        EXPECT_FLOAT_EQ(obj.position().x, 1);
    }
    // Needed because the end equals the start: a punch that did nothing would pass the position
    // check below.
    EXPECT_GT(furthest, 0.2f);
    EXPECT_EQ(obj.position(), Vec3(1, 1, 0));
    EXPECT_EQ(probe->stepNames(), std::vector<std::string>{"Done"});
}

TEST_F(TweenTest, PunchPushesByTheAmountGivenInTheObjectsOwnFrame) {
    struct Case {
        const char* what;
        plat::TweenCommand cmd;
        float turned;  // degrees about z
        Vec3 axis;     // the world direction of the push
        float amount;
    };
    // In the second case the quarter turn about z points the object's own x axis along world y, so
    // a punch in x has to show up as a push upwards.
    const Case cases[] = {
        {"up by 0.5 in 0.5 s", Tween::punch().y(0.5f).time(0.5f), 0, {0, 1, 0}, 0.5f},
        {"along x by 0.3, the object turned a quarter", Tween::punch().x(0.3f).time(1), 90, {0, 1, 0}, 0.3f},
    };
    for (const Case& c : cases) {
        // A new object for each case, destroyed at the end of the loop body, so the first case's
        // turn and tween cannot affect the second.
        GameObject& o = w.create("Punched");
        o.setPosition({1, 1, 0});
        o.setLocalEulerAngles({0, 0, c.turned});
        w.tween(o, c.cmd);
        float furthest = 0;
        for (int i = 0; i < 2000; ++i) {  // fine steps to catch the top of the swing
            // Calls the world directly to choose the step. 2000 steps of 1 ms make 2 s, enough for
            // the longer punch of 1 s to finish as well.
            w.frame(0.001, {});
            Vec3 d = o.position() - Vec3(1, 1, 0);
            // The dot product with the push direction gives signed travel along it, so the swing
            // back to the other side does not count towards the peak.
            furthest = std::max(furthest, d.x * c.axis.x + d.y * c.axis.y);
        }
        EXPECT_NEAR(furthest, c.amount, c.amount * 0.01f) << c.what;
        expectNear(o.position(), {1, 1, 0});
        w.destroy(o);
    }
}

TEST_F(TweenTest, TweensOfADestroyedObjectEndWithoutTheirCompletion) {
    GameObject& ctrl = w.create("Ctrl");
    Probe* ctrlProbe = ctrl.addComponent<Probe>();
    // The completion is aimed at an object that outlives the bag. On the bag itself a wrongly
    // called step could not be read, because its probe goes with it.
    w.tween(obj, Tween::move().x(1).time(0.5f).then("Done", ctrl.handle()));
    tw.run(0.25);
    w.destroy(obj);
    tw.run(1);
    EXPECT_TRUE(ctrlProbe->stepsCalled.empty());
    EXPECT_EQ(w.tweens().count(), 0u);
}

TEST_F(TweenTest, AnObjectDestroyedWhileTheSceneIsHeldTakesItsTweensWithIt) {
    // While an ad holds the scene no tween moves, but the end of each frame still lets
    // destroyed objects go: their tweens must not be left pointing at them.
    GameObject& other = w.create("Other");
    w.tween(obj, Tween::move().x(1).time(0.5f));
    w.tween(other, Tween::move().x(2).time(0.5f));
    tw.run(0.1);
    w.holdScene();
    w.destroy(obj);
    // The bag, destroyed during the hold, is let go at the end of a frame in this run, while its
    // tween is still unfinished.
    tw.run(0.2);
    w.releaseScene();
    tw.run(1);
    EXPECT_EQ(w.tweens().count(), 0u);
    // The hold only postpones the other tween: 0.1 s had run before it, and the 1 s afterwards
    // covers the remaining 0.4 s.
    EXPECT_FLOAT_EQ(other.position().x, 2);
}

}  // namespace
