#pragma once
// Picture files made in the test: real PNG and JPEG bytes of a plain colour, and damaged or
// lying ones made from them.
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A w x h picture of one colour (0xRRGGBB).
std::vector<uint8_t> pngBytes(int w, int h, uint32_t rgb);
std::vector<uint8_t> jpegBytes(int w, int h, uint32_t rgb);
// A real PNG whose header claims another size (the pixels stay small).
std::vector<uint8_t> pngClaiming(uint32_t w, uint32_t h);
// A real JPEG whose frame header claims another size.
std::vector<uint8_t> jpegClaiming(uint16_t w, uint16_t h);

// PNGs of the other layouts a server may send, one colour (0xRRGGBB, full alpha unless the
// layout has none to give): what libpng writes with these settings.
enum class PngLayout { Gray8, Gray16GrayAlpha, PaletteWithClear, Rgb16, RgbaInterlaced };
std::vector<uint8_t> pngAs(int w, int h, uint32_t rgb, PngLayout layout);
// JPEGs of the other layouts: grey, CMYK (as printing programs write it: inverted), progressive.
enum class JpegLayout { Gray, Cmyk, Progressive };
std::vector<uint8_t> jpegAs(int w, int h, uint32_t rgb, JpegLayout layout);
// A progressive grey side x side JPEG followed by `scans` more copies of its last scan: each
// a few bytes, each a pass over the whole picture for a decoder that takes them all.
std::vector<uint8_t> jpegScanBomb(int side, int scans);

// A good 8 x 8 PNG with `faults` gamma chunks of the wrong length in it: libpng warns of
// them and draws the picture.
std::vector<uint8_t> pngThatWarns(int faults);

inline std::string asText(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

}  // namespace testing_support
