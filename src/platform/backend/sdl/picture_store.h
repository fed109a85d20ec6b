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

namespace plat::sdl {

class Fonts;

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

    // This library's GNU build id in hex; empty when it has none.
    static std::string libraryBuild();

private:
    bool recipe(const Picture& picture, float density, Fonts& fonts, std::string& out) const;

    std::string dir_;  // the build's folder
    mutable std::once_flag tidied_;
};

}  // namespace plat::sdl
