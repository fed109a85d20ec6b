#pragma once
// Every picture becomes a texture once: on first use at a pixel density (rounded up to a step
// of the square root of two, so a resized window or a bigger sprite rasterises it at most a
// few times), and then it is only copied. Keys are the picture's address and the density
// step; the cache holds a weak reference to tell a picture that died from a new one that
// happens to reuse its address.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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

    // Draws these pictures into pixels now, for get() to make their textures from later.
    // SdlFrontEnd::open() runs it on a helper thread while it makes the renderer: nothing else
    // may use the cache or the fonts meanwhile. dropPrerendered() lets go of what get() did
    // not want.
    // With a store, each is read from it when it holds it, else drawn and kept there.
    void prerender(const std::vector<std::pair<PicturePtr, float>>& wanted, const PictureStore* store = nullptr);
    void dropPrerendered() {
        if (!ready_.empty()) ready_.clear();
    }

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

    Entry make(const PicturePtr& picture, int bucket);
    void release(Entry& e);
    Raster rasteriseGlyph(const Picture& p, float density);
    Raster rasteriseGroup(const Picture& p, float density, int depth);
    Raster rasteriseAt(const Picture& p, float density, int depth);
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
    std::unordered_map<std::string, Image> glyphs_;  // emoji at the font's own size
    std::unordered_map<int, RawTexture> raw_;
    std::unordered_map<const Picture*, RawBinding> rawBindings_;
    int nextRawId_ = 1;
    size_t rasterisations_ = 0;
    size_t releases_ = 0;
    int missesSinceSweep_ = 0;
    CachedPicture none_;
};

}  // namespace plat::sdl
