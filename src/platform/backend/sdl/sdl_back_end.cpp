#include "platform/backend/sdl/sdl_back_end.h"

#include <cstdlib>

#include "platform/backend/sdl/sdl_frontend.h"
#include "platform/view/headless_front_end.h"

namespace plat::sdl {

bool displayAvailable(std::string& error) { return SdlFrontEnd::displayAvailable(error); }

std::unique_ptr<FrontEnd> openWindow(const WindowOptions& options, std::string& error, const DrawList* first) {
    auto window = std::make_unique<SdlFrontEnd>();
    SdlOptions so;
    so.log = options.log;
    so.width = options.width;
    so.height = options.height;
    so.offscreenOk = options.offscreenOk;
    if (!window->open(so, error, first)) return nullptr;
    return window;
}

std::unique_ptr<FrontEnd> headless(int width, int height, Log* log) {
    return std::make_unique<HeadlessFrontEnd>(width, height, [log](int w, int h, std::string& error) -> std::unique_ptr<FrontEnd> {
        auto screen = std::make_unique<SdlFrontEnd>();
        SdlOptions so;
        so.headless = true;
        so.vsync = false;
        so.width = w;
        so.height = h;
        so.log = log;
        if (!screen->open(so, error)) return nullptr;
        return screen;
    });
}

void prepareHeadless() {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

}  // namespace plat::sdl
