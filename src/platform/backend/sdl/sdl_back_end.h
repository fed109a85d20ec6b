#pragma once
// The desktop's front ends, drawn by SDL, behind the platform's FrontEnd. The one header the
// game includes to choose them: it includes no SDL header itself.
#include <memory>
#include <string>

#include "platform/view/front_end.h"

namespace plat::sdl {

// Whether a window would show on a screen: false, with the reason, when there is no display or
// SDL's video driver is the offscreen or dummy one.
bool displayAvailable(std::string& error);
// The game's window; null with the reason when it cannot be opened. `first`, if given, is the
// frame to be drawn first: its pictures are drawn while the window opens.
std::unique_ptr<FrontEnd> openWindow(const WindowOptions& options, std::string& error, const DrawList* first = nullptr);
// The headless player's front end: no window, screenshots from SDL's software renderer off screen.
// Call prepareHeadless() first, before anything else starts SDL.
std::unique_ptr<FrontEnd> headless(int width, int height, Log* log);
// A headless run plays on SDL's offscreen video driver unless SDL_VIDEODRIVER says otherwise.
void prepareHeadless();

}  // namespace plat::sdl
