/*
 * Finds, opens and draws with two main fonts, one for emoji and one for text, plus a wider text
 * font looked up when a text needs it. Fonts::open must succeed before anything is drawn;
 * renderGlyph then uses the emoji font at its fixed size, while renderText picks a face through
 * faceFor and sets that face to the size it needs. Surfaces from SDL_ttf pass through toImage,
 * which frees them and returns premultiplied images. Failures come back as an empty image or false
 * with a text in error.
 */
#include "platform/backend/sdl/fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unistd.h>

#ifdef AT_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace plat::sdl {
namespace {

// The colour emoji font has one bitmap strike; opened at this size it draws it 1:1.
constexpr int kEmojiPointSize = 109;

// Every font comes from SDL_ttf's one FreeType library, which opens and closes faces one at
// a time; drawing with faces of different threads needs no lock.
std::mutex& facesLock() {
    // A function-local static is created on first use, and C++ makes that creation safe across
    // threads.
    static std::mutex m;
    return m;
}

TTF_Font* openFont(const std::string& path, int points) {
    std::lock_guard<std::mutex> lock(facesLock());
    return TTF_OpenFont(path.c_str(), points);
}

void closeFont(TTF_Font* font) {
    std::lock_guard<std::mutex> lock(facesLock());
    TTF_CloseFont(font);
}

bool fileExists(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// Asks fontconfig for a family; "" when it only offers a stand-in of another family.
std::string fontconfigMatch(const char* pattern, const char* family, bool bold) {
#ifdef AT_HAVE_FONTCONFIG
    if (!FcInit()) return "";
    std::string found;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return "";
    // fontconfig expects both substitutions on a pattern before FcFontMatch; they apply the
    // configured rules and fill in the unset properties.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pat, &result)) {
        FcChar8* file = nullptr;
        FcChar8* fam = nullptr;
        int weight = 0;
        // When bold is asked for, a match with a lighter weight, or with none that can be read, is
        // refused. Otherwise weight plays no part.
        const bool weightOk = !bold || (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch &&
                                        weight >= FC_WEIGHT_BOLD);
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && weightOk &&
            std::string(reinterpret_cast<const char*>(fam)) == family)
            found = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return found;
#else
    (void)pattern;
    (void)family;
    (void)bold;
    return "";
#endif
}

// The order of the list is the order of preference; a file that exists but cannot be read is
// passed over.
std::string firstExisting(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (fileExists(p)) return p;
    return "";
}

// The first code point of a UTF-8 string (0 for none).
uint32_t firstCodePoint(const std::string& s) {
    if (s.empty()) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    if (b[0] < 0x80) return b[0];
    int n = (b[0] >= 0xF0) ? 3 : (b[0] >= 0xE0) ? 2 : 1;
    uint32_t cp = b[0] & (0x3F >> n);
    for (int i = 1; i <= n && i < static_cast<int>(s.size()); ++i) cp = (cp << 6) | (b[i] & 0x3F);
    return cp;
}

// The code point at i in UTF-8 text, moving i past it (a stray byte counts as itself).
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0xC0) return b;
    const int n = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    uint32_t cp = b & (0x3F >> n);
    for (int k = 0; k < n && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

// A TTF surface as a premultiplied image.
Image toImage(SDL_Surface* surface) {
    Image img;
    if (!surface) return img;
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb) {
        SDL_LockSurface(argb);
        // SDL counts the pitch in bytes, the image code in pixels of four bytes. Rows may be
        // padded, so the pitch can exceed the width.
        img = fromStraightArgb(static_cast<const uint32_t*>(argb->pixels), argb->w, argb->h, argb->pitch / 4);
        SDL_UnlockSurface(argb);
        // Without a conversion both names mean one surface, which must be freed only once, below.
        if (argb != surface) SDL_FreeSurface(argb);
    }
    SDL_FreeSurface(surface);
    return img;
}

// Draws src over dst with its top-left corner at (x, y); both premultiplied.
void over(Image& dst, const Image& src, int x, int y) {
    for (int yy = 0; yy < src.h; ++yy) {
        const int dy = y + yy;
        // Parts of src that fall outside dst are skipped, so x and y may be negative.
        if (dy < 0 || dy >= dst.h) continue;
        for (int xx = 0; xx < src.w; ++xx) {
            const int dx = x + xx;
            if (dx < 0 || dx >= dst.w) continue;
            const uint32_t s = src.at(xx, yy);
            const uint32_t k = 255 - (s >> 24);
            uint32_t& d = dst.px[static_cast<size_t>(dy) * dst.w + dx];
            uint32_t out = 0;
            for (int sh = 0; sh < 32; sh += 8) {
                // Premultiplied "over" for each byte, alpha included: s + d * (255 - alpha) / 255,
                // rounded. With s = 100, alpha 128 and d = 200, k is 127 and the result is 100 +
                // 100 = 200. The cap on the next line keeps a rounding excess out of the
                // neighbouring channel.
                const uint32_t c = ((s >> sh) & 255) + (((d >> sh) & 255) * k + 127) / 255;
                out |= std::min<uint32_t>(c, 255) << sh;
            }
            d = out;
        }
    }
}

}  // namespace

