/*
 * Reads scripts, prepares preferences and picks single values out of a world or a log for the
 * level tests.
 */
#include "support/levels.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/services/file_prefs.h"
#include "platform/view/sprite.h"
#include "support/player.h"

namespace testing_support {

std::string sceneScript(const std::string& name) {
    // A file that cannot be opened gives an empty text, not an error.
    std::ifstream in(std::string(AT_TESTS_DIR) + "/scenes/" + name);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string dataDirWith(const std::string& tag, const std::vector<std::pair<std::string, int>>& prefs) {
    std::string dir = freshDir(tag);
    plat::FilePrefs p(dir);
    for (auto& [k, v] : prefs) p.setInt(k, v);
    return dir;
}

// NaN equals nothing, itself included, so an equality check on a missing sprite's alpha fails.
float alphaOf(plat::World& w, const std::string& name) {
    plat::GameObject* o = w.find(name);
    auto* s = o ? o->getComponent<plat::SpriteRenderer>() : nullptr;
    return s ? s->color.a : std::nanf("");
}

int countLines(const nlohmann::json& log, const std::string& line) {
    int n = 0;
    // Whole lines are compared, and entries that are not strings count as 0.
    for (auto& l : log) n += l.is_string() && l.get<std::string>() == line;
    return n;
}

}  // namespace testing_support
