// Pictures from outside: only PNG and JPEG, their size checked from the header before any
// pixel is decoded.
#include <gtest/gtest.h>

#include "platform/backend/sdl/sdl_picture_decoder.h"
#include "support/pictures.h"

namespace {

using namespace testing_support;

TEST(PictureDecoder, DecodesPngAndJpegToTheirPixels) {
    plat::sdl::SdlPictureDecoder decoder;
    plat::PixelGrid px;
    std::string why;
    ASSERT_TRUE(decoder.decode(pngBytes(40, 30, 0xff8800), px, why)) << why;
    EXPECT_EQ(px.w, 40);
    EXPECT_EQ(px.h, 30);
    ASSERT_EQ(px.argb.size(), 40u * 30u);
    EXPECT_EQ(px.argb[0], 0xffff8800u);
    ASSERT_TRUE(decoder.decode(jpegBytes(64, 48, 0x2080ff), px, why)) << why;
    EXPECT_EQ(px.w, 64);
    EXPECT_EQ(px.h, 48);
    const uint32_t c = px.argb[64 * 24 + 32];
    EXPECT_NEAR(int((c >> 16) & 0xff), 0x20, 8);
    EXPECT_NEAR(int(c & 0xff), 0xff, 8);
}

TEST(PictureDecoder, RefusesOtherFormatsDamageAndHugeSizesByTheirHeader) {
    plat::sdl::SdlPictureDecoder decoder;
    std::vector<uint8_t> corrupt = pngBytes(16, 16, 0x123456);
    for (size_t i = 40; i < corrupt.size(); ++i) corrupt[i] ^= 0x5a;
    std::vector<uint8_t> cut = jpegBytes(16, 16, 0x123456);
    cut.resize(cut.size() / 2);
    const std::string gif = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
    const std::string bmp = "BM" + std::string(60, '\0');
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "neither a PNG nor a JPEG"},
        {"a GIF", {gif.begin(), gif.end()}, "neither a PNG nor a JPEG"},
        {"a BMP", {bmp.begin(), bmp.end()}, "neither a PNG nor a JPEG"},
        {"an SVG", {svg.begin(), svg.end()}, "neither a PNG nor a JPEG"},
        {"a PNG signature alone", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, "cut short"},
        {"a corrupt PNG", corrupt, "does not decode"},
        {"a JPEG cut in half", cut, "does not decode"},
        {"a PNG claiming 30000 x 30000", pngClaiming(30000, 30000), "30000 x 30000, more than 2048 x 2048"},
        {"a PNG claiming 2049 x 16", pngClaiming(2049, 16), "more than 2048"},
        {"a PNG claiming 0 x 16", pngClaiming(0, 16), "no size"},
        {"a JPEG claiming 30000 x 30000", jpegClaiming(30000, 30000), "30000 x 30000, more than 2048 x 2048"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::PixelGrid px;
        std::string why;
        EXPECT_FALSE(decoder.decode(c.bytes, px, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_TRUE(px.argb.empty());
    }
}

}  // namespace
