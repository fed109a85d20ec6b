#pragma once
// The words the game shows, in the family's language.
//
// Every shown text goes through tr(): tr("Leave the game?") is the words of the chosen
// language, or the English itself when the language has no catalogue or no entry for it.
// A short word that means two things in English takes a context: tr("toggle", "On").
// Catalogues are gettext .mo files, one per language, in a locale folder laid out as the
// desktop's (DIR/fr/LC_MESSAGES/airport-trip.mo); a translator adds a language with one .po.
//
// The game reads them itself (a small .mo reader, not libc's gettext): the parent corner
// switches the language while the game runs, libc's lookup would follow the process's locale
// and ignore LANGUAGE under the "C" locale, and a device without libc gettext reads them the
// same way.
//
// The language is one for the whole game and is set and read on the main thread only; a
// worker that needs words (a voice rendering them) is handed them as strings.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat {

constexpr const char* kTextDomain = "airport-trip";

// A language code as the catalogues name it: "fr", "pt_BR". Takes what a desktop gives
// ("fr_FR.UTF-8@euro", "pt-br") and keeps the language (lower case) and region (upper case):
// "fr_FR", "pt_BR". Empty for "C", "POSIX" or anything that is not a language code.
std::string normalizedLanguage(std::string_view raw);

// The desktop's languages, in the order gettext looks at them: LANGUAGE (a list, "fr:de"),
// else LC_ALL, else LC_MESSAGES, else LANG; each normalised, "C" and empties left out.
// `getenv` is the environment to read (the process's own by default).
std::vector<std::string> languagesFromEnvironment(const char* (*getenv)(const char*) = nullptr);

// A stored preference holds an integer: a code packs into one ("fr" and "pt_BR" differ, 0 is
// none) and back. 0 for a code that does not pack.
int packLanguage(std::string_view code);
std::string unpackLanguage(int packed);

// One language's catalogue, read from a .mo file.
class Catalogue {
public:
    // False with the reason (naming the file and what is wrong); the catalogue is then empty.
    bool load(const std::string& path, std::string& error);
    bool loadBytes(std::string_view bytes, const std::string& file, std::string& error);
    // The translation, or null when the catalogue has none (or an empty one).
    const std::string* find(std::string_view context, std::string_view msgid) const;
    size_t size() const { return entries_.size(); }

private:
    std::unordered_map<std::string, std::string> entries_;  // key: "context\x04msgid" or "msgid"
};

// The path of a language's catalogue in a locale folder.
std::string cataloguePath(const std::string& localeDir, const std::string& code);
// The languages with a catalogue in the folder, sorted, and "en" (the game's own words).
std::vector<std::string> availableLanguages(const std::string& localeDir);

// The first of `wanted` that the folder has a catalogue for, trying "pt_BR" and then "pt";
// "en" (the words as written) when none has.
std::string matchLanguage(const std::vector<std::string>& wanted, const std::string& localeDir);

// Chooses the language: reads its catalogue from the folder and makes it the one tr() uses.
// A language without a catalogue (or "en") shows the English words. False with the reason
// when the catalogue could not be read; English is then shown.
bool setLanguage(const std::string& code, const std::string& localeDir, std::string& error);
// The chosen language's code ("en" until one is chosen) and the folder it came from.
const std::string& language();
const std::string& localeDir();
// How many times the language has been set: what drew words can tell they are stale.
uint64_t languageGeneration();

// The words of the chosen language.
std::string tr(std::string_view msgid);
std::string tr(std::string_view context, std::string_view msgid);
// Another language's words, read from its catalogue in the chosen folder (the parent
// corner names each language in its own words). The English when it has none.
std::string trIn(const std::string& code, std::string_view context, std::string_view msgid);

// Marks a text for the catalogues without translating it (a table of texts looked up later
// with tr(text) or, with the context, tr(context, text)).
#define AT_N_(text) text
#define AT_NC_(context, text) text

}  // namespace plat
