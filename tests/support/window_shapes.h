#pragma once
// The window shapes children meet, for tests that play on each: a 4:3 tablet, 16:9, 19.5:9
// and 21:9 phones, and a phone held upright.
#include <array>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace testing_support {

struct Shape {
    const char* name;
    int w, h;
};

inline void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

inline constexpr std::array<Shape, 5> kWindowShapes{
    {{"tablet4x3", 1024, 768}, {"phone16x9", 1280, 720}, {"phone19x9", 2340, 1080}, {"phone21x9", 2520, 1080}, {"portrait", 720, 1280}}};

inline std::string shapeName(const ::testing::TestParamInfo<Shape>& info) { return info.param.name; }

}  // namespace testing_support
