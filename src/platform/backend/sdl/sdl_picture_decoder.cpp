#include "platform/backend/sdl/sdl_picture_decoder.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/services/web_address.h"

namespace plat::sdl {
namespace {

// Folds rows of straight-alpha RGBA8 into the kept picture: each kept pixel is the mean of the
// source pixels it covers, their colours weighted by their alpha (so clear pixels lend no
// colour to an edge). Only one kept row is summed at a time.
class Shrinker {
public:
    // w x h rows come, a picture of ow x oh is kept.
    void begin(uint32_t w, uint32_t h, uint32_t ow, uint32_t oh, PixelGrid& out) {
        w_ = w;
        h_ = h;
        out_ = &out;
        out.w = static_cast<int>(ow);
        out.h = static_cast<int>(oh);
        out.argb.assign(size_t(ow) * oh, 0);
        column_.resize(w);
        for (uint32_t x = 0; x < w; ++x) column_[x] = static_cast<uint32_t>(uint64_t(x) * ow / w);
        sums_.assign(size_t(ow) * 5, 0);
        y_ = 0;
        keptRow_ = 0;
    }
    void row(const uint8_t* rgba) {
        const uint32_t oy = static_cast<uint32_t>(uint64_t(y_) * uint32_t(out_->h) / h_);
        if (oy != keptRow_) flush();
        keptRow_ = oy;
        for (uint32_t x = 0; x < w_; ++x, rgba += 4) {
            uint64_t* s = &sums_[size_t(column_[x]) * 5];
            const uint64_t a = rgba[3];
            s[0] += rgba[0] * a;
            s[1] += rgba[1] * a;
            s[2] += rgba[2] * a;
            s[3] += a;
            s[4] += 1;
        }
        if (++y_ == h_) flush();
    }

private:
    void flush() {
        uint32_t* dst = out_->argb.data() + size_t(keptRow_) * uint32_t(out_->w);
        for (int x = 0; x < out_->w; ++x) {
            uint64_t* s = &sums_[size_t(x) * 5];
            if (s[4] == 0) continue;
            uint32_t px = static_cast<uint32_t>((s[3] + s[4] / 2) / s[4]) << 24;
            if (s[3] > 0)
                for (int c = 0; c < 3; ++c) px |= static_cast<uint32_t>((s[c] + s[3] / 2) / s[3]) << (16 - 8 * c);
            dst[x] = px;
            for (int k = 0; k < 5; ++k) s[k] = 0;
        }
    }