// The packages' own paths come first: asking fontconfig costs its whole start-up (some
// milliseconds and megabytes) on every launch.
std::string findEmojiFont(std::string& error) {
    std::string path = firstExisting({"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
                                      "/usr/share/fonts/noto/NotoColorEmoji.ttf",
                                      "/usr/share/fonts/google-noto-emoji/NotoColorEmoji.ttf",
                                      "/usr/local/share/fonts/NotoColorEmoji.ttf"});
    if (path.empty()) path = fontconfigMatch("Noto Color Emoji", "Noto Color Emoji", false);
    if (path.empty())
        error = "the colour emoji font Noto Color Emoji (NotoColorEmoji.ttf) was not found; "
                "install the Debian package fonts-noto-color-emoji";
    return path;
}

// Quicksand is tried by path and through fontconfig before DejaVu gets a turn, so a Quicksand
// installed elsewhere still wins over a DejaVu in its usual place. The error is set only when all
// four attempts fail.
std::string findTextFont(std::string& error) {
    std::string path = firstExisting({"/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf"});
    if (path.empty()) path = fontconfigMatch("Quicksand:bold", "Quicksand", true);
    if (path.empty()) path = firstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
    if (path.empty()) path = fontconfigMatch("DejaVu Sans:bold", "DejaVu Sans", true);
    if (path.empty())
        error = "no text font found (Quicksand Bold or DejaVu Sans Bold); install the Debian package "
                "fonts-quicksand (or fonts-dejavu-core)";
    return path;
}

Fonts::~Fonts() { close(); }

// The path stays, but clearing tried makes faceFor search for the wide font again after a reopen.
void Fonts::Face::close() {
    if (font) closeFont(font);
    font = nullptr;
    points = 0;
    tried = false;
}

// Every size from one file read and one face, not a face a size.
TTF_Font* Fonts::Face::at(int pointSize) {
    if (!font) {
        if (path.empty()) return nullptr;
        font = openFont(path, 100);
        if (!font) return nullptr;
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
        // Measured at 100 points, right after opening, as the scale renderText divides by: a
        // height of 125 there means 1.25 pixels per point.
        lineHeightPerPoint = static_cast<float>(TTF_FontHeight(font)) / 100.0f;
        points = 100;
    }
    // The size is set only when it differs, and points is updated only after that worked, so it
    // keeps naming the last size that was set successfully.
    if (pointSize != points && TTF_SetFontSize(font, pointSize) != 0) return nullptr;
    points = pointSize;
    return font;
}

void Fonts::close() {
    text_.close();
    wide_.close();
    if (emoji_) closeFont(emoji_);
    emoji_ = nullptr;
}

bool Fonts::open(const std::string& emojiPath, const std::string& textPath, std::string& error) {
    // Makes a second open possible without leaking the fonts of the first.
    close();
    emojiPath_ = emojiPath.empty() ? findEmojiFont(error) : emojiPath;
    if (emojiPath_.empty()) return false;
    textPath_ = textPath.empty() ? findTextFont(error) : textPath;
    if (textPath_.empty()) return false;
    emoji_ = openFont(emojiPath_, kEmojiPointSize);
    if (!emoji_) {
        error = "cannot open the emoji font " + emojiPath_ + ": " + TTF_GetError() +
                " (the Debian package is fonts-noto-color-emoji)";
        return false;
    }
    text_.path = textPath_;
    // Opened right away so that an unusable file is reported here and not at the first text drawn;
    // it also measures the line height.
    if (!text_.at(100)) {
        error = "cannot open the text font " + textPath_ + ": " + TTF_GetError();
        return false;
    }
    return true;
}

