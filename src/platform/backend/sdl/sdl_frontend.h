#pragma once
// The window, the drawing of a frame's draw list, and raw input. One finger: the mouse's left
// button and the first touch are the same pointer. Game controllers come through SDL's
// game-controller API: A is a press of the switch, the d-pad a push of the pad; the mouse's
// other buttons are presses of the switch too. Frame timing belongs to the caller.
//
//   plat::SdlFrontEnd fe;
//   std::string error;
//   if (!fe.open(options, error)) { print error; exit 1 }
//   while (running) {
//       plat::InputEvents events;
//       fe.poll(events);             // window pixels; fe.viewport(camera).screenToWorld(...)
//       ... update the game, fill a DrawList ...
//       fe.draw(list);               // draws and presents (waits for vsync when on)
//   }
//   fe.screenshot(list, "shot.png");
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl/fonts.h"
#include "platform/backend/sdl/picture_cache.h"
#include "platform/backend/sdl/picture_store.h"
#include "platform/input/input_event.h"
#include "platform/view/drawlist.h"
#include "platform/view/front_end.h"
#include "platform/view/viewport.h"

#include <SDL_gamecontroller.h>
#include <SDL_rect.h>
#include <SDL_render.h>

namespace plat {

class Log;

struct SdlOptions {
    int width = 1280, height = 720;
    std::string title = "Airport Trip";
    // No window on screen: SDL's offscreen video driver (unless SDL_VIDEODRIVER says otherwise)
    // and the software renderer, so screenshots work without a display.
    bool headless = false;
    // A window on SDL's offscreen or dummy driver shows nowhere: it is refused (no display)
    // unless asked for (start-up measurements). Headless windows are always off screen.
    bool offscreenOk = false;
    bool vsync = true;
    bool fullScreen = false;
    bool landscape = true;      // ask the device for landscape (left or right)
    // Auto: accelerated with a software fall-back, software when headless.
    enum class Renderer { Auto, Software, Accelerated } renderer = Renderer::Auto;
    std::string emojiFont, textFont;  // font files; empty: look them up
    Log* log = nullptr;               // where warnings about unusable pictures go
    std::string pictureCache;         // the first frame's pictures kept between launches; "": none
    // Threads besides this one that draw pictures into pixels (a new scene's, side by side,
    // and the next scene's in the background); -1: as many as the machine spares, none headless.
    int pictureHelpers = -1;
};

// The pixels a call may touch, a box in window pixels.
struct Reach {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One sprite as SDL draws it: what render() issues for a draw item.
struct SpriteCommand {
    SDL_Texture* texture = nullptr;
    SDL_Rect src{};             // the part of the texture (a partly filled bar shows less)
    bool wholeTexture = true;   // src is the whole texture
    SDL_FRect dst{};
    double angle = 0;           // SDL's clockwise degrees
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    bool clipped = false;       // clip holds the part of the window it may cover
    SDL_Rect clip{};
    bool plain = false;         // a plain box of one colour or a straight gradient
    bool solid = false;         // plain, and of one colour: top
    Color top{}, bottom{};      // a plain box's colours at its top and bottom edge
    bool continues = false;     // a backdrop's plain box runs on to the window's edges
};

class SdlFrontEnd final : public FrontEnd {
public:
    SdlFrontEnd() = default;
    SdlFrontEnd(const SdlFrontEnd&) = delete;
    SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;
    ~SdlFrontEnd() override;

    // `first`, if given, is the frame to be drawn first: its pictures are drawn into pixels
    // on a helper thread while the window and the renderer are made.
    bool open(const SdlOptions& options, std::string& error, const DrawList* first = nullptr);
    // Whether a window would show on a screen: false, with the reason, when there is no
    // display or SDL's video driver is the offscreen or dummy one. Leaves SDL's video
    // started when true (opening the window then costs nothing more).
    static bool displayAvailable(std::string& error);
    void close();
    bool isOpen() const { return renderer_ != nullptr; }

