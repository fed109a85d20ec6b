#pragma once
// Every picture becomes a texture once: on first use at a pixel density (rounded up to a step
// of the square root of two, so a resized window or a bigger sprite rasterises it at most a
// few times), and then it is only copied. Keys are the picture's address and the density
// step; the cache holds a weak reference to tell a picture that died from a new one that
// happens to reuse its address.
//
// Drawing pictures into pixels is the slow part. With helpers (setHelpers), the pictures a
// frame meets for the first time are drawn side by side on them, and the next scene's
// pictures (readAhead) are drawn on them in the background while the frames go on: the
// drawing thread only makes textures of what they hand back. Each helper draws with fonts of
// its own; pictures are never changed once made, so they can be read from any thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/backend/sdl/fonts.h"
#include "platform/backend/sdl/raster.h"
#include "platform/view/picture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace plat::sdl {

struct CachedPicture {
    SDL_Texture* texture = nullptr;  // null: nothing to draw (an empty or faulty picture)
    int texW = 0, texH = 0;
    float worldW = 0, worldH = 0;    // the texture's size in world units at scale 1
    Vec2 center{};                   // the texture's centre from the picture's origin, world units
    // Every column of the texture is the same (a plain box drawn small and stretched): any
    // narrower share of the picture is the whole texture drawn narrower.
    bool uniformX = false;
    // A plain box (uniformX): its colours at the top and the bottom edge, straight alpha, and
    // whether they are one (a box of one colour draws as a filled rectangle just as well).
    bool solid = false;
    Color top{}, bottom{};
};

// A picture drawn into pixels, before upload.
struct Raster {
    Image img;
    float worldW = 0, worldH = 0;
    Vec2 center{};
    bool uniformX = false;
    bool straight = false;  // img already holds the texture's straight-alpha bytes
};

// The emoji drawn at the font's own size, shared by every thread that draws pictures.
class GlyphStore {
public:
    std::shared_ptr<const Image> find(const std::string& text) const;
    // Keeps the first image stored for a text; answers the one kept.
    std::shared_ptr<const Image> keep(const std::string& text, Image img);
    void clear();

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const Image>> images_;
};

class Painter;

// A picture drawn into pixels a piece at a time, for a thread that must stop within a few
// milliseconds: a shape a band of rows at a time, a group its parts one by one and then its
// rows a band at a time; a text, an emoji or an image is one piece. What comes out is what
// Painter::rasteriseForTexture() draws, in the texture's straight-alpha bytes when asked.
class Drawing {
public:
    enum class Bytes { Premultiplied, StraightArgb, StraightAbgr };
    Drawing() = default;
    // The picture must outlive the drawing. forTexture: as rasteriseForTexture() (a plain box
    // comes out small, to be stretched), else as rasterise().
    Drawing(const Picture& picture, float density, Bytes bytes, bool forTexture = true, int depth = 0);
    // Draws the next piece; answers whether the picture is done.
    bool step(Painter& painter);
    bool done() const { return stage_ == Stage::Done; }
    Raster take() { return std::move(out_); }

private:
    enum class Stage { Start, Parts, Rows, Done };
    struct Placed {
        Raster r;
        Vec2 center;  // the part's texture centre in the group, world units
        float sx, sy, rotation;
    };
    void startShape(Painter& painter);
    void placePart(const PicturePart& part, Raster r);
    void startRows(Painter& painter);
    void drawRows(int from, int to);
    void finish(int from, int to);

    const Picture* picture_ = nullptr;
    float density_ = 0;
    Bytes bytes_ = Bytes::Premultiplied;
    bool forTexture_ = true;
    int depth_ = 0;
    Stage stage_ = Stage::Start;
    Raster out_;
    int row_ = 0, bandRows_ = 1;
    // A shape's outline; a group's parts drawn so far, their bounds, and the next part.
    ShapeSpec shape_;
    std::vector<Placed> placed_;
    size_t part_ = 0;
    std::unique_ptr<Drawing> partDrawing_;  // the part being drawn, p.parts[part_ - 1]
    float minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

// Draws pictures into pixels, with one thread's fonts. What goes wrong is noted in warnings
// for the caller to pass on.
class Painter {
public:
    // Draws with these fonts (none: no texts or emoji).
    Painter(Fonts* fonts, GlyphStore* glyphs) : fonts_(fonts), glyphs_(glyphs), ownTried_(true) {}
    // Opens fonts of its own from these files the first time a text or an emoji asks, and
    // closes them when it goes.
    Painter(std::string emojiPath, std::string textPath, GlyphStore* glyphs)
        : glyphs_(glyphs), emojiPath_(std::move(emojiPath)), textPath_(std::move(textPath)) {}
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    ~Painter();

    Raster rasterise(const Picture& picture, float density) { return rasteriseAt(picture, density, 0); }
    Raster rasteriseForTexture(const Picture& picture, float density);
    void useFonts(Fonts* fonts) { fonts_ = fonts; }

