#pragma once
// Walks a settings-like JSON file of the game (deployment settings, the list of levels),
// naming the place ("ads > bannerIds > [1]") in every complaint.
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/data/json_file.h"
#include "platform/scene/world.h"

namespace game {

// A value as the message shows it: short, and escaped.
inline std::string shown(const nlohmann::json& v) { return plat::printable(v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 40); }

// Walks the file's objects, naming the place ("ads > bannerIds > [1]") in every complaint.
class FileReader {
public:
    struct Bad : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    [[noreturn]] void fail(const std::string& what) const {
        std::string at;
        for (const std::string& p : path_) at += (at.empty() ? "" : " > ") + p;
        throw Bad(at.empty() ? what : at + ": " + what);
    }

    // Each key of the object must be one of `fields`; each reads its value.
    void object(const nlohmann::json& v, const std::map<std::string, std::function<void(const nlohmann::json&)>>& fields) {
        if (!v.is_object()) fail("expected an object of settings");
        for (auto& [key, value] : v.items()) {
            auto it = fields.find(key);
            if (it == fields.end()) {
                std::string known;
                for (auto& [k, f] : fields) known += (known.empty() ? "" : ", ") + k;
                fail(plat::quote(key) + " is not a setting here (" + known + ")");
            }
            path_.push_back(key);
            it->second(value);
            path_.pop_back();
        }
    }
    template <class F>
    void each(const nlohmann::json& v, size_t exactly, F&& f) {
        if (!v.is_array()) fail("expected a list");
        if (exactly && v.size() != exactly) fail("expected a list of " + std::to_string(exactly));
        for (size_t i = 0; i < v.size(); ++i) {
            path_.push_back("[" + std::to_string(i) + "]");
            f(v[i], i);
            path_.pop_back();
        }
    }
    std::string text(const nlohmann::json& v) const {
        if (!v.is_string()) fail("expected a text, not " + shown(v));
        return v.get<std::string>();
    }
    bool flag(const nlohmann::json& v) const {
        if (!v.is_boolean()) fail("expected true or false, not " + shown(v));
        return v.get<bool>();
    }
    double number(const nlohmann::json& v, double lo, double hi) const {
        if (!v.is_number()) fail("expected a number, not " + shown(v));
        double d = v.get<double>();
        if (d < lo || d > hi) {
            std::ostringstream range;
            range << "expected a number from " << lo << " to " << hi;
            fail(range.str());
        }
        return d;
    }
    template <class E>
    E choice(const nlohmann::json& v, const std::vector<std::pair<const char*, E>>& names) const {
        std::string s = text(v), known;
        for (auto& [n, e] : names) {
            if (s == n) return e;
            known += (known.empty() ? "" : ", ") + std::string(n);
        }
        fail(plat::quote(s) + " is none of " + known);
    }

private:
    std::vector<std::string> path_;
};

// Parses `text` (named `file` in messages) and reads it with `read(root)`; false with the
// message naming the file and the place, and `out` left as it was.
template <class T, class Read>
bool readSettingsText(const std::string& text, const std::string& file, T& out, std::string& error, Read&& read) {
    nlohmann::json root;
    plat::JsonFault fault;
    if (!plat::parseJson(text, root, fault)) {
        error = file + ": " + fault.place() + ": " + fault.what;
        return false;
    }
    try {
        out = read(root);
    } catch (const FileReader::Bad& e) {
        error = plat::printable(file + ": " + e.what());
        return false;
    } catch (const nlohmann::json::exception& e) {  // a value of a type the reader did not expect: still the file's fault
        error = file + ": a value could not be read (" + plat::printable(e.what(), 200) + ")";
        return false;
    }
    return true;
}

// The file at `path` through `parse(text, path, out, error)`, or `T{}` when there is none.
template <class T, class Parse>
bool loadSettingsFile(const std::string& path, size_t maxBytes, T& out, std::string& error, Parse&& parse) {
    std::string text;
    switch (plat::readRegularFile(path, maxBytes, text, error)) {
        case plat::FileRead::Ok: return parse(text, path, out, error);
        case plat::FileRead::Missing: out = T{}; return true;
        case plat::FileRead::Failed: return false;
    }
    return false;
}

// What the launch provided to the world, or a default one when it provided none.
template <class T>
const T& providedOrNone(const plat::World& world) {
    static const T none;
    const T* t = world.provided<T>();
    return t ? *t : none;
}

}  // namespace game
