#pragma once
// The desktop's front ends, drawn by SDL, behind the platform's FrontEnd. The one header the
// game includes to choose them: it includes no SDL header itself.
//
// The program does not link SDL: it loads the back end as a module (libairport-trip-sdl.so)
// at the first window, screenshot or picture, and takes everything through `BackEnd`, so a
// headless run that draws nothing never maps SDL nor the seventy libraries it brings. The tests
// and benchmarks link the back end itself and take the same table from `linkedBackEnd()`.
#include <functional>
#include <memory>
#include <string>

#include "platform/services/audio.h"
#include "platform/services/picture_decoder.h"
#include "platform/view/front_end.h"

namespace plat::sdl {

// Whether a window would show on a screen: false, with the reason, when there is no display or
// SDL's video driver is the offscreen or dummy one.
bool displayAvailable(std::string& error);
// The game's window; null with the reason when it cannot be opened. `first`, if given, is the
// frame to be drawn first: its pictures are drawn while the window opens.
std::unique_ptr<FrontEnd> openWindow(const WindowOptions& options, std::string& error, const DrawList* first = nullptr);
// The renderer behind the headless player's screenshots (plat::HeadlessFrontEnd): SDL's software
// renderer off screen, on SDL's offscreen video driver unless SDL_VIDEODRIVER names another.
std::unique_ptr<FrontEnd> openOffscreen(int width, int height, Log* log, std::string& error);

using Report = std::function<void(const std::string&)>;

// What the game takes from the back end, one entry each (see above and sdl_audio.h,
// sdl_picture_decoder.h).
struct BackEnd {
    bool (*displayAvailable)(std::string& error);
    std::unique_ptr<FrontEnd> (*openWindow)(const WindowOptions& options, std::string& error, const DrawList* first);
    std::unique_ptr<FrontEnd> (*openOffscreen)(int width, int height, Log* log, std::string& error);
    // The sound device (silent when there is none; `report` hears why once), clips kept in
    // `clipCacheDir`.
    std::unique_ptr<AudioOutput> (*openAudio)(const Report& report, const std::string& clipCacheDir);
    // PNG and JPEG from the web; `note` hears the libraries' warnings, on the decoding thread.
    std::unique_ptr<PictureDecoder> (*pictureDecoder)(Report note);
};

// The table of the back end linked into this program.
const BackEnd& linkedBackEnd();

// The module's one entry point, and the file it is built as.
inline constexpr const char* kModuleEntry = "airport_trip_sdl_back_end";
inline constexpr const char* kModuleFile = "libairport-trip-sdl.so";

}  // namespace plat::sdl

extern "C" const plat::sdl::BackEnd* airport_trip_sdl_back_end();
