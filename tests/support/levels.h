#pragma once
// What every level's tests share: scripts from tests/scenes/, a data folder with some levels
// already open, and small readers of the world and of the debug log.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/world.h"

namespace testing_support {

// The text of tests/scenes/NAME.
std::string sceneScript(const std::string& name);

// A fresh data folder whose preferences already hold these keys.
std::string dataDirWith(const std::string& tag, const std::vector<std::pair<std::string, int>>& prefs);

// The alpha of the named object's sprite; NaN when the scene has no such sprite.
float alphaOf(plat::World& w, const std::string& name);

// How often `line` stands in a dumped debug log (the "log" array of --dump-state).
int countLines(const nlohmann::json& log, const std::string& line);

}  // namespace testing_support
