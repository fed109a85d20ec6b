#pragma once
// The objects a component finds by name while it plays, declared once beside its steps so a
// scene file that lacks one fails when it loads instead of warning when the step runs.
// A name with a counter is a prefix and a range ("item", 1 to 4: "item1" ... "item4"), with
// a suffix when the number sits inside the name ("item", 1 to 4, "a": "item1a" ...); an
// optional name is one the component copes without (a keeper of an earlier scene, a piece
// only some scenes have) and is listed so the reader sees the whole cast.
#include <initializer_list>
#include <string>
#include <vector>

namespace plat {

struct CastName {
    std::string name;    // the whole name, or the prefix of a counted one
    int from = 0, to = -1;  // a counted name when from <= to
    std::string suffix;  // after the number of a counted one
    bool optional = false;

    CastName(const char* n) : name(n) {}  // NOLINT: a plain name reads as itself in a cast list
    CastName(std::string n, int first, int last, std::string after = {})
        : name(std::move(n)), from(first), to(last), suffix(std::move(after)) {}

    bool counted() const { return from <= to; }
    // Every name this entry stands for.
    std::vector<std::string> names() const {
        if (!counted()) return {name};
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i) out.push_back(name + std::to_string(i) + suffix);
        return out;
    }
};

struct Cast {
    std::vector<CastName> names;
    Cast() = default;
    Cast(std::initializer_list<CastName> n) : names(n) {}
};

// "item" and 1..4 stand for "item1" to "item4"; with "a" for "item1a" to "item4a".
inline CastName counted(std::string prefix, int first, int last, std::string suffix = {}) {
    return {std::move(prefix), first, last, std::move(suffix)};
}
// A name the component looks for but copes without.
inline CastName optional(CastName n) {
    n.optional = true;
    return n;
}

}  // namespace plat
