#include "platform/services/picture_decoder.h"

#include <algorithm>

namespace plat {
namespace {

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

bool png(const uint8_t* d, size_t n, PictureHeader& out, std::string& why) {
    // The signature, then the IHDR chunk: length 13, type, width, height.
    if (n < 24) {
        why = "a PNG header cut short";
        return false;
    }
    if (be32(d + 8) != 13 || d[12] != 'I' || d[13] != 'H' || d[14] != 'D' || d[15] != 'R') {
        why = "a PNG without its IHDR chunk first";
        return false;
    }
    out = {PictureFormat::Png, be32(d + 16), be32(d + 20)};
    return true;
}

bool jpeg(const uint8_t* d, size_t n, PictureHeader& out, std::string& why) {
    // Markers after the start of image, each FF xx with a 2-byte length (which counts itself),
    // until a start of frame gives the size. The scan starting first means no frame header.
    size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xFF) {
            why = "a JPEG whose markers are broken";
            return false;
        }
        const uint8_t m = d[i + 1];
        if (m == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // markers without a length
            i += 2;
            continue;
        }
        const size_t len = be16(d + i + 2);
        if (len < 2) {
            why = "a JPEG whose markers are broken";
            return false;
        }
        const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            if (len < 7 || i + 9 > n) break;
            out = {PictureFormat::Jpeg, be16(d + i + 7), be16(d + i + 5)};
            return true;
        }
        if (m == 0xDA || m == 0xD9) {
            why = "a JPEG without a frame header";
            return false;
        }
        i += 2 + len;
    }
    why = "a JPEG header cut short";
    return false;
}

}  // namespace

bool readPictureHeader(const uint8_t* data, size_t size, PictureHeader& out, std::string& why) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bool ok = false;
    if (size >= 8 && std::equal(kPng, kPng + 8, data)) ok = png(data, size, out, why);
    else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) ok = jpeg(data, size, out, why);
    else why = "neither a PNG nor a JPEG";
    if (ok && (out.width == 0 || out.height == 0)) {
        why = "a picture of no size";
        return false;
    }
    return ok;
}

void fittedSize(uint32_t w, uint32_t h, uint32_t side, uint32_t& outW, uint32_t& outH) {
    outW = w;
    outH = h;
    if (w <= side && h <= side) return;
    // The longer side becomes `side`; the other follows, rounded, never below one pixel.
    if (w >= h) {
        outW = side;
        outH = std::max<uint32_t>(1, static_cast<uint32_t>((uint64_t(h) * side + w / 2) / w));
    } else {
        outH = side;
        outW = std::max<uint32_t>(1, static_cast<uint32_t>((uint64_t(w) * side + h / 2) / h));
    }
}

}  // namespace plat
