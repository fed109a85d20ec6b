// The web page carries the colour emoji font cut down to what scripts/emoji_subset.py finds in
// the scene files and the sources. A glyph the game makes up at run time from something the
// scan cannot see would be a blank on the page: the whole trip is played (house ads and all)
// and every glyph it draws must be in what the scan finds.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "app/autoplay.h"
#include "platform/sdk/house_ads.h"
#include "support/player.h"

namespace {

using testing_support::Session;

std::u32string codePoints(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        char32_t cp = n == 0 ? b : b & (0x3F >> n);
        for (int k = 1; k <= n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n + 1;
    }
    return out;
}

void glyphsOf(const plat::Picture& p, std::set<std::string>& out) {
    if (p.kind == plat::PictureKind::Glyph) out.insert(p.text);
    for (const plat::PicturePart& part : p.parts)
        if (part.picture) glyphsOf(*part.picture, out);
}

// The code points the scan finds, as the web build's subset gets them.
std::set<char32_t> scanned(std::string& error) {
    const std::string root = std::string(AT_TESTS_DIR) + "/..";
    const std::string cmd = "python3 " + root + "/scripts/emoji_subset.py --list " + root + "/assets " + root + "/src";
    std::set<char32_t> found;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) {
        error = "cannot run " + cmd;
        return found;
    }
    char line[32];
    while (std::fgets(line, sizeof line, p)) found.insert(static_cast<char32_t>(std::stoul(line, nullptr, 16)));
    if (::pclose(p) != 0) error = cmd + " failed";
    return found;
}

TEST(WebEmojiFont, EveryGlyphTheWholeTripDrawsIsInTheScan) {
    std::string error;
    const std::set<char32_t> scan = scanned(error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_GT(scan.size(), 50u);

    Session s({.ads = "house"});
    ASSERT_TRUE(s.started()) << s.startError();
    std::set<std::string> drawn;
    plat::DrawList list;
    s.game().watchFrames([&] {
        s.world().collectDrawList(list);
        for (const plat::DrawItem& it : list.items)
            if (it.picture) glyphsOf(*it.picture, drawn);
    });
    std::string why;
    ASSERT_EQ(app::autoplayToTheEnd(s.game(), why), 0) << why;
    ASSERT_GT(drawn.size(), 20u) << "the trip drew hardly any glyphs: is the watcher looking?";

    std::ostringstream missing;
    for (const std::string& g : drawn)
        for (char32_t cp : codePoints(g))
            if (cp >= 0x80 && !scan.count(cp)) missing << " \"" << g << "\" (U+" << std::hex << std::uppercase << uint32_t(cp) << std::dec << ")";
    EXPECT_TRUE(missing.str().empty()) << "drawn, but not found by scripts/emoji_subset.py, so missing from the web page's font:"
                                       << missing.str();
}

}  // namespace
