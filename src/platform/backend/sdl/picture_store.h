#pragma once
// Rasterised pictures kept between launches in the user's cache folder, so that the window's
// first frame uploads the menu's pictures instead of drawing them again at every start.
//
// A picture's file is named by a hash of its recipe: what it is made of (shapes, colours,
// parts, words), the density it is drawn at, the fonts' files (path, size, time) and the font
// libraries' versions. The file holds the recipe itself, and one whose recipe is not the one
// asked for is drawn again and replaced, so two recipes that share a hash never mix. Files
// live in a folder named by this library's build (the rasteriser is code): a new build makes
// a new folder and clears the old ones. Files are written whole under a name of their own,
// then renamed into place.
//
// Pictures of pixels (from the web) are not kept: they are their own recipe.
#include <mutex>
#include <string>

#include "platform/backend/sdl/picture_cache.h"
#include "platform/view/drawlist.h"

namespace plat::sdl {

class Fonts;

// A file mapped into memory for reading, let go with this.
class MappedFile {
public:
    MappedFile() = default;
    MappedFile(void* data, size_t bytes) : data_(static_cast<const char*>(data)), bytes_(bytes) {}
    MappedFile(MappedFile&& o) noexcept : data_(o.data_), bytes_(o.bytes_) { o.data_ = nullptr, o.bytes_ = 0; }
    MappedFile& operator=(MappedFile&& o) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() { reset(); }
    void reset();
    bool empty() const { return data_ == nullptr; }
    const char* data() const { return data_; }
    size_t size() const { return bytes_; }

private:
    const char* data_ = nullptr;
    size_t bytes_ = 0;
};

class PictureStore {
public:
    // `dir` "" keeps nothing. `build` names the rasteriser's build; by default this library's.
    explicit PictureStore(std::string dir, std::string build = libraryBuild());

    bool keeps() const { return !dir_.empty(); }

    // The raster of the picture at that density, when a file holds it.
    bool find(const Picture& picture, float density, Fonts& fonts, Raster& out) const;
    // Keeps it for the next launch; false when it cannot be kept.
    bool keep(const Picture& picture, float density, Fonts& fonts, const Raster& raster) const;

    // Where the picture's file is; empty when it is not kept.
    std::string fileOf(const Picture& picture, float density, Fonts& fonts) const;

    // A whole frame as the window drew it, kept so that the next launch's first frame is one
    // copy of it. Its recipe (frameRecipe) is every item of the draw list with its picture's
    // recipe, the camera, the window's size in pixels and the fonts; false when a picture of
    // it cannot be kept (pixels from the web). The file is named by a hash of that recipe and
    // holds it, then `drawer` (the renderer and its driver: another driver may draw other
    // pixels), then the pixels, R, G, B, A bytes row by row.
    bool frameRecipe(const DrawList& list, int w, int h, Fonts& fonts, std::string& out) const;
    // The frame's file, mapped; empty when there is none.
    MappedFile readFrame(const std::string& recipe) const;
    // The pixels in a file readFrame() gave, when it holds this very recipe, drawer and size.
    static const uint8_t* framePixels(const MappedFile& file, const std::string& recipe, const std::string& drawer, int w,
                                      int h);
    bool keepFrame(const std::string& recipe, const std::string& drawer, int w, int h, const uint8_t* rgba) const;

    // This library's GNU build id in hex; empty when it has none.
    static std::string libraryBuild();

private:
    bool recipe(const Picture& picture, float density, Fonts& fonts, std::string& out) const;
    void tidy() const;

    std::string dir_;  // the build's folder
    mutable std::once_flag tidied_;
};

}  // namespace plat::sdl
