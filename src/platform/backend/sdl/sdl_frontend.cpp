#include "platform/backend/sdl/sdl_frontend.h"
#include "platform/backend/sdl/picture_store.h"
#include "platform/backend/sdl/raster.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <png.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

#include "platform/core/log.h"
#include "platform/view/turn_hint.h"

namespace plat {
namespace {

Uint8 channel(float v) {
    const float c = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<Uint8>(c * 255.0f + 0.5f);
}

void setDrawColor(SDL_Renderer* r, Color c) {
    SDL_SetRenderDrawColor(r, channel(c.r), channel(c.g), channel(c.b), 255);
}

// Threads that may work beside this one, at most `most`: the processors this process may run
// on, less one for this thread.
int spareThreads(int most) {
#ifdef __EMSCRIPTEN__
    (void)most;
    return 0;  // the page runs on the browser's one thread
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cpus = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set)
                                                                   : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cpus - 1, 0, most);
#endif
}

SDL_Rect toSdl(const PixelRect& p) {
    const int x0 = static_cast<int>(std::lround(p.x)), y0 = static_cast<int>(std::lround(p.y));
    const int x1 = static_cast<int>(std::lround(p.x + p.w)), y1 = static_cast<int>(std::lround(p.y + p.h));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Whether the item surely shows nothing in the view (or its clip): then a picture not drawn
// yet need not be (a panel waiting beside the screen is drawn when it slides in).
bool outOfView(const DrawItem& it, const Viewport& vp) {
    Rect r;
    if (!sdl::PictureCache::reach(*it.picture, r)) return false;
    const float c = it.rotation != 0 ? std::cos(it.rotation * kDeg2Rad) : 1.0f;
    const float sn = it.rotation != 0 ? std::sin(it.rotation * kDeg2Rad) : 0.0f;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int k = 0; k < 4; ++k) {
        const float lx = ((k & 1) ? r.x + r.w : r.x) * it.scale.x;
        const float ly = ((k & 2) ? r.y + r.h : r.y) * it.scale.y;
        const Vec2 p = vp.worldToScreen(Vec2{it.position.x + c * lx - sn * ly, it.position.y + sn * lx + c * ly});
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    PixelRect view = it.picture->backdrop ? vp.rect : vp.box;
    if (it.clipped) {
        const PixelRect clip = vp.worldRectToScreen(it.clip);
        const float x0 = std::max(view.x, clip.x), y0 = std::max(view.y, clip.y);
        const float x1 = std::min(view.x + view.w, clip.x + clip.w), y1 = std::min(view.y + view.h, clip.y + clip.h);
        view = {x0, y0, x1 - x0, y1 - y0};
    }
    constexpr float kSlack = 2;  // pixels: edges fade over a pixel or so
    return maxX < view.x - kSlack || minX > view.x + view.w + kSlack || maxY < view.y - kSlack ||
           minY > view.y + view.h + kSlack;
}

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The colour of one row of a plain box's stretched texture: its rows sample the gradient.
Color gradientRow(const SpriteCommand& cmd, int row) {
    const int rows = std::max(1, cmd.src.h);
    return mix(cmd.top, cmd.bottom, (static_cast<float>(row) + 0.5f) / static_cast<float>(rows));
}

}  // namespace

SdlFrontEnd::~SdlFrontEnd() { close(); }

bool SdlFrontEnd::onDisplay(std::string& error) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (name != "offscreen" && name != "dummy") return true;
    error = "cannot open a window: there is no display (SDL's \"" + name +
            "\" video driver draws nowhere); start the game on a desktop, or use --headless to play without a window";
    return false;
}

bool SdlFrontEnd::displayAvailable(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: no display could be reached (") + SDL_GetError() +
                "); to play without a window use --headless";
        return false;
    }
    if (onDisplay(error)) return true;  // video stays started for the window to come
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
}

bool SdlFrontEnd::open(const SdlOptions& o, std::string& error, const DrawList* first) {
    close();
    if (o.headless) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);  // keep a driver the caller chose
    if (o.landscape) SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, o.vsync && !o.headless ? "1" : "0");
    // Headless pictures are drawn in software: no GL stack behind the window's pixels.
    if (o.headless && o.renderer != SdlOptions::Renderer::Accelerated) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: no display could be reached (") + SDL_GetError() + ")";
        if (!o.headless) error += "; to play without a window use --headless";
        return false;
    }
    videoInit_ = true;
    if (!o.headless && !o.offscreenOk && !onDisplay(error)) {
        close();
        return false;
    }
    // Controllers are a bonus: a machine without any (or without the subsystem) plays on.
    // Looking for them takes a while (the device manager's library, a walk of /sys): that
    // waits until the first frame is on the screen.
    padsLater_ = !o.headless;
    // Making the renderer takes the longest; meanwhile a helper opens the fonts and draws the
    // first frame's pictures into pixels (this thread leaves the fonts and the cache alone
    // till it is done).
    std::vector<std::string> early;  // the helper's warnings, passed on once it is done
    cache_.init(nullptr, &fonts_, [&early](const std::string& line) { early.push_back(line); });
    store_ = std::make_unique<sdl::PictureStore>(o.pictureCache);  // what an earlier launch drew of them
    keptFile_.reset();
    keepRecipe_.clear();
    fromStore_ = firstWasKept_ = false;
    std::string fontsError;
    bool fontsOpen = false;
    auto prepare = [this, &o, first, &fontsError, &fontsOpen] {
        if (TTF_Init() != 0) {
            fontsError = std::string("cannot start SDL_ttf: ") + TTF_GetError();
            return;
        }
        ttfInit_ = true;
        if (!(fontsOpen = fonts_.open(o.emojiFont, o.textFont, fontsError)) || !first) return;
        std::vector<std::pair<PicturePtr, float>> wanted;
        const Viewport guess = computeViewport(first->camera, std::max(1, o.width), std::max(1, o.height));
        float texelsPerUnit = 0;
        bool cached = false;
        for (const DrawItem& it : first->items)
            if (density(it, guess, texelsPerUnit, cached) && !cached) wanted.emplace_back(it.picture, texelsPerUnit);
        // The whole frame kept by an earlier launch: then its pictures wait for the second one.
        std::string recipe;
        firstPending_ = !o.headless && store_->frameRecipe(*first, o.width, o.height, fonts_, recipe);
        if (!recipe.empty() && !(keptFile_ = store_->readFrame(recipe)).empty()) return;
        cache_.prerender(wanted, store_.get());
    };
    std::thread helper;
    if (first) {
        try {
            helper = std::thread([&prepare] {
                prepare();
                SDL_TLSCleanup();  // what SDL kept for this thread (a font's error) goes with it
            });
        } catch (const std::system_error&) {
            // no thread to be had: this one does it before the window
        }
    }
    if (!helper.joinable()) prepare();
    const bool made = (helper.joinable() || fontsOpen) && makeWindow(o, error);
    if (helper.joinable()) helper.join();
    if (!fontsOpen) {
        error = fontsError;
        close();
        return false;
    }
    Log* log = o.log;
    auto warn = [log](const std::string& line) {
        if (log) log->warning(line);
        else SDL_Log("%s", line.c_str());
    };
    for (const std::string& line : early) warn(line);
    cache_.setWarn(warn);
    if (!made) {
        close();
        return false;
    }
    cache_.setRenderer(renderer_);
    cache_.setHelpers(o.pictureHelpers >= 0 ? o.pictureHelpers : o.headless ? 0 : spareThreads(3));
    holder_ = Holder::None;
    calmPacing_ = !o.headless;
    presentedLast_ = false;
    return true;
}

