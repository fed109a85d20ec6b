// Pictures from outside: only PNG and JPEG, their size checked from the header before any
// pixel is decoded.
#include <gtest/gtest.h>

#include "platform/backend/sdl/sdl_picture_decoder.h"
#include "support/pictures.h"

namespace {

using namespace testing_support;
using testing_support::JpegLayout;
using testing_support::PngLayout;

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

namespace {

// The colour a picture shows (near the middle), as 0xAARRGGBB.
uint32_t middleOf(const plat::PixelGrid& px) { return px.argb[size_t(px.h / 2) * size_t(px.w) + size_t(px.w / 2)]; }

void expectColour(uint32_t got, uint32_t want, int slack) {
    for (int shift : {24, 16, 8, 0})
        EXPECT_NEAR(int((got >> shift) & 0xff), int((want >> shift) & 0xff), slack) << std::hex << got << " for " << want;
}

TEST(PictureDecoder, EveryLayoutComesOutAsStraightArgbOfItsColour) {
    plat::sdl::SdlPictureDecoder decoder;
    const uint32_t c = 0x3366cc;
    const uint32_t grey = 0xff777777u;  // (0x33 + 0x66 + 0xcc) / 3
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t colour;
        int slack;
    } cases[] = {
        {"a grey PNG", pngAs(20, 10, c, PngLayout::Gray8), grey, 0},
        {"a 16-bit grey PNG with alpha", pngAs(20, 10, c, PngLayout::Gray16GrayAlpha), grey, 0},
        {"a palette PNG", pngAs(20, 10, c, PngLayout::PaletteWithClear), 0xff000000u | c, 0},
        {"a 16-bit RGB PNG", pngAs(20, 10, c, PngLayout::Rgb16), 0xff000000u | c, 0},
        {"an interlaced PNG", pngAs(21, 11, c, PngLayout::RgbaInterlaced), 0xff000000u | c, 0},
        {"a grey JPEG", jpegAs(20, 10, c, JpegLayout::Gray), grey, 3},
        {"a CMYK JPEG", jpegAs(20, 10, c, JpegLayout::Cmyk), 0xff000000u | c, 3},
        {"a progressive JPEG", jpegAs(20, 10, c, JpegLayout::Progressive), 0xff000000u | c, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        plat::PixelGrid px;
        std::string why;
        ASSERT_TRUE(decoder.decode(k.bytes, px, why)) << why;
        const bool odd = k.bytes == cases[4].bytes;
        EXPECT_EQ(px.w, odd ? 21 : 20);
        EXPECT_EQ(px.h, odd ? 11 : 10);
        EXPECT_EQ(px.argb.size(), size_t(px.w) * size_t(px.h));
        expectColour(middleOf(px), k.colour, k.slack);
    }
}

// A small file may unpack to a huge picture: what is kept fits what a button shows, whatever the
// picture, its proportions kept and its colours and clear edges as they were.
TEST(PictureDecoder, AHugePictureIsKeptAtTheSizeAButtonShows) {
    plat::sdl::SdlPictureDecoder decoder;
    const std::vector<uint8_t> bomb = pngBytes(2048, 2048, 0x40c080);
    EXPECT_LT(bomb.size(), size_t(64) << 10) << "a bomb: small as a file, 16 MB unpacked";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int w, h;
    } cases[] = {
        {"a 2048 x 2048 PNG", bomb, 512, 512},
        {"a 2048 x 1000 JPEG", jpegBytes(2048, 1000, 0x40c080), 512, 250},
        {"a 700 x 2000 progressive JPEG", jpegAs(700, 2000, 0x40c080, JpegLayout::Progressive), 179, 512},
        {"a 512 x 300 PNG, kept as it is", pngBytes(512, 300, 0x40c080), 512, 300},
        {"a 2000 x 3 palette PNG", pngAs(2000, 3, 0x40c080, PngLayout::PaletteWithClear), 512, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        plat::PixelGrid px;
        std::string why;
        ASSERT_TRUE(decoder.decode(k.bytes, px, why)) << why;
        EXPECT_EQ(px.w, k.w);
        EXPECT_EQ(px.h, k.h);
        ASSERT_EQ(px.argb.size(), size_t(k.w) * size_t(k.h));
        expectColour(px.argb.back(), 0xff40c080u, 4);
        expectColour(middleOf(px), 0xff40c080u, 4);
    }
    // An interlaced picture comes whole or not at all: only one small enough to keep as it is.
    plat::PixelGrid px;
    std::string why;
    EXPECT_FALSE(decoder.decode(pngAs(600, 20, 0x40c080, PngLayout::RgbaInterlaced), px, why));
    EXPECT_NE(why.find("an interlaced PNG larger than 512 x 512"), std::string::npos) << why;
}

// A progressive JPEG may have endless scans, each a pass over the whole picture (20 s of work
// in 2 MiB); a picture may be stopped half-way; neither leaves a picture behind.
TEST(PictureDecoder, EndlessScansAreRefusedAndADecodeStopsWhenTold) {
    plat::sdl::SdlPictureDecoder decoder;
    const std::vector<uint8_t> bomb = jpegScanBomb(1024, 50000);
    EXPECT_LT(bomb.size(), size_t(2) << 20);
    plat::PixelGrid px;
    std::string why;
    EXPECT_FALSE(decoder.decode(bomb, px, why));
    EXPECT_NE(why.find("a JPEG of more than 100 scans"), std::string::npos) << why;
    EXPECT_TRUE(px.argb.empty());
    ASSERT_TRUE(decoder.decode(jpegScanBomb(64, 90), px, why)) << "90 more scans are still a picture: " << why;
    // A progressive picture keeps all of its coefficients while its scans come: 2048 x 2048
    // would hold 8 MB of them, more than a promoted game's picture may take.
    EXPECT_FALSE(decoder.decode(jpegScanBomb(2048, 1), px, why));
    EXPECT_NE(why.find("a JPEG that needs more than 8 MB"), std::string::npos) << why;

    std::atomic<bool> stop{true};
    for (const auto& bytes : {pngBytes(600, 600, 0x123456), jpegBytes(600, 600, 0x123456), bomb}) {
        plat::PixelGrid none;
        EXPECT_FALSE(decoder.decode(bytes.data(), bytes.size(), none, why, &stop));
        EXPECT_EQ(why, "the decode was stopped");
        EXPECT_TRUE(none.argb.empty());
    }
}

// What libpng and libjpeg warn of goes to the decoder's note (the game's log), a few lines of
// it and escaped, and never to standard error.
TEST(PictureDecoder, TheLibrariesWarningsGoToTheNoteNotToStandardError) {
    std::vector<std::string> notes;
    plat::sdl::SdlPictureDecoder decoder([&](const std::string& line) { notes.push_back(line); });
    // A PNG with ten faulty chunks, and a JPEG cut short.
    const std::vector<uint8_t> png = pngThatWarns(10);
    std::vector<uint8_t> jpeg = jpegBytes(64, 64, 0x336699);
    jpeg.resize(jpeg.size() - 200);
    testing::internal::CaptureStderr();
    plat::PixelGrid px;
    std::string why;
    EXPECT_TRUE(decoder.decode(png, px, why)) << why;
    const size_t pngNotes = notes.size();
    decoder.decode(jpeg, px, why);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_GE(pngNotes, 2u);
    EXPECT_EQ(notes[0].rfind("a PNG picture warns: gAMA", 0), 0u) << notes[0];
    EXPECT_EQ(notes[pngNotes - 1].rfind("... and ", 0), 0u) << "ten faults, a few lines of them";
    EXPECT_EQ(pngNotes, 5u);
    ASSERT_GT(notes.size(), pngNotes);
    EXPECT_EQ(notes[pngNotes].rfind("a JPEG picture warns: ", 0), 0u) << notes[pngNotes];
}

}  // namespace
