#include "support/pictures.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <stdexcept>

namespace testing_support {
namespace {

std::vector<uint8_t> save(int w, int h, uint32_t rgb, bool jpeg) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) throw std::runtime_error(SDL_GetError());
    SDL_FillRect(s, nullptr, 0xFF000000u | rgb);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4 + 4096);
    SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
    const int rc = jpeg ? IMG_SaveJPG_RW(s, rw, 0, 90) : IMG_SavePNG_RW(s, rw, 0);
    const Sint64 size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    if (rc != 0 || size <= 0) throw std::runtime_error(IMG_GetError());
    out.resize(static_cast<size_t>(size));
    return out;
}

}  // namespace

std::vector<uint8_t> pngBytes(int w, int h, uint32_t rgb) { return save(w, h, rgb, false); }
std::vector<uint8_t> jpegBytes(int w, int h, uint32_t rgb) { return save(w, h, rgb, true); }

std::vector<uint8_t> pngClaiming(uint32_t w, uint32_t h) {
    std::vector<uint8_t> b = pngBytes(4, 4, 0x3366ff);
    for (int i = 0; i < 4; ++i) {
        b[16 + static_cast<size_t>(i)] = static_cast<uint8_t>(w >> (24 - 8 * i));
        b[20 + static_cast<size_t>(i)] = static_cast<uint8_t>(h >> (24 - 8 * i));
    }
    return b;
}

std::vector<uint8_t> jpegClaiming(uint16_t w, uint16_t h) {
    std::vector<uint8_t> b = jpegBytes(8, 8, 0x3366ff);
    for (size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
            b[i + 5] = static_cast<uint8_t>(h >> 8);
            b[i + 6] = static_cast<uint8_t>(h);
            b[i + 7] = static_cast<uint8_t>(w >> 8);
            b[i + 8] = static_cast<uint8_t>(w);
            return b;
        }
    throw std::runtime_error("no frame header in the JPEG");
}

}  // namespace testing_support