bool SdlFrontEnd::makeWindow(const SdlOptions& o, std::string& error) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (o.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(1, o.width), std::max(1, o.height), flags);
    if (!window_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    fullScreen_ = o.fullScreen;
    const bool accelerated = o.renderer == SdlOptions::Renderer::Accelerated ||
                             (o.renderer == SdlOptions::Renderer::Auto && !o.headless);
    if (accelerated) {
        Uint32 rflags = SDL_RENDERER_ACCELERATED | (o.vsync && !o.headless ? SDL_RENDERER_PRESENTVSYNC : 0);
        renderer_ = SDL_CreateRenderer(window_, -1, rflags);
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error = std::string("cannot make a renderer: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        rendererName_ = info.name;
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    // On SDL's offscreen driver a GL renderer presents into a pbuffer whose swap neither
    // flushes nor waits: a software GL would pile up frames it has not drawn yet (and their
    // memory). There each present waits until the frame is really drawn, as a screen would.
    finishGl_ = nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string(driver) == "offscreen" && rendererName_.rfind("opengl", 0) == 0)
        finishGl_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    software_ = rendererName_ == "software";
    return true;
}

void SdlFrontEnd::close() {
    firstPending_ = fromStore_ = false;
    keptFile_.reset();
    keepRecipe_.clear();
    for (Band& b : bands_) SDL_DestroyTexture(b.texture);
    bands_.clear();
    dropFitted();
    if (scratch_) SDL_DestroyTexture(scratch_);
    scratch_ = nullptr;
    scratchW_ = scratchH_ = 0;
    if (turned_) SDL_DestroyTexture(turned_);
    turned_ = nullptr;
    turnedW_ = turnedH_ = 0;
    sources_.clear();
    if (layer_) SDL_DestroyTexture(layer_);
    layer_ = nullptr;
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ = nullptr;
    canvasHolds_ = false;
    layerCount_ = 0;
    shown_ = Frame{};
    next_ = Frame{};
    layerFrame_ = Frame{};
    cache_.clear();
    fonts_.close();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    finishGl_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (ttfInit_) TTF_Quit();
    ttfInit_ = false;
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
    if (padsInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    padsInit_ = padsLater_ = presented_ = false;
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoInit_ = false;
}

int SdlFrontEnd::refreshRate() const {
    SDL_DisplayMode mode{};
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return 60;
}

void SdlFrontEnd::sleep(double seconds) {
    if (seconds > 0) SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
}

int SdlFrontEnd::width() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlFrontEnd::height() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void SdlFrontEnd::pointer(InputEvents& out, InputKind kind, float x, float y) {
    lastX_ = x;
    lastY_ = y;
    out.push_back({kind, x, y});
}

// One event per character, so none is cut in two.
void SdlFrontEnd::typedText(InputEvents& out, const char* utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        size_t n = *p < 0x80 ? 1 : (*p >> 5) == 0x6 ? 2 : (*p >> 4) == 0xE ? 3 : 4;
        InputEvent ev{.kind = InputKind::Text};
        size_t i = 0;
        for (; i < n && p[i]; ++i) ev.text[i] = static_cast<char>(p[i]);
        out.push_back(ev);
        p += i;
    }
}

void SdlFrontEnd::poll(InputEvents& out) {
    if (!window_) return;
    // Those already plugged in arrive as added devices at this poll.
    if (padsLater_ && presented_) {
        padsLater_ = false;
        padsInit_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    // Mouse positions come in window points; drawing (and a touch) is in pixels.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const float pw = static_cast<float>(width()), ph = static_cast<float>(height());
    const float kx = pw / static_cast<float>(std::max(ww, 1)), ky = ph / static_cast<float>(std::max(wh, 1));
    const size_t before = out.size();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING: out.push_back({InputKind::Quit, 0, 0}); break;
            case SDL_KEYUP:
                if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
                    out.push_back({InputKind::BackKey, 0, 0});
                break;
            case SDL_KEYDOWN: {
                // A held key does not repeat: one press, one key.
                if (e.key.repeat) break;
                const SDL_Keycode k = e.key.keysym.sym;
                Key key = k == SDLK_BACKSPACE ? Key::Backspace : (k == SDLK_RETURN || k == SDLK_KP_ENTER) ? Key::Enter : Key::None;
                if (key != Key::None) out.push_back({.kind = InputKind::KeyDown, .key = key});
                break;
            }
            case SDL_TEXTINPUT:
                typedText(out, e.text.text);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                if (e.button.button != SDL_BUTTON_LEFT) {
                    out.push_back({.kind = InputKind::Switch});
                    break;
                }
                if (holder_ != Holder::None) break;
                holder_ = Holder::Mouse;
                pointer(out, InputKind::PointerDown, static_cast<float>(e.button.x) * kx,
                        static_cast<float>(e.button.y) * ky);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || holder_ != Holder::Mouse) break;
                pointer(out, InputKind::PointerMove, static_cast<float>(e.motion.x) * kx,
                        static_cast<float>(e.motion.y) * ky);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                if (holder_ != Holder::Mouse) break;
                holder_ = Holder::None;
                pointer(out, InputKind::PointerUp, static_cast<float>(e.button.x) * kx,
                        static_cast<float>(e.button.y) * ky);
                break;
            case SDL_FINGERDOWN:
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || holder_ != Holder::None) break;
                holder_ = Holder::Touch;
                fingerId_ = e.tfinger.fingerId;
                pointer(out, InputKind::PointerDown, e.tfinger.x * pw, e.tfinger.y * ph);
                break;
            case SDL_FINGERMOTION:
                if (holder_ != Holder::Touch || e.tfinger.fingerId != fingerId_) break;
                pointer(out, InputKind::PointerMove, e.tfinger.x * pw, e.tfinger.y * ph);
                break;
            case SDL_FINGERUP:
                if (holder_ != Holder::Touch || e.tfinger.fingerId != fingerId_) break;
                holder_ = Holder::None;
                pointer(out, InputKind::PointerUp, e.tfinger.x * pw, e.tfinger.y * ph);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* pad = padsInit_ ? SDL_GameControllerOpen(e.cdevice.which) : nullptr) pads_.push_back(pad);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which)) {
                    pads_.erase(std::remove(pads_.begin(), pads_.end(), pad), pads_.end());
                    SDL_GameControllerClose(pad);
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN: {
                const Pad way = e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_UP      ? Pad::Up
                                : e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_DOWN  ? Pad::Down
                                : e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_LEFT  ? Pad::Left
                                : e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT ? Pad::Right
                                                                                       : Pad::None;
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) out.push_back({.kind = InputKind::Switch});
                else if (way != Pad::None) out.push_back({.kind = InputKind::Pad, .pad = way});
                break;
            }
            // Leaving the game pauses it (the world lets go of a held finger); coming back
            // resumes it.
            case SDL_APP_WILLENTERBACKGROUND:
                holder_ = Holder::None;
                out.push_back({InputKind::Pause, 0, 0});
                break;
            case SDL_APP_DIDENTERFOREGROUND: out.push_back({InputKind::Resume, 0, 0}); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        holder_ = Holder::None;
                        out.push_back({InputKind::Pause, 0, 0});
                        break;
                    // Each way back in: a window shown again after being hidden (some drivers
                    // hide and show a new window once as it opens), restored, or given focus.
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED: out.push_back({InputKind::Resume, 0, 0}); break;
                    // What was on the screen may be gone: the next frame is drawn even if unchanged.
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED: redraw_ = true; break;
                    default: break;
                }
                break;
            default: break;
        }
    }
    // A touch, a key or a switch: the screen answers at the display's full rate for a while.
    for (size_t i = before; i < out.size(); ++i)
        if (out[i].kind != InputKind::Pause && out[i].kind != InputKind::Resume && out[i].kind != InputKind::Quit)
            lastInput_ = SDL_GetTicks64();
}

