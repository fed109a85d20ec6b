/*
 * Builds the SDL front ends, sound output and picture decoder, and hands them out through one
 * constant table of function pointers. A program that loads the module reaches the table through
 * the C function at the end, one that links it through linkedBackEnd(). What an entry opens
 * belongs to the caller.
 */
#include "platform/backend/sdl/sdl_back_end.h"

#include "platform/backend/sdl/sdl_audio.h"
#include "platform/backend/sdl/sdl_frontend.h"
#ifndef __EMSCRIPTEN__
#include "platform/backend/sdl/sdl_picture_decoder.h"
#endif

namespace plat::sdl {

bool displayAvailable(std::string& error) { return SdlFrontEnd::displayAvailable(error); }

std::unique_ptr<FrontEnd> openWindow(const WindowOptions& options, std::string& error, const DrawList* first) {
    auto window = std::make_unique<SdlFrontEnd>();
    SdlOptions so;
    // The window's warning callback keeps this raw pointer, so the log must outlive the window.
    so.log = options.log;
    so.width = options.width;
    so.height = options.height;
    so.offscreenOk = options.offscreenOk;
    so.pictureCache = options.pictureCache;
    // `first` need only live through this call: open() joins its helper thread before returning.
    if (!window->open(so, error, first)) return nullptr;
    return window;
}

std::unique_ptr<FrontEnd> openOffscreen(int width, int height, Log* log, std::string& error) {
    auto screen = std::make_unique<SdlFrontEnd>();
    SdlOptions so;
    so.headless = true;
    so.vsync = false;
    so.width = width;
    so.height = height;
    so.log = log;
    // With no first frame given, open() starts no helper and opens the fonts on this thread.
    if (!screen->open(so, error)) return nullptr;
    return screen;
}

namespace {

std::unique_ptr<FrontEnd> openWindowEntry(const WindowOptions& options, std::string& error, const DrawList* first) {
    return openWindow(options, error, first);
}

std::unique_ptr<AudioOutput> openAudio(const Report& report, const std::string& clipCacheDir) {
    // Never null: without a device the object is still made, and stays silent.
    return std::make_unique<SdlAudio>(report, clipCacheDir);
}

#ifdef __EMSCRIPTEN__
// A web page fetches no pictures (it plays with the stand-in web client): no decoder, no libjpeg.
std::unique_ptr<PictureDecoder> pictureDecoder(Report) { return nullptr; }
#else
std::unique_ptr<PictureDecoder> pictureDecoder(Report note) { return std::make_unique<SdlPictureDecoder>(std::move(note)); }
#endif

// Filled by position, so the order must follow BackEnd's fields.
constexpr BackEnd kBackEnd{&displayAvailable, &openWindowEntry, &openOffscreen, &openAudio, &pictureDecoder};

}  // namespace

const BackEnd& linkedBackEnd() { return kBackEnd; }

}  // namespace plat::sdl

// C linkage keeps the symbol spelled as in kModuleEntry.
extern "C" const plat::sdl::BackEnd* airport_trip_sdl_back_end() { return &plat::sdl::linkedBackEnd(); }
