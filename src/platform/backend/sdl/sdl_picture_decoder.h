#pragma once
// PNG and JPEG decoding for pictures that arrive from the web, with libpng and libjpeg driven
// a row at a time: each row is folded into the kept picture as it comes, a decode can be told
// to stop, a progressive JPEG may have only so many scans and only so much memory, and what the
// libraries warn of goes to the game's log, never to standard error.
#include <functional>
#include <string>

#include "platform/services/picture_decoder.h"

namespace plat::sdl {

class SdlPictureDecoder final : public PictureDecoder {
public:
    // Any thread may call `note` (with a line for the log) while it decodes; none: warnings
    // are dropped.
    explicit SdlPictureDecoder(std::function<void(const std::string&)> note = {}) : note_(std::move(note)) {}

    using PictureDecoder::decode;
    bool decode(const uint8_t* data, size_t size, PixelGrid& out, std::string& why,
                const std::atomic<bool>* stop = nullptr) const override;

    // What a progressive JPEG may take while it is decoded (its coefficients are kept whole).
    static constexpr long kJpegMemory = 8L << 20;
    // A picture that warns more than this is given up on.
    static constexpr int kMaxWarnings = 100;

private:
    std::function<void(const std::string&)> note_;
};

}  // namespace plat::sdl
