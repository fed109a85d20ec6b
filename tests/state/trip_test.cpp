// The list of levels: the game's own reads whole; a bad one names the file and the place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/trip.h"

namespace {

// The scene index of a small game.
struct Index : plat::SceneSource {
    std::vector<std::string> names{"MainMenu", "SelectionS", "Loading", "Packing", "CheckIn"};
    int sceneCount() const override { return static_cast<int>(names.size()); }
    // at() turns a wrong index into an exception; a negative one becomes a huge size_t and throws
    // as well.
    std::string sceneName(int i) const override { return names.at(static_cast<size_t>(i)); }
    int sceneIndex(std::string_view n) const override {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == n) return static_cast<int>(i);
        // An unknown name, such as the misspelt "Chekin" below, gives -1.
        return -1;
    }
    // Reading the list needs the names of scenes and not their worlds, so nothing is built here.
    bool build(plat::World&, int, std::string&) override { return false; }
};

TEST(Trip, TheGamesOwnListNamesSixLevelsInCardOrder) {
    struct Game : Index {
        // The base class fills in its five names first; this assignment then replaces them with
        // the longer list the real file needs.
        Game() { names = {"MainMenu", "SelectionS", "Loading", "Packing", "CheckIn", "TicketingCounter", "Burger",
                          "BurgerDecoration", "PastaMaking", "Sandwich", "SandwichMaking", "SandwichDec", "WaitingHall",
                          "FinalScene"}; }
    } index;
    game::Trip t;
    std::string error;
    ASSERT_TRUE(game::loadTrip(std::string(AT_ASSETS_DIR) + "/scenes/levels.json", index, t, error)) << error;
    // Stops the test before levels[0] and levels[3] are read from a list that is too short.
    ASSERT_EQ(t.levels.size(), 6u);
    EXPECT_EQ(t.levels[0].key, "L1");
    EXPECT_EQ(t.levels[3].scene, "Burger") << "the food court is entered at the burger kitchen";
    // The first level is open, the sixth can be locked, and L7, a key past the six, counts as not
    // locked rather than as an error.
    EXPECT_FALSE(t.locksLevel("L1"));
    EXPECT_TRUE(t.locksLevel("L6"));
    EXPECT_FALSE(t.locksLevel("L7"));
    EXPECT_EQ(t.after("FinalScene"), nullptr) << "nothing opens after the gate";
    ASSERT_NE(t.after("Packing"), nullptr);
    EXPECT_EQ(t.after("Packing")->key, "L2");
}

TEST(Trip, ABadListNamesTheFileAndThePlaceAndKeepsWhatWasRead) {
    // A correct card and colour, shared by the cases about scenes and keys, so that the fault
    // being tested is the one the parser meets.
    const std::string card = R"("card": {"glyph": "x"}, "color": "#ffd23f")";
    struct Case {
        std::string text, message;
    } cases[] = {
        {"{\"levels\": [", "levels.json: line 1, column 13: "},
        {R"({"levels": []})", "levels.json: levels: the trip has at least one level"},
        {R"({"level": []})", "levels.json: \"level\" is not a setting here (levels)"},
        {R"({"levels": [{"key": "L1", "scene": "Chekin", )" + card + "}]}",
         "levels.json: levels > [0] > scene: there is no scene named \"Chekin\" in index.json"},
        {R"({"levels": [{"key": "L1", "scene": "Packing", )" + card + R"(}, {"key": "L1", "scene": "CheckIn", )" + card + "}]}",
         "levels.json: levels > [1] > key: \"L1\" is the key of an earlier level too"},
        {R"({"levels": [{"key": "L1", "scene": "Packing", "card": 3, "color": "#ffd23f"}]})",
         "levels.json: levels > [0] > card: expected a picture"},
        {R"({"levels": [{"key": "L1", "scene": "Packing", "card": "bag", "color": "yellow"}]})",
         "levels.json: levels > [0] > color: expected a colour \"#rrggbb\""},
        {R"({"levels": [{"key": "L1", "scene": "Packing", "color": "#ffd23f"}]})",
         "levels.json: levels > [0]: a level has a key, a scene, a card and a color"},
    };
    Index index;
    for (const Case& c : cases) {
        game::Trip t;
        // Put in beforehand: had the parser written into the trip before finding the fault, the
        // count or the key below would differ.
        t.levels.push_back({"L9", "Packing", "bag", "#000000"});
        std::string error;
        EXPECT_FALSE(game::parseTrip(c.text, "levels.json", index, t, error)) << c.text;
        // rfind from position 0 tests for a prefix. The syntax case gives just the place, column
        // 13 being the end of a 12-character text, and leaves the JSON library's wording open.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        ASSERT_EQ(t.levels.size(), 1u) << c.text;
        EXPECT_EQ(t.levels[0].key, "L9");
    }
}

}  // namespace
