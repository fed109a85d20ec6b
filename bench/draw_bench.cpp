// Frame time of a 300-sprite scene: our renderer against a bare SDL loop that copies the same
// textures to the same rectangles with the same angles and colour mods, in the same 1280x720
// window through SDL's offscreen driver. Runs with the software renderer and, when the
// offscreen driver offers one, an accelerated renderer; prints the ratios at the end.
//
// Every frame is drawn whole here (the still layer off): these ratios are the cost of drawing
// itself. What the layer saves on a calm screen is calm_bench's business.
//
// Then the game's busiest scene, and the packing room with an item held, as they are drawn:
// collecting the draw list with every flourish on (a held item lifted, the ambient motion)
// and drawing it, against the bare loop drawing the same scene with the flourishes off.
//
// Before the timing, what each scene's frame allocates as the window draws it, drawn whole and
// over its still layer: SDL's allocator (its temporary surfaces), and the game's own operator
// new, collecting the draw list and drawing it.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "interaction/offer.h"
#include "platform/backend/sdl/sdl_frontend.h"
#include "platform/core/random.h"
#include "platform/scene/world.h"
#include "support/temp_dir.h"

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
        s->front.finishFrame();  // presented as our renderer presents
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
        s->front.finishFrame();  // presented as our renderer presents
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

// A launch of one scene, settled for a second; null when it cannot start.
struct Launched {
    testing_support::TempDir dir{"draw-bench"};
    std::unique_ptr<app::Game> game;
};

std::unique_ptr<Launched> launch(int scene) {
    auto l = std::make_unique<Launched>();
    app::Options o;
    o.headless = true;
    o.dataDir = l->dir.path();
    o.scene = scene;
    l->game = std::make_unique<app::Game>(o);
    std::string error;
    if (!l->game->start(error)) return nullptr;
    for (int i = 0; i < 180; ++i) l->game->frame(1.0 / 60, {});  // past any fade-in
    return l;
}

// The scene whose frame shows the most items (see-through ones left out).
int busiestScene(size_t& items) {
    auto probe = launch(-1);
    if (!probe) return -1;
    const int count = probe->game->world().sceneSource()->sceneCount();
    int best = -1;
    items = 0;
    for (int i = 0; i < count; ++i) {
        auto l = launch(i);
        if (!l) continue;
        plat::DrawList list;
        l->game->world().collectDrawList(list);
        size_t shown = 0;
        for (const plat::DrawItem& it : list.items) shown += it.tint.a > 0.01f;
        if (shown > items) {
            items = shown;
            best = i;
        }
    }
    return best;
}

// Plays the taps the scene asks for (when asked to) until it offers something to carry, then picks that up
// and holds it half-way, so the lift is drawn.
void holdSomething(app::Game& g, bool playTaps) {
    plat::World& w = g.world();
    auto frames = [&g](int n) {
        for (int i = 0; i < n; ++i) g.frame(1.0 / 60, {});
    };
    for (int round = 0; round < 8; ++round) {
        const std::vector<game::Offer> offers = game::offersNow(w);
        for (const game::Offer& o : offers) {
            if (o.kind != game::Offer::Drag) continue;
            const plat::Vec2 a = w.worldToScreen(o.from);
            const plat::Vec2 b = w.worldToScreen({(o.from.x + o.to.x) / 2, (o.from.y + o.to.y) / 2, 0});
            g.frame(1.0 / 60, {{plat::InputKind::PointerDown, a.x, a.y}});
            for (int i = 1; i <= 12; ++i) {
                const float f = static_cast<float>(i) / 12;
                g.frame(1.0 / 60, {{plat::InputKind::PointerMove, a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}});
            }
            return;
        }
        if (!playTaps || offers.empty() || offers.front().kind != game::Offer::Tap) return;
        const plat::Vec2 a = w.worldToScreen(offers.front().from);
        g.frame(1.0 / 60, {{plat::InputKind::PointerDown, a.x, a.y}});
        g.frame(1.0 / 60, {{plat::InputKind::PointerUp, a.x, a.y}});
        frames(90);
    }
}

struct SceneSetup {
    Setup* s = nullptr;
    app::Game* game = nullptr;
    plat::DrawList list;                        // reused: no allocation per frame
    std::vector<plat::SpriteCommand> bare;      // the same scene without flourishes, as SDL calls
};

