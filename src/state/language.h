#pragma once
// Which language the game speaks: the parent's choice in the parent corner (kept as
// "language"), else the desktop's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); `--language CODE`
// overrides both for one run. The words themselves: plat::tr (platform/services/language.h).
#include <string>
#include <vector>

#include "platform/services/language.h"
#include "platform/services/prefs.h"

namespace game {

// The preference: a packed language code (plat::packLanguage), 0 or missing: the desktop's.
constexpr const char* kLanguagePref = "language";

// The language to show: `forced` when given, else the stored choice, else the desktop's
// languages in their order; the first of these with a catalogue in `localeDir` ("pt_BR" falls
// back to "pt"), else "en". `getenv` reads the environment (the process's own by default).
std::string chosenLanguage(const std::string& forced, const plat::Prefs& prefs, const std::string& localeDir,
                           const char* (*getenv)(const char*) = nullptr);

// The parent's choice ("" for the desktop's).
std::string storedLanguage(const plat::Prefs& prefs);
bool storeLanguage(plat::Prefs& prefs, const std::string& code);

}  // namespace game