namespace {

// The pixels a call may touch: its turned box, within its clip, and the strips by which a
// backdrop's plain box runs on to the window's edges.
Reach reachOf(const SpriteCommand& c, const SdlFrontEnd::Runs& runs, int width, int height) {
    const float cx = c.dst.x + c.dst.w * 0.5f, cy = c.dst.y + c.dst.h * 0.5f;
    float hw = c.dst.w * 0.5f, hh = c.dst.h * 0.5f;
    if (c.angle != 0) {
        const double rad = c.angle * 3.14159265358979323846 / 180.0;
        const float ca = static_cast<float>(std::fabs(std::cos(rad))), sa = static_cast<float>(std::fabs(std::sin(rad)));
        const float ew = ca * hw + sa * hh, eh = sa * hw + ca * hh;
        hw = ew;
        hh = eh;
    }
    constexpr float kSlack = 2;  // pixels: filtering reaches a little past the box
    Reach r{cx - hw - kSlack, cy - hh - kSlack, cx + hw + kSlack, cy + hh + kSlack};
    if (runs.up) r.y0 = 0;
    if (runs.down) r.y1 = static_cast<float>(height);
    if (runs.left) r.x0 = 0;
    if (runs.right) r.x1 = static_cast<float>(width);
    if (c.clipped) {
        r.x0 = std::max(r.x0, static_cast<float>(c.clip.x));
        r.y0 = std::max(r.y0, static_cast<float>(c.clip.y));
        r.x1 = std::min(r.x1, static_cast<float>(c.clip.x + c.clip.w));
        r.y1 = std::min(r.y1, static_cast<float>(c.clip.y + c.clip.h));
    }
    return r;
}

bool inside(const SDL_Rect& a, const SDL_Rect& box) {
    return a.x >= box.x && a.y >= box.y && a.x + a.w <= box.x + box.w && a.y + a.h <= box.y + box.h;
}

bool overlap(const Reach& a, const Reach& b, float margin = 0) {
    return a.x0 - margin < b.x1 && b.x0 < a.x1 + margin && a.y0 - margin < b.y1 && b.y0 < a.y1 + margin;
}

}  // namespace

static bool sameCommand(const SpriteCommand& a, const SpriteCommand& b) {
    auto sameRect = [](const SDL_Rect& x, const SDL_Rect& y) { return x.x == y.x && x.y == y.y && x.w == y.w && x.h == y.h; };
    return a.texture == b.texture && a.wholeTexture == b.wholeTexture && (a.wholeTexture || sameRect(a.src, b.src)) &&
           a.dst.x == b.dst.x && a.dst.y == b.dst.y && a.dst.w == b.dst.w && a.dst.h == b.dst.h && a.angle == b.angle &&
           a.flip == b.flip && a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a && a.clipped == b.clipped &&
           (!a.clipped || sameRect(a.clip, b.clip)) && a.continues == b.continues;
}

void SdlFrontEnd::prepare(const DrawList& list) {
    const Viewport vp = viewport(list.camera);
    drawNew(list, vp);
    next_.view = vp;
    next_.width = width();
    next_.height = height();
    next_.background = list.camera.background;
    next_.commands.clear();
    SpriteCommand cmd;
    for (const DrawItem& it : list.items) {
        if (!command(it, vp, cmd)) continue;
        cmd.continues = vp.framed() && it.picture->backdrop;
        next_.commands.push_back(cmd);
    }
    if (vp.framed() && vp.portrait()) {
        SpriteCommand hint;
        if (turnHintCommand(vp, hint)) next_.commands.push_back(hint);
    }
    next_.releases = cache_.releases();
    next_.reach.clear();
    for (const SpriteCommand& c : next_.commands) next_.reach.push_back(reachOf(c, runsOn(c, vp), next_.width, next_.height));
}

bool SdlFrontEnd::Frame::sameWindow(const Frame& o) const {
    return width == o.width && height == o.height && releases == o.releases && background == o.background &&
           view.box.x == o.view.box.x && view.box.y == o.view.box.y && view.box.w == o.view.box.w && view.box.h == o.view.box.h;
}

bool SdlFrontEnd::Frame::same(const Frame& o) const {
    if (!sameWindow(o) || commands.size() != o.commands.size()) return false;
    for (size_t i = 0; i < commands.size(); ++i)
        if (!sameCommand(commands[i], o.commands[i])) return false;
    return true;
}

void SdlFrontEnd::paint(const Frame& f, const std::vector<char>* only, char which, const SDL_Rect* within) {
    SDL_Renderer* r = renderer_;
    bool clipOn = false;
    SDL_Rect clipNow{};
    SDL_RenderSetClipRect(r, within);
    for (size_t i = 0; i < f.commands.size(); ++i) {
        if (only && (*only)[i] != which) continue;
        const SpriteCommand& c = f.commands[i];
        SDL_Rect clip = c.clip;
        bool clipped = c.clipped;
        if (within) {
            const Reach& reach = f.reach[i];
            if (reach.x1 <= static_cast<float>(within->x) || reach.x0 >= static_cast<float>(within->x + within->w) ||
                reach.y1 <= static_cast<float>(within->y) || reach.y0 >= static_cast<float>(within->y + within->h))
                continue;  // nothing of it in the part drawn again
            if (!clipped) clip = *within;
            else if (!SDL_IntersectRect(&c.clip, within, &clip)) continue;
            clipped = true;
        }
        if (clipped != clipOn || (clipOn && !SDL_RectEquals(&clip, &clipNow))) {
            clipOn = clipped;
            clipNow = clip;
            SDL_RenderSetClipRect(r, clipOn ? &clipNow : within);
        }
        clip_ = clipOn ? &clipNow : within;
        copy(c);
        if (c.continues) continueBackdrop(c, f.view);
    }
    clip_ = nullptr;
    SDL_RenderSetClipRect(r, nullptr);
}

// The parts of the canvas to draw again: where a call left out of the layer is now or was in
// the frame the canvas holds, for each such call that changed; overlapping parts are one.
void SdlFrontEnd::dirtyParts(const Frame& now, const Frame& before, std::vector<SDL_Rect>& out) const {
    out.clear();
    auto add = [&](const Reach& r) {
        const int x0 = std::max(0, static_cast<int>(std::floor(r.x0))), y0 = std::max(0, static_cast<int>(std::floor(r.y0)));
        const int x1 = std::min(now.width, static_cast<int>(std::ceil(r.x1))), y1 = std::min(now.height, static_cast<int>(std::ceil(r.y1)));
        if (x1 > x0 && y1 > y0) out.push_back({x0, y0, x1 - x0, y1 - y0});
    };
    for (size_t i = 0; i < now.commands.size(); ++i) {
        if (inLayer_[i] || sameCommand(now.commands[i], before.commands[i])) continue;
        add(now.reach[i]);
        add(before.reach[i]);
    }
    // Parts that meet become one, until none meet.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < out.size() && !merged; ++a)
            for (size_t b = a + 1; b < out.size() && !merged; ++b) {
                const SDL_Rect &p = out[a], &q = out[b];
                if (p.x > q.x + q.w || q.x > p.x + p.w || p.y > q.y + q.h || q.y > p.y + p.h) continue;
                SDL_Rect u;
                SDL_UnionRect(&p, &q, &u);
                out[a] = u;
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(b));
                merged = true;
            }
    }
}

// The canvas: the whole picture kept in a texture of its own, so that a frame over the still
// layer draws again only the parts where something changed, then shows the canvas.
bool SdlFrontEnd::paintCanvas(const Frame& f) {
    SDL_Renderer* r = renderer_;
    if (!canvas_ || canvasW_ != f.width || canvasH_ != f.height) {
        if (canvas_) SDL_DestroyTexture(canvas_);
        canvas_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, f.width, f.height);
        canvasW_ = f.width;
        canvasH_ = f.height;
        canvasLayer_ = 0;
        if (!canvas_) return false;
        SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeNearest);
    }
    if (SDL_SetRenderTarget(r, canvas_) != 0) return false;
    // The canvas holds shown_ over this very layer: only the changed parts are drawn again.
    const bool partial = canvasLayer_ == layerBuilds_ && canvasHolds_ && shown_.sameWindow(f) &&
                         shown_.commands.size() == f.commands.size();
    if (partial) {
        dirtyParts(f, shown_, dirty_);
        for (const SDL_Rect& part : dirty_) {
            SDL_RenderSetClipRect(r, &part);
            SDL_RenderCopy(r, layer_, &part, &part);
            paint(f, &inLayer_, 0, &part);
        }
    } else {
        SDL_RenderSetClipRect(r, nullptr);
        SDL_RenderCopy(r, layer_, nullptr, nullptr);
        paint(f, &inLayer_, 0);
    }
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderCopy(r, canvas_, nullptr, nullptr);
    canvasLayer_ = layerBuilds_;
    canvasHolds_ = true;
    return true;
}

