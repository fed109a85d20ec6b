// Pictures from a promoted game's server: any bytes either decode to a picture that fits what
// a button shows, or are refused with a reason; and whatever a link text holds, what the log
// shows of it is capped valid UTF-8 without control characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/backend/sdl/sdl_picture_decoder.h"
#include "platform/services/web_address.h"

namespace {

bool validUtf8WithoutControls(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > s.size() || (n == 1 && (c < 0x20 || c == 0x7f))) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const plat::sdl::SdlPictureDecoder decoder([](const std::string& line) {
        if (!validUtf8WithoutControls(line)) std::abort();  // a warning reaches the log as it is
    });
    plat::PixelGrid px;
    std::string why;
    if (decoder.decode(data, size, px, why)) {
        if (px.w <= 0 || px.h <= 0 || px.w > int(plat::PictureDecoder::kFitSide) || px.h > int(plat::PictureDecoder::kFitSide) ||
            px.argb.size() != size_t(px.w) * size_t(px.h))
            std::abort();
    } else if (why.empty() || !px.argb.empty()) {
        std::abort();
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string shown = plat::loggableAddress(text);
    if (shown.size() > 220 || !validUtf8WithoutControls(shown)) std::abort();
    if (plat::whyNotALink(text).empty() && (!plat::isHttpsAddress(text) || text.size() > plat::kMaxAddressBytes)) std::abort();
    return 0;
}
