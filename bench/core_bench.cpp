// The runtime core under load: many tweens at once, a name lookup in a full scene, one
// headless frame of a busy scene, and the logic frame as the objects grow a hundredfold.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/collider.h"
#include "platform/scene/world.h"
#include "platform/services/headless_device.h"
#include "platform/services/prefs.h"
#include "platform/services/silent_audio.h"
#include "platform/view/sprite.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct BenchWorld {
    plat::Log log;
    plat::MemoryPrefs prefs;
    plat::HeadlessDevice device;
    plat::SilentAudio audio;
    plat::World world{plat::Services{&log, &prefs, &device, &audio}};
};

// A slow linear move back and forth: it never finishes, however long the harness runs.
plat::TweenCommand endlessMove(int i) {
    return plat::Tween::move().x(static_cast<float>(i % 10)).y(2).time(1e6f).ease(plat::Ease::linear).loop(plat::LoopType::PingPong);
}

void BM_AdvanceTweens(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchWorld b;
    for (int i = 0; i < n; ++i) b.world.tween(b.world.create("item" + std::to_string(i)), endlessMove(i));
    b.world.tweens().advance(kFrame);  // every tween has started
    for (auto _ : state) b.world.tweens().advance(kFrame);
    if (b.world.tweens().count() != static_cast<size_t>(n)) state.SkipWithError("a tween finished");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AdvanceTweens)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FindByName(benchmark::State& state) {
    BenchWorld b;
    for (int i = 0; i < 500; ++i) b.world.create("item" + std::to_string(i));
    // Names the scenes build at run time: a prefix and a counter, looked up at each use.
    std::vector<std::string> names;
    for (int i = 0; i < 500; i += 7) names.push_back("item" + std::to_string(i));
    size_t k = 0;
    for (auto _ : state) {
        plat::GameObject* o = b.world.find(names[k]);
        benchmark::DoNotOptimize(o);
        if (++k == names.size()) k = 0;
    }
}
BENCHMARK(BM_FindByName);

void BM_HeadlessFrame(benchmark::State& state) {
    BenchWorld b;
    auto pic = std::make_shared<plat::Picture>();
    pic->kind = plat::PictureKind::RoundRect;
    pic->w = pic->h = 0.5f;
    for (int i = 0; i < 300; ++i) {
        plat::GameObject& o = b.world.create("item" + std::to_string(i));
        o.setPosition({static_cast<float>(i % 20) * 0.5f - 5, static_cast<float>(i / 20) * 0.4f - 3, 0});
        auto* s = o.addComponent<plat::SpriteRenderer>();
        s->frames = {{"item", pic}};
        s->sortingOrder = i % 7;
        o.addComponent<plat::BoxCollider2D>()->setSize({0.5f, 0.5f});
        if (i < 100) b.world.tween(o, endlessMove(i));
    }
    b.world.frame(kFrame, {});  // starts and the first advance
    const plat::InputEvents none;
    for (auto _ : state) b.world.frame(kFrame, none);
    if (b.world.tweens().count() != 100) state.SkipWithError("a tween finished");
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

// Something a scene's controller does every frame: it looks a named object up and turns it.
class Turner : public plat::Behaviour<Turner> {
public:
    static constexpr const char* kType = "Turner";
    std::string target;
    void Update() override {
        if (plat::GameObject* o = world().find(target)) o->setLocalEulerAngles(o->localEulerAngles() + plat::Vec3{0, 0, 1});
    }
};

// One logic frame of a world holding N scenes' worth of objects side by side, each like a
// level: 60 objects (backdrop pictures, touch areas, bobbing items, two triggers sweeping
// across the others, a controller that looks names up). A hundred of them should cost at most
// about a hundred times one.
void BM_LogicFrame(benchmark::State& state) {
    const int scenes = static_cast<int>(state.range(0));
    BenchWorld b;
    auto pic = std::make_shared<plat::Picture>();
    pic->kind = plat::PictureKind::RoundRect;
    pic->w = pic->h = 0.5f;
    for (int s = 0; s < scenes; ++s) {
        const float left = static_cast<float>(s) * 12.0f;  // a design box and a margin each
        const std::string prefix = "s" + std::to_string(s) + "_";
        for (int i = 0; i < 60; ++i) {
            plat::GameObject& o = b.world.create(prefix + "item" + std::to_string(i));
            o.setPosition({left + static_cast<float>(i % 10) - 4.5f, static_cast<float>(i / 10) - 2.5f, 0});
            auto* sprite = o.addComponent<plat::SpriteRenderer>();
            sprite->frames = {{"item", pic}};
            sprite->sortingOrder = i % 7;
            if (i < 20) o.addComponent<plat::BoxCollider2D>()->setSize({0.6f, 0.6f});
            if (i >= 20 && i < 28)  // bobbing, as hint arrows and wobbling items do
                b.world.tween(o, plat::Tween::move().y(o.position().y - 0.2f).time(0.5f).ease(plat::Ease::easeOutSine).loop(plat::LoopType::PingPong));
            if (i == 58 || i == 59) {  // carried across the touch areas and back
                auto* t = o.addComponent<plat::BoxCollider2D>();
                t->setSize({0.4f, 0.4f});
                t->setTrigger(true);
                o.setPosition({left - 4.5f, static_cast<float>(i - 59) - 1.5f, 0});
                b.world.tween(o, plat::Tween::move().x(left + 4.5f).time(1.5f).ease(plat::Ease::linear).loop(plat::LoopType::PingPong));
            }
        }
        b.world.create(prefix + "controller").addComponent<Turner>()->target = prefix + "item45";
    }
    const plat::InputEvents none;
    for (int i = 0; i < 120; ++i) b.world.frame(kFrame, none);  // started, and the sweep settled
    for (auto _ : state) b.world.frame(kFrame, none);
    state.counters["objects"] = static_cast<double>(b.world.objectCount());
}
BENCHMARK(BM_LogicFrame)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("fastest", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

// Prints what BM_LogicFrame/10 and /100 cost against /1, from the medians of their repetitions,
// in wall time and in the time the process itself ran (a shared machine takes the core away
// now and then: that time counts in the wall time only), and from the fastest repetition of
// each. On a shared machine a neighbour on the same core slows a repetition now and then,
// and the small world, quick as it is, feels that most: the fastest repetitions are what the
// frames cost when nothing else runs beside them.
class GrowthReporter : public benchmark::ConsoleReporter {
public:
    GrowthReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_name.function_name != "BM_LogicFrame") continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[run.run_name.args] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "fastest")
                fastest_[run.run_name.args] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto [times, what] : {std::pair{&medians_, "medians"}, std::pair{&fastest_, "fastest repetitions"}}) {
            auto one = times->find("1");
            if (one == times->end()) continue;
            for (const char* n : {"10", "100"})
                if (auto it = times->find(n); it != times->end())
                    std::printf("BM_LogicFrame/%s costs %.1fx /1 in wall time, %.1fx in CPU time (%s; at most %.0fx wanted)\n", n,
                                it->second.first / one->second.first, it->second.second / one->second.second, what,
                                std::stod(n) * 1.1);
        }
    }

private:
    std::map<std::string, std::pair<double, double>> medians_, fastest_;
};

}  // namespace

int main(int argc, char** argv) {
    // The repetitions of the sizes take turns, so that a busy moment of the machine does not
    // fall on one size only; without repetitions asked for, seven.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true", repetitions = "--benchmark_repetitions=7";
    args.insert(args.begin() + 1, interleave.data());
    args.insert(args.begin() + 1, repetitions.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