void SdlFrontEnd::render(const DrawList& list) {
    if (!renderer_) return;
    if (firstPending_) {  // a frame drawn without being shown is not the first one shown
        firstPending_ = false;
        fromStore_ = !keptFile_.empty();
        keptFile_.reset();
    }
    picturesFromStore(list);
    const size_t drawnBefore = cache_.rasterisations();
    prepare(list);
    paintPrepared();
    // As show() does: a frame that drew new pictures of its own leaves drawing ahead to the next.
    if (!list.upcoming || cache_.rasterisations() == drawnBefore) drawAhead(list.upcoming, viewport(list.camera));
    // New pictures came in (a new scene, most often): the textures of those that died go now.
    if (cache_.rasterisations() != drawnBefore) cache_.purgeUnused();
    cache_.dropPrerendered();  // what open() drew ahead and this frame did not want
}

// The still layer: calls that stood still for a few frames, and that nothing drawn each frame
// lies under, are drawn once into a window-sized texture. A frame then copies the layer and
// draws only the other calls, in their order: the picture is the same as long as no call left
// out of the layer touches a pixel of a layer call above it, which each frame checks.
bool SdlFrontEnd::layerHolds(const Frame& f) const {
    if (!stillLayers_ || !layer_ || layerCount_ == 0 || !f.sameWindow(layerFrame_) ||
        f.commands.size() != layerFrame_.commands.size())
        return false;
    const size_t n = f.commands.size();
    for (size_t i = 0; i < n; ++i)
        if (inLayer_[i] && !sameCommand(f.commands[i], layerFrame_.commands[i])) return false;
    for (size_t i = 0; i < n; ++i) {
        if (inLayer_[i]) continue;
        for (size_t j = i + 1; j < n; ++j)
            if (inLayer_[j] && overlap(f.reach[i], layerFrame_.reach[j])) return false;
    }
    return true;
}

// Which calls of next_ could go into the layer now; how many.
size_t SdlFrontEnd::chooseLayer(std::vector<char>& in) const {
    constexpr int kSettleFrames = 12;  // still a fifth of a second: may go into the layer
    const Frame& f = next_;
    const size_t n = f.commands.size();
    in.assign(n, 0);
    if (stillFor_.size() != n) return 0;
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        if (stillFor_[i] < kSettleFrames) continue;
        // Kept clear of what moves below it, with room for a while of its motion.
        bool clear = true;
        for (size_t k = 0; k < i && clear; ++k) {
            if (in[k]) continue;
            float margin = 24;
            if (k < shown_.commands.size()) {
                const SDL_FRect &a = f.commands[k].dst, &b = shown_.commands[k].dst;
                const float moved = std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.w - b.w) + std::fabs(a.h - b.h);
                margin += std::min(400.0f, 30.0f * moved);
            }
            clear = !overlap(f.reach[k], f.reach[i], margin);
        }
        if (clear) {
            in[i] = 1;
            ++count;
        }
    }
    return count;
}

void SdlFrontEnd::paintPrepared() {
    SDL_Renderer* r = renderer_;
    Frame& f = next_;
    fitTextures(f);
    // How long each call has stood still.
    const size_t n = f.commands.size();
    if (shown_.sameWindow(f) && shown_.commands.size() == n && stillFor_.size() == n) {
        for (size_t i = 0; i < n; ++i) stillFor_[i] = sameCommand(f.commands[i], shown_.commands[i]) ? stillFor_[i] + 1 : 0;
    } else {
        stillFor_.assign(n, 0);
    }
    constexpr size_t kWorthALayer = 2;  // fewer calls are as quick to draw as to copy
    constexpr int kGrowFrames = 30;     // a layer in use is looked at again this often
    bool holds = layerHolds(f);
    if (stillLayers_ && (!holds || ++sinceChoice_ >= kGrowFrames)) {
        sinceChoice_ = 0;
        const size_t count = chooseLayer(choice_);
        if (count >= kWorthALayer && (!holds || count > layerCount_)) holds = buildLayer(count);
    }
    if (holds && paintCanvas(f)) {
        ++layerFrames_;
    } else if (holds) {
        SDL_RenderSetClipRect(r, nullptr);
        SDL_RenderCopy(r, layer_, nullptr, nullptr);
        paint(f, &inLayer_, 0);
        ++layerFrames_;
        canvasHolds_ = false;
    } else {
        canvasHolds_ = false;
        // Around the design box the scene's own colour, where its backdrop does not reach.
        SDL_RenderSetClipRect(r, nullptr);
        setDrawColor(r, f.background);
        SDL_RenderClear(r);
        paint(f);
    }
    std::swap(shown_, next_);
    redraw_ = false;
}

bool SdlFrontEnd::buildLayer(size_t count) {
    const Frame& f = next_;
    if (!layer_ || layerW_ != f.width || layerH_ != f.height) {
        if (layer_) SDL_DestroyTexture(layer_);
        layer_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, f.width, f.height);
        layerW_ = f.width;
        layerH_ = f.height;
        if (!layer_) {
            stillLayers_ = false;  // no drawing into textures here: every frame is drawn whole
            return false;
        }
        SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(layer_, SDL_ScaleModeNearest);
    }
    if (SDL_SetRenderTarget(renderer_, layer_) != 0) {
        SDL_DestroyTexture(layer_);
        layer_ = nullptr;
        stillLayers_ = false;
        return false;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    setDrawColor(renderer_, f.background);
    SDL_RenderClear(renderer_);
    paint(f, &choice_, 1);
    SDL_SetRenderTarget(renderer_, nullptr);
    layerFrame_.view = f.view;
    layerFrame_.width = f.width;
    layerFrame_.height = f.height;
    layerFrame_.background = f.background;
    layerFrame_.releases = f.releases;
    layerFrame_.commands = f.commands;
    layerFrame_.reach = f.reach;
    inLayer_ = choice_;
    layerCount_ = count;
    ++layerBuilds_;
    return true;
}

bool SdlFrontEnd::show(const DrawList& list) {
    if (!renderer_) return false;
    if (showKept(list)) return true;
    picturesFromStore(list);
    const size_t drawnBefore = cache_.rasterisations();
    prepare(list);
    // The same picture as the one on the screen: nothing to draw, nothing to present. A calm
    // one, where things only drift, breathe or sway a few pixels, shows every other frame.
    const bool unchanged = !redraw_ && shown_.same(next_);
    const bool held = !unchanged && !redraw_ && calmPacing_ && presentedLast_ && calm(next_, shown_);
    if (!unchanged && !held) {
        paintPrepared();
        keepShown();
    }
    // A frame that drew new pictures of its own (a scene's first) leaves drawing ahead to the
    // next one: it is shown the sooner.
    if (!list.upcoming || cache_.rasterisations() == drawnBefore) drawAhead(list.upcoming, viewport(list.camera));
    if (cache_.rasterisations() != drawnBefore) cache_.purgeUnused();
    cache_.dropPrerendered();
    // What went was unused: every texture of the picture on the screen is still alive, so the
    // same list next frame is still the same picture.
    shown_.releases = cache_.releases();
    presentedLast_ = !unchanged && !held;
    if (!presentedLast_) return false;
    present();
    return true;
}

// The first frame: when an earlier launch kept this very frame (the same draw list, window,
// fonts, build and driver), one copy of its pixels is the frame, and the pictures wait for
// the second one. Otherwise the frame is drawn as always and kept once drawn.
bool SdlFrontEnd::showKept(const DrawList& list) {
    if (!firstPending_) return false;
    firstPending_ = false;
    fromStore_ = !keptFile_.empty();  // the helper left the pictures to the store
    sdl::MappedFile file = std::move(keptFile_);
    std::string recipe;
    const int w = width(), h = height();
    if (!store_ || !store_->frameRecipe(list, w, h, fonts_, recipe)) return false;
    const std::string by = drawer();
    const uint8_t* px = sdl::PictureStore::framePixels(file, recipe, by, w, h);
    SDL_Texture* tex = px ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h) : nullptr;
    if (!tex || SDL_UpdateTexture(tex, nullptr, px, w * 4) != 0) {
        if (tex) SDL_DestroyTexture(tex);
        keepRecipe_ = std::move(recipe);  // drawn now, and kept for the next launch
        return false;
    }
    file.reset();  // the texture has the pixels
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Cleared first, though the copy covers every pixel: on a software GL the window's buffer is
    // new memory, and a clear takes its pages far more cheaply than the copy's texturing does,
    // whose many threads then queue for them (a third of the start's processor time).
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, tex, nullptr, nullptr);
    present();
    SDL_DestroyTexture(tex);
    // The screen holds no frame of ours to compare the next with: that one is drawn whole.
    shown_ = Frame{};
    presentedLast_ = true;
    firstWasKept_ = true;
    return true;
}

