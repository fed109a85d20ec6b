/*
 * Reads the list of levels, checks it against the known scenes and answers questions about their
 * order. loadTrip passes the file's text to parseTrip, which runs read; any broken rule is thrown
 * there and returned as false with a message. The order of the list carries meaning: the first
 * level is the open one, and after() finds the one that follows.
 */
#include "state/trip.h"

#include <set>

#include "platform/data/json_file.h"
#include "state/file_reader.h"

namespace game {
namespace {

using json = nlohmann::json;

constexpr size_t kMaxFileBytes = 1u << 20;

// Accepts "#ffd23f" and capital digits too, but not the short "#fff". The cast matters because
// isxdigit is undefined for negative char values.
bool isColour(const std::string& s) {
    if (s.size() != 7 || s[0] != '#') return false;
    for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

Trip read(const json& root, const plat::SceneSource& scenes) {
    Trip t;
    FileReader r;
    bool listed = false;
    r.object(root, {{"levels", [&](const json& v) {
        listed = true;
        // Lives outside the per-level lambda so that a key is compared with those of all earlier
        // levels.
        std::set<std::string> keys;
        r.each(v, 0, [&](const json& e, size_t) {
            Level l;
            bool hasCard = false;
            r.object(e, {
                {"key", [&](const json& x) {
                     l.key = r.text(x);
                     if (l.key.empty() || l.key.size() > 16) r.fail("a level's key is a short name such as \"L2\"");
                     if (!keys.insert(l.key).second) r.fail(plat::quote(l.key) + " is the key of an earlier level too");
                 }},
                {"scene", [&](const json& x) {
                     l.scene = r.text(x);
                     if (scenes.sceneIndex(l.scene) < 0) r.fail("there is no scene named " + plat::quote(l.scene) + " in index.json");
                 }},
                {"card", [&](const json& x) {
                     if (!x.is_object() && !x.is_string()) r.fail("expected a picture (an object) or a picture's name, not " + shown(x));
                     l.card = x;
                     hasCard = true;
                 }},
                {"color", [&](const json& x) {
                     l.color = r.text(x);
                     if (!isColour(l.color)) r.fail("expected a colour \"#rrggbb\", not " + shown(x));
                 }},
            });
            // The lambdas above run only for keys that are present, so this is what catches a
            // level with a field left out.
            if (l.key.empty() || l.scene.empty() || !hasCard || l.color.empty())
                r.fail("a level has a key, a scene, a card and a color");
            t.levels.push_back(std::move(l));
        });
        if (t.levels.empty()) r.fail("the trip has at least one level");
    }}});
    // Tells a root without "levels" from an empty list, which is refused above with "levels" as
    // its place.
    if (!listed) r.fail("expected {\"levels\": [{\"key\", \"scene\", \"card\", \"color\"}, ...]}");
    return t;
}

}  // namespace

const Level* Trip::level(std::string_view key) const {
    for (const Level& l : levels)
        if (l.key == key) return &l;
    return nullptr;
}

const Level* Trip::after(std::string_view scene) const {
    // Written as i + 1 < size() because size() - 1 would wrap round on an empty trip. With three
    // levels, the scene of levels[0] gives &levels[1] and that of levels[2] gives null.
    for (size_t i = 0; i + 1 < levels.size(); ++i)
        if (levels[i].scene == scene) return &levels[i + 1];
    return nullptr;
}

bool Trip::locksLevel(std::string_view key) const {
    const Level* l = level(key);
    // A level found means the list isn't empty, so front() is valid; an unknown key gives false.
    return l && l != &levels.front();
}

bool parseTrip(const std::string& text, const std::string& file, const plat::SceneSource& scenes, Trip& out,
               std::string& error) {
    return readSettingsText(text, file, out, error, [&scenes](const json& root) { return read(root, scenes); });
}

bool loadTrip(const std::string& path, const plat::SceneSource& scenes, Trip& out, std::string& error) {
    return loadSettingsFile(path, kMaxFileBytes, out, error,
                            [&scenes](const std::string& text, const std::string& file, Trip& t, std::string& e) {
                                // The loader calls its parser with four arguments, so this lambda
                                // adds scenes. A missing file skips it and yields a trip without
                                // levels, though a file that lists none is an error.
                                return parseTrip(text, file, scenes, t, e);
                            });
}

const Trip& trip(const plat::World& world) { return providedOrNone<Trip>(world); }

}  // namespace game
