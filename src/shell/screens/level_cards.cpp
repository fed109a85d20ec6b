/*
 * Expands the cards' pattern in a parsed scene document into ordinary scene objects, one card for
 * each level of the trip. The document's entries are copied across in order, and where the pattern
 * stands, its cards are built by filling in the placeholders and then setting each card's place
 * and size. Each level's picture goes into the document's pictures as well. The helpers throw on a
 * bad pattern, and layLevelCards turns that into an error text and a false result.
 */
#include "shell/screens/level_cards.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "interaction/kit.h"
#include "platform/data/json_file.h"

namespace game {
namespace {

using json = nlohmann::json;

// Lets a helper give up at any depth with only the reason; layLevelCards catches it and puts the
// entry's place in front.
struct Broken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void replaceAll(std::string& s, const std::string& what, const std::string& with) {
    // The search goes on after the inserted text, so a value that itself contains the placeholder
    // is not replaced again and the loop ends.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) s.replace(at, what.size(), with);
}

// The pattern filled in for one level.
json filled(const json& pattern, const Level& level, int n, int sceneIndex) {
    if (pattern.is_object()) {
        json out = json::object();
        for (auto& [k, v] : pattern.items()) out[k] = filled(v, level, n, sceneIndex);
        return out;
    }
    if (pattern.is_array()) {
        json out = json::array();
        for (const json& v : pattern) out.push_back(filled(v, level, n, sceneIndex));
        return out;
    }
    if (!pattern.is_string()) return pattern;
    const std::string& s = pattern.get_ref<const std::string&>();
    // These three count only as the whole string, and the last two give numbers: for the third
    // level "{number}" becomes 3, while "card{n}" becomes the text "card3".
    if (s == "{card}") return level.card;
    if (s == "{scene}") return sceneIndex;
    if (s == "{number}") return n;
    std::string t = s;
    replaceAll(t, "{key}", level.key);
    replaceAll(t, "{n}", std::to_string(n));
    replaceAll(t, "{color}", level.color);
    return t;
}

float number(const json& v, const char* what) {
    if (!v.is_number()) throw Broken(std::string(what) + ": expected a number");
    return v.get<float>();
}

// x, y of an object, moved by `by` and made `scale` times larger around the card's place.
json placed(json obj, float x, float y, float scale) {
    float ox = 0, oy = 0;
    if (auto p = obj.find("pos"); p != obj.end()) {
        if (!p->is_array() || p->size() < 2) throw Broken("pos: expected [x, y]");
        ox = number((*p)[0], "pos");
        oy = number((*p)[1], "pos");
    }
    // The object's own offset shrinks with the card: an offset of 0.5 beside a card at x = 2 with
    // scale 0.75 ends at 2.375. A third coordinate is carried over unchanged.
    json pos = json::array({x + ox * scale, y + oy * scale});
    if (auto p = obj.find("pos"); p != obj.end() && p->size() > 2) pos.push_back((*p)[2]);
    obj["pos"] = pos;
    if (scale != 1.0f) obj["scale"] = scale;
    return obj;
}

json cards(const json& pattern, const Trip& trip, const plat::SceneSource& scenes) {
    if (!pattern.is_object()) throw Broken("expected the cards' pattern");
    for (auto& [k, v] : pattern.items())
        if (k != "columns" && k != "spacing" && k != "rows" && k != "picture" && k != "card" && k != "whenLocked")
            throw Broken(plat::quote(k) + " is not a key here (columns, spacing, rows, picture, card, whenLocked)");
    // The pattern is const, and reading a missing key of a const json object with [] is undefined,
    // so the required keys are checked before the reads below.
    for (const char* k : {"columns", "spacing", "rows", "picture", "card"})
        if (!pattern.contains(k)) throw Broken(std::string("the pattern has no ") + k);
    const float spacing = number(pattern["spacing"], "spacing");
    const json& rows = pattern["rows"];
    if (!rows.is_array() || rows.empty()) throw Broken("rows: expected the rows' heights");
    // The fraction is cut off first, so 0.9 becomes 0 and is refused.
    const int perRow = static_cast<int>(number(pattern["columns"], "columns"));
    if (perRow < 1 || perRow > 12) throw Broken("columns: expected 1 to 12");
    const json& card = pattern["card"];
    if (!card.is_object()) throw Broken("card: expected an object");
    const json none = json::object();
    const json& locked = pattern.contains("whenLocked") ? pattern["whenLocked"] : none;

    const int count = static_cast<int>(trip.levels.size());
    const int rowCount = static_cast<int>(rows.size());
    // Rounded up so that the rows hold every level. With 3 columns and 2 rows, 6 levels keep 3
    // columns at full size; 8 levels need 4, and the scale becomes 0.75.
    const int columns = std::max(perRow, (count + rowCount - 1) / rowCount);
    const float scale = static_cast<float>(perRow) / static_cast<float>(columns);
    json out = json::array();
    for (int i = 0; i < count; ++i) {
        const Level& level = trip.levels[static_cast<size_t>(i)];
        const int n = i + 1, row = i / columns, column = i % columns;
        if (row >= rowCount) break;
        // Centres the columns on x = 0: four of them stand at -1.5, -0.5, 0.5 and 1.5 scaled
        // spacings.
        const float x = (static_cast<float>(column) - static_cast<float>(columns - 1) / 2) * spacing * scale;
        const float y = number(rows[static_cast<size_t>(row)], "rows");
        json c = placed(filled(card, level, n, scenes.sceneIndex(level.scene)), x, y, 1.0f);
        if (scale != 1.0f) c["scale"] = scale;
        json& button = c["uibutton"];
        if (button.is_object()) button["interactable"] = i == 0;  // the first level is always open
        if (i > 0 && locked.is_object()) {
            if (auto ch = locked.find("children"); ch != locked.end())
                for (const json& child : *ch) c["children"].push_back(filled(child, level, n, 0));
            // The card is moved away here, so its extra children have to be added before this. The
            // objects beside it follow it in the list.
            out.push_back(std::move(c));
            if (auto beside = locked.find("beside"); beside != locked.end())
                for (const json& b : *beside) out.push_back(placed(filled(b, level, n, 0), x, y, scale));
        } else {
            out.push_back(std::move(c));
        }
    }
    return out;
}

}  // namespace

bool layLevelCards(json& doc, const Trip& trip, const plat::SceneSource& scenes, std::string& error) {
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) return true;  // the builder says why
    json& objects = doc["objects"];
    // Built apart because one pattern entry becomes many objects. After an error the earlier
    // entries have already been moved out, so the document cannot be used further.
    json laid = json::array();
    for (size_t i = 0; i < objects.size(); ++i) {
        json& o = objects[i];
        if (!o.is_object() || !o.contains("cards")) {
            laid.push_back(std::move(o));
            continue;
        }
        try {
            if (o.size() != 1) throw Broken("the cards' pattern stands alone in its entry");
            for (json& c : cards(o["cards"], trip, scenes)) laid.push_back(std::move(c));
            // Each level's picture, named after its place.
            json& pictures = doc["pictures"];
            for (size_t n = 0; n < trip.levels.size(); ++n)
                pictures["card" + std::to_string(n + 1)] = filled(o["cards"]["picture"], trip.levels[n], static_cast<int>(n + 1), 0);
        } catch (const Broken& b) {
            // The index is the entry's place in the file, as in "objects > [4] > cards: columns:
            // expected 1 to 12".
            error = "objects > [" + std::to_string(i) + "] > cards: " + b.what();
            return false;
        } catch (const json::exception& e) {
            error = "objects > [" + std::to_string(i) + "] > cards: a value could not be read (" + plat::printable(e.what(), 200) + ")";
            return false;
        }
    }
    objects = std::move(laid);
    return true;
}

void layLevelSelection(plat::SceneLibrary& scenes, const Trip& trip) {
    // Nothing is laid out yet: the trip is held by reference and read when the library runs this.
    scenes.setCompletion(std::string(kLevelSelection), [&scenes, &trip](json& doc, std::string& error) {
        return layLevelCards(doc, trip, scenes, error);
    });
}

}  // namespace game
