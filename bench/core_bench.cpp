// The runtime core under load: many tweens at once, a name lookup in a full scene, and one
// headless frame of a busy scene.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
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

// A linear move long enough never to finish while the benchmark runs.
plat::TweenCommand endlessMove(int i) {
    return plat::Tween::move().x(static_cast<float>(i % 10)).y(2).time(1e6f).ease(plat::Ease::linear);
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
        o.addComponent<plat::BoxCollider2D>()->size = {0.5f, 0.5f};
        if (i < 100) b.world.tween(o, endlessMove(i));
    }
    b.world.frame(kFrame, {});  // starts and the first advance
    const plat::InputEvents none;
    for (auto _ : state) b.world.frame(kFrame, none);
    if (b.world.tweens().count() != 100) state.SkipWithError("a tween finished");
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