    std::vector<std::string> warnings;

private:
    friend class Drawing;
    Fonts* fonts();
    Raster rasteriseGlyph(const Picture& p, float density);
    Raster rasteriseAt(const Picture& p, float density, int depth);
    // A shape's outline in pixels at density, and the box it fills in world units; false when
    // there is nothing to draw.
    bool shapeOf(const Picture& p, float density, ShapeSpec& s, float& boxW, float& boxH);
    void warn(const Picture& p, const std::string& what);

    Fonts* fonts_ = nullptr;
    GlyphStore* glyphs_;
    std::string emojiPath_, textPath_;
    std::unique_ptr<Fonts> own_;
    bool ownTried_ = false;
};

class PictureStore;

class PictureCache {
public:
    using WarnFn = std::function<void(const std::string&)>;

    PictureCache() = default;
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;
    ~PictureCache();

    void init(SDL_Renderer* renderer, Fonts* fonts, WarnFn warn);
    // The renderer may come after init() (textures wait for it), and warnings may go elsewhere.
    void setRenderer(SDL_Renderer* renderer);
    void setWarn(WarnFn warn) { warn_ = std::move(warn); }

    // The picture's texture for drawing at about texelsPerUnit pixels per world unit.
    const CachedPicture& get(const PicturePtr& picture, float texelsPerUnit);
    // Whether get() would answer from the cache, without drawing anything.
    bool has(const PicturePtr& picture, float texelsPerUnit) const;
    // A box sure to hold everything the picture draws, in world units around its origin
    // (x, y: the lower-left corner); false when only drawing it would tell.
    static bool reach(const Picture& picture, Rect& out);

    // Draws a picture into pixels at density pixels per world unit (no texture involved).
    Raster rasterise(const Picture& picture, float density);
    // What a texture needs: a plain box (a rect or a straight gradient without an outline)
    // comes out a few pixels wide and only as tall as its colours need, to be stretched
    // with linear filtering; anything else as rasterise().
    Raster rasteriseForTexture(const Picture& picture, float density);

    // Draws these pictures into pixels now, for get() to make their textures from later: on
    // the helpers too when there are any and more than one picture is wanted. SdlFrontEnd::
    // open() runs it on a thread of its own while it makes the renderer: nothing else may use
    // the cache or the fonts meanwhile. dropPrerendered() lets go of what get() did not want.
    // With a store, each is read from it when it holds it, else drawn and kept there.
    void prerender(const std::vector<std::pair<PicturePtr, float>>& wanted, const PictureStore* store = nullptr);
    void dropPrerendered() {
        if (!ready_.empty()) ready_.clear();
    }

    // How many threads besides the caller's may draw pictures (0: none, the default). Their
    // threads start when first wanted and stop at clear().
    void setHelpers(int count);
    int helpers() const { return helperCount_; }
    // The pictures of what comes next, drawn into pixels on the idle-time helper while the
    // frames go on; each call to takeAhead() spends about budgetSeconds copying those done
    // into textures, a band of rows at a time, and drawing the smallest of the rest itself, a
    // piece at a time (without helpers, all of them). A piece starts only when one as long as
    // the last would end within the budget; the first of a call always does. A new list takes
    // the place of the old. Answers whether any of the list is still to come.
    void readAhead(const std::vector<std::pair<PicturePtr, float>>& upcoming);
    bool takeAhead(double budgetSeconds);

    // Drops the textures of pictures nobody holds any more (call after a scene change).
    void purgeUnused();
    void clear();
    size_t size() const { return entries_.size(); }
    size_t rasterisations() const { return rasterisations_; }
    // How many textures have been let go so far: a texture's address may come back for
    // another picture after it, so what remembers textures by address forgets them then.
    size_t releases() const { return releases_; }

    // Pictures from elsewhere (a downloaded image): RGBA bytes, row by row. Returns an id > 0,
    // or 0 when the texture cannot be made.
    int addRawTexture(int w, int h, const uint8_t* rgba);
    // From now on the picture shows the raw texture, stretched over its w x h box.
    bool attachRawTexture(const PicturePtr& picture, int id);
    void removeRawTexture(int id);

    static int bucketFor(float texelsPerUnit);
    static float densityOf(int bucket);

private:
    struct Key {
        const Picture* picture;
        int bucket;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept {
            return std::hash<const void*>()(k.picture) ^ (static_cast<size_t>(k.bucket) * 0x9E3779B97F4A7C15ull);
        }
    };
    struct Entry {
        CachedPicture view;
        std::weak_ptr<const Picture> owner;
        int rawId = 0;  // > 0: the texture belongs to the raw table
    };
    struct RawTexture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    struct RawBinding {
        std::weak_ptr<const Picture> owner;
        int id = 0;
    };

