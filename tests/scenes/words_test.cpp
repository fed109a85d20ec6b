// The game's words in every language it has: each screen drawn in each language with no text
// running past its box (measured with the game's own fonts), the grown-up gate asking in the
// language's number words, and the language taken from the desktop, the parent's choice and
// --language.
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "interaction/grown_up_gate.h"
#include "platform/backend/sdl/fonts.h"
#include "platform/scene/world.h"
#include "platform/services/language.h"
#include "platform/view/sprite.h"
#include "platform/view/ui.h"
#include "state/language.h"
#include "support/grown_up.h"
#include "support/player.h"

using testing_support::PlayOptions;
using testing_support::Session;

namespace {

// These tests play the game in scripted sessions and read back what it shows in each language. For
// the fit test, the drawn pictures are flattened into leaves in drawing order, each text is
// measured with the game's fonts, and its width is held against the box found beneath it. The
// others compare whole sentences, look up the template's entries in the catalogues, or start
// sessions one after another on a shared data directory to see which language wins. The list of
// languages is read from the catalogue directory once and kept for the whole run.
const std::vector<std::string>& languages() {
    static const std::vector<std::string> all = plat::availableLanguages(AT_LOCALE_DIR);
    return all;
}

// Text widths as the window draws them: the game's fonts at 100 pixels a unit.
class Measure {
public:
    // SDL_ttf is started only if nothing has started it yet. A failure is kept as text instead of
    // thrown, so a test has to check error() before it trusts a width.
    Measure() {
        if (TTF_WasInit() == 0 && TTF_Init() != 0) error_ = TTF_GetError();
        if (error_.empty()) fonts_.open("", "", error_);
    }
    const std::string& error() const { return error_; }
    // The text is rendered at 100 pixels a unit and the image's width divided back: at height 0.5
    // it is drawn 50 pixels high, and an image 240 pixels wide counts as 2.4 units. Results are
    // cached by text and height, since the same words come up on many screens.
    float width(const std::string& text, float height) {
        auto key = std::make_pair(text, height);
        if (auto it = cache_.find(key); it != cache_.end()) return it->second;
        std::string why;
        const plat::sdl::Image img = fonts_.renderText(text, height * kPx, {1, 1, 1, 1}, 0, {}, why);
        return cache_[key] = static_cast<float>(img.w) / kPx;
    }
    const std::string& fontFor(const std::string& text) { return fonts_.fontPathFor(text); }

private:
    static constexpr float kPx = 100;
    plat::sdl::Fonts fonts_;
    std::string error_;
    std::map<std::pair<std::string, float>, float> cache_;
};

// One instance serves the whole run, so the fonts are opened once, at the first call, and the
// cache carries over between screens.
Measure& measure() {
    static Measure m;
    return m;
}

// A drawn picture taken apart: every shape and text with its place and size in the world.
struct Leaf {
    // Borrowed from the picture tree, so a leaf must not outlive the pictures it was flattened
    // from.
    const plat::Picture* picture;
    plat::Vec2 at;
    plat::Vec2 scale;
    float rotation;
    float alpha;
};

// Walks the tree depth first and appends leaves in the order of the parts. That order is the
// drawing order overruns() depends on, so it must not be sorted or changed.
void flatten(const plat::Picture& p, plat::Vec2 at, plat::Vec2 scale, float rotation, float alpha, std::vector<Leaf>& out) {
    if (p.kind != plat::PictureKind::Group) {
        // Opacity is the value handed down times the leaf's own; the colour of a group on the way
        // is not multiplied in.
        out.push_back({&p, at, scale, rotation, alpha * p.color.a});
        return;
    }
    const float r = rotation * 3.14159265f / 180.0f;
    for (const plat::PicturePart& part : p.parts) {
        if (!part.picture) continue;
        const plat::Vec2 off{part.at.x * scale.x, part.at.y * scale.y};
        // The offset is scaled first and then turned by the parent's rotation. With the parent at
        // (1, 0), scale 2 and a turn of 90 degrees, a part at (1, 0) gets the offset (2, 0) and
        // lands at (1, 2).
        const plat::Vec2 placed{at.x + off.x * std::cos(r) - off.y * std::sin(r), at.y + off.x * std::sin(r) + off.y * std::cos(r)};
        flatten(*part.picture, placed, {scale.x * part.scale.x, scale.y * part.scale.y}, rotation + part.rotation, alpha, out);
    }
}

bool isBox(const plat::Picture& p) {
    using K = plat::PictureKind;
    // Only these filled shapes count as something a text can sit on. A backdrop is left out, as it
    // lies behind the whole scene and bounds no text.
    return !p.backdrop && (p.kind == K::Rect || p.kind == K::RoundRect || p.kind == K::Ellipse || p.kind == K::Gradient);
}

// Each text of `leaves` (in drawing order) against the box it sits on: the last shape drawn
// before it under its centre, smaller than the screen; with none, the design box. Returns
// what runs past, one line each.
std::vector<std::string> overruns(const std::vector<Leaf>& leaves, const std::string& where) {
    std::vector<std::string> out;
    for (size_t i = 0; i < leaves.size(); ++i) {
        const Leaf& t = leaves[i];
        // Empty and nearly invisible texts cannot be seen to overrun, so they are passed over.
        if (t.picture->kind != plat::PictureKind::Text || t.picture->text.empty() || t.alpha < 0.05f) continue;
        // The check compares left and right edges only, which means nothing for a tilted text. A
        // full turn of 360 counts as upright, while 15 degrees is skipped.
        if (std::fmod(std::fabs(t.rotation), 360.0f) > 1) continue;
        // A text given a width is drawn smaller to fit it.
        float wide = measure().width(t.picture->text, t.picture->h);
        if (t.picture->w > 0) wide = std::min(wide, t.picture->w);
        // A mirrored picture has a negative scale, hence the absolute value. A text 2 units wide
        // at scale 1.5 reaches 1.5 to each side of its centre.
        const float half = wide * std::fabs(t.scale.x) / 2;
        // The fallback when no box is found: 16:9 at a half height of 3, so about 5.33 units to
        // each side of the middle.
        float left = -16.0f / 9 * 3, right = 16.0f / 9 * 3;
        std::string box = "the design box";
        // Goes from the leaf just before the text down to the first one. Testing before the
        // decrement keeps the unsigned index from wrapping below zero.
        for (size_t j = i; j-- > 0;) {
            const Leaf& b = leaves[j];
            if (!isBox(*b.picture) || b.alpha < 0.05f || std::fmod(std::fabs(b.rotation), 360.0f) > 1) continue;
            const float bw = b.picture->w * std::fabs(b.scale.x) / 2, bh = b.picture->h * std::fabs(b.scale.y) / 2;
            // Without this limit a full-screen shade would be taken for the text's box, and the
            // real limits would go unchecked. A shape 13 units wide is passed over and the search
            // goes on beneath it.
            if (bw * 2 > 12 || bh * 2 > 6.5f) continue;  // a shade or a wall
            // Only the text's centre has to lie within the shape, since a text that runs past its
            // box still has its centre there.
            if (std::fabs(t.at.x - b.at.x) > bw || std::fabs(t.at.y - b.at.y) > bh) continue;
            left = b.at.x - bw;
            right = b.at.x + bw;
            box = b.picture->name.empty() ? "its box" : "\"" + b.picture->name + "\"";
            break;
        }
        // The text must stay this far inside both edges: in a box from -1 to 1, a centred text may
        // be at most 1.94 wide.
        const float margin = 0.03f;
        if (t.at.x - half < left + margin || t.at.x + half > right - margin) {
            std::ostringstream s;
            s.precision(3);
            s << where << ": \"" << t.picture->text << "\" is " << 2 * half << " wide at x " << t.at.x << ", past " << box
              << " from " << left << " to " << right;
            out.push_back(s.str());
        }
    }
    return out;
}

// What the screen draws now, and every picture its objects may show (hidden frames too: the
// ticket desk's prompts, the notice of no ad), each on its own.
std::vector<std::string> screenOverruns(Session& s, const std::string& where) {
    std::vector<plat::Drawn> drawn;
    s.world().collectDrawn(drawn);
    std::vector<Leaf> leaves;
    for (const plat::Drawn& d : drawn)
        if (d.item.picture)
            flatten(*d.item.picture, {d.item.position.x, d.item.position.y}, d.item.scale, d.item.rotation, d.item.tint.a, leaves);
    // The leaves of all objects are checked as one list, so a text can find its box even when
    // another object draws it.
    std::vector<std::string> out = overruns(leaves, where);

    // Several objects or frames may share one picture; it is checked and reported once.
    std::set<const plat::Picture*> seen;
    auto alone = [&](const plat::PicturePtr& p) {
        // A lone shape or text has no box of its own to compare with, so only groups are examined
        // here.
        if (!p || p->kind != plat::PictureKind::Group || !seen.insert(p.get()).second) return;
        std::vector<Leaf> parts;
        // Laid out at the origin at its natural size, so without a box the design box is centred
        // on the picture itself.
        flatten(*p, {0, 0}, {1, 1}, 0, 1, parts);
        for (std::string& line : overruns(parts, where + ", picture \"" + p->name + "\"")) out.push_back(std::move(line));
    };
    s.world().forEachObject([&](const plat::GameObject& o) {
        if (auto* sr = o.getComponent<plat::SpriteRenderer>())
            for (const auto& f : sr->frames) alone(f.second);
        if (auto* img = o.getComponent<plat::UIImage>()) alone(img->picture);
    });
    return out;
}

// Returns an empty string on success, otherwise a phrase for the failure message. The gate's
// answer comes back as script lines, which are then run to pass it.
std::string openCorner(Session& s) {
    if (s.run("tap-object ParentCornerBtn\nwait 0.2\n") != 0) return "the button";
    const std::string answer = testing_support::gateAnswer(s);
    if (answer.empty()) return "the gate's words were not understood";
    return s.run(answer + "wait 0.2\n") == 0 && s.world().find("ParentCorner") ? "" : "the gate let nothing through";
}

// The ticket desk up to the keyboard's first prompt.
std::string ticketDesk() {
    std::ifstream in(std::string(AT_TESTS_DIR) + "/scenes/ticketing_playthrough.script");
    std::string line, script;
    // Drops everything up to and including the first wait-scene line. The next loop keeps the
    // lines after it and stops before the first tap on an object whose name starts with E.
    while (std::getline(in, line) && line.rfind("wait-scene", 0) != 0) {
    }
    while (std::getline(in, line) && line.rfind("tap-object E", 0) != 0) script += line + "\n";
    return script + "wait 0.5\n";
}

struct Screen {
    const char* name;
    int scene;
    const char* ads;
    std::string script;
    bool corner = false;  // opens the parent corner after the script
};

TEST(Words, EveryScreenFitsItsTextsInEveryLanguage) {
    ASSERT_EQ(measure().error(), "");
    // With no catalogues found the loops below would hardly run, and the test would pass having
    // checked little.
    ASSERT_GE(languages().size(), 6u) << "the catalogues were not built into " << AT_LOCALE_DIR;
    const std::vector<Screen> screens = {
        {"the menu", 0, "house", "wait 3\n"},
        {"the privacy card", 0, "", "wait 0.5\ntap-object PrivacyPolicies\nwait 1\n"},
        {"leaving the game", 0, "", "wait 0.5\nkey back\nwait 1.5\n"},
        {"the grown-up gate", 0, "", "wait 0.5\ntap-object ParentCornerBtn\nwait 0.3\n"},
        {"the parent corner", 0, "", "wait 0.5\n", true},
        {"level selection", 1, "house", "wait 2\n"},
        {"the loading screen", 2, "house", "wait 2.5\n"},
        {"back to the map", 3, "", "wait 1\nkey back\nwait 1\n"},
        {"the ticket desk", 5, "", ticketDesk()},
        {"the final scene", 13, "", "wait 3\n"},
    };
    // Overruns are gathered over all languages and screens and reported together, so one run shows
    // the full list.
    std::vector<std::string> faults;
    for (const std::string& lang : languages())
        for (const Screen& screen : screens) {
            // A new session for each pair, so that nothing done on one screen or in one language
            // carries over to the next.
            Session s(PlayOptions{.scene = screen.scene, .ads = screen.ads, .language = lang});
            ASSERT_TRUE(s.started()) << s.startError();
            ASSERT_EQ(s.run(screen.script), 0) << lang << ", " << screen.name << ": " << s.err();
            if (screen.corner) {
                ASSERT_EQ(openCorner(s), "") << lang;
                for (std::string& f : screenOverruns(s, lang + ", " + screen.name)) faults.push_back(std::move(f));
                // The corner is checked as it opens, and then, by the common check below, once
                // more after its reset button is tapped.
                ASSERT_EQ(s.run("tap-object CornerReset\nwait 0.3\n"), 0) << s.err();
            }
            for (std::string& f : screenOverruns(s, lang + ", " + screen.name)) faults.push_back(std::move(f));
        }
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts run past their boxes:\n" << all;
}

// The gate's sentence and number words are each language's own.
TEST(Words, TheGateAsksInEachLanguagesNumberWords) {
    const std::map<std::string, std::string> asked = {
        {"en", "Tap seven, two, five"},          {"es", "Toque siete, dos, cinco"},       {"fr", "Touchez sept, deux, cinq"},
        {"de", "Tippen Sie sieben, zwei, fünf"}, {"pt_BR", "Toque sete, dois, cinco"},    {"ru", "Нажмите семь, два, пять"},
    };
    for (const std::string& lang : languages()) {
        std::string error;
        ASSERT_TRUE(plat::setLanguage(lang, AT_LOCALE_DIR, error)) << error;
        // A language added without a row here fails with its name, before at() could throw.
        ASSERT_TRUE(asked.count(lang)) << lang << " has no row here";
        EXPECT_EQ(game::gateInstruction({7, 2, 5}), asked.at(lang));
        // Every digit has a word of its own: none is asked for twice over.
        std::set<std::string> words;
        // Three digits in a row, going round from 9 to 1: 8 asks for 8, 9, 1 and 9 asks for 9, 1,
        // 2.
        for (int d = 1; d <= 9; ++d) words.insert(game::gateInstruction({d, d % 9 + 1, (d + 1) % 9 + 1}));
        EXPECT_EQ(words.size(), 9u) << lang;
    }
    std::string error;
    // The language set here outlasts the test, so English is put back for whatever runs next in
    // the process.
    plat::setLanguage("en", AT_LOCALE_DIR, error);
}

// Every word of the template (po/airport-trip.pot) has its translation in every catalogue.
TEST(Words, EveryCatalogueTranslatesEveryWord) {
    std::ifstream in(std::string(AT_TESTS_DIR) + "/../po/airport-trip.pot");
    ASSERT_TRUE(in) << "no po/airport-trip.pot";
    std::vector<std::pair<std::string, std::string>> wanted;
    std::string line, context;
    // Takes the text between the first quote after `from` and the next unescaped one. An escaped
    // quote is kept as a plain quote and does not end the text.
    auto unquote = [](const std::string& s, size_t from) {
        std::string out;
        for (size_t i = s.find('"', from) + 1; i < s.size() && s[i] != '"'; ++i) out += s[i] == '\\' ? s[++i] : s[i];
        return out;
    };
    while (std::getline(in, line)) {
        if (line.rfind("msgctxt ", 0) == 0) context = unquote(line, 7);
        if (line.rfind("msgid ", 0) == 0) {
            // The template's header has an empty msgid and is no word to translate.
            if (std::string id = unquote(line, 5); !id.empty()) wanted.emplace_back(context, id);
            // A context belongs to one entry only; left standing, it would be attached to the next
            // entry that has none.
            context.clear();
        }
    }
    // Guards against a template that was read but gave few or no entries, for which the loop below
    // would prove little.
    ASSERT_GT(wanted.size(), 40u);
    for (const std::string& lang : languages()) {
        plat::Catalogue c;
        std::string error;
        ASSERT_TRUE(c.load(plat::cataloguePath(AT_LOCALE_DIR, lang), error)) << error;
        for (const auto& [ctx, id] : wanted) EXPECT_NE(c.find(ctx, id), nullptr) << lang << " lacks \"" << id << "\" (" << ctx << ")";
    }
}

// The leave question serves as the sign of which language a session speaks.
std::string leaveWords(Session& s) {
    if (s.run("print PopText\n") != 0) return "(no PopText)";
    return s.lastPrint().value("frame", "");
}

// The desktop's language, over it the parent's choice, over both --language for one run.
TEST(Words, TheLanguageComesFromTheDesktopTheChoiceAndTheCommandLine) {
    // Puts LANGUAGE back when the test ends, also when it ends early. The flag tells a variable
    // that was unset from one that was empty.
    struct Env {
        std::string saved;
        bool had;
        Env() : had(std::getenv("LANGUAGE") != nullptr) { saved = had ? std::getenv("LANGUAGE") : ""; }
        ~Env() { had ? setenv("LANGUAGE", saved.c_str(), 1) : unsetenv("LANGUAGE"); }
    } env;
    // Shared by the next three sessions, so the choice stored by the first is there for the
    // others. Each block closes its session before the next one opens the directory.
    const std::string dir = testing_support::freshDir("words");
    setenv("LANGUAGE", "fr_CA:de", 1);
    {
        Session s({.dataDir = dir});
        EXPECT_EQ(leaveWords(s), "Quitter le jeu ?") << "LANGUAGE fr_CA finds the French words";
        s.world().prefs().setInt(game::kLanguagePref, plat::packLanguage("pt_BR"));
    }
    {
        Session s({.dataDir = dir});
        EXPECT_EQ(leaveWords(s), "Sair do jogo?") << "the parent's choice is over the desktop's";
    }
    {
        Session s({.dataDir = dir, .language = "ru"});
        EXPECT_EQ(leaveWords(s), "Выйти из игры?") << "--language is over both";
        EXPECT_EQ(s.world().prefs().getInt(game::kLanguagePref), plat::packLanguage("pt_BR")) << "and stores nothing";
    }
    setenv("LANGUAGE", "ja", 1);
    // This session is not given the directory that holds the Portuguese choice, so only the
    // desktop's setting is in play.
    Session s({.language = ""});
    EXPECT_EQ(leaveWords(s), "Leave the game?") << "a language without words shows the English";
}

// The corner's language row: its button names the language in its own words at once, the
// menu and the corner speak it as the corner closes, and the next launch starts in it.
TEST(Words, TheParentCornerChoosesTheLanguage) {
    const std::string dir = testing_support::freshDir("words-corner");
    // A missing object gives a placeholder text, so the comparison fails with a readable message
    // instead of a crash.
    auto title = [](Session& s) {
        plat::GameObject* o = s.world().find("CornerTitle");
        auto* sr = o ? o->getComponent<plat::SpriteRenderer>() : nullptr;
        return sr && sr->picture() ? sr->picture()->text : std::string("(no title)");
    };
    auto shown = [](Session& s) {
        plat::GameObject* o = s.world().find("CornerLanguage");
        auto* sr = o ? o->getComponent<plat::SpriteRenderer>() : nullptr;
        return sr ? sr->frameName() : std::string("(no button)");
    };
    {
        Session s({.dataDir = dir});
        ASSERT_EQ(s.run("wait 0.5\n"), 0);
        ASSERT_EQ(openCorner(s), "");
        EXPECT_EQ(title(s), "For grown-ups");
        EXPECT_EQ(shown(s), "English");
        ASSERT_EQ(s.run("tap-object CornerLanguage\nwait 0.1\n"), 0) << s.err();
        // The choice is stored at the tap, before the corner is closed.
        EXPECT_EQ(s.world().prefs().getInt(game::kLanguagePref), plat::packLanguage("de"));
        EXPECT_EQ(shown(s), "Deutsch");
        ASSERT_EQ(s.run("tap-object CornerClose\nwait 0.2\nexpect-scene 0\n"), 0) << s.err();
        EXPECT_EQ(leaveWords(s), "Spiel verlassen?");
        ASSERT_EQ(openCorner(s), "") << "the gate asks in German now, and is understood";
        EXPECT_EQ(title(s), "Für Erwachsene");
        EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
    }
    // A second launch on the same directory, after the block above has ended the first.
    Session s({.dataDir = dir});
    EXPECT_EQ(leaveWords(s), "Spiel verlassen?");
}

}  // namespace
