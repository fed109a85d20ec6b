/*
 * Forwards screenshots to an off-screen renderer that is made on the first request and kept; a
 * failed opening leaves `shots_` empty, so the next call tries again.
 */
#include "platform/view/headless_front_end.h"

namespace plat {

bool HeadlessFrontEnd::screenshot(const DrawList& list, const std::string& pngPath, std::string* error) {
    if (!shots_) {
        std::string why = "screenshots need an off-screen renderer, and this game has none";
        if (offscreen_) shots_ = offscreen_(width_, height_, why);
        if (!shots_) {
            if (error) *error = why;
            return false;
        }
    }
    return shots_->screenshot(list, pngPath, error);
}

}  // namespace plat
