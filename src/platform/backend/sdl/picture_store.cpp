/*
 * Keeps drawn pictures and whole frames on disk, so that a later run can copy their pixels instead
 * of drawing them. Everything the pixels depend on is written into a byte string, the recipe; its
 * hash names the file, and the file repeats it in full, so a read counts only when the recipe
 * matches byte for byte. find() and keep() build a picture's recipe themselves. For a frame the
 * caller calls frameRecipe() first and hands the result to readFrame(), framePixels() and
 * keepFrame(). Files lie in a folder named after the build, and an empty dir_ turns reading and
 * keeping off.
 */
#include "platform/backend/sdl/picture_store.h"

#include <SDL_ttf.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>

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
// Exactly eight bytes with no terminating null, so sizeof kMagic is both the length copied and the
// length compared.
constexpr char kMagic[8] = {'A', 'T', 'P', 'I', 'C', 'T', '1', '\n'};
// A frame's file: this header, the recipe, the drawer, then the pixels row by row.
struct FrameHeader {
    char magic[8];
    uint32_t recipeBytes, drawerBytes;
    int32_t w, h;
};
constexpr char kFrameMagic[8] = {'A', 'T', 'F', 'R', 'A', 'M', '1', '\n'};
// Bounds a frame's pixels at 8192 x 8192 x 4 = 268435456 bytes.
constexpr int kMaxFrameSide = 8192;
constexpr int kMaxSide = 4096;
// The outermost picture is depth 0, so nine levels of nesting pass and a tenth is refused.
constexpr int kMaxDepth = 8;

template <typename T>
void put(std::string& out, const T& v) {
    // Copies the value's bytes as they lie in memory, padding included. That is why structs are
    // put field by field: stray padding would make equal pictures give different recipes.
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void putText(std::string& out, const std::string& s) {
    // The length goes first so that neighbouring texts cannot run together: "ab" then "c" would
    // otherwise read the same as "a" then "bc".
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
    // One such part anywhere denies the whole group a recipe, as the false travels up through the
    // recursion. The bytes put so far stay in out, so a caller must not use them after false.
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
    // The count keeps the points apart from the fields that follow, as the size does for a text.
    put(out, static_cast<uint64_t>(p.points.size()));
    for (const Vec2& q : p.points) {
        put(out, q.x);
        put(out, q.y);
    }
    // Which font draws a text depends on the text itself, so the chosen path is part of the
    // recipe.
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
    // With an empty path or a file that cannot be examined, the path alone stands in the recipe.
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
        put(out, static_cast<int64_t>(st.st_size));
        put(out, static_cast<int64_t>(st.st_mtim.tv_sec));
        put(out, static_cast<int64_t>(st.st_mtim.tv_nsec));
    }
}

// The fonts as the pictures' recipes name them: their files and the libraries that draw them.
void putFonts(std::string& out, Fonts& fonts) {
    putFile(out, fonts.emojiPath());
    putFile(out, fonts.textPath());
    // The version of the library loaded at run time, which may differ from the headers compiled
    // against.
    SDL_version ttf = *TTF_Linked_Version();
    int ftMajor = 0, ftMinor = 0, ftPatch = 0;
    TTF_GetFreeTypeVersion(&ftMajor, &ftMinor, &ftPatch);
    put(out, ttf);
    put(out, ftMajor);
    put(out, ftMinor);
    put(out, ftPatch);
}

}  // namespace

std::string PictureStore::libraryBuild() {
    // Found at the first call and kept for the life of the process.
    static const std::string id = buildIdOf(reinterpret_cast<const void*>(&PictureStore::libraryBuild));
    return id;
}

PictureStore::PictureStore(std::string dir, std::string build) {
    // If either is empty, dir_ stays empty: find() then misses and keep() refuses.
    if (!dir.empty() && !build.empty()) dir_ = dir + "/" + build;
}

bool PictureStore::recipe(const Picture& picture, float density, Fonts& fonts, std::string& out) const {
    out.clear();
    // The same picture at two densities is two recipes, hence two files.
    put(out, density);
    if (!putPicture(out, picture, fonts, 0)) return false;
    putFonts(out, fonts);
    return true;
}

