// Frame time of a 300-sprite scene: our renderer against a bare SDL loop that copies the same
// textures to the same rectangles with the same angles and colour mods, in the same 1280x720
// window through SDL's offscreen driver. Runs with the software renderer and, when the
// offscreen driver offers one, an accelerated renderer; prints the ratios at the end.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/sdl/sdl_frontend.h"
#include "platform/core/random.h"

namespace {

plat::PicturePtr make(plat::PictureKind kind, float w, float h, plat::Color color, const char* text = "") {
    auto p = std::make_shared<plat::Picture>();
    p->kind = kind;
    p->w = w;
    p->h = h;
    p->color = color;
    p->text = text;
    p->radius = kind == plat::PictureKind::RoundRect ? 0.25f : 0;
    if (kind == plat::PictureKind::Polygon) p->points = {{-0.5f, -0.45f}, {0.5f, -0.45f}, {0.1f, 0.5f}, {-0.3f, 0.3f}};
    if (kind == plat::PictureKind::Gradient) p->color2 = {0.2f, 0.4f, 1, 1};
    if (kind != plat::PictureKind::Glyph) p->outline = {{0.3f, 0.2f, 0.1f, 1}, 0.05f};
    return p;
}

// 300 sprites over 17 pictures: glyphs and every shape, half of them turned, some mirrored,
// a third tinted and see-through.
plat::DrawList makeScene() {
    using K = plat::PictureKind;
    const char* emoji[] = {"🧳", "👕", "🧸", "✈️", "🛄", "🍔", "🍝", "🥪", "👟", "🎒", "🧦", "🕶️"};
    std::vector<plat::PicturePtr> pictures;
    for (const char* e : emoji) pictures.push_back(make(K::Glyph, 0, 1.1f, {1, 1, 1, 1}, e));
    pictures.push_back(make(K::Rect, 1.2f, 0.9f, {1, 0.6f, 0.2f, 1}));
    pictures.push_back(make(K::RoundRect, 1.3f, 1.0f, {0.4f, 0.85f, 0.4f, 1}));
    pictures.push_back(make(K::Ellipse, 1.0f, 1.0f, {1, 0.85f, 0.25f, 1}));
    pictures.push_back(make(K::Polygon, 0, 0, {1, 0.45f, 0.6f, 1}));
    pictures.push_back(make(K::Gradient, 0.9f, 1.2f, {1, 1, 1, 1}));
    plat::Random rnd(7);
    plat::DrawList scene;
    scene.camera.background = {0.53f, 0.81f, 0.92f, 1};
    for (int i = 0; i < 300; ++i) {
        plat::DrawItem it;
        it.picture = pictures[static_cast<size_t>(i) % pictures.size()];
        it.position = {rnd.range(-5.0f, 5.0f), rnd.range(-2.7f, 2.7f), 0};
        it.rotation = i % 2 ? rnd.range(-40.0f, 40.0f) : 0;
        const float s = rnd.range(0.8f, 1.2f);
        it.scale = {i % 7 == 0 ? -s : s, s};
        it.tint = i % 3 ? plat::Color{1, 1, 1, 1} : plat::Color{rnd.range(0.6f, 1.0f), 1, rnd.range(0.6f, 1.0f), 0.8f};
        scene.items.push_back(it);
    }
    return scene;
}

struct Setup {
    std::string name;
    plat::SdlFrontEnd front;
    std::vector<plat::SpriteCommand> commands;  // the very SDL calls our renderer makes
};

void clear(SDL_Renderer* r) {
    SDL_SetRenderDrawColor(r, 135, 207, 235, 255);
    SDL_RenderClear(r);
}

void ourRenderer(benchmark::State& state, Setup* s, const plat::DrawList* scene) {
    for (auto _ : state) s->front.draw(*scene);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene->items.size()));
}

