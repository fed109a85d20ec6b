/*
 * Encodes one-colour pictures in memory with real encoders, then edits the bytes where a test
 * needs a file that misstates itself. Plain files go through SDL_image; the other layouts are
 * written with libpng and libjpeg directly, each row being one pixel pattern repeated. The edited
 * files start from these outputs, so the offsets used on them rest on the PNG and JPEG formats and
 * on the order in which the encoders write.
 */
#include "support/pictures.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace testing_support {
namespace {

std::vector<uint8_t> save(int w, int h, uint32_t rgb, bool jpeg) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) throw std::runtime_error(SDL_GetError());
    SDL_FillRect(s, nullptr, 0xFF000000u | rgb);
    // Room for the raw pixels plus 4096 bytes of overhead, 4160 for a 4 x 4 picture; a memory
    // stream cannot grow its buffer.
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4 + 4096);
    SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
    const int rc = jpeg ? IMG_SaveJPG_RW(s, rw, 0, 90) : IMG_SavePNG_RW(s, rw, 0);
    // The write position is the file's length and must be read while the stream is open; the 0
    // passed to the savers keeps them from closing it.
    const Sint64 size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    if (rc != 0 || size <= 0) throw std::runtime_error(IMG_GetError());
    out.resize(static_cast<size_t>(size));
    return out;
}

}  // namespace

std::vector<uint8_t> pngBytes(int w, int h, uint32_t rgb) { return save(w, h, rgb, false); }
std::vector<uint8_t> jpegBytes(int w, int h, uint32_t rgb) { return save(w, h, rgb, true); }

std::vector<uint8_t> pngClaiming(uint32_t w, uint32_t h) {
    std::vector<uint8_t> b = pngBytes(4, 4, 0x3366ff);
    // An 8-byte signature, 4 bytes of chunk length and 4 of chunk type come first, so the width is
    // at 16 and the height at 20, high byte first: a width of 70000 becomes 00 01 11 70.
    for (int i = 0; i < 4; ++i) {
        b[16 + static_cast<size_t>(i)] = static_cast<uint8_t>(w >> (24 - 8 * i));
        b[20 + static_cast<size_t>(i)] = static_cast<uint8_t>(h >> (24 - 8 * i));
    }
    return b;
}

std::vector<uint8_t> jpegClaiming(uint16_t w, uint16_t h) {
    std::vector<uint8_t> b = jpegBytes(8, 8, 0x3366ff);
    // Starts past the 2-byte start-of-image marker and looks for a baseline (C0) or progressive
    // (C2) frame header. Marker, length and precision take 5 bytes, so the height is at i + 5 and
    // the width follows at i + 7.
    for (size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
            b[i + 5] = static_cast<uint8_t>(h >> 8);
            b[i + 6] = static_cast<uint8_t>(h);
            b[i + 7] = static_cast<uint8_t>(w >> 8);
            b[i + 8] = static_cast<uint8_t>(w);
            return b;
        }
    throw std::runtime_error("no frame header in the JPEG");
}

namespace {

// libpng requires that its error callback does not return; throwing meets that.
void pngFail(png_structp, png_const_charp message) { throw std::runtime_error(message); }

}  // namespace

std::vector<uint8_t> pngAs(int w, int h, uint32_t rgb, PngLayout layout) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, [](png_structp p, png_bytep d, size_t n) {
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), d, d + n);
    }, nullptr);
    // Narrowing keeps the low byte of each shift: 0x336699 gives 0x33, 0x66 and 0x99, and a grey
    // of (51 + 102 + 153) / 3 = 102.
    const uint8_t r = rgb >> 16, g = rgb >> 8, b = rgb;
    const uint8_t grey = static_cast<uint8_t>((r + g + b) / 3);
    int type = PNG_COLOR_TYPE_RGB, depth = 8, interlace = PNG_INTERLACE_NONE, bytesPerPixel = 3;
    std::vector<uint8_t> pixel;
    switch (layout) {
        case PngLayout::Gray8: type = PNG_COLOR_TYPE_GRAY, bytesPerPixel = 1, pixel = {grey}; break;
        // A 16-bit sample is the 8-bit value written twice: 0x33 becomes 0x3333, and 0xff the full
        // 0xffff.
        case PngLayout::Gray16GrayAlpha:
            type = PNG_COLOR_TYPE_GRAY_ALPHA, depth = 16, bytesPerPixel = 4, pixel = {grey, grey, 0xff, 0xff};
            break;
        case PngLayout::PaletteWithClear: type = PNG_COLOR_TYPE_PALETTE, bytesPerPixel = 1, pixel = {1}; break;
        case PngLayout::Rgb16: depth = 16, bytesPerPixel = 6, pixel = {r, r, g, g, b, b}; break;
        case PngLayout::RgbaInterlaced:
            type = PNG_COLOR_TYPE_RGBA, interlace = PNG_INTERLACE_ADAM7, bytesPerPixel = 4, pixel = {r, g, b, 0xff};
            break;
    }
    png_set_IHDR(png, info, w, h, depth, type, interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout == PngLayout::PaletteWithClear) {
        // The pixels use entry 1. The transparency list covers entry 0 alone and the rest count as
        // opaque, so the file declares a transparency that no pixel shows.
        png_color palette[2] = {{0, 0, 0}, {r, g, b}};
        png_byte clear[1] = {0};
        png_set_PLTE(png, info, palette, 2);
        png_set_tRNS(png, info, clear, 1, nullptr);
    }
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(w) * bytesPerPixel);
    for (size_t i = 0; i < row.size(); ++i) row[i] = pixel[i % pixel.size()];
    // Adam7 takes 7 passes, no interlacing takes 1. libpng wants all the rows again in each pass
    // and picks the pixels it needs itself.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {

// A w x h JPEG of one pixel repeated, in `space`; `setup` adjusts the settings before it is
// written.
template <class Setup>
std::vector<uint8_t> writeJpeg(int w, int h, J_COLOR_SPACE space, const std::vector<uint8_t>& pixel, Setup setup) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    // libjpeg's own error_exit ends the process; this one throws instead.
    err.error_exit = [](j_common_ptr) { throw std::runtime_error("libjpeg could not write the test picture"); };
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.in_color_space = space;
    c.input_components = static_cast<int>(pixel.size());
    // The defaults depend on in_color_space, so that is set first; setup comes after them, or its
    // changes would be overwritten.
    jpeg_set_defaults(&c);
    setup(c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(w) * pixel.size());
    for (size_t i = 0; i < row.size(); ++i) row[i] = pixel[i % pixel.size()];
    while (c.next_scanline < c.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // jpeg_mem_dest allocates the buffer and leaves it to the caller, so the bytes are copied out
    // before it is freed.
    std::vector<uint8_t> out(mem, mem + size);
    std::free(mem);
    return out;
}

}  // namespace

std::vector<uint8_t> jpegAs(int w, int h, uint32_t rgb, JpegLayout layout) {
    const uint8_t r = rgb >> 16, g = rgb >> 8, b = rgb;
    if (layout == JpegLayout::Gray)
        return writeJpeg(w, h, JCS_GRAYSCALE, {static_cast<uint8_t>((r + g + b) / 3)},
                         [](jpeg_compress_struct& c) { jpeg_set_quality(&c, 95, TRUE); });
    if (layout == JpegLayout::Cmyk)  // inverted inks with no black: each ink the colour's own channel
        return writeJpeg(w, h, JCS_CMYK, {r, g, b, 0xff}, [](jpeg_compress_struct& c) {
            jpeg_set_quality(&c, 95, TRUE);
            jpeg_set_colorspace(&c, JCS_CMYK);  // with the Adobe marker
        });
    return writeJpeg(w, h, JCS_RGB, {r, g, b}, [](jpeg_compress_struct& c) {
        jpeg_set_quality(&c, 95, TRUE);
        jpeg_simple_progression(&c);
    });
}

std::vector<uint8_t> jpegScanBomb(int side, int scans) {
    // Two scans: the DC, then every AC coefficient at full precision. A copy of the second asks
    // nothing a decoder would refuse (the same band again, as precise as before).
    static jpeg_scan_info script[2] = {{1, {0, 0, 0, 0}, 0, 0, 0, 0}, {1, {0, 0, 0, 0}, 1, 63, 0, 0}};
    std::vector<uint8_t> file = writeJpeg(side, side, JCS_GRAYSCALE, {0x80}, [](jpeg_compress_struct& c) {
        c.scan_info = script;
        c.num_scans = 2;
        c.optimize_coding = TRUE;
    });
    // The last scan runs from its start marker to the end-of-image marker.
    size_t last = 0;
    // The last match wins. In coded data a 0xFF byte is followed by a stuffed zero, so FF DA does
    // not turn up inside a scan.
    for (size_t i = 2; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA) last = i;
    if (last == 0 || file.size() < 2) throw std::runtime_error("no scan in the JPEG");
    // The Huffman tables stand before the scan's start marker and are not copied; the repeats use
    // the ones still in force.
    const std::vector<uint8_t> scan(file.begin() + static_cast<long>(last), file.end() - 2);
    std::vector<uint8_t> out(file.begin(), file.end() - 2);
    out.reserve(out.size() + scan.size() * static_cast<size_t>(scans) + 2);
    // The end-of-image marker was cut off above so that the copies stand inside the picture; it is
    // put back after them.
    for (int i = 0; i < scans; ++i) out.insert(out.end(), scan.begin(), scan.end());
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

std::vector<uint8_t> pngThatWarns(int faults) {
    std::vector<uint8_t> png = pngBytes(8, 8, 0x336699);
    const uint8_t badGamma[] = {0, 0, 0, 2, 'g', 'A', 'M', 'A', 0, 1, 0, 0, 0, 0};
    // Offset 33 is just past the 8-byte signature and the 25-byte IHDR chunk, so IHDR stays first
    // and the added chunks come before the pixel data.
    for (int i = 0; i < faults; ++i) png.insert(png.begin() + 33, std::begin(badGamma), std::end(badGamma));
    return png;
}

}  // namespace testing_support
