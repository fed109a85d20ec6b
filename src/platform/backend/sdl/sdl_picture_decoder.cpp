#include "platform/backend/sdl/sdl_picture_decoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

namespace plat::sdl {

bool SdlPictureDecoder::decode(const std::vector<uint8_t>& bytes, PixelGrid& out, std::string& why) const {
    PictureHeader header;
    if (!readPictureHeader(bytes.data(), bytes.size(), header, why)) return false;
    if (header.width > kMaxSide || header.height > kMaxSide) {
        why = "a picture of " + std::to_string(header.width) + " x " + std::to_string(header.height) +
              ", more than " + std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide);
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        why = SDL_GetError();
        return false;
    }
    // The decoder of the format the header names, and no other (no guessing by content).
    SDL_Surface* decoded = header.format == PictureFormat::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!decoded) {
        why = std::string("the picture does not decode: ") + IMG_GetError();
        return false;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!argb) {
        why = SDL_GetError();
        return false;
    }
    bool ok = argb->w > 0 && argb->h > 0 && uint32_t(argb->w) <= kMaxSide && uint32_t(argb->h) <= kMaxSide;
    if (ok) {
        out.w = argb->w;
        out.h = argb->h;
        out.argb.resize(static_cast<size_t>(out.w) * static_cast<size_t>(out.h));
        SDL_LockSurface(argb);
        for (int y = 0; y < out.h; ++y)
            std::memcpy(out.argb.data() + static_cast<size_t>(y) * static_cast<size_t>(out.w),
                        static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * static_cast<size_t>(argb->pitch),
                        static_cast<size_t>(out.w) * 4);
        SDL_UnlockSurface(argb);
    } else {
        why = "the picture decoded to another size than its header said";
    }
    SDL_FreeSurface(argb);
    return ok;
}

void SdlPictureDecoder::threadEnds() const { SDL_TLSCleanup(); }

}  // namespace plat::sdl