// The same calls our renderer makes: a plain copy when a sprite is neither turned nor mirrored.
void bareSameCalls(benchmark::State& state, Setup* s) {
    SDL_Renderer* r = s->front.renderer();
    for (auto _ : state) {
        clear(r);
        for (const plat::SpriteCommand& c : s->commands) {
            SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(c.texture, c.a);
            if (c.angle == 0 && c.flip == SDL_FLIP_NONE) SDL_RenderCopyF(r, c.texture, nullptr, &c.dst);
            else SDL_RenderCopyExF(r, c.texture, nullptr, &c.dst, c.angle, nullptr, c.flip);
        }
        SDL_RenderPresent(r);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s->commands.size()));
}

// Every sprite through SDL_RenderCopyExF, as the simplest hand-written loop would do it.
void bareCopyEx(benchmark::State& state, Setup* s) {
    SDL_Renderer* r = s->front.renderer();
    for (auto _ : state) {
        clear(r);
        for (const plat::SpriteCommand& c : s->commands) {
            SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(c.texture, c.a);
            SDL_RenderCopyExF(r, c.texture, nullptr, &c.dst, c.angle, nullptr, c.flip);
        }
        SDL_RenderPresent(r);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s->commands.size()));
}

// Our side alone: turning 300 draw items into SDL calls, without drawing.
void commandsOnly(benchmark::State& state, Setup* s, const plat::DrawList* scene) {
    plat::SpriteCommand cmd;
    for (auto _ : state) {
        const plat::Viewport view = s->front.viewport(scene->camera);
        for (const plat::DrawItem& it : scene->items) benchmark::DoNotOptimize(s->front.command(it, view, cmd));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene->items.size()));
}

// Keeps each benchmark's median time per frame for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Interleave the repetitions of all benchmarks, so that a busy moment of the machine
    // does not fall on one side of the comparison only.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    const plat::DrawList scene = makeScene();

    std::vector<std::unique_ptr<Setup>> setups;
    for (auto choice : {plat::SdlOptions::Renderer::Software, plat::SdlOptions::Renderer::Accelerated}) {
        auto s = std::make_unique<Setup>();
        plat::SdlOptions options;
        options.headless = true;
        options.width = 1280;
        options.height = 720;
        options.renderer = choice;
        std::string error;
        if (!s->front.open(options, error)) {
            std::fprintf(stderr, "draw_bench: %s\n", error.c_str());
            return 1;
        }
        s->name = s->front.rendererName();
        bool seen = false;
        for (const auto& other : setups) seen = seen || other->name == s->name;
        if (seen) continue;  // no accelerated renderer here: it fell back to software
        s->front.render(scene);  // rasterise every picture once, before timing
        const plat::Viewport view = s->front.viewport(scene.camera);
        for (const plat::DrawItem& it : scene.items) {
            plat::SpriteCommand cmd;
            if (s->front.command(it, view, cmd)) s->commands.push_back(cmd);
        }
        std::printf("%s: window %dx%d, %zu sprites\n", s->name.c_str(), s->front.width(), s->front.height(),
                    s->commands.size());
        Setup* raw = s.get();
        // Medians of several short runs: the machine may be busy with other work.
        auto tune = [](benchmark::internal::Benchmark* b) {
            b->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7)->ReportAggregatesOnly(true);
        };
        tune(benchmark::RegisterBenchmark(("Ours/" + s->name).c_str(), ourRenderer, raw, &scene));
        tune(benchmark::RegisterBenchmark(("BareSameCalls/" + s->name).c_str(), bareSameCalls, raw));
        tune(benchmark::RegisterBenchmark(("BareCopyEx/" + s->name).c_str(), bareCopyEx, raw));
        benchmark::RegisterBenchmark(("CommandsOnly/" + s->name).c_str(), commandsOnly, raw, &scene)
            ->Unit(benchmark::kMicrosecond);
        setups.push_back(std::move(s));
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& s : setups) {
        const auto ours = reporter.seconds.find("Ours/" + s->name);
        for (const char* bare : {"BareSameCalls/", "BareCopyEx/"}) {
            const auto b = reporter.seconds.find(bare + s->name);
            if (ours == reporter.seconds.end() || b == reporter.seconds.end()) continue;
            std::printf("ratio ours / %s%s = %.3f (median %.3f ms vs %.3f ms a frame)\n", bare, s->name.c_str(),
                        ours->second / b->second, ours->second, b->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