    uint32_t w_ = 0, h_ = 0, y_ = 0, keptRow_ = 0;
    PixelGrid* out_ = nullptr;
    std::vector<uint32_t> column_;
    std::vector<uint64_t> sums_;
};

// What a library warned of while one picture decoded: the first few lines, escaped, and a
// count of the rest.
struct Warnings {
    std::vector<std::string> lines;
    int count = 0;
    void add(const char* line) {
        if (++count <= 4) lines.push_back(loggableAddress(line));
    }
};

// Everything a decode holds lives in its job, outside the function that sets the jump point,
// so that a jump back from inside the library leaves it all whole.
struct Job {
    const uint8_t* data = nullptr;
    size_t size = 0;
    const std::atomic<bool>* stop = nullptr;
    std::vector<uint8_t> rows;
    Shrinker shrink;
    PixelGrid* out = nullptr;
    std::string error;
    Warnings warnings;
};

bool stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }
const char* kStopped = "the decode was stopped";

// --- PNG -----------------------------------------------------------------------------------

struct PngJob : Job {
    png_structp png = nullptr;
    png_infop info = nullptr;
    size_t at = 0;
};

void pngRead(png_structp png, png_bytep into, size_t n) {
    auto* j = static_cast<PngJob*>(png_get_io_ptr(png));
    if (j->size - j->at < n) png_error(png, "the PNG is cut short");
    std::memcpy(into, j->data + j->at, n);
    j->at += n;
}

void pngError(png_structp png, png_const_charp message) {
    auto* j = static_cast<PngJob*>(png_get_error_ptr(png));
    if (j->error.empty()) j->error = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp png, png_const_charp message) {
    auto* j = static_cast<PngJob*>(png_get_error_ptr(png));
    j->warnings.add(message);
    if (j->warnings.count > SdlPictureDecoder::kMaxWarnings) png_error(png, "a PNG with too many faults");
}

bool runPng(PngJob& j) {
    if (setjmp(png_jmpbuf(j.png))) return false;
    png_set_read_fn(j.png, &j, pngRead);
    png_set_user_limits(j.png, PictureDecoder::kMaxSide, PictureDecoder::kMaxSide);
    png_set_chunk_malloc_max(j.png, 1 << 20);
    png_set_chunk_cache_max(j.png, 64);
    // What the picture is not drawn with is skipped unread: texts, profiles, palettes to
    // suggest (compressed ones unpack to what their makers like).
    static const png_byte kSkipped[] = "iCCP\0iTXt\0tEXt\0zTXt\0sPLT\0eXIf\0";
    png_set_keep_unknown_chunks(j.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(j.png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 6);
    png_read_info(j.png, j.info);
    const uint32_t w = png_get_image_width(j.png, j.info), h = png_get_image_height(j.png, j.info);
    const int type = png_get_color_type(j.png, j.info);
    png_set_expand(j.png);
    png_set_strip_16(j.png);
    if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(j.png);
    if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(j.png, j.info, PNG_INFO_tRNS))
        png_set_add_alpha(j.png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(j.png);
    png_read_update_info(j.png, j.info);
    if (png_get_rowbytes(j.png, j.info) != size_t(w) * 4) png_error(j.png, "a PNG of an unexpected layout");
    // An interlaced picture comes in passes over the whole of it: only one small enough to be
    // kept as it is may be interlaced.
    if (passes > 1 && (w > PictureDecoder::kFitSide || h > PictureDecoder::kFitSide))
        png_error(j.png, "an interlaced PNG larger than 512 x 512");
    uint32_t keepW = 0, keepH = 0;
    fittedSize(w, h, PictureDecoder::kFitSide, keepW, keepH);
    j.shrink.begin(w, h, keepW, keepH, *j.out);
    j.rows.resize(size_t(w) * 4 * (passes > 1 ? h : 1));
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < h; ++y) {
            if (stopped(j.stop)) png_error(j.png, kStopped);
            uint8_t* row = j.rows.data() + (passes > 1 ? size_t(y) * w * 4 : 0);
            png_read_row(j.png, row, nullptr);
            if (pass == passes - 1) j.shrink.row(row);
        }
    return true;
}

// --- JPEG ----------------------------------------------------------------------------------

struct JpegJob : Job {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
};

JpegJob& jobOf(j_common_ptr c) { return *static_cast<JpegJob*>(c->client_data); }

// Nothing with a destructor may be alive in these frames when the jump is taken: the reason
// is copied into the job first.
[[noreturn]] void jpegFail(JpegJob& j, const char* why) {
    if (j.error.empty()) j.error = why;
    std::longjmp(j.jump, 1);
}

[[noreturn]] void jpegError(j_common_ptr c) {
    char message[JMSG_LENGTH_MAX] = {};
    (*c->err->format_message)(c, message);
    jpegFail(jobOf(c), message);
}

void jpegMessage(j_common_ptr c, int level) {
    if (level >= 0) return;  // traces
    JpegJob& j = jobOf(c);
    char message[JMSG_LENGTH_MAX] = {};
    (*c->err->format_message)(c, message);
    j.warnings.add(message);
    if (j.warnings.count > SdlPictureDecoder::kMaxWarnings) jpegFail(j, "a JPEG with too many faults");
}

// Between the rows and the scans libjpeg works through: a decode told to stop stops, and a
// progressive picture of endless scans (each a pass over the whole picture) is given up on.
void jpegProgress(j_common_ptr c) {
    JpegJob& j = jobOf(c);
    if (stopped(j.stop)) jpegFail(j, kStopped);
    static_assert(PictureDecoder::kMaxScans == 100, "the message below names the cap");
    if (reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > PictureDecoder::kMaxScans)
        jpegFail(j, "a JPEG of more than 100 scans");
}

bool runJpeg(JpegJob& j) {
    if (setjmp(j.jump)) return false;
    jpeg_create_decompress(&j.cinfo);
    j.cinfo.mem->max_memory_to_use = SdlPictureDecoder::kJpegMemory;
    j.cinfo.progress = &j.progress;
    jpeg_mem_src(&j.cinfo, j.data, static_cast<unsigned long>(j.size));
    jpeg_read_header(&j.cinfo, TRUE);
    const uint32_t w = j.cinfo.image_width, h = j.cinfo.image_height;
    if (w == 0 || h == 0 || w > PictureDecoder::kMaxSide || h > PictureDecoder::kMaxSide)
        jpegFail(j, "a JPEG of another size than its header said");
    // libjpeg scales by n/8 as it decodes: the smallest that still gives the kept size.
    uint32_t keepW = 0, keepH = 0;
    fittedSize(w, h, PictureDecoder::kFitSide, keepW, keepH);
    j.cinfo.scale_denom = 8;
    j.cinfo.scale_num = 8;
    for (unsigned n = 1; n < 8; ++n)
        if ((w * n + 7) / 8 >= keepW && (h * n + 7) / 8 >= keepH) {
            j.cinfo.scale_num = n;
            break;
        }
    const bool cmyk = j.cinfo.jpeg_color_space == JCS_CMYK || j.cinfo.jpeg_color_space == JCS_YCCK;
    j.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&j.cinfo);  // a progressive picture's scans are all read here
    if (j.cinfo.output_components != 4) jpegFail(j, "a JPEG of an unexpected layout");
    j.shrink.begin(j.cinfo.output_width, j.cinfo.output_height, keepW, keepH, *j.out);
    j.rows.resize(size_t(j.cinfo.output_width) * 4);
    while (j.cinfo.output_scanline < j.cinfo.output_height) {
        JSAMPROW row = j.rows.data();
        if (jpeg_read_scanlines(&j.cinfo, &row, 1) != 1) jpegFail(j, "the JPEG is cut short");
        if (cmyk)  // as the printing programs write it: inverted, each ink times the black
            for (size_t x = 0; x < j.rows.size(); x += 4) {
                uint8_t* p = &j.rows[x];
                const unsigned k = p[3];
                p[0] = static_cast<uint8_t>(p[0] * k / 255);
                p[1] = static_cast<uint8_t>(p[1] * k / 255);
                p[2] = static_cast<uint8_t>(p[2] * k / 255);
                p[3] = 0xff;
            }
        j.shrink.row(j.rows.data());
    }
    return true;  // what follows the last row (more scans, the end marker) is never read
}

}  // namespace