    // A picture to draw into pixels, and what came of it.
    struct Job {
        PicturePtr picture;
        int bucket = 0;
        bool abgr = false;  // the texture takes R, G, B, A bytes
        Raster raster;
        std::vector<std::string> warnings;
    };
    // The helper threads: `count` that draw a batch beside the caller, who waits for it, and
    // one that reads ahead only with time no other thread wants (the frames and the GL
    // driver's threads come first). Each starts when first wanted.
    class Helpers {
    public:
        Helpers(int count, std::string emojiPath, std::string textPath, GlyphStore* glyphs)
            : count_(count), emojiPath_(std::move(emojiPath)), textPath_(std::move(textPath)), glyphs_(glyphs) {}
        ~Helpers();
        // Draws every job, the calling thread with mine joining in.
        void runAll(std::vector<Job>& jobs, Painter& mine);
        // The read-ahead: posted jobs replace those not yet begun; done ones wait in takeDone().
        void post(std::vector<Job> jobs);
        bool takeDone(std::vector<Job>& out);  // false once nothing is queued, drawn or done
        // The smallest job not yet begun that the caller wants, for it to draw.
        bool takeSmallest(Job& out, const std::function<bool(const Job&)>& wanted);
    private:
        void workBatches(Painter& painter);
        void workAhead(Painter& painter);
        int count_;
        std::string emojiPath_, textPath_;
        GlyphStore* glyphs_;
        std::thread ahead_;
        std::mutex mutex_;
        std::condition_variable wake_, batchDone_;
        bool stop_ = false;
        std::vector<Job>* batch_ = nullptr;
        size_t batchNext_ = 0, batchLeft_ = 0;
        std::deque<Job> queue_;
        std::vector<Job> done_;
        int drawingAhead_ = 0;
        std::vector<std::thread> threads_;
    };

    // A picture's texture while its rows are copied in, a band a frame.
    struct Upload {
        Key key;
        PicturePtr picture;
        Raster raster;
        SDL_Texture* texture = nullptr;
        int row = 0;  // the rows above are in
    };
    // The read-ahead picture the drawing thread draws, a piece a frame.
    struct Mine {
        Job job;
        Drawing drawing;
    };

    Entry make(const PicturePtr& picture, int bucket);
    // The raster's texture, its rows still to fill (null for an empty raster or when the
    // renderer refuses one); rows from to to - 1 copied in; what get() answers for it.
    SDL_Texture* newTexture(const Picture& picture, Raster& r);
    static void fill(SDL_Texture* tex, const Raster& r, int from, int to);
    static CachedPicture viewOf(const Picture& picture, const Raster& r, SDL_Texture* tex);
    bool startUpload();
    bool startMine();
    void release(Entry& e);
    // Draws a job with painter, its pixels ready for the texture; or a piece at a time, the
    // drawing its job's, finished into it.
    static void drawJob(Job& job, Painter& painter);
    static Drawing drawingOf(const Job& job);
    static void finishJob(Job& job, Drawing& drawing, Painter& painter);
    std::vector<Job> jobsFor(const std::vector<std::pair<PicturePtr, float>>& list,
                             const std::function<bool(const Key&, const PicturePtr&)>& drawn) const;
    static float pixelsOf(const Job& job);  // about how many pixels the job draws
    static void biggestFirst(std::vector<Job>& jobs);
    Helpers* startHelpers();
    bool collectAhead();
    void prerenderKept(const std::vector<std::pair<PicturePtr, float>>& wanted, const PictureStore& store);
    void passOn(std::vector<std::string>& warnings);
    void warnOnce(const Picture& p, const std::string& what);

    SDL_Renderer* renderer_ = nullptr;
    bool rgbaTextures_ = false;  // the renderer takes R, G, B, A bytes fastest (OpenGL)
    Fonts* fonts_ = nullptr;
    WarnFn warn_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    struct Prerendered {
        std::weak_ptr<const Picture> owner;
        Raster raster;
    };
    std::unordered_map<Key, Prerendered, KeyHash> ready_;  // prerender()'s pixels, not yet textures
    GlyphStore glyphs_;
    Painter painter_{nullptr, &glyphs_};  // this thread's, with fonts_
    int helperCount_ = 0;
    std::unique_ptr<Helpers> helpers_;
    std::vector<std::pair<PicturePtr, float>> ahead_;  // the read-ahead list
    std::deque<Job> aheadQueue_;                       // without helpers: what is still to draw
    std::optional<Mine> mine_;
    std::unordered_map<Key, Job, KeyHash> aheadDone_;  // drawn ahead, not yet textures
    std::optional<Upload> upload_;
    double pieceSeconds_ = 0, uploadSeconds_ = 0;      // how long the last of each took
    int callsWithoutHelp_ = 0;                         // since the idle-time helper handed back a picture
    std::unordered_map<int, RawTexture> raw_;
    std::unordered_map<const Picture*, RawBinding> rawBindings_;
    int nextRawId_ = 1;
    size_t rasterisations_ = 0;
    size_t releases_ = 0;
    int missesSinceSweep_ = 0;
    CachedPicture none_;
};

}  // namespace plat::sdl