// The scene's frame as the window draws it: the draw list with its flourishes, then drawing.
// With the flourishes off it is the same path without them: the difference is their cost.
void sceneOurs(benchmark::State& state, SceneSetup* sc, bool flourishes) {
    plat::World& w = sc->game->world();
    w.setFlourishes(flourishes);
    for (auto _ : state) {
        w.collectDrawList(sc->list);
        sc->s->front.draw(sc->list);
    }
    w.setFlourishes(true);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sc->list.items.size()));
}

void sceneBare(benchmark::State& state, SceneSetup* sc) {
    SDL_Renderer* r = sc->s->front.renderer();
    for (auto _ : state) {
        clear(r);
        for (const plat::SpriteCommand& c : sc->bare) {
            SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(c.texture, c.a);
            if (c.clipped) SDL_RenderSetClipRect(r, &c.clip);
            if (c.angle == 0 && c.flip == SDL_FLIP_NONE) SDL_RenderCopyF(r, c.texture, c.wholeTexture ? nullptr : &c.src, &c.dst);
            else SDL_RenderCopyExF(r, c.texture, c.wholeTexture ? nullptr : &c.src, &c.dst, c.angle, nullptr, c.flip);
            if (c.clipped) SDL_RenderSetClipRect(r, nullptr);
        }
        SDL_RenderPresent(r);
        sc->s->front.finishFrame();  // presented as our renderer presents
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sc->bare.size()));
}

// What SDL allocates while drawing: its allocator, counted and passed on.
struct SdlAllocations {
    static inline SDL_malloc_func malloc_ = nullptr;
    static inline SDL_calloc_func calloc_ = nullptr;
    static inline SDL_realloc_func realloc_ = nullptr;
    static inline SDL_free_func free_ = nullptr;
    static inline size_t bytes = 0, count = 0;
    static void* countMalloc(size_t n) {
        bytes += n;
        ++count;
        return malloc_(n);
    }
    static void* countCalloc(size_t k, size_t n) {
        bytes += k * n;
        ++count;
        return calloc_(k, n);
    }
    static void* countRealloc(void* p, size_t n) {
        bytes += n;
        ++count;
        return realloc_(p, n);
    }
    static void install() {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        SDL_SetMemoryFunctions(countMalloc, countCalloc, countRealloc, free_);
    }
};

// What the game itself allocates (operator new) while counting is on.
struct GameAllocations {
    static inline bool counting = false;
    static inline size_t bytes = 0, count = 0;
};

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