    // Appends this frame's input: pointer down, move (only while held) and up in window
    // pixels, the Back key (Escape or the Android back key, on release), Quit on closing,
    // Pause when the window loses its focus, is minimised or the app goes to the background,
    // Resume when it is back.
    void poll(InputEvents& out) override;

    // Draws the list; draw() also presents it. show() draws and presents it unless it is the
    // very picture already on the screen (then it answers false and the display keeps it).
    void render(const DrawList& list);
    void present() override;
    void draw(const DrawList& list) override;
    bool show(const DrawList& list) override;
    // The still layer (on by default): the bottom of the picture that stands still is drawn
    // once into a texture and copied each frame, and only what lies above it is drawn again.
    void setStillLayers(bool on);
    // How often the layer was drawn, and in how many frames it was copied.
    size_t layerBuilds() const { return layerBuilds_; }
    // How many textures are kept at the very size they are drawn at.
    size_t fittedTextures() const;
    size_t layerFrames() const { return layerFrames_; }
    // Whether the first frame shown was the one an earlier launch kept (one copy of it).
    bool firstFrameWasKept() const { return firstWasKept_; }
    // After a present of one's own (SDL_RenderPresent on renderer()): waits until the frame is
    // drawn where the driver would only queue it (a GL renderer on SDL's offscreen driver).
    // present() does it itself.
    void finishFrame();
    // Draws the list and writes the frame to a PNG file.
    bool screenshot(const DrawList& list, const std::string& pngPath, std::string* error = nullptr) override;

    // Size of the drawing area in pixels (the pointer's coordinates are in the same pixels).
    int width() const override;
    // How many textures the picture cache holds, and how many pictures it has drawn so far.
    size_t cacheSize() const { return cache_.size(); }
    size_t rasterisations() const { return cache_.rasterisations(); }
    int height() const override;
    Viewport viewport(const CameraView& camera) const { return computeViewport(camera, width(), height()); }

    void setFullScreen(bool on) override;
    bool fullScreen() const { return fullScreen_; }
    void setCursorVisible(bool on) override;
    bool cursorVisible() const { return cursorVisible_; }
    void setOrientationLandscape();

    // Downloaded pictures: see PictureCache::addRawTexture and attachRawTexture.
    int addRawTexture(int w, int h, const uint8_t* rgba) { return cache_.addRawTexture(w, h, rgba); }
    bool attachRawTexture(const PicturePtr& picture, int id) { return cache_.attachRawTexture(picture, id); }
    void removeRawTexture(int id) { cache_.removeRawTexture(id); }

    // What render() would issue for one item; false when the item shows nothing.
    bool command(const DrawItem& item, const Viewport& view, SpriteCommand& out);

