#pragma once
// Pictures that come from outside the game (a promoted game's picture): PNG or JPEG only,
// their size read from the header before anything is decoded, so a picture that claims to
// be huge costs nothing but its header. What is decoded is scaled down as it comes to what a
// button shows at most, so a small file that unpacks to a huge picture never sits in memory
// whole.
#include <atomic>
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

// The size a w x h picture is kept at: itself if it fits in `side` x `side`, otherwise scaled
// down to fit, its proportions kept (neither side below 1).
void fittedSize(uint32_t w, uint32_t h, uint32_t side, uint32_t& outW, uint32_t& outH);

class PictureDecoder {
public:
    static constexpr uint32_t kMaxSide = 2048;  // the most a header may claim
    static constexpr uint32_t kFitSide = 512;   // the most a decoded picture keeps
    static constexpr int kMaxScans = 100;       // a progressive JPEG's scans (a good one has ~10)

    virtual ~PictureDecoder() = default;
    // Any thread. The header is checked first (PNG or JPEG, neither side over kMaxSide);
    // only then are the pixels decoded, into a picture that fits kFitSide x kFitSide. Once
    // `stop` (when given) is set, a decode under way gives up within a few rows. False with
    // the reason.
    virtual bool decode(const uint8_t* data, size_t size, PixelGrid& out, std::string& why,
                        const std::atomic<bool>* stop = nullptr) const = 0;
    bool decode(const std::vector<uint8_t>& bytes, PixelGrid& out, std::string& why) const {
        return decode(bytes.data(), bytes.size(), out, why);
    }
    // A thread that decoded pictures ends: the decoder lets go of what it kept for that thread.
    virtual void threadEnds() const {}
};

}  // namespace plat
