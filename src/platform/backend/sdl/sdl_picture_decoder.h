#pragma once
// PNG and JPEG decoding with SDL_image, for pictures that arrive from the web.
#include "platform/services/picture_decoder.h"

namespace plat::sdl {

class SdlPictureDecoder final : public PictureDecoder {
public:
    bool decode(const std::vector<uint8_t>& bytes, PixelGrid& out, std::string& why) const override;
    // SDL keeps an error text per thread; a worker's goes with it.
    void threadEnds() const override;
};

}  // namespace plat::sdl