void* operator new(size_t n) {
    if (GameAllocations::counting) {
        GameAllocations::bytes += n;
        ++GameAllocations::count;
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Kept out of line: inlined, the compiler would take free() after a new for a mismatch.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // SDL would turn SIGINT and SIGTERM into a quit event nobody reads here: let them stop us.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Interleave the repetitions of all benchmarks, so that a busy moment of the machine
    // does not fall on one side of the comparison only.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    const plat::DrawList scene = makeScene();

    // The busiest scene, and the packing room with an item held (the most flourishes at once).
    size_t busiestItems = 0;
    std::vector<std::pair<std::string, std::unique_ptr<Launched>>> played;
    const int busiest = busiestScene(busiestItems);
    for (int scene : {busiest, 3}) {
        auto l = scene >= 0 ? launch(scene) : nullptr;
        if (!l) continue;
        holdSomething(*l->game, scene != busiest);
        played.emplace_back(l->game->world().sceneName(), std::move(l));
    }
    std::vector<std::unique_ptr<SceneSetup>> scenes;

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
        s->front.setStillLayers(false);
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
        for (auto& [sceneName, l] : played) {
            auto sc = std::make_unique<SceneSetup>();
            sc->s = raw;
            sc->game = l->game.get();
            plat::World& w = l->game->world();
            w.setFlourishes(false);
            w.collectDrawList(sc->list);
            raw->front.render(sc->list);
            const plat::Viewport sv = raw->front.viewport(sc->list.camera);
            for (const plat::DrawItem& it : sc->list.items) {
                plat::SpriteCommand cmd;
                if (raw->front.command(it, sv, cmd)) sc->bare.push_back(cmd);
            }
            w.setFlourishes(true);
            w.collectDrawList(sc->list);
            raw->front.render(sc->list);  // the flourishes' pictures too, before timing
            size_t withFlourishes = 0;
            for (const plat::DrawItem& it : sc->list.items) {
                plat::SpriteCommand cmd;
                withFlourishes += raw->front.command(it, sv, cmd);
            }
            std::printf("%s: scene %s, %zu sprites drawn bare, %zu with its flourishes\n", s->name.c_str(),
                        sceneName.c_str(), sc->bare.size(), withFlourishes);
            tune(benchmark::RegisterBenchmark(("SceneOurs/" + sceneName + "/" + s->name).c_str(), sceneOurs, sc.get(), true));
            tune(benchmark::RegisterBenchmark(("SceneOursPlain/" + sceneName + "/" + s->name).c_str(), sceneOurs, sc.get(), false));
            tune(benchmark::RegisterBenchmark(("SceneBare/" + sceneName + "/" + s->name).c_str(), sceneBare, sc.get()));
            scenes.push_back(std::move(sc));
        }
        setups.push_back(std::move(s));
    }

    // SDL's allocations per frame as each scene is drawn the way the window draws it.
    SdlAllocations::install();
    for (const auto& s : setups) {  // the 300 sprites, half of them turned
        s->front.draw(scene);
        SdlAllocations::bytes = SdlAllocations::count = 0;
        constexpr int kFrames = 20;
        for (int f = 0; f < kFrames; ++f) s->front.draw(scene);
        std::printf("%s: %zu sprites, SDL allocates %.1f KB in %.1f blocks a frame\n", s->name.c_str(), scene.items.size(),
                    static_cast<double>(SdlAllocations::bytes) / 1024.0 / kFrames,
                    static_cast<double>(SdlAllocations::count) / kFrames);
    }
    for (const auto& sc : scenes)
        for (bool layers : {false, true}) {
            plat::World& w = sc->game->world();
            sc->s->front.setStillLayers(layers);
            for (int f = 0; f < 30; ++f) {
                w.collectDrawList(sc->list);
                sc->s->front.draw(sc->list);
            }
            SdlAllocations::bytes = SdlAllocations::count = 0;
            constexpr int kFrames = 60;
            size_t listBytes = 0, listCount = 0;  // the game's own, collecting the list and drawing it
            GameAllocations::bytes = GameAllocations::count = 0;
            for (int f = 0; f < kFrames; ++f) {
                GameAllocations::counting = true;
                w.collectDrawList(sc->list);
                listBytes += GameAllocations::bytes;
                listCount += GameAllocations::count;
                GameAllocations::bytes = GameAllocations::count = 0;
                sc->s->front.draw(sc->list);
                GameAllocations::counting = false;
            }
            auto perFrame = [](size_t bytes, size_t count) {
                char text[64];
                std::snprintf(text, sizeof text, "%.1f KB in %.1f blocks", static_cast<double>(bytes) / 1024.0 / kFrames,
                              static_cast<double>(count) / kFrames);
                return std::string(text);
            };
            std::printf("%s: scene %s%s, SDL allocates %s a frame; the game %s collecting the list, %s drawing it\n",
                        sc->s->name.c_str(), w.sceneName().c_str(), layers ? " over its still layer" : " drawn whole",
                        perFrame(SdlAllocations::bytes, SdlAllocations::count).c_str(), perFrame(listBytes, listCount).c_str(),
                        perFrame(GameAllocations::bytes, GameAllocations::count).c_str());
            sc->s->front.setStillLayers(false);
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
        for (auto& [sceneName, l] : played) {
            const auto so = reporter.seconds.find("SceneOurs/" + sceneName + "/" + s->name);
            const auto sb = reporter.seconds.find("SceneBare/" + sceneName + "/" + s->name);
            if (so == reporter.seconds.end() || sb == reporter.seconds.end()) continue;
            std::printf("ratio %s with flourishes / bare loop without, %s = %.3f (median %.3f ms vs %.3f ms a frame)\n",
                        sceneName.c_str(), s->name.c_str(), so->second / sb->second, so->second, sb->second);
            const auto sp = reporter.seconds.find("SceneOursPlain/" + sceneName + "/" + s->name);
            if (sp != reporter.seconds.end())
                std::printf("ratio %s with flourishes / without, our path, %s = %.3f (median %.3f ms vs %.3f ms)\n",
                            sceneName.c_str(), s->name.c_str(), so->second / sp->second, so->second, sp->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