bool PictureStore::frameRecipe(const DrawList& list, int w, int h, Fonts& fonts, std::string& out) const {
    out.clear();
    // Out is already empty here, and readFrame() and keepFrame() both turn down an empty recipe.
    if (dir_.empty() || w <= 0 || h <= 0 || w > kMaxFrameSide || h > kMaxFrameSide) return false;
    put(out, w);
    put(out, h);
    const CameraView& c = list.camera;
    put(out, c.orthoSize);
    put(out, c.aspect);
    put(out, c.center.x);
    put(out, c.center.y);
    putColor(out, c.background);
    for (const Strip& s : {c.top, c.bottom}) {
        put(out, s.w);
        put(out, s.h);
        put(out, static_cast<int32_t>(s.align));
    }
    put(out, static_cast<uint64_t>(list.items.size()));
    // Items go in by list order, so the same items in another order make another recipe.
    for (const DrawItem& it : list.items) {
        put(out, static_cast<uint8_t>(it.picture != nullptr));
        if (it.picture) {
            // putPicture() leaves this flag out, since a picture's own raster does not depend on
            // it; a frame's recipe takes it in.
            put(out, static_cast<uint8_t>(it.picture->backdrop));
            if (!putPicture(out, *it.picture, fonts, 0)) return false;
        }
        put(out, it.position.x);
        put(out, it.position.y);
        put(out, it.position.z);
        put(out, it.rotation);
        put(out, it.scale.x);
        put(out, it.scale.y);
        putColor(out, it.tint);
        put(out, static_cast<uint8_t>(it.clipped));
        put(out, it.clip.x);
        put(out, it.clip.y);
        put(out, it.clip.w);
        put(out, it.clip.h);
        put(out, it.fill);
    }
    putFonts(out, fonts);
    return true;
}

MappedFile& MappedFile::operator=(MappedFile&& o) noexcept {
    // Without this test, moving an object onto itself would unmap its own file. After the reset
    // the swap leaves the source empty, so just one object unmaps the pages.
    if (this != &o) {
        reset();
        std::swap(data_, o.data_);
        std::swap(bytes_, o.bytes_);
    }
    return *this;
}

void MappedFile::reset() {
    if (data_) ::munmap(const_cast<char*>(data_), bytes_);
    data_ = nullptr;
    bytes_ = 0;
}

MappedFile PictureStore::readFrame(const std::string& recipe) const {
    if (dir_.empty() || recipe.empty()) return {};
    size_t bytes = 0;
    // The drawer's length is not known here, so 4096 bytes are allowed for it; framePixels()
    // checks the exact size.
    const size_t most = sizeof(FrameHeader) + recipe.size() + 4096 + size_t(kMaxFrameSide) * kMaxFrameSide * 4;
    void* map = mapRegularFile(dir_ + "/frame-" + hashName(recipe) + ".pic", bytes, most);
#ifdef MADV_POPULATE_READ
    // The frame is read whole as it is uploaded: its pages are mapped here, on the helper
    // that reads it while the window opens, not one fault at a time during the upload.
    if (map) ::madvise(map, bytes, MADV_POPULATE_READ);  // an older kernel maps them as they are read
#endif
    // Nothing of the content has been checked yet: the pixels are to be reached through
    // framePixels().
    return map ? MappedFile(map, bytes) : MappedFile();
}

