#include "platform/backend/sdl/picture_store.h"

#include <SDL_ttf.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/backend/sdl/fonts.h"
#include "platform/services/clip_cache.h"

namespace plat::sdl {
namespace {

// The file: this header, the recipe, then the premultiplied pixels row by row.
struct Header {
    char magic[8];
    uint32_t recipeBytes;
    int32_t w, h;
    float worldW, worldH, centerX, centerY;
    uint32_t uniformX;
};
constexpr char kMagic[8] = {'A', 'T', 'P', 'I', 'C', 'T', '1', '\n'};
constexpr int kMaxSide = 4096;
constexpr int kMaxDepth = 8;

template <typename T>
void put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void putText(std::string& out, const std::string& s) {
    put(out, static_cast<uint64_t>(s.size()));
    out += s;
}

void putColor(std::string& out, const Color& c) {
    put(out, c.r);
    put(out, c.g);
    put(out, c.b);
    put(out, c.a);
}

// Everything of the picture its raster depends on (its name and backdrop flag do not).
bool putPicture(std::string& out, const Picture& p, Fonts& fonts, int depth) {
    if (depth > kMaxDepth || p.kind == PictureKind::Pixels) return false;
    put(out, static_cast<int32_t>(p.kind));
    putText(out, p.text);
    put(out, p.w);
    put(out, p.h);
    put(out, p.radius);
    putColor(out, p.color);
    putColor(out, p.color2);
    putColor(out, p.outline.color);
    put(out, p.outline.width);
    put(out, static_cast<uint8_t>(p.flipX));
    put(out, static_cast<uint64_t>(p.points.size()));
    for (const Vec2& q : p.points) {
        put(out, q.x);
        put(out, q.y);
    }
    if (p.kind == PictureKind::Text) putText(out, fonts.fontPathFor(p.text));
    put(out, static_cast<uint64_t>(p.parts.size()));
    for (const PicturePart& part : p.parts) {
        put(out, static_cast<uint8_t>(part.picture != nullptr));
        put(out, part.at.x);
        put(out, part.at.y);
        put(out, part.rotation);
        put(out, part.scale.x);
        put(out, part.scale.y);
        if (part.picture && !putPicture(out, *part.picture, fonts, depth + 1)) return false;
    }
    return true;
}

// A font file as it is now: a new package's file is another recipe.
void putFile(std::string& out, const std::string& path) {
    putText(out, path);
    struct stat st {};
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
        put(out, static_cast<int64_t>(st.st_size));
        put(out, static_cast<int64_t>(st.st_mtim.tv_sec));
        put(out, static_cast<int64_t>(st.st_mtim.tv_nsec));
    }
}

}  // namespace

std::string PictureStore::libraryBuild() {
    static const std::string id = buildIdOf(reinterpret_cast<const void*>(&PictureStore::libraryBuild));
    return id;
}

PictureStore::PictureStore(std::string dir, std::string build) {
    if (!dir.empty() && !build.empty()) dir_ = dir + "/" + build;
}

bool PictureStore::recipe(const Picture& picture, float density, Fonts& fonts, std::string& out) const {
    out.clear();
    put(out, density);
    if (!putPicture(out, picture, fonts, 0)) return false;
    putFile(out, fonts.emojiPath());
    putFile(out, fonts.textPath());
    SDL_version ttf = *TTF_Linked_Version();
    int ftMajor = 0, ftMinor = 0, ftPatch = 0;
    TTF_GetFreeTypeVersion(&ftMajor, &ftMinor, &ftPatch);
    put(out, ttf);
    put(out, ftMajor);
    put(out, ftMinor);
    put(out, ftPatch);
    return true;
}

std::string PictureStore::fileOf(const Picture& picture, float density, Fonts& fonts) const {
    std::string r;
    if (dir_.empty() || !recipe(picture, density, fonts, r)) return {};
    return dir_ + "/" + hashName(r) + ".pic";
}

bool PictureStore::find(const Picture& picture, float density, Fonts& fonts, Raster& out) const {
    std::string r;
    if (dir_.empty() || !recipe(picture, density, fonts, r)) return false;
    const std::string path = dir_ + "/" + hashName(r) + ".pic";
    size_t bytes = 0;
    const size_t most = sizeof(Header) + r.size() + size_t(kMaxSide) * kMaxSide * 4;
    void* map = mapRegularFile(path, bytes, most);
    if (!map) return false;
    bool ok = false;
    Header h{};
    if (bytes >= sizeof h) {
        std::memcpy(&h, map, sizeof h);
        const char* at = static_cast<const char*>(map) + sizeof h;
        ok = std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.recipeBytes == r.size() && h.w > 0 && h.h > 0 &&
             h.w <= kMaxSide && h.h <= kMaxSide &&
             bytes == sizeof h + r.size() + size_t(h.w) * size_t(h.h) * 4 && std::memcmp(at, r.data(), r.size()) == 0;
        if (ok) {
            out.img = Image(h.w, h.h);
            std::memcpy(out.img.px.data(), at + r.size(), out.img.px.size() * 4);
            out.worldW = h.worldW;
            out.worldH = h.worldH;
            out.center = {h.centerX, h.centerY};
            out.uniformX = h.uniformX != 0;
        }
    }
    ::munmap(map, bytes);
    return ok;
}

bool PictureStore::keep(const Picture& picture, float density, Fonts& fonts, const Raster& raster) const {
    std::string r;
    if (dir_.empty() || raster.img.empty() || raster.img.w > kMaxSide || raster.img.h > kMaxSide ||
        !recipe(picture, density, fonts, r))
        return false;
    // The first picture it keeps clears the folders of other builds.
    std::call_once(tidied_, [this] {
        std::error_code ec;
        const std::filesystem::path mine(dir_);
        for (const auto& e : std::filesystem::directory_iterator(mine.parent_path(), ec))
            if (e.path().filename() != mine.filename()) std::filesystem::remove_all(e.path(), ec);
    });
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.recipeBytes = static_cast<uint32_t>(r.size());
    h.w = raster.img.w;
    h.h = raster.img.h;
    h.worldW = raster.worldW;
    h.worldH = raster.worldH;
    h.centerX = raster.center.x;
    h.centerY = raster.center.y;
    h.uniformX = raster.uniformX ? 1 : 0;
    return keepWhole(dir_ + "/" + hashName(r) + ".pic",
                     {{&h, sizeof h}, {r.data(), r.size()}, {raster.img.px.data(), raster.img.px.size() * 4}});
}

}  // namespace plat::sdl