// The pictures of a frame after a kept one, read from the store as open() would have.
void SdlFrontEnd::picturesFromStore(const DrawList& list) {
    if (!fromStore_) return;
    fromStore_ = false;
    const Viewport vp = viewport(list.camera);
    std::vector<std::pair<PicturePtr, float>> wanted;
    float texelsPerUnit = 0;
    bool cached = false;
    for (const DrawItem& it : list.items)
        if (density(it, vp, texelsPerUnit, cached) && !cached) wanted.emplace_back(it.picture, texelsPerUnit);
    cache_.prerender(wanted, store_.get());
}

// The frame just drawn, before it is presented, kept as the next launch's first frame.
void SdlFrontEnd::keepShown() {
    if (keepRecipe_.empty()) return;
    const std::string recipe = std::move(keepRecipe_);
    keepRecipe_.clear();
    const int w = shown_.width, h = shown_.height;
    if (w != width() || h != height()) return;
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, px.data(), w * 4) == 0)
        store_->keepFrame(recipe, drawer(), w, h, px.data());
}

// What draws the pixels: the renderer, SDL, and a GL renderer's driver and its version.
std::string SdlFrontEnd::drawer() const {
    SDL_version v{};
    SDL_GetVersion(&v);
    std::string out = rendererName_ + " SDL " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                      std::to_string(v.patch);
    if (rendererName_.rfind("opengl", 0) == 0) {
        using GetString = const unsigned char* (*)(unsigned);
        if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
            for (unsigned name : {0x1F00u, 0x1F01u, 0x1F02u})  // GL_VENDOR, GL_RENDERER, GL_VERSION
                if (const unsigned char* s = get(name)) out += std::string(" | ") + reinterpret_cast<const char*>(s);
    }
    return out;
}

// Whether the frame differs from the one on the screen only by slow motion, with nothing
// touched lately: every call that changed is the same texture, moved, grown and turned by
// a few pixels and degrees at most, and no finger, key or switch came in the last second.
bool SdlFrontEnd::calm(const Frame& now, const Frame& before) const {
    constexpr Uint64 kQuietMs = 1000;
    constexpr float kFewPixels = 6;
    if ((lastInput_ != 0 && SDL_GetTicks64() - lastInput_ < kQuietMs) || !now.sameWindow(before) || now.commands.size() != before.commands.size())
        return false;
    for (size_t i = 0; i < now.commands.size(); ++i) {
        const SpriteCommand &a = now.commands[i], &b = before.commands[i];
        if (sameCommand(a, b)) continue;
        if (a.texture != b.texture || a.wholeTexture != b.wholeTexture || a.clipped != b.clipped || a.flip != b.flip ||
            std::abs(a.a - b.a) > 24 || std::fabs(a.angle - b.angle) > 3)
            return false;
        const float moved = std::fabs(a.dst.x - b.dst.x) + std::fabs(a.dst.y - b.dst.y);
        const float grown = std::fabs(a.dst.w - b.dst.w) + std::fabs(a.dst.h - b.dst.h);
        if (moved > kFewPixels || grown > kFewPixels) return false;
    }
    return true;
}

void SdlFrontEnd::setStillLayers(bool on) {
    stillLayers_ = on;
    canvasHolds_ = false;
    if (!on && layer_) {
        SDL_DestroyTexture(layer_);
        layer_ = nullptr;
    }
    layerCount_ = 0;
    stillFor_.clear();
}

void SdlFrontEnd::drawAhead(const std::vector<std::pair<PicturePtr, float>>* upcoming, const Viewport& vp) {
    // A few milliseconds a frame, so the frame itself stays smooth.
    constexpr double kBudgetSeconds = 0.003;
    wanted_.clear();
    if (upcoming)
        for (const auto& [picture, scale] : *upcoming)
            if (picture) wanted_.emplace_back(picture, vp.pixelsPerUnit * std::max(scale, 0.5f));
    cache_.readAhead(wanted_);  // no list: what is still queued is called off
    cache_.takeAhead(kBudgetSeconds);
}

void SdlFrontEnd::drawNew(const DrawList& list, const Viewport& vp) {
    if (cache_.helpers() == 0) return;  // get() draws each as it comes
    wanted_.clear();
    float texelsPerUnit = 0;
    bool cached = false;
    for (const DrawItem& it : list.items)
        if (density(it, vp, texelsPerUnit, cached) && !cached) wanted_.emplace_back(it.picture, texelsPerUnit);
    if (wanted_.size() > 1) cache_.prerender(wanted_);
}

void SdlFrontEnd::copy(const SpriteCommand& cmd) {
    // A gradient is laid from bands only where it is wide (a sky, a wall): a small one costs
    // little to stretch, and its many sizes would each want a band.
    if (software_ && cmd.plain && cmd.angle == 0 && cmd.flip == SDL_FLIP_NONE && (cmd.solid || cmd.dst.w >= kBandWidth)) {
        paintPlain(cmd, Rows::All, cmd.dst);
        return;
    }
    FitKey key;
    SDL_Rect to;
    // The software renderer stretches a clipped copy's visible part alone: there the fitted
    // texture serves only a copy the clip leaves whole.
    if (!fitted_.empty() && fits(cmd, key, to) && (!software_ || !clip_ || inside(to, *clip_)))
        if (const auto f = fitted_.find(key); f != fitted_.end() && f->second.texture) {
            SDL_SetTextureColorMod(f->second.texture, cmd.r, cmd.g, cmd.b);
            SDL_SetTextureAlphaMod(f->second.texture, cmd.a);
            SDL_RenderCopy(renderer_, f->second.texture, nullptr, &to);
            return;
        }
    if (software_ && (stretchThroughScratch(cmd) || turnThroughScratch(cmd))) return;
    SDL_SetTextureColorMod(cmd.texture, cmd.r, cmd.g, cmd.b);
    SDL_SetTextureAlphaMod(cmd.texture, cmd.a);
    const SDL_Rect* src = cmd.wholeTexture ? nullptr : &cmd.src;
    if (cmd.angle == 0 && cmd.flip == SDL_FLIP_NONE) SDL_RenderCopyF(renderer_, cmd.texture, src, &cmd.dst);
    else SDL_RenderCopyExF(renderer_, cmd.texture, src, &cmd.dst, cmd.angle, nullptr, cmd.flip);
}

// SDL's software renderer stretches a texture through temporary surfaces the size of what it
// covers, every time. A plain box is drawn without stretching instead: one colour as a
// filled rectangle, a gradient from a texture made at its height, laid side by side.
void SdlFrontEnd::paintPlain(const SpriteCommand& cmd, Rows rows, const SDL_FRect& dst) {
    // Where the software renderer puts a copy to dst: each edge cut to whole pixels.
    const SDL_Rect d{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)};
    if (d.w <= 0 || d.h <= 0) return;
    auto modulated = [&cmd](Color c) {
        auto mod = [](Uint8 v, Uint8 m) { return static_cast<Uint8>((v * m) / 255); };
        return SDL_Color{mod(channel(c.r), cmd.r), mod(channel(c.g), cmd.g), mod(channel(c.b), cmd.b), mod(channel(c.a), cmd.a)};
    };
    auto fill = [&](Color c) {
        const SDL_Color k = modulated(c);
        SDL_SetRenderDrawBlendMode(renderer_, k.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, k.r, k.g, k.b, k.a);
        SDL_RenderFillRect(renderer_, &d);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    };
    if (cmd.solid) return fill(cmd.top);
    if (rows == Rows::Top) return fill(gradientRow(cmd, 0));
    if (rows == Rows::Bottom) return fill(gradientRow(cmd, std::max(1, cmd.src.h) - 1));
    SDL_Texture* band = gradientBand(cmd, d.h);
    if (!band) return;
    SDL_SetTextureColorMod(band, cmd.r, cmd.g, cmd.b);
    SDL_SetTextureAlphaMod(band, cmd.a);
    for (int x = 0; x < d.w; x += kBandWidth) {
        const int w = std::min(kBandWidth, d.w - x);
        const SDL_Rect src{0, 0, w, d.h}, to{d.x + x, d.y, w, d.h};
        SDL_RenderCopy(renderer_, band, &src, &to);
    }
}

