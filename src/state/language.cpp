/*
 * Stores the chosen language as one packed integer, with 0 for no choice, and picks the language
 * to show.
 */
#include "state/language.h"

namespace game {

std::string storedLanguage(const plat::Prefs& prefs) { return plat::unpackLanguage(prefs.getInt(kLanguagePref, 0)); }

bool storeLanguage(plat::Prefs& prefs, const std::string& code) {
    return prefs.setInt(kLanguagePref, code.empty() ? 0 : plat::packLanguage(code));
}

std::string chosenLanguage(const std::string& forced, const plat::Prefs& prefs, const std::string& localeDir,
                           const char* (*getenv)(const char*)) {
    // A forced code is matched alone: if it has no catalogue, the stored choice and the
    // environment are still not consulted.
    if (!forced.empty()) return plat::matchLanguage({forced}, localeDir);
    if (std::string stored = storedLanguage(prefs); !stored.empty()) return plat::matchLanguage({stored}, localeDir);
    return plat::matchLanguage(plat::languagesFromEnvironment(getenv), localeDir);
}

}  // namespace game