// Chooses the text font unless it lacks a character that the wide font might supply. The choice
// covers the whole text, so one missing character moves all of it to the wide font. ASCII is taken
// as present without asking.
Fonts::Face& Fonts::faceFor(const std::string& text) {
    // Asks for the size already set, so that the check does not resize the font.
    TTF_Font* main = text_.at(text_.points ? text_.points : 100);
    bool lacks = false;
    for (size_t i = 0; main && i < text.size() && !lacks;) {
        const uint32_t cp = nextCodePoint(text, i);
        if (cp > 0x7f && !TTF_GlyphIsProvided32(main, cp)) lacks = true;
    }
    if (!lacks) return text_;
    // The search runs once per open, whether or not it finds anything; without this mark each text
    // with a missing character would search again.
    if (!wide_.tried) {
        wide_.tried = true;
        wide_.path = firstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
        if (wide_.path.empty()) wide_.path = fontconfigMatch("DejaVu Sans:bold", "DejaVu Sans", true);
        // The same file as the main font would lack the same characters. An empty path makes at
        // return null, and the text font is used after all.
        if (wide_.path == textPath_) wide_.path.clear();
    }
    return wide_.at(100) ? wide_ : text_;
}

const std::string& Fonts::fontPathFor(const std::string& text) { return faceFor(text).path; }

Image Fonts::renderGlyph(const std::string& utf8, std::string& error) {
    if (!emoji_) {
        error = "the emoji font is not open";
        return {};
    }
    const uint32_t cp = firstCodePoint(utf8);
    // Only the first code point is checked, so a sequence with joiners or variation selectors
    // passes when its base character is present.
    if (cp == 0 || !TTF_GlyphIsProvided32(emoji_, cp)) {
        error = "the emoji font has no glyph for \"" + utf8 + "\"";
        return {};
    }
    Image img = toImage(TTF_RenderUTF8_Blended(emoji_, utf8.c_str(), SDL_Color{255, 255, 255, 255}));
    if (img.empty()) {
        error = std::string("cannot draw the glyph \"") + utf8 + "\": " + TTF_GetError();
        return {};
    }
    // Cut the cell to a box as wide as it is tall, centred like the font centres it, widened
    // only when the drawing reaches further out.
    int minX = img.w, maxX = -1;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if ((img.at(x, y) >> 24) > 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    const int cx = img.w / 2;
    int half = img.h / 2;
    // For a 136 x 128 cell, cx is 68 and half starts at 64. Ink from column 2 to 133 reaches 66 to
    // either side, so half becomes 66 and the cut is 132 wide from x = 2.
    if (maxX >= 0) half = std::max({half, cx - minX, maxX + 1 - cx});
    if (2 * half >= img.w) return img;
    return crop(img, cx - half, 0, 2 * half, img.h);
}

// Draws the letters in white and tints them afterwards; with an outline, a second, wider drawing
// is tinted and the letters are laid over it. Empty text gives an empty image without setting
// error.
Image Fonts::renderText(const std::string& text, float lineHeightPx, Color color, float outlinePx,
                        Color outlineColor, std::string& error) {
    if (text.empty()) return {};
    Face& face = faceFor(text);
    // Converts pixels to points: 50 px at 1.25 pixels per point is 40 points. faceFor must run
    // first, since the scale is measured when the face is opened. The limits 4 and 400 bound the
    // result for extreme heights.
    const int points = std::clamp(static_cast<int>(std::lround(lineHeightPx / face.lineHeightPerPoint)), 4, 400);
    TTF_Font* font = face.at(points);
    if (!font) {
        error = "cannot open the text font " + face.path + " at size " + std::to_string(points);
        return {};
    }
    const SDL_Color white{255, 255, 255, 255};
    // With a wrap width of 0, SDL_ttf breaks lines only at line feeds in the text.
    Image fill = toImage(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, 0));
    if (fill.empty()) {
        error = std::string("cannot draw the text \"") + text + "\": " + TTF_GetError();
        return {};
    }
    multiply(fill, color);
    // Rounded to whole pixels, so an outline of 0.4 px becomes 0 and only the plain letters are
    // returned.
    const int o = static_cast<int>(std::lround(outlinePx));
    if (o <= 0 || outlineColor.a <= 0) return fill;
    TTF_SetFontOutline(font, o);
    Image ring = toImage(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, 0));
    // The outline is a setting of the font, which later texts share; left on, it would thicken
    // their letters too.
    TTF_SetFontOutline(font, 0);
    // A failed outline costs only the outline: the letters are returned and error is not set.
    if (ring.empty()) return fill;
    multiply(ring, outlineColor);
    // The ring reaches further out on each side, so the letters are centred in it: with a ring 6
    // px wider and taller they start at (3, 3).
    over(ring, fill, (ring.w - fill.w) / 2, (ring.h - fill.h) / 2);
    return ring;
}

}  // namespace plat::sdl
