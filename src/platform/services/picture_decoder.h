#pragma once
// Pictures that come from outside the game (a promoted game's picture): PNG or JPEG only,
// their size read from the header before anything is decoded, so a picture that claims to
// be huge costs nothing but its header.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/view/picture.h"

namespace plat {

enum class PictureFormat { Png, Jpeg };

struct PictureHeader {
    PictureFormat format = PictureFormat::Png;
    uint32_t width = 0, height = 0;
};

// The format and size a PNG or JPEG says it has. False, with the reason, for anything else, a
// header cut short, or a size of 0.
bool readPictureHeader(const uint8_t* data, size_t size, PictureHeader& out, std::string& why);

class PictureDecoder {
public:
    static constexpr uint32_t kMaxSide = 2048;

    virtual ~PictureDecoder() = default;
    // Any thread. The header is checked first (PNG or JPEG, neither side over kMaxSide);
    // only then are the pixels decoded. False with the reason.
    virtual bool decode(const std::vector<uint8_t>& bytes, PixelGrid& out, std::string& why) const = 0;
    // A thread that decoded pictures ends: the decoder lets go of what it kept for that thread.
    virtual void threadEnds() const {}
};

}  // namespace plat
