/*
 * Checks how raw locale names and environment variables become language codes, how a gettext
 * catalogue is parsed and searched, and how the chosen language drives the translation calls.
 * moBytes builds catalogues in memory, which go straight to a Catalogue or, through Locales, into
 * a temporary folder. The environment is a map that gEnv points at, so gEnv has to be set before
 * each read. setLanguage changes state that outlives a test, so the last test puts English back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/language.h"
#include "support/temp_dir.h"

namespace {

using plat::Catalogue;

// A .mo file as msgfmt writes it (little-endian, no hash table), from id and translation pairs.
std::string moBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
    auto sorted = entries;
    std::sort(sorted.begin(), sorted.end());
    const uint32_t n = static_cast<uint32_t>(sorted.size());
    // Seven header words take 28 bytes, then each entry has 8 bytes (length, offset) in each of
    // two tables. One entry makes 44 bytes, so its id starts at 44.
    std::string out(28 + 16 * n, '\0');
    // out.data() is fetched anew at each call, because the appends below may move the buffer.
    auto put = [&out](size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
    put(0, 0x950412deu);
    put(8, n);
    put(12, 28);
    put(16, 28 + 8 * n);
    for (int table = 0; table < 2; ++table)
        for (uint32_t i = 0; i < n; ++i) {
            const std::string& s = table == 0 ? sorted[i].first : sorted[i].second;
            // The length leaves out the closing NUL, and the offset is taken before the string is
            // appended. For the pair "Leave the game?" and "Quitter le jeu ?" alone, the id is 15
            // bytes at 44 and the translation 16 bytes at 60, 77 bytes in total.
            put(28 + 8 * n * table + 8 * i, static_cast<uint32_t>(s.size()));
            put(28 + 8 * n * table + 8 * i + 4, static_cast<uint32_t>(out.size()));
            out += s;
            out.push_back('\0');
        }
    return out;
}

// Environment tables for languagesFromEnvironment: one per case.
std::map<std::string, std::string>* gEnv = nullptr;
// An absent name gives null and an empty value gives "". The pointer leads into the map, so it
// holds only while that map lives.
const char* fakeGetenv(const char* name) {
    auto it = gEnv->find(name);
    return it == gEnv->end() ? nullptr : it->second.c_str();
}

TEST(Language, DesktopCodesAreNormalised) {
    const std::pair<const char*, const char*> cases[] = {
        {"fr_FR.UTF-8@euro", "fr_FR"}, {"pt-br", "pt_BR"}, {"DE", "de"}, {"ru_RU.KOI8-R", "ru_RU"},
        {"es_419", "es"}, {"C", ""}, {"C.UTF-8", ""}, {"POSIX", ""}, {"", ""}, {"../../etc", ""}, {"fr/../x", ""},
    };
    for (auto [raw, code] : cases) EXPECT_EQ(plat::normalizedLanguage(raw), code) << raw;
}

TEST(Language, EnvironmentIsReadInGettextsOrder) {
    struct Case {
        std::map<std::string, std::string> env;
        std::vector<std::string> languages;
    };
    // LC_ALL goes before LC_MESSAGES, and that before LANG. LANGUAGE is a list put ahead of the
    // locale's own code, with repeats dropped: "fr:pt_BR:fr" with LANG de_DE gives fr, pt_BR,
    // de_DE.
    const Case cases[] = {
        {{}, {}},
        {{{"LANG", "de_DE.UTF-8"}}, {"de_DE"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "es_ES"}}, {"es_ES"}},
        {{{"LANG", "de_DE"}, {"LC_MESSAGES", "es_ES"}, {"LC_ALL", "ru_RU"}}, {"ru_RU"}},
        {{{"LANG", "de_DE"}, {"LC_ALL", ""}}, {"de_DE"}},  // set but empty: passed by
        {{{"LANGUAGE", "fr:pt_BR:fr"}, {"LANG", "de_DE"}}, {"fr", "pt_BR", "de_DE"}},
        {{{"LANGUAGE", "fr"}}, {"fr"}},                    // no locale at all: LANGUAGE still counts
        {{{"LANGUAGE", "fr"}, {"LC_ALL", "C.UTF-8"}}, {"fr"}},
        {{{"LANG", "C"}}, {}},
    };
    for (const Case& c : cases) {
        auto env = c.env;
        gEnv = &env;
        EXPECT_EQ(plat::languagesFromEnvironment(fakeGetenv), c.languages) << ::testing::PrintToString(c.env);
    }
    gEnv = nullptr;
}

TEST(Language, CodesPackIntoAPreferenceAndBack) {
    for (const char* code : {"en", "fr", "pt_BR", "pt", "ast", "zh_TW"}) {
        const int packed = plat::packLanguage(code);
        EXPECT_GT(packed, 0) << code;
        EXPECT_EQ(plat::unpackLanguage(packed), code);
    }
    EXPECT_NE(plat::packLanguage("pt"), plat::packLanguage("pt_BR"));
    for (const char* bad : {"", "x", "fr_FR.UTF-8", "toolong"}) EXPECT_EQ(plat::packLanguage(bad), 0) << bad;
    // What a hand-edited preference file may hold comes back as no choice, never as a path.
    for (int bad : {0, -1, 1, 31, 1 << 25, 0x7fffffff, (27 << 20)}) EXPECT_EQ(plat::unpackLanguage(bad), "") << bad;
}

TEST(Language, CatalogueFindsTranslationsWithAndWithoutContext) {
    Catalogue c;
    std::string error;
    // The byte 4 divides a context from its id. The plural pair needs explicit lengths (7 + 1 + 9
    // = 17 and 6 + 1 + 8 = 15), or the strings would end at their inner NUL.
    ASSERT_TRUE(c.loadBytes(moBytes({{"", "Content-Type: text/plain; charset=UTF-8\n"},
                                     {"Leave the game?", "Quitter le jeu ?"},
                                     {std::string("switch\x04On"), "Oui"},
                                     {"Untranslated", ""},
                                     {std::string("one bag\0many bags", 17), std::string("un sac\0des sacs", 15)}}),
                            "fr.mo", error))
        << error;
    ASSERT_NE(c.find("", "Leave the game?"), nullptr);
    EXPECT_EQ(*c.find("", "Leave the game?"), "Quitter le jeu ?");
    ASSERT_NE(c.find("switch", "On"), nullptr);
    EXPECT_EQ(*c.find("switch", "On"), "Oui");
    EXPECT_EQ(c.find("", "On"), nullptr);
    EXPECT_EQ(c.find("", "Untranslated"), nullptr);  // an empty translation is none
    EXPECT_EQ(c.find("", ""), nullptr);              // the header is no entry
    ASSERT_NE(c.find("", "one bag"), nullptr);
    EXPECT_EQ(*c.find("", "one bag"), "un sac");
}

TEST(Language, BrokenCataloguesAreRefusedWithTheFile) {
    const std::string good = moBytes({{"Leave the game?", "Quitter le jeu ?"}});
    std::string pastEnd = good;
    pastEnd[28 + 8 + 4] = '\x7f';  // the translation's offset points far past the end
    std::string noNul = good;
    noNul.back() = 'x';
    std::string hugeCount = good;
    // The count's low three bytes become 0xff, so one entry turns into 16777215, whose tables
    // cannot fit in the 77 bytes.
    hugeCount[8] = '\xff', hugeCount[9] = '\xff', hugeCount[10] = '\xff';
    const std::pair<std::string, std::string> cases[] = {
        {"", "too short"},
        {std::string(40, 'x'), "not a gettext catalogue"},
        {pastEnd, "entry 1 runs past its end"},
        {noNul, "entry 1 runs past its end"},
        {hugeCount, "string tables run past its end"},
    };
    for (const auto& [bytes, why] : cases) {
        Catalogue c;
        std::string error;
        EXPECT_FALSE(c.loadBytes(bytes, "po/fr.mo", error));
        EXPECT_NE(error.find("po/fr.mo: "), std::string::npos) << error;
        EXPECT_NE(error.find(why), std::string::npos) << error;
        EXPECT_EQ(c.size(), 0u);
    }
}

// A locale folder laid out as the desktop's, with the catalogues a test gives it.
struct Locales {
    testing_support::TempDir dir{"locale"};
    void add(const std::string& code, const std::string& bytes) {
        const std::string path = plat::cataloguePath(dir.path(), code);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The folders must exist first, since a stream does not create them. The temporary stream
        // closes at the end of the statement, so the bytes are written before anything reads them.
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

TEST(Language, TheChosenLanguageIsMatchedAndShown) {
    Locales l;
    // The literal is split after the escape because E is a hex digit: "\x04English" would read as
    // \x04E, the letter N, and lose the divider.
    l.add("fr", moBytes({{"Leave the game?", "Quitter le jeu ?"}, {std::string("language\x04") + "English", "Français"}}));
    l.add("pt_BR", moBytes({{"Leave the game?", "Sair do jogo?"}}));
    l.add("de", "broken");
    const std::string d = l.dir.path();
    // The broken "de" is listed, so a listing is no proof that a catalogue loads. English is there
    // without a file.
    EXPECT_EQ(plat::availableLanguages(d), (std::vector<std::string>{"de", "en", "fr", "pt_BR"}));

    // A region falls back to its bare language, but pt_PT does not borrow pt_BR. English ends the
    // search, so en_GB wins over a later fr.
    const std::pair<std::vector<std::string>, std::string> matches[] = {
        {{"fr_CA"}, "fr"}, {{"pt_BR"}, "pt_BR"}, {{"pt_PT"}, "en"}, {{"ja", "fr"}, "fr"}, {{"en_GB", "fr"}, "en"}, {{}, "en"},
    };
    for (const auto& [wanted, code] : matches) EXPECT_EQ(plat::matchLanguage(wanted, d), code) << ::testing::PrintToString(wanted);

    std::string error;
    ASSERT_TRUE(plat::setLanguage("fr", d, error));
    EXPECT_EQ(plat::language(), "fr");
    EXPECT_EQ(plat::tr("Leave the game?"), "Quitter le jeu ?");
    EXPECT_EQ(plat::tr("Not in the catalogue"), "Not in the catalogue");
    EXPECT_EQ(plat::trIn("pt_BR", "", "Leave the game?"), "Sair do jogo?");
    EXPECT_EQ(plat::trIn("en", "language", "English"), "English");
    EXPECT_EQ(plat::trIn("fr", "language", "English"), "Français");

    // Taken while French is shown: the failed call below still switches to English, so the
    // generation has to rise.
    const uint64_t before = plat::languageGeneration();
    EXPECT_FALSE(plat::setLanguage("de", d, error));
    EXPECT_NE(error.find("/de/LC_MESSAGES/airport-trip.mo: "), std::string::npos) << error;
    EXPECT_EQ(plat::language(), "en");  // a catalogue that cannot be read shows the English
    EXPECT_EQ(plat::tr("Leave the game?"), "Leave the game?");
    EXPECT_GT(plat::languageGeneration(), before);

    // The choice would otherwise carry over to later tests in this process. English loads without
    // a folder.
    ASSERT_TRUE(plat::setLanguage("en", "", error));
}

}  // namespace
