/*
 * Turns desktop locale names into short codes, reads gettext .mo files into hash maps and looks
 * texts up in them, falling back to the text asked for. One State holds the chosen code, folder
 * and catalogue: setLanguage() replaces them, tr() reads them, and trIn() also fills a cache of
 * other languages there. At start-up the calls chain naturally: languagesFromEnvironment() gives
 * the wanted codes, matchLanguage() picks one, setLanguage() loads it. Until setLanguage() has run
 * the folder is empty, so every lookup returns its msgid.
 */
#include "platform/services/language.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace plat {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// std::getenv returns char*, so its address does not convert to the pointer type
// languagesFromEnvironment() takes.
const char* processGetenv(const char* name) { return std::getenv(name); }

constexpr size_t kMaxCatalogueBytes = 4u << 20;

struct State {
    std::string code = "en";
    std::string dir;
    Catalogue catalogue;
    uint64_t generation = 0;
    // An empty catalogue is kept too, so a language without a file is looked for once, until
    // setLanguage() clears the map.
    std::map<std::string, std::unique_ptr<Catalogue>> others;  // trIn's, by code
};

State& state() {
    static State s;
    return s;
}

// Byte 4 is the separator gettext itself puts between context and msgid in a .mo file, so a key
// built here equals the id that loadBytes() stored.
std::string key(std::string_view context, std::string_view msgid) {
    std::string k;
    if (!context.empty()) {
        k.reserve(context.size() + 1 + msgid.size());
        k.append(context);
        k.push_back('\x04');
    }
    k.append(msgid);
    return k;
}

bool readFile(const std::string& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    out = std::move(s).str();
    if (out.size() > kMaxCatalogueBytes) {
        error = path + ": larger than a catalogue can be (" + std::to_string(out.size()) + " bytes)";
        out.clear();
        return false;
    }
    return true;
}

// "fr" of "fr_FR", or empty when the code has no region.
std::string languageOnly(const std::string& code) {
    const size_t u = code.find('_');
    return u == std::string::npos ? std::string() : code.substr(0, u);
}

// An empty dir must be refused first, or the path would start at the filesystem root. With ec, a
// missing or unreadable path counts as no catalogue instead of throwing.
bool hasCatalogue(const std::string& dir, const std::string& code) {
    std::error_code ec;
    return !dir.empty() && std::filesystem::is_regular_file(cataloguePath(dir, code), ec);
}

}  // namespace

std::string normalizedLanguage(std::string_view raw) {
    // find() gives npos, the largest size_t, for a missing mark, so min() picks the earlier mark
    // present and substr() keeps everything when there is none.
    raw = raw.substr(0, std::min(raw.find('.'), raw.find('@')));
    const size_t sep = std::min(raw.find('_'), raw.find('-'));
    const std::string_view lang = raw.substr(0, sep);
    const std::string_view region = sep == std::string_view::npos ? std::string_view() : raw.substr(sep + 1);
    if (lang.size() < 2 || lang.size() > 3 || !std::all_of(lang.begin(), lang.end(), isAlpha)) return {};
    std::string code;
    for (char c : lang) code.push_back(lower(c));
    // A region that is not two letters is dropped and the language kept: "es-419" gives "es".
    if (region.size() == 2 && isAlpha(region[0]) && isAlpha(region[1])) {
        code.push_back('_');
        code.push_back(upper(region[0]));
        code.push_back(upper(region[1]));
    }
    return code;
}

