#pragma once
// The web page's back end: what a browser gives the game besides SDL's window, which the SDL
// back end's factory (backend/sdl/sdl_back_end.h) still opens on the page's canvas. The one
// header the game includes for it; it includes no emscripten header itself.
#include <functional>
#include <memory>

#include "platform/services/device.h"
#include "platform/services/prefs.h"

namespace plat::web {

// The browser calls `frame` once for each frame it shows (requestAnimationFrame) until it
// answers false. Never returns: the page's event loop runs from here, and what the frames use
// must be kept on the heap (this call's caller's stack goes).
[[noreturn]] void runMainLoop(std::function<bool()> frame);

// The page's device: links open in a new tab with window.open, reachability is the browser's
// navigator.onLine, orientation and vibration are remembered (a page cannot hold them).
std::unique_ptr<Device> makeDevice();

// Preferences kept in IndexedDB: `files` keeps them in the data dir, which the page mounts
// from IndexedDB before the game starts; after every write the dir is written back.
std::unique_ptr<Prefs> keptInBrowser(std::unique_ptr<Prefs> files);

// Tells the page the first frame is on the canvas (it notes the time since the tap).
void firstFrameShown();

}  // namespace plat::web
