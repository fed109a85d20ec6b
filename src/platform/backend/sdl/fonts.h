#pragma once
// The two fonts of the game: the colour emoji font for glyph pictures and a friendly bold
// sans for text. Both come from Debian font packages and are found through fontconfig or
// their usual paths.
#include <string>

#include "platform/backend/sdl/raster.h"
#include "platform/core/math.h"

typedef struct _TTF_Font TTF_Font;

namespace plat::sdl {

// Where a font file is, or "" with a message that names the package to install.
std::string findEmojiFont(std::string& error);
std::string findTextFont(std::string& error);

class Fonts {
public:
    Fonts() = default;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    ~Fonts();

    // Opens both fonts; empty paths are looked up. TTF_Init must have run.
    bool open(const std::string& emojiPath, const std::string& textPath, std::string& error);
    void close();

    // One emoji at the font's own size, cut to its square box (wider for a sequence the font
    // draws as several glyphs). Empty with a message when the font has no such glyph.
    Image renderGlyph(const std::string& utf8, std::string& error);
    // Text whose line is lineHeightPx tall; several lines at '\n', centred. The outline
    // (pixels, 0 = none) goes around the letters in outlineColor.
    Image renderText(const std::string& text, float lineHeightPx, Color color, float outlinePx,
                     Color outlineColor, std::string& error);

    const std::string& emojiPath() const { return emojiPath_; }
    const std::string& textPath() const { return textPath_; }

    // The font a text is drawn with: the text font, or, for words with letters it lacks
    // (Quicksand has no Cyrillic), the wider one (DejaVu Sans Bold) when it is at hand.
    const std::string& fontPathFor(const std::string& text);

private:
    // A face opened once and set to each size as it is needed.
    struct Face {
        std::string path;
        TTF_Font* font = nullptr;  // at points now
        int points = 0;
        float lineHeightPerPoint = 1.25f;
        bool tried = false;
        TTF_Font* at(int pointSize);
        void close();
    };
    Face& faceFor(const std::string& text);

    TTF_Font* emoji_ = nullptr;
    std::string emojiPath_, textPath_;
    Face text_, wide_;
};

}  // namespace plat::sdl