    sdl::PictureCache& pictures() { return cache_; }
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    const std::string& rendererName() const { return rendererName_; }
    // Whether present() was asked to wait for the display (it may not, on some drivers).
    bool vsync() const { return vsync_; }
    // The display's frames per second (60 when it does not say).
    int refreshRate() const override;
    void sleep(double seconds) override;

private:
    void pointer(InputEvents& out, InputKind kind, float x, float y);
    static bool onDisplay(std::string& error);
    void typedText(InputEvents& out, const char* utf8);
    bool makeWindow(const SdlOptions& options, std::string& error);
    void copy(const SpriteCommand& cmd);
    // A texture drawn smaller or larger than itself, at the same size frame after frame, is
    // drawn once at that size into a texture of its own, later copied pixel for pixel.
    struct FitKey {
        SDL_Texture* source = nullptr;
        int w = 0, h = 0;
        bool operator==(const FitKey& o) const { return source == o.source && w == o.w && h == o.h; }
    };
    struct FitHash {
        size_t operator()(const FitKey& k) const {
            return std::hash<const void*>()(k.source) ^ (static_cast<size_t>(k.w) * 0x9E3779B1u + static_cast<size_t>(k.h));
        }
    };
    struct Fitted {
        SDL_Texture* texture = nullptr;
        uint64_t seen = 0;  // the frame it was last wanted in
        int streak = 0;     // frames in a row it was wanted
    };
    bool fits(const SpriteCommand& cmd, FitKey& key, SDL_Rect& to) const;
    void dropFitted();
    bool stretchThroughScratch(const SpriteCommand& cmd);  // the software renderer's stretch
    bool turnThroughScratch(const SpriteCommand& cmd);     // and its turn or mirror
    bool stretchIntoScratch(SDL_Texture* texture, SDL_BlendMode mode, const SDL_Rect& src, const SDL_Rect& part,
                            std::vector<uint32_t>* into);
    bool roomIn(SDL_Texture*& texture, int& haveW, int& haveH, int w, int h, int access, bool windowSized);
    const std::vector<uint32_t>* turnSource(SDL_Texture* texture, SDL_BlendMode mode, SDL_ScaleMode scale, const SDL_Rect& src,
                                            int w, int h);
    // One frame as SDL calls, with what they depend on.
    struct Frame {
        Viewport view;
        int width = 0, height = 0;
        Color background{};
        size_t releases = 0;  // the cache's releases then: textures named by address are alive
        std::vector<SpriteCommand> commands;
        std::vector<Reach> reach;  // of each command
        bool sameWindow(const Frame& o) const;  // the window, the view and the textures
        bool same(const Frame& o) const;        // and every call
    };
    void prepare(const DrawList& list);  // next_ from the list
    void fitTextures(const Frame& f);    // makes the fitted textures the frame has earned
    void paintPrepared();                // draws next_ (with the layer), then it is shown_
    // Draws the frame's calls, or only those whose mark in `only` is `which`.
    // With `within`, only the calls that reach into it, and only there.
    void paint(const Frame& f, const std::vector<char>* only = nullptr, char which = 0, const SDL_Rect* within = nullptr);
    void dirtyParts(const Frame& now, const Frame& before, std::vector<SDL_Rect>& out) const;
    bool paintCanvas(const Frame& f);    // over the layer; false: no canvas to be had
    bool layerHolds(const Frame& f) const;
    size_t chooseLayer(std::vector<char>& in) const;
    bool buildLayer(size_t count);       // the calls of next_ marked in choice_
    enum class Rows { All, Top, Bottom };
    void paintPlain(const SpriteCommand& cmd, Rows rows, const SDL_FRect& dst);
    SDL_Texture* gradientBand(const SpriteCommand& cmd, int height);
    // Textures of the next scene's pictures, made while this frame has time to spare.
    void drawAhead(const std::vector<std::pair<PicturePtr, float>>* upcoming, const Viewport& view);
    // The pictures this frame shows for the first time, drawn into pixels side by side.
    void drawNew(const DrawList& list, const Viewport& view);
    std::vector<std::pair<PicturePtr, float>> wanted_;  // drawNew()'s and drawAhead()'s list
    // A backdrop's plain box runs on from the design box's edge to the window's.
    void continueBackdrop(const SpriteCommand& cmd, const Viewport& view);

public:
    // Which ways a backdrop's plain box runs on from the design box to the window's edges.
    struct Runs {
        bool up = false, down = false, left = false, right = false;
        bool any() const { return up || down || left || right; }
    };
    static Runs runsOn(const SpriteCommand& cmd, const Viewport& view);

private:
    static constexpr int kBandWidth = 256;
    // The "turn the screen" picture in the room above the box of a portrait window.
    bool turnHintCommand(const Viewport& view, SpriteCommand& out);
    // The pixels per world unit the item's texture wants, and whether the cache has it; false
    // when the item shows nothing (or surely nothing in view, while its picture is not drawn).
    bool density(const DrawItem& item, const Viewport& view, float& texelsPerUnit, bool& cached) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    sdl::Fonts fonts_;
    sdl::PictureCache cache_;
    // The first frame, kept between launches: shown as one copy of what an earlier launch
    // drew when its recipe is this frame's, else drawn and kept.
    bool showKept(const DrawList& list);
    void keepShown();
    void picturesFromStore(const DrawList& list);
    std::string drawer() const;
    std::unique_ptr<sdl::PictureStore> store_;  // what earlier launches drew of the first frame
    bool firstPending_ = false;   // the next frame shown is the first: looked for in the store
    sdl::MappedFile keptFile_;    // the kept first frame's file, found while the window opened
    std::string keepRecipe_;      // the frame being drawn is the first: kept under this recipe
    bool fromStore_ = false;      // the next frame's pictures are read from the store first
    bool firstWasKept_ = false;
    PicturePtr turnHint_;
    std::string rendererName_;
    bool videoInit_ = false, ttfInit_ = false, padsInit_ = false;
    bool padsLater_ = false;  // controllers are looked for once the first frame is shown
    bool presented_ = false;
    std::vector<SDL_GameController*> pads_;  // the controllers plugged in, opened as they come
    bool fullScreen_ = false, cursorVisible_ = true, vsync_ = false;
    void (*finishGl_)() = nullptr;  // glFinish, where presenting does not wait for the frame
    bool software_ = false;          // SDL's software renderer
    std::unordered_map<FitKey, Fitted, FitHash> fitted_;
    const SDL_Rect* clip_ = nullptr;  // the clip of the copy being drawn, if any
    SDL_Texture* scratch_ = nullptr;  // where the software renderer's stretched copies are made
    int scratchW_ = 0, scratchH_ = 0;
    SDL_Texture* turned_ = nullptr;   // where they are turned or mirrored (as large as the largest)
    int turnedW_ = 0, turnedH_ = 0;
    std::vector<uint32_t> turnSource_;  // the picture at the copy's size, read back to be turned
    struct TurnSource {                 // one kept
        SDL_Texture* texture = nullptr;
        SDL_ScaleMode scale = SDL_ScaleModeLinear;
        SDL_Rect src{};
        int w = 0, h = 0;
        uint64_t used = 0;
        std::vector<uint32_t> px;
    };
    std::vector<TurnSource> sources_;
    size_t sourceReleases_ = 0;
    uint64_t sourceClock_ = 0;
    size_t fittedPixels_ = 0, fitReleases_ = 0;
    uint64_t fitClock_ = 0;
    Frame next_, shown_;             // the frame being drawn; the one on the screen
    bool redraw_ = false;            // the screen lost its picture: draw the next frame whatever it is
    // A window shows a calm picture (slow motion, nothing touched lately) every other frame.
    bool calm(const Frame& now, const Frame& before) const;
    bool calmPacing_ = false, presentedLast_ = false;
    Uint64 lastInput_ = 0;           // SDL's ticks at the last input; 0: none yet
    bool stillLayers_ = true;
    SDL_Texture* layer_ = nullptr;
    int layerW_ = 0, layerH_ = 0;
    Frame layerFrame_;               // the frame the layer was drawn from
    std::vector<char> inLayer_;      // which of its calls the layer holds (layerCount_ of them)
    size_t layerCount_ = 0;
    std::vector<int> stillFor_;      // frames each call of the frame on screen has stood still
    std::vector<char> choice_;       // the calls a new layer would hold
    SDL_Texture* canvas_ = nullptr;  // the whole picture on the screen, over the layer
    int canvasW_ = 0, canvasH_ = 0;
    size_t canvasLayer_ = 0;         // the layer (by its build) the canvas was drawn over
    bool canvasHolds_ = false;       // the canvas holds shown_
    std::vector<SDL_Rect> dirty_;
    int sinceChoice_ = 0;
    size_t layerBuilds_ = 0, layerFrames_ = 0;
    // Gradients at the heights the software renderer draws them, kBandWidth wide.
    struct Band {
        SDL_Texture* source = nullptr;
        int h = 0;
        SDL_Texture* texture = nullptr;
        uint64_t used = 0;
    };
    std::vector<Band> bands_;
    size_t bandReleases_ = 0;
    uint64_t bandClock_ = 0;
    // The one finger.
    enum class Holder { None, Mouse, Touch };
    Holder holder_ = Holder::None;
    int64_t fingerId_ = 0;
    float lastX_ = 0, lastY_ = 0;
};

}  // namespace plat