SDL_Texture* SdlFrontEnd::gradientBand(const SpriteCommand& cmd, int h) {
    if (bandReleases_ != cache_.releases()) {  // a texture went: its bands may name another now
        for (Band& b : bands_) SDL_DestroyTexture(b.texture);
        bands_.clear();
        bandReleases_ = cache_.releases();
    }
    for (Band& b : bands_)
        if (b.source == cmd.texture && b.h == h) {
            b.used = ++bandClock_;
            return b.texture;
        }
    // A few heights of a few gradients; the one used least lately makes room.
    constexpr size_t kMostBands = 8;
    if (bands_.size() >= kMostBands) {
        auto oldest = std::min_element(bands_.begin(), bands_.end(), [](const Band& a, const Band& b) { return a.used < b.used; });
        SDL_DestroyTexture(oldest->texture);
        bands_.erase(oldest);
    }
    // The stretched texture's rows, sampled as linear filtering samples them.
    const int rows = std::max(1, cmd.src.h);
    std::vector<uint32_t> px(static_cast<size_t>(kBandWidth) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const float v = std::clamp((static_cast<float>(y) + 0.5f) * static_cast<float>(rows) / static_cast<float>(h) - 0.5f, 0.0f,
                                   static_cast<float>(rows - 1));
        const int r0 = static_cast<int>(v);
        const int r1 = std::min(r0 + 1, rows - 1);
        const float t = v - static_cast<float>(r0);
        const Color c = mix(gradientRow(cmd, r0), gradientRow(cmd, r1), t);
        const uint32_t argb = (static_cast<uint32_t>(channel(c.a)) << 24) | (static_cast<uint32_t>(channel(c.r)) << 16) |
                              (static_cast<uint32_t>(channel(c.g)) << 8) | channel(c.b);
        std::fill_n(px.begin() + static_cast<std::ptrdiff_t>(y) * kBandWidth, kBandWidth, argb);
    }
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kBandWidth, h);
    if (!tex) return nullptr;
    SDL_UpdateTexture(tex, nullptr, px.data(), kBandWidth * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    bands_.push_back({cmd.texture, h, tex, ++bandClock_});
    return tex;
}

void SdlFrontEnd::continueBackdrop(const SpriteCommand& cmd, const Viewport& vp) {
    const Runs runs = runsOn(cmd, vp);
    if (!runs.any()) return;
    const SDL_FRect& d = cmd.dst;
    const float winW = vp.rect.w, winH = vp.rect.h;
    const int texW = cmd.src.w, texH = cmd.src.h;
    // An opaque box's strip reaches a pixel into it, so no seam shows where the two meet.
    const float o = cmd.a == 255 ? 1.0f : 0.0f;
    auto strip = [&](SDL_Rect src, SDL_FRect dst, Rows rows) {
        if (dst.w <= 0 || dst.h <= 0) return;
        if (software_) paintPlain(cmd, rows, dst);
        else SDL_RenderCopyF(renderer_, cmd.texture, &src, &dst);
    };
    // Up and down it runs as wide as it runs sideways, so no corner of the window is left bare.
    const float x0 = runs.left ? 0 : d.x, x1 = runs.right ? winW : d.x + d.w;
    if (runs.up) strip({0, 0, texW, 1}, {x0, 0, x1 - x0, d.y + o}, Rows::Top);
    if (runs.down) strip({0, texH - 1, texW, 1}, {x0, d.y + d.h - o, x1 - x0, winH - (d.y + d.h) + o}, Rows::Bottom);
    // Every column of a plain box is the same: sideways it is the whole box, wider.
    if (runs.left) strip({0, 0, texW, texH}, {0, d.y, d.x + o, d.h}, Rows::All);
    if (runs.right) strip({0, 0, texW, texH}, {d.x + d.w - o, d.y, winW - (d.x + d.w) + o, d.h}, Rows::All);
}

// A plain box (a sky, a wall, a floor) that reaches past an edge of the design box runs on to
// the window's edge in its edge colour; anything else shows only as far as it reaches.
SdlFrontEnd::Runs SdlFrontEnd::runsOn(const SpriteCommand& cmd, const Viewport& vp) {
    Runs runs;
    if (!cmd.continues || !cmd.plain || !cmd.wholeTexture || cmd.clipped || cmd.angle != 0 || cmd.flip != SDL_FLIP_NONE)
        return runs;
    const SDL_FRect& d = cmd.dst;
    const PixelRect& box = vp.box;
    constexpr float kEdge = 0.5f;  // pixels: rounding of the box and the item
    const bool acrossBox = d.x <= box.x + kEdge && d.x + d.w >= box.x + box.w - kEdge;
    const bool upTheBox = d.y <= box.y + kEdge && d.y + d.h >= box.y + box.h - kEdge;
    runs.up = acrossBox && d.y <= box.y + kEdge && d.y > 0;
    runs.down = acrossBox && d.y + d.h >= box.y + box.h - kEdge && d.y + d.h < vp.rect.h;
    // Sideways: one that runs up the box's whole height, and one that reaches past that side
    // of it (a floor on a window wider than the floor).
    runs.left = d.x > 0 && d.x <= box.x + kEdge && (upTheBox || d.x < box.x - kEdge);
    runs.right = d.x + d.w < vp.rect.w && d.x + d.w >= box.x + box.w - kEdge && (upTheBox || d.x + d.w > box.x + box.w + kEdge);
    return runs;
}

bool SdlFrontEnd::turnHintCommand(const Viewport& vp, SpriteCommand& out) {
    // The room above the box and below a strip kept at the top, in world units; too little
    // room shows no picture.
    const float strip = vp.top.h > 0 ? vp.top.y + vp.top.h : 0;
    const float room = (vp.box.y - strip) / vp.pixelsPerUnit;
    if (room < 0.8f) return false;
    if (!turnHint_) turnHint_ = turnScreenPicture();
    const float height = std::min(room * 0.7f, 2.6f);
    DrawItem it;
    it.picture = turnHint_;
    it.position = {vp.center.x, vp.center.y + vp.boxHalf.y + room * 0.5f, 0};
    const float s = height / turnHint_->h;
    it.scale = {s, s};
    return command(it, vp, out);
}

bool SdlFrontEnd::density(const DrawItem& it, const Viewport& vp, float& texelsPerUnit, bool& cached) const {
    if (!it.picture || channel(it.tint.a) == 0) return false;
    if (it.scale.x == 0 || it.scale.y == 0 || !(it.fill > 0)) return false;
    // Texture detail follows the size on screen, but no finer steps than half size: a sprite
    // that grows in from nothing rasterises a few times at most.
    texelsPerUnit = vp.pixelsPerUnit * std::max({std::fabs(it.scale.x), std::fabs(it.scale.y), 0.5f});
    cached = cache_.has(it.picture, texelsPerUnit);
    return cached || !outOfView(it, vp);
}

