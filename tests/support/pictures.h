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

inline std::string asText(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

}  // namespace testing_support
