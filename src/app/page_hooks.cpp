// What the web page's own script may ask the game (its tests and a grown-up's console): the
// game's state as JSON, and what the scene offers the child now, in the canvas's pixels.
#ifdef __EMSCRIPTEN__
#include <string>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/autoplay.h"
#include "interaction/offer.h"

namespace app {
namespace {
Game* shown = nullptr;
std::string answer;
}  // namespace

void showToPage(Game& game) { shown = &game; }

}  // namespace app

extern "C" {

// One JSON line: the scene, the game state, the preferences, the log (as --dump-state prints).
const char* airport_trip_state() {
    if (!app::shown) return "null";
    app::answer = app::shown->dumpState().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return app::answer.c_str();
}

// The moves the child can make now (closing a full-screen ad first), likeliest first: kind, what, and from/to in canvas pixels.
const char* airport_trip_offers() {
    if (!app::shown) return "[]";
    plat::World& w = app::shown->world();
    nlohmann::json list = nlohmann::json::array();
    auto px = [&w](plat::Vec3 p) {
        const plat::Vec2 s = w.worldToScreen(p);
        return nlohmann::json::array({s.x, s.y});
    };
    for (const game::Offer& o : app::movesNow(w)) {
        nlohmann::json path = nlohmann::json::array();
        for (const plat::Vec3& p : o.path) path.push_back(px(p));
        list.push_back({{"kind", o.kind == game::Offer::Tap ? "tap" : o.kind == game::Offer::Drag ? "drag" : "rub"},
                        {"what", o.what},
                        {"from", px(o.from)},
                        {"to", px(o.to)},
                        {"path", path},
                        {"seconds", o.seconds}});
    }
    app::answer = list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return app::answer.c_str();
}

}  // extern "C"
#endif