bool SdlFrontEnd::command(const DrawItem& it, const Viewport& vp, SpriteCommand& cmd) {
    float texelsPerUnit = 0;
    bool cached = false;
    if (!density(it, vp, texelsPerUnit, cached)) return false;
    const Uint8 alpha = channel(it.tint.a);
    const float sx = it.scale.x, sy = it.scale.y;
    const float fill = it.fill >= 1 ? 1.0f : it.fill;
    const sdl::CachedPicture& pic = cache_.get(it.picture, texelsPerUnit);
    if (!pic.texture) return false;

    // Local box of what shows (a partly filled bar keeps its left part).
    float w = pic.worldW, cx = pic.center.x;
    cmd.wholeTexture = fill >= 1 || pic.uniformX;
    cmd.src = {0, 0, pic.texW, pic.texH};
    if (fill < 1 && pic.uniformX) {  // every column alike: the whole texture, narrower
        const float shown = w * fill;
        cx -= (w - shown) * 0.5f;
        w = shown;
    } else if (!cmd.wholeTexture) {
        cmd.src.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(pic.texW) * fill)));
        const float shown = w * static_cast<float>(cmd.src.w) / static_cast<float>(pic.texW);
        cx -= (w - shown) * 0.5f;
        w = shown;
    }
    // Centre: scale and turn the local centre, then move it to the item.
    float c = 1, sn = 0;
    if (it.rotation != 0) {
        const float rad = it.rotation * kDeg2Rad;
        c = std::cos(rad);
        sn = std::sin(rad);
    }
    const float lx = cx * sx, ly = pic.center.y * sy;
    const Vec2 centre = vp.worldToScreen(Vec2{it.position.x + c * lx - sn * ly, it.position.y + sn * lx + c * ly});
    const float dw = w * std::fabs(sx) * vp.pixelsPerUnit, dh = pic.worldH * std::fabs(sy) * vp.pixelsPerUnit;
    cmd.dst = {centre.x - dw * 0.5f, centre.y - dh * 0.5f, dw, dh};
    // On a GL renderer an upright sprite sits on whole pixels at a whole size: a slow drift
    // then draws again only when it has moved a pixel, and its texture can be fitted to it.
    if (renderer_ && !software_ && it.rotation == 0 && dw >= 1 && dh >= 1) {
        cmd.dst.w = std::round(dw);
        cmd.dst.h = std::round(dh);
        cmd.dst.x = std::round(centre.x - cmd.dst.w * 0.5f);
        cmd.dst.y = std::round(centre.y - cmd.dst.h * 0.5f);
    }

    // Only the backdrop shows beside the design box.
    const bool boxOnly = vp.framed() && !it.picture->backdrop;
    cmd.clipped = it.clipped || boxOnly;
    if (cmd.clipped) {
        const SDL_Rect area = toSdl(boxOnly ? vp.box : vp.rect);
        cmd.clip = area;
        if (it.clipped) {
            const SDL_Rect clip = toSdl(vp.worldRectToScreen(it.clip));
            if (!SDL_IntersectRect(&clip, &area, &cmd.clip)) return false;
        }
        if (cmd.clip.w <= 0 || cmd.clip.h <= 0) return false;
    }
    cmd.plain = pic.uniformX;
    cmd.solid = pic.solid;
    cmd.top = pic.top;
    cmd.bottom = pic.bottom;
    cmd.texture = pic.texture;
    cmd.r = channel(it.tint.r);
    cmd.g = channel(it.tint.g);
    cmd.b = channel(it.tint.b);
    cmd.a = alpha;
    // SDL turns clockwise on a y-down screen; the world turns counter-clockwise.
    cmd.angle = -static_cast<double>(it.rotation);
    cmd.flip = static_cast<SDL_RendererFlip>((sx < 0 ? SDL_FLIP_HORIZONTAL : 0) | (sy < 0 ? SDL_FLIP_VERTICAL : 0));
    return true;
}

// Whether the call may be drawn from a texture fitted to it, and where: upright, whole, at a
// size its texture is not, on whole pixels (a GL renderer's calls sit on them; the software
// renderer cuts each edge to them itself). Plain boxes are cheap to stretch and often wide: never.
bool SdlFrontEnd::fits(const SpriteCommand& cmd, FitKey& key, SDL_Rect& to) const {
    if (cmd.plain || !cmd.wholeTexture || cmd.angle != 0 || cmd.flip != SDL_FLIP_NONE) return false;
    const SDL_FRect& d = cmd.dst;
    if (!software_ && (d.x != std::floor(d.x) || d.y != std::floor(d.y) || d.w != std::floor(d.w) || d.h != std::floor(d.h)))
        return false;
    to = {static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.w), static_cast<int>(d.h)};
    key = {cmd.texture, to.w, to.h};
    return key.w > 0 && key.h > 0 && (key.w != cmd.src.w || key.h != cmd.src.h);
}

// SDL's software renderer stretches a blended copy into a temporary surface of its size, made
// and freed each time, then blends that. The same two steps here, through one scratch texture
// kept for it: the same pixels, and nothing allocated a frame. Only for a linear stretch of an
// upright copy the clip leaves whole (SDL stretches a clipped copy's visible part alone).
bool SdlFrontEnd::stretchThroughScratch(const SpriteCommand& cmd) {
    if (cmd.angle != 0 || cmd.flip != SDL_FLIP_NONE) return false;
    const SDL_Rect src = cmd.wholeTexture ? SDL_Rect{0, 0, cmd.src.w, cmd.src.h} : cmd.src;
    const SDL_FRect& d = cmd.dst;
    const SDL_Rect to{static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.w), static_cast<int>(d.h)};
    if (to.w <= 0 || to.h <= 0 || (to.w == src.w && to.h == src.h) || (clip_ && !inside(to, *clip_))) return false;
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (SDL_GetTextureScaleMode(cmd.texture, &scale) != 0 || scale == SDL_ScaleModeNearest) return false;
    if (SDL_GetTextureBlendMode(cmd.texture, &mode) != 0 || mode == SDL_BLENDMODE_NONE) return false;
    const SDL_Rect part{0, 0, to.w, to.h};
    if (!stretchIntoScratch(cmd.texture, mode, src, part, nullptr)) return false;
    SDL_SetTextureBlendMode(scratch_, mode);
    SDL_SetTextureColorMod(scratch_, cmd.r, cmd.g, cmd.b);
    SDL_SetTextureAlphaMod(scratch_, cmd.a);
    SDL_RenderCopy(renderer_, scratch_, &part, &to);
    return true;
}

// Draws the part src of a texture into the scratch texture's corner `part` as it is (no
// blending, no tint), and reads it back into `into` if given.
bool SdlFrontEnd::stretchIntoScratch(SDL_Texture* texture, SDL_BlendMode mode, const SDL_Rect& src, const SDL_Rect& part,
                                     std::vector<uint32_t>* into) {
    if (!roomIn(scratch_, scratchW_, scratchH_, part.w, part.h, SDL_TEXTUREACCESS_TARGET, true)) return false;
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, scratch_) != 0) return false;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderCopy(renderer_, texture, &src, &part);
    SDL_SetTextureBlendMode(texture, mode);
    bool read = true;
    if (into) {
        into->resize(static_cast<size_t>(part.w) * static_cast<size_t>(part.h));
        read = SDL_RenderReadPixels(renderer_, &part, SDL_PIXELFORMAT_ARGB8888, into->data(), part.w * 4) == 0;
    }
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetClipRect(renderer_, clip_);  // a texture target forgets its clip
    return read;
}

// The picture a turned copy turns: the part src of the texture stretched to w x h. A sprite
// that sways keeps its size, so the stretch of the last few are kept (a window's worth of
// pixels at most) and read again while they are wanted; the texture is then drawn into the
// scratch texture only once, not every frame.
const std::vector<uint32_t>* SdlFrontEnd::turnSource(SDL_Texture* texture, SDL_BlendMode mode, SDL_ScaleMode scale,
                                                     const SDL_Rect& src, int w, int h) {
    if (sourceReleases_ != cache_.releases()) {  // a texture went: an address may name another now
        sources_.clear();
        sourceReleases_ = cache_.releases();
    }
    const uint64_t now = ++sourceClock_;
    for (TurnSource& t : sources_)
        if (t.texture == texture && t.scale == scale && t.w == w && t.h == h && SDL_RectEquals(&t.src, &src)) {
            t.used = now;
            return &t.px;
        }
    constexpr size_t kMostSources = 16;
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    size_t kept = 0;
    for (const TurnSource& t : sources_) kept += t.px.size();
    TurnSource* slot = nullptr;
    if (sources_.size() < kMostSources && kept + pixels <= static_cast<size_t>(std::max(1, width())) * static_cast<size_t>(std::max(1, height()))) {
        slot = &sources_.emplace_back();
    } else if (!sources_.empty()) {  // the one wanted least lately makes room, if that is room enough
        slot = &*std::min_element(sources_.begin(), sources_.end(), [](const TurnSource& a, const TurnSource& b) { return a.used < b.used; });
        if (slot->px.capacity() < pixels) slot = nullptr;
    }
    std::vector<uint32_t>& into = slot ? slot->px : turnSource_;
    if (!stretchIntoScratch(texture, mode, src, {0, 0, w, h}, &into)) {
        if (slot) slot->texture = nullptr;
        return nullptr;
    }
    if (slot) {
        slot->texture = texture;
        slot->scale = scale;
        slot->src = src;
        slot->w = w;
        slot->h = h;
        slot->used = now;
    }
    return &into;
}