bool SdlPictureDecoder::decode(const uint8_t* data, size_t size, PixelGrid& out, std::string& why,
                               const std::atomic<bool>* stop) const {
    PictureHeader header;
    if (!readPictureHeader(data, size, header, why)) return false;
    if (header.width > kMaxSide || header.height > kMaxSide) {
        why = "a picture of " + std::to_string(header.width) + " x " + std::to_string(header.height) +
              ", more than " + std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide);
        return false;
    }
    PixelGrid grid;
    bool ok = false;
    std::string error;
    Warnings warnings;
    const char* kind = header.format == PictureFormat::Png ? "PNG" : "JPEG";
    const auto start = [&](Job& j) {
        j.data = data;
        j.size = size;
        j.stop = stop;
        j.out = &grid;
    };
    const auto finish = [&](Job& j) {
        error = std::move(j.error);
        warnings = std::move(j.warnings);
    };
    if (header.format == PictureFormat::Png) {
        PngJob j;
        start(j);
        j.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &j, pngError, pngWarning);
        if (j.png) j.info = png_create_info_struct(j.png);
        if (j.png && j.info) ok = runPng(j);
        else j.error = "out of memory";
        png_destroy_read_struct(j.png ? &j.png : nullptr, j.info ? &j.info : nullptr, nullptr);
        finish(j);
    } else {
        JpegJob j;
        start(j);
        j.cinfo.err = jpeg_std_error(&j.errors);
        j.errors.error_exit = jpegError;
        j.errors.emit_message = jpegMessage;
        j.cinfo.client_data = &j;
        j.progress.progress_monitor = jpegProgress;
        ok = runJpeg(j);
        jpeg_destroy_decompress(&j.cinfo);
        finish(j);
    }
    if (note_) {
        for (const std::string& line : warnings.lines) note_(std::string("a ") + kind + " picture warns: " + line);
        if (warnings.count > 4) note_("... and " + std::to_string(warnings.count - 4) + " more warnings");
    }
    if (!ok) {
        if (error == kStopped) why = error;
        else if (error.find("Backing store not supported") != std::string::npos)
            why = "the picture does not decode: a JPEG that needs more than " + std::to_string(kJpegMemory >> 20) + " MB";
        else why = "the picture does not decode: " + (error.empty() ? std::string("a fault") : loggableAddress(error));
        return false;
    }
    out = std::move(grid);
    return true;
}

}  // namespace plat::sdl