// The pointer leads into the mapping, so it is good only while the file stays mapped.
const uint8_t* PictureStore::framePixels(const MappedFile& file, const std::string& recipe, const std::string& drawer,
                                         int w, int h) {
    FrameHeader fh{};
    if (file.size() < sizeof fh) return nullptr;
    std::memcpy(&fh, file.data(), sizeof fh);
    const size_t at = sizeof fh;
    // The exact length is tested before the recipe and drawer are compared, so neither comparison
    // reads past the mapping. A 100 x 50 frame with a 300-byte recipe and a 20-byte drawer must be
    // 24 + 300 + 20 + 20000 = 20344 bytes.
    if (std::memcmp(fh.magic, kFrameMagic, sizeof kFrameMagic) != 0 || fh.recipeBytes != recipe.size() ||
        fh.drawerBytes != drawer.size() || fh.w != w || fh.h != h || w <= 0 || h <= 0 || w > kMaxFrameSide ||
        h > kMaxFrameSide || file.size() != at + recipe.size() + drawer.size() + size_t(w) * size_t(h) * 4 ||
        std::memcmp(file.data() + at, recipe.data(), recipe.size()) != 0 ||
        std::memcmp(file.data() + at + recipe.size(), drawer.data(), drawer.size()) != 0)
        return nullptr;
    return reinterpret_cast<const uint8_t*>(file.data() + at + recipe.size() + drawer.size());
}

bool PictureStore::keepFrame(const std::string& recipe, const std::string& drawer, int w, int h, const uint8_t* rgba) const {
    if (dir_.empty() || recipe.empty() || !rgba || w <= 0 || h <= 0 || w > kMaxFrameSide || h > kMaxFrameSide) return false;
    tidy();
    FrameHeader fh{};
    std::memcpy(fh.magic, kFrameMagic, sizeof kFrameMagic);
    fh.recipeBytes = static_cast<uint32_t>(recipe.size());
    fh.drawerBytes = static_cast<uint32_t>(drawer.size());
    fh.w = w;
    fh.h = h;
    // The drawer is not part of the name, so frames of one recipe from two drawers share a path,
    // and framePixels() tells them apart. The pieces must stay in the order it reads them.
    return keepWhole(dir_ + "/frame-" + hashName(recipe) + ".pic", {{&fh, sizeof fh},
                                                                    {recipe.data(), recipe.size()},
                                                                    {drawer.data(), drawer.size()},
                                                                    {rgba, size_t(w) * size_t(h) * 4}});
}

// The first file it keeps clears the folders of other builds.
void PictureStore::tidy() const {
    // Everything beside this build's folder in the parent directory is removed, plain files too,
    // so that directory must hold nothing else worth keeping.
    std::call_once(tidied_, [this] {
        std::error_code ec;
        const std::filesystem::path mine(dir_);
        for (const auto& e : std::filesystem::directory_iterator(mine.parent_path(), ec))
            if (e.path().filename() != mine.filename()) std::filesystem::remove_all(e.path(), ec);
    });
}

// Tells where keep() would put the picture, whether or not a file is there; empty when it has no
// recipe or the store is off.
std::string PictureStore::fileOf(const Picture& picture, float density, Fonts& fonts) const {
    std::string r;
    if (dir_.empty() || !recipe(picture, density, fonts, r)) return {};
    return dir_ + "/" + hashName(r) + ".pic";
}

// Out is written only when the file passes every check, so after a miss it is as the caller left
// it.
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
        // Both sides are bounded before they are multiplied. A 10 x 4 picture with a 200-byte
        // recipe must be 40 + 200 + 160 = 400 bytes; comparing the recipe itself turns a clash of
        // hashes into a miss.
        ok = std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.recipeBytes == r.size() && h.w > 0 && h.h > 0 &&
             h.w <= kMaxSide && h.h <= kMaxSide &&
             bytes == sizeof h + r.size() + size_t(h.w) * size_t(h.h) * 4 && std::memcmp(at, r.data(), r.size()) == 0;
        if (ok) {
            // The pixels are copied out because the mapping ends before the return.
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

// The raster must hold premultiplied pixels: the header has no field for its straight flag, and
// find() does not set one.
bool PictureStore::keep(const Picture& picture, float density, Fonts& fonts, const Raster& raster) const {
    std::string r;
    // The cheap tests come first, so a raster that cannot be kept costs no recipe.
    if (dir_.empty() || raster.img.empty() || raster.img.w > kMaxSide || raster.img.h > kMaxSide ||
        !recipe(picture, density, fonts, r))
        return false;
    tidy();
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