// A texture kept for the software renderer's copies, grown to hold w x h (at least the
// window's size when asked, at most four windows' worth of pixels).
bool SdlFrontEnd::roomIn(SDL_Texture*& texture, int& haveW, int& haveH, int w, int h, int access, bool windowSized) {
    if (texture && haveW >= w && haveH >= h) return true;
    const int newW = std::max({w, haveW, windowSized ? width() : 0}), newH = std::max({h, haveH, windowSized ? height() : 0});
    if (static_cast<long long>(newW) * newH > 4LL * std::max(1, width()) * std::max(1, height())) return false;
    if (texture) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, newW, newH);
    haveW = texture ? newW : 0;
    haveH = texture ? newH : 0;
    return texture != nullptr;
}

// SDL's software renderer turns or mirrors a copy through two surfaces made and freed each
// time: the picture stretched to the copy's size, then turned into the box it covers, which is
// blended where it lands. The same steps here through buffers kept for them: the stretch in
// the scratch texture, read back, turned as SDL turns it into a texture kept for that, and
// that copied pixel for pixel. The same pixels, and nothing allocated once they have grown.
// Only for a blended 32-bit picture, the kind the picture cache makes.
bool SdlFrontEnd::turnThroughScratch(const SpriteCommand& cmd) {
    if (cmd.flip == SDL_FLIP_NONE && static_cast<int>(cmd.angle / 360) == cmd.angle / 360) return false;  // SDL's plain copy
    Uint32 format = 0;
    int texW = 0, texH = 0;
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (SDL_QueryTexture(cmd.texture, &format, nullptr, &texW, &texH) != 0 || format != SDL_PIXELFORMAT_ARGB8888) return false;
    if (SDL_GetTextureScaleMode(cmd.texture, &scale) != 0) return false;
    if (SDL_GetTextureBlendMode(cmd.texture, &mode) != 0 || mode != SDL_BLENDMODE_BLEND) return false;
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    if (scaleX != 1 || scaleY != 1) return false;
    SDL_Rect src{0, 0, texW, texH};
    if (!cmd.wholeTexture && !SDL_IntersectRect(&cmd.src, &src, &src)) return false;
    const SDL_FRect& d = cmd.dst;
    const SDL_Rect to{static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.w), static_cast<int>(d.h)};
    if (to.w <= 0 || to.h <= 0) return false;
    const sdl::Turn turn = sdl::turnOf(to.w, to.h, cmd.angle, d.w / 2.0f, d.h / 2.0f);
    if (turn.w <= 0 || turn.h <= 0) return false;
    if (!roomIn(turned_, turnedW_, turnedH_, turn.w, turn.h, SDL_TEXTUREACCESS_STREAMING, false)) return false;
    const std::vector<uint32_t>* source = turnSource(cmd.texture, mode, scale, src, to.w, to.h);
    if (!source) return false;
    void* pixels = nullptr;
    int pitch = 0;
    const SDL_Rect box{0, 0, turn.w, turn.h};
    if (SDL_LockTexture(turned_, &box, &pixels, &pitch) != 0) return false;
    sdl::turnPixels(source->data(), to.w, to.h, to.w, turn, cmd.flip & SDL_FLIP_HORIZONTAL, cmd.flip & SDL_FLIP_VERTICAL,
                    scale != SDL_ScaleModeNearest, static_cast<uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(turned_);
    SDL_SetTextureBlendMode(turned_, mode);
    SDL_SetTextureColorMod(turned_, cmd.r, cmd.g, cmd.b);
    SDL_SetTextureAlphaMod(turned_, cmd.a);
    const SDL_Rect lands{to.x + turn.x, to.y + turn.y, turn.w, turn.h};
    SDL_RenderCopy(renderer_, turned_, &box, &lands);
    return true;
}

size_t SdlFrontEnd::fittedTextures() const {
    size_t n = 0;
    for (const auto& [key, f] : fitted_) n += f.texture != nullptr;
    return n;
}

void SdlFrontEnd::dropFitted() {
    for (auto& [key, f] : fitted_)
        if (f.texture) SDL_DestroyTexture(f.texture);
    fitted_.clear();
    fittedPixels_ = 0;
}

// A texture drawn at one size for half a second gets a copy at that size, drawn with
// the same filtering it would be drawn with; one not wanted for three seconds goes. GL filters a
// texture drawn to a whole-pixel box at its own size to exactly its texels, so the picture
// is the same, and the drawing far cheaper where there is no GPU.
void SdlFrontEnd::fitTextures(const Frame& f) {
    if (!renderer_) return;
    if (fitReleases_ != cache_.releases()) {  // a texture went: an address may name another now
        dropFitted();
        fitReleases_ = cache_.releases();
    }
    constexpr int kSteadyFrames = 30;     // at one size half a second: worth a texture of its own
    constexpr uint64_t kUnusedFrames = 180;
    const uint64_t now = ++fitClock_;
    // Room for a few windows' worth of pixels.
    const size_t budget = 3 * static_cast<size_t>(std::max(1, f.width)) * static_cast<size_t>(std::max(1, f.height));
    FitKey key;
    SDL_Rect to;
    for (const SpriteCommand& c : f.commands) {
        if (!fits(c, key, to)) continue;
        Fitted& e = fitted_[key];
        if (e.seen == now) continue;
        e.streak = e.seen + 1 == now ? e.streak + 1 : 1;
        e.seen = now;
        const size_t pixels = static_cast<size_t>(key.w) * static_cast<size_t>(key.h);
        if (e.texture || e.streak < kSteadyFrames || fittedPixels_ + pixels > budget) continue;
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, key.w, key.h);
        if (!t) continue;
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(c.texture, &mode);
        if (SDL_SetRenderTarget(renderer_, t) == 0) {
            // The texels themselves, filtered, alpha and all: blending comes when it is drawn.
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
            SDL_RenderClear(renderer_);
            SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(c.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(c.texture, 255);
            SDL_RenderCopy(renderer_, c.texture, nullptr, nullptr);
            SDL_SetTextureBlendMode(c.texture, mode);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_SetTextureBlendMode(t, mode);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
            e.texture = t;
            fittedPixels_ += pixels;
        } else {
            SDL_DestroyTexture(t);
        }
    }
    for (auto it = fitted_.begin(); it != fitted_.end();) {
        if (now - it->second.seen <= kUnusedFrames) {
            ++it;
            continue;
        }
        if (it->second.texture) {
            SDL_DestroyTexture(it->second.texture);
            fittedPixels_ -= static_cast<size_t>(it->first.w) * static_cast<size_t>(it->first.h);
        }
        it = fitted_.erase(it);
    }
}

void SdlFrontEnd::present() {
    if (!renderer_) return;
    SDL_RenderPresent(renderer_);
    finishFrame();
    presented_ = true;
}

void SdlFrontEnd::finishFrame() {
    if (finishGl_) finishGl_();
}

void SdlFrontEnd::draw(const DrawList& list) {
    render(list);
    present();
}

bool SdlFrontEnd::screenshot(const DrawList& list, const std::string& pngPath, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!renderer_) return fail("the window is not open");
    render(list);
    const int w = width(), h = height();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) return fail(std::string("cannot make the screenshot: ") + SDL_GetError());
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
    std::string why = ok ? "" : std::string("cannot read the frame: ") + SDL_GetError();
    if (ok) {
        // Written with libpng itself: SDL_image would bring half a dozen picture libraries into
        // every launch for the one format screenshots need.
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = png_uint_32(w);
        png.height = png_uint_32(h);
        png.format = PNG_FORMAT_RGB;
        if (!png_image_write_to_file(&png, pngPath.c_str(), 0, shot->pixels, shot->pitch, nullptr)) {
            ok = false;
            why = "cannot write " + pngPath + ": " + png.message;
        }
        png_image_free(&png);
    }
    SDL_FreeSurface(shot);
    present();
    return ok ? true : fail(why);
}

void SdlFrontEnd::setFullScreen(bool on) {
    fullScreen_ = on;
    if (window_) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlFrontEnd::setCursorVisible(bool on) {
    cursorVisible_ = on;
    SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE);
}

void SdlFrontEnd::setOrientationLandscape() {
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
}

}  // namespace plat