std::vector<std::string> languagesFromEnvironment(const char* (*getenv)(const char*)) {
    if (!getenv) getenv = processGetenv;
    std::vector<std::string> out;
    auto add = [&out](std::string_view raw) {
        std::string code = normalizedLanguage(raw);
        // A repeated code keeps its first, most preferred place.
        if (!code.empty() && std::find(out.begin(), out.end(), code) == out.end()) out.push_back(std::move(code));
    };
    // LANGUAGE, a list, comes first (gettext passes it by under the plain "C" locale; the
    // game does not, so LANGUAGE=fr alone is enough), then the first locale variable set.
    if (const char* list = getenv("LANGUAGE"); list && *list) {
        std::string_view rest = list;
        while (!rest.empty()) {
            // The last piece has no colon, which empties rest and ends the loop. An empty piece,
            // as in "fr::de", is dropped by add().
            const size_t colon = rest.find(':');
            add(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    // The first variable that is not empty wins even when it names no language: LC_ALL=C hides
    // LANG=fr_FR.
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = getenv(name); v && *v) {
            locale = v;
            break;
        }
    add(locale);
    return out;
}

// Five bits a letter, a = 1 and 0 for none: three language letters, then two region letters, 25
// bits in all. "fr" is 6 and 18, so 6 << 20 | 18 << 15 = 6881280. Only a code already in normal
// form packs; "FR" gives 0.
int packLanguage(std::string_view code) {
    const std::string c = normalizedLanguage(code);
    if (c.empty() || c != code) return 0;
    const size_t u = c.find('_');
    const std::string_view lang = std::string_view(c).substr(0, u);
    int v = 0;
    for (size_t i = 0; i < 3; ++i) v = v << 5 | (i < lang.size() ? lang[i] - 'a' + 1 : 0);
    for (size_t i = 0; i < 2; ++i) v = v << 5 | (u != std::string::npos ? c[u + 1 + i] - 'A' + 1 : 0);
    return v;
}

std::string unpackLanguage(int packed) {
    if (packed <= 0 || packed >= (1 << 25)) return {};
    std::string code;
    for (int i = 0; i < 3; ++i) {
        const int l = packed >> (20 - 5 * i) & 31;
        // Five bits can hold up to 31, but letters end at 26.
        if (l > 26) return {};
        if (l) code.push_back(static_cast<char>('a' + l - 1));
    }
    const int r0 = packed >> 5 & 31, r1 = packed & 31;
    if (r0 > 26 || r1 > 26 || (r0 == 0) != (r1 == 0)) return {};
    if (r0) {
        code.push_back('_');
        code.push_back(static_cast<char>('A' + r0 - 1));
        code.push_back(static_cast<char>('A' + r1 - 1));
    }
    // Packing again catches a gap between letters: fields 6, 0, 18 also spell "fr", but that packs
    // to 6, 18, 0, so the number is refused.
    return normalizedLanguage(code) == code && packLanguage(code) == packed ? code : std::string();
}

bool Catalogue::load(const std::string& path, std::string& error) {
    entries_.clear();
    std::string bytes;
    if (!readFile(path, bytes, error)) return false;
    return loadBytes(bytes, path, error);
}

bool Catalogue::loadBytes(std::string_view bytes, const std::string& file, std::string& error) {
    entries_.clear();
    auto fail = [&](const std::string& what) {
        entries_.clear();
        error = file + ": " + what;
        return false;
    };
    // The five 32-bit words read below: magic, revision, entry count and the offsets of the two
    // string tables.
    if (bytes.size() < 20) return fail("too short for a catalogue (" + std::to_string(bytes.size()) + " bytes)");
    // memcpy, because the bytes need not be aligned for a uint32_t.
    auto raw = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    const uint32_t magic = raw(0);
    bool swap;
    // The magic number read backwards means the file was written in the other byte order, so
    // word() must swap each number.
    if (magic == 0x950412deu) swap = false;
    else if (magic == 0xde120495u) swap = true;
    else return fail("not a gettext catalogue (.mo)");
    auto word = [&](size_t at) {
        uint32_t v = raw(at);
        if (swap) v = (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
        return v;
    };
    if ((word(4) >> 16) > 1) return fail("a catalogue of revision " + std::to_string(word(4) >> 16) + " is not known");
    // Held in 64 bits so that the sums and products of 32-bit file values below cannot wrap round
    // and pass a bounds check.
    const uint64_t n = word(8), originals = word(12), translations = word(16);
    auto tableFits = [&](uint64_t at) { return at % 4 == 0 && at + n * 8 <= bytes.size(); };
    if (!tableFits(originals) || !tableFits(translations)) return fail("its string tables run past its end");
    // A table row is a length and an offset, 4 bytes each. The length leaves out the closing NUL,
    // hence the + 1.
    auto string = [&](uint64_t table, uint64_t i, std::string_view& out) {
        const uint64_t len = word(table + i * 8), at = word(table + i * 8 + 4);
        if (at + len + 1 > bytes.size() || bytes[at + len] != '\0') return false;
        out = bytes.substr(at, len);
        return true;
    };
    // tableFits() has already bounded n by the file's size, so a false count cannot ask for a huge
    // reserve.
    entries_.reserve(n);
    for (uint64_t i = 0; i < n; ++i) {
        std::string_view id, text;
        if (!string(originals, i, id) || !string(translations, i, text))
            return fail("entry " + std::to_string(i + 1) + " runs past its end");
        if (id.empty()) continue;  // the header
        // A plural entry: "one\0many" for the id and the forms; the game uses the first.
        id = id.substr(0, id.find('\0'));
        text = text.substr(0, text.find('\0'));
        // An untranslated entry is left out, so find() returns null and tr() shows the msgid. Of
        // duplicate ids, emplace keeps the first.
        if (!text.empty()) entries_.emplace(id, text);
    }
    return true;
}

// The pointer lasts until the catalogue is loaded again or destroyed; tr() and trIn() return
// copies.
const std::string* Catalogue::find(std::string_view context, std::string_view msgid) const {
    auto it = entries_.find(key(context, msgid));
    return it == entries_.end() ? nullptr : &it->second;
}

std::string cataloguePath(const std::string& localeDir, const std::string& code) {
    return localeDir + "/" + code + "/LC_MESSAGES/" + kTextDomain + ".mo";
}

std::vector<std::string> availableLanguages(const std::string& localeDir) {
    std::vector<std::string> out{"en"};
    std::error_code ec;
    if (!localeDir.empty())
        for (const auto& entry : std::filesystem::directory_iterator(localeDir, ec)) {
            const std::string name = entry.path().filename().string();
            // A folder name must be its own normal form, since it is used as the code: "fr"
            // passes, "fr_FR.UTF-8" does not. "en" is already in the list.
            if (normalizedLanguage(name) == name && name != "en" && hasCatalogue(localeDir, name)) out.push_back(name);
        }
    std::sort(out.begin(), out.end());
    return out;
}

std::string matchLanguage(const std::vector<std::string>& wanted, const std::string& localeDir) {
    for (const std::string& raw : wanted) {
        const std::string code = normalizedLanguage(raw);
        if (code.empty()) continue;
        // English needs no file, so it ends the search: for "en_GB", "fr" the answer is "en" even
        // when French has a catalogue.
        if (code == "en" || languageOnly(code) == "en") return "en";
        if (hasCatalogue(localeDir, code)) return code;
        if (const std::string lang = languageOnly(code); !lang.empty() && hasCatalogue(localeDir, lang)) return lang;
    }
    return "en";
}

bool setLanguage(const std::string& code, const std::string& dir, std::string& error) {
    State& s = state();
    // Counted before anything can fail, because a failed load also changes the words shown.
    ++s.generation;
    s.dir = dir;
    s.others.clear();
    s.catalogue = Catalogue();
    const std::string c = normalizedLanguage(code);
    s.code = c.empty() ? "en" : c;
    // Without a catalogue the code stays as chosen, so language() can say "de" while tr() returns
    // the English.
    if (s.code == "en" || !hasCatalogue(dir, s.code)) return true;
    if (s.catalogue.load(cataloguePath(dir, s.code), error)) return true;
    // load() has left the catalogue empty, so only the code needs putting back.
    s.code = "en";
    return false;
}

const std::string& language() { return state().code; }
const std::string& localeDir() { return state().dir; }
uint64_t languageGeneration() { return state().generation; }

std::string tr(std::string_view msgid) { return tr({}, msgid); }

std::string tr(std::string_view context, std::string_view msgid) {
    const std::string* t = state().catalogue.find(context, msgid);
    return t ? *t : std::string(msgid);
}

std::string trIn(const std::string& code, std::string_view context, std::string_view msgid) {
    State& s = state();
    if (code == s.code) return tr(context, msgid);
    // A null slot means this code has not been tried since the last setLanguage().
    auto& slot = s.others[code];
    if (!slot) {
        slot = std::make_unique<Catalogue>();
        // A catalogue that fails to load is left empty, so its reason is dropped and the msgid is
        // shown.
        std::string ignored;
        if (code != "en" && hasCatalogue(s.dir, code)) slot->load(cataloguePath(s.dir, code), ignored);
    }
    const std::string* t = slot->find(context, msgid);
    return t ? *t : std::string(msgid);
}

}  // namespace plat
