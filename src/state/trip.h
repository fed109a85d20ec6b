#pragma once
// The trip's levels, in the order of their cards on level selection, read once at launch from
// assets/scenes/levels.json beside the scene index:
//
//   {"levels": [{"key": "L1", "scene": "Packing", "card": {"glyph": "🧳", "size": 1.15}, "color": "#ffd23f"}, ...]}
//
// The first level is always open; each further one opens when its key holds 1 in the
// preferences, which the level before it stores when the child finishes it.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/world.h"

namespace game {

struct Level {
    std::string key;    // its card's name and its preference key ("L2")
    std::string scene;  // the scene its card opens, by name
    nlohmann::json card;  // the picture on its card (a picture of the scene files, or a name)
    std::string color;    // the card's colour, "#rrggbb"
};

struct Trip {
    std::vector<Level> levels;

    // The level of that key; null when there is none.
    const Level* level(std::string_view key) const;
    // The level after the one whose card opens `scene`; null when that is the last or none.
    const Level* after(std::string_view scene) const;
    // Whether `key` opens a level that starts locked (any but the first).
    bool locksLevel(std::string_view key) const;
};

// Reads the list from JSON text; every scene it names must be one of `scenes`. False with a
// message naming `file` and the place ("levels.json: levels > [2] > scene: there is no scene
// named \"Chekin\""); `out` is left as it was.
bool parseTrip(const std::string& text, const std::string& file, const plat::SceneSource& scenes, Trip& out,
               std::string& error);
// The file, or no levels when there is none (a test's assets folder without level selection).
bool loadTrip(const std::string& path, const plat::SceneSource& scenes, Trip& out, std::string& error);

// The trip the launch provided to the world; no levels when it provided none.
const Trip& trip(const plat::World& world);

}  // namespace game
