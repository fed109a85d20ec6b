// Scene files: what a good file builds, and how a bad one is reported.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/data/registry.h"
#include "platform/data/scene_file.h"
#include "platform/input/collider.h"
#include "platform/view/sprite.h"
#include "support/player.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "test_world.h"

namespace {

using plat::Vec3;
using testing_support::TestWorld;

// Feeds scene texts and small scene folders to a plat::SceneLibrary and checks the world it builds
// or the message it gives back. Most tests hand a JSON string to load(), which builds it into
// tw.world and returns the error text, so one string serves both good and bad input. The faults
// are a table run through one parameterised test, and two helper functions write deeply nested
// JSON to test the depth limits from both sides. The tests on scene lists and on reading ahead go
// through real folders instead, opening the library before they ask it for scenes.
struct SceneFileTest : ::testing::Test {
    plat::Registry registry;
    TestWorld tw;
    // A pointer, because the library can only be made in the constructor's body, once the registry
    // has been filled. As the last member it is also the first to be destroyed, before the
    // registry it was given.
    std::unique_ptr<plat::SceneLibrary> library;

    SceneFileTest() {
        // Both registrations come before any text is built, so that the type names the texts use,
        // such as StepRecorder and BoxCollider2D, are known. "Packer" must stay unregistered, as
        // the fault table uses it for the unknown type.
        plat::registerPlatformComponents(registry);
        testing_support::registerRecorder(registry);
        library = std::make_unique<plat::SceneLibrary>(testing_support::fixtures() + "/core/scenes", registry);
    }

    // Builds the text; the error message, empty when it loaded.
    std::string load(const std::string& text) {
        std::string error;
        // "bad.json" is no file on disk: the text comes from the argument, and the name only gives
        // messages their prefix, which the fault test looks for.
        bool ok = library->buildFromText(tw.world, text, "bad.json", error);
        // Result and message must agree: a failure without a message, or a success with one, fails
        // the test here. It is an EXPECT because GoogleTest's ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_EQ(ok, error.empty());
        return error;
    }
};

TEST_F(SceneFileTest, AGoodFileBuildsObjectsPartsAndBindings) {
    const std::string text = R"({
      "name": "Good",
      "camera": {"size": 4},
      "pictures": {"card": {"rect": [1, 0.5], "color": "#ff000080"}},
      "objects": [
        {"name": "Card", "tag": "item", "pos": [1, 2], "rot": 45, "scale": [2, 3],
         "sprite": {"picture": "card", "order": 7, "alpha": 0},
         "collider": {"size": [1, 0.5], "offset": [0, 0.1], "trigger": true},
         "button": {"target": "Ctrl", "step": "Pick", "arg": 2},
         "children": [{"name": "Badge", "pos": [0.5, 0], "active": false}]},
        {"name": "Ctrl", "components": [{"type": "StepRecorder", "steps": ["Pick"]},
                                        {"type": "BoxCollider2D", "enabled": false}]}
      ]
    })";
    // Comparing with "" rather than testing for empty makes GoogleTest print the loader's message
    // on a failure.
    ASSERT_EQ(load(text), "");
    plat::World& w = tw.world;
    EXPECT_EQ(w.camera().orthoSize, 4);

    plat::GameObject* card = w.find("Card");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->tag, "item");
    // The file gives short forms and the checks expect them filled out: a two-number pos gets z 0,
    // a single rot turns about z, and a two-number scale gets z 1.
    EXPECT_EQ(card->localPosition(), Vec3(1, 2, 0));
    EXPECT_EQ(card->localEulerAngles(), Vec3(0, 0, 45));
    EXPECT_EQ(card->localScale(), Vec3(2, 3, 1));
    auto* sprite = card->getComponent<plat::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->sortingOrder, 7);
    // The picture's "#ff000080" has alpha 0x80, which is 128 of 255, so a 0 here can only come
    // from the sprite's own key. It also shows that an alpha of 0 is not taken for a key left out.
    EXPECT_EQ(sprite->color.a, 0);  // alpha overrides the tint; the picture keeps its own colour
    EXPECT_EQ(sprite->frameName(), "Card");  // a one-picture sprite's frame is named after the object
    auto* collider = card->getComponent<plat::BoxCollider2D>();
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->isTrigger());
    EXPECT_FLOAT_EQ(collider->offset().y, 0.1f);

    // The button names an object further down the file.
    auto* button = card->getComponent<plat::Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->target.get(), w.find("Ctrl"));
    EXPECT_EQ(button->step, "Pick");
    EXPECT_TRUE(button->hasArg);
    EXPECT_EQ(button->arg, 2);

    ASSERT_EQ(card->childCount(), 1);
    plat::GameObject* badge = card->child(0);
    EXPECT_EQ(badge->name(), "Badge");
    EXPECT_FALSE(badge->activeSelf());

    plat::GameObject* ctrl = w.find("Ctrl");
    ASSERT_NE(ctrl, nullptr);
    ASSERT_NE(ctrl->getComponent("StepRecorder"), nullptr);
    EXPECT_FALSE(ctrl->getComponent<plat::BoxCollider2D>()->enabled());
    // An empty result from load() says nothing about the log, so warnings are checked on their
    // own.
    EXPECT_TRUE(tw.log.warnings().empty());
}

TEST_F(SceneFileTest, TheSceneListGivesIndicesAndNames) {
    std::string error;
    ASSERT_TRUE(library->open(error)) << error;
    EXPECT_EQ(library->sceneCount(), 2);
    EXPECT_EQ(library->sceneName(1), "Next");
    EXPECT_EQ(library->sceneIndex("Core"), 0);
    // Names are matched with their case, and -1 means there is no such scene.
    EXPECT_EQ(library->sceneIndex("core"), -1);
    // The world loads by index through its scene source, so the source has to be set before
    // loadSceneNow.
    tw.world.setSceneSource(library.get());
    ASSERT_TRUE(tw.world.loadSceneNow(1, &error)) << error;
    EXPECT_EQ(tw.world.sceneName(), "Next");
    EXPECT_NE(tw.world.find("Next"), nullptr);

    plat::SceneLibrary missing(testing_support::fixtures() + "/no-such-folder", registry);
    EXPECT_FALSE(missing.open(error));
    // A folder that does not exist is reported by way of the index file that could not be read
    // from it.
    EXPECT_NE(error.find("index.json"), std::string::npos) << error;
}

// Builds from the inside out: n1 is the innermost object and each turn wraps the text so far in a
// new parent. nested(3) gives n3 > n2 > n1. The loop starts at 2 because the first string is
// already one level, so depth counts the objects on the path, the top one included.
std::string nested(int depth) {
    std::string s = R"({"name": "n1"})";
    for (int d = 2; d <= depth; ++d) s = R"({"name": "n)" + std::to_string(d) + R"(", "children": [)" + s + "]}";
    return R"({"name": "Deep", "objects": [)" + s + "]}";
}

TEST_F(SceneFileTest, ObjectsNestUpTo24Deep) {
    EXPECT_EQ(load(nested(24)), "");
    // n1 is the deepest object, so finding it shows that the whole chain was built.
    EXPECT_NE(tw.world.find("n1"), nullptr);
}

// A picture of groups inside groups, `depth` of them.
std::string pictureGroups(int depth) {
    // Two braces are opened here and closed by the "}}" at the end. Each group opens with an
    // object, a list and a part, which "}]}" closes in reverse, so both loops must run equally
    // often. The rect in the middle is not counted: a depth of 1 is one group holding a rect.
    std::string s = R"({"pictures": {"p": )";
    for (int i = 0; i < depth; ++i) s += R"({"group": [{"picture": )";
    s += R"({"rect": [1, 1]})";
    for (int i = 0; i < depth; ++i) s += "}]}";
    return s + "}}";
}

// The limit itself must load; the fault table holds the other side of it, with 9 groups.
TEST_F(SceneFileTest, PictureGroupsNestUpTo8Deep) { EXPECT_EQ(load(pictureGroups(8)), ""); }

struct BadCase {
    const char* what;
    std::string text;
    // Place and problem are searched for separately, so the words between them in a message may
    // change without breaking a case.
    std::string place;    // where the message points
    std::string problem;  // what it says is wrong
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

// GoogleTest makes a new fixture for each case, so no case sees objects left in the world by
// another.
class BadSceneFile : public SceneFileTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSceneFile, NamesTheFileThePlaceAndTheFault) {
    const BadCase& c = GetParam();
    std::string error = load(c.text);
    ASSERT_FALSE(error.empty()) << c.what;
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // test.
    EXPECT_EQ(error.rfind("bad.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.place), std::string::npos) << c.what << "\n  message: " << error << "\n  place: " << c.place;
    EXPECT_NE(error.find(c.problem), std::string::npos) << c.what << "\n  message: " << error << "\n  problem: " << c.problem;
    // The case with a name of more than 5000 characters is the one that puts this to the test:
    // quoting it whole would break the limit.
    EXPECT_LT(error.size(), 1100u) << "a message quotes a short excerpt at most";
}

// A sound object with the step "Pick", so that in the cases that append it only the button is at
// fault: its target "Ctr" or its step "pick".
const std::string kCtrl = R"({"name": "Ctrl", "components": [{"type": "StepRecorder", "steps": ["Pick"]}]})";

INSTANTIATE_TEST_SUITE_P(
    Faults, BadSceneFile,
    ::testing::Values(
        BadCase{"syntax error", "{\n  \"name\": \"Bad\",\n  \"objects\": [\n    {\"name\": \"a\",, \"pos\": [0, 0]}\n  ]\n}",
                "line 4, column 18", "syntax error"},
        BadCase{"position of the wrong type", R"({"objects": [{"name": "a"}, {"name": "b", "pos": "left"}]})",
                R"(objects > [1] "b")", "pos: expected [x, y] or [x, y, z]"},
        BadCase{"sorting order of the wrong type",
                R"({"pictures": {"p": {"rect": [1, 1]}}, "objects": [{"name": "a", "sprite": {"picture": "p", "order": "top"}}]})",
                R"("a" > sprite)", "order: expected a whole number, found string"},
        BadCase{"a child's field of the wrong type",
                R"({"objects": [{"name": "a", "children": [{"name": "b", "active": 1}]}]})",
                R"(objects > [0] "a" > children > [0] "b")", "active: expected true or false"},
        BadCase{"unknown component", R"({"objects": [{"name": "a", "components": ["Packer"]}]})",
                R"("a" > components > [0])", R"(unknown component type "Packer")"},
        BadCase{"unknown field", R"({"objects": [{"name": "a", "components": [{"type": "StepRecorder", "step": ["A"]}]}]})",
                R"("a" > components > [0] > step)", R"("StepRecorder" has no field "step")"},
        BadCase{"unknown key of an object", R"({"objects": [{"name": "a", "colour": "#fff"}]})", R"(objects > [0] "a")",
                R"(unknown key "colour")"},
        BadCase{"reference to an object that does not exist",
                R"({"objects": [{"name": "a", "collider": [1, 1], "button": {"target": "Ctr", "step": "Pick"}}, )" + kCtrl + "]}",
                R"("a" > button > target)", R"(there is no object named "Ctr")"},
        BadCase{"button bound to a step its target lacks",
                R"({"objects": [{"name": "a", "collider": [1, 1], "button": {"target": "Ctrl", "step": "pick"}}, )" + kCtrl + "]}",
                R"("a")", R"(button: no component of "Ctrl" has the step "pick")"},
        BadCase{"button without a target bound to a step its own object lacks",
                R"({"objects": [{"name": "a", "collider": [1, 1], "button": {"step": "Pick"}}]})", R"("a")",
                R"(no component of "a" has the step "Pick")"},
        BadCase{"missing picture", R"({"objects": [{"name": "a", "sprite": {"picture": "nope"}}]})",
                R"("a" > sprite)", R"(there is no picture named "nope")"},
        BadCase{"nesting deeper than 24", nested(25), R"(children > [0] "n1")", "nested more than 24 deep"},
        BadCase{"a whole number past the int range, not read as -1",
                R"({"pictures": {"p": {"rect": [1, 1]}}, "objects": [{"name": "a", "sprite": {"picture": "p", "order": 18446744073709551615}}]})",
                R"("a" > sprite)", "order: the number is out of range"},
        BadCase{"a number past what a float holds", R"({"objects": [{"name": "a", "pos": [1e300, 0]}]})", R"(objects > [0] "a")",
                "pos: the number is out of range"},
        BadCase{"two objects of one name", R"({"objects": [{"name": "a"}, {"name": "b", "children": [{"name": "a"}]}]})",
                R"(objects > [1] "b" > children > [0] "a")", R"(the name "a" is already used by the object at objects > [0] "a")"},
        BadCase{"picture groups nested past 8", pictureGroups(9), R"(pictures > "p")", "groups nest at most 8 deep"},
        BadCase{"a name with a terminal escape and no end",
                "{\"objects\": [{\"name\": \"\\u001b[2J" + std::string(5000, 'x') + "\", \"pos\": 1}]}",
                R"(objects > [0] "\x1b[2Jxxx)", "pos: expected [x, y]"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Read ahead, a scene lists every picture it will show, each once for each scale it is
// shown at: its own and the shared ones its objects name, those written out in its objects,
// and its own that no object shows (a controller puts them up later) at scale 1. The build
// then shows these very pictures, so their textures are ready.
TEST_F(SceneFileTest, ReadAheadListsEveryPictureAtTheScaleItIsShown) {
    const testing_support::TempDir dir("read-ahead");
    // The stream is a temporary, closed at the end of the statement, so each file is complete
    // before the library opens the folder.
    auto write = [&](const char* name, const char* text) { std::ofstream(dir.path() + "/" + name) << text; };
    write("index.json", R"({"scenes": [{"name": "Kitchen", "file": "kitchen.json"}]})");
    write("pictures.json", R"({"wall": {"rect": [4, 3], "color": "#ffeedd"}, "unused": {"rect": [1, 1]}})");
    write("kitchen.json", R"({"name": "Kitchen",
      "pictures": {"pan": {"ellipse": [1, 0.5]}, "later": {"rect": [1, 1]}},
      "objects": [
        {"name": "Wall", "sprite": {"picture": "wall"}},
        {"name": "Shelf", "scale": 0.5, "children": [
          {"name": "Pan", "scale": [2, -3, 1], "sprite": {"picture": "pan"}},
          {"name": "Cup", "sprite": {"picture": {"ellipse": [0.4, 0.4], "color": "#ff0000"}}}]}]})");
    plat::SceneLibrary lib(dir.path(), registry);
    std::string error;
    ASSERT_TRUE(lib.open(error)) << error;
    // Keeping this list until the end also keeps its pictures alive, so the pointer comparison
    // below cannot be fooled by a reused address.
    std::vector<std::pair<plat::PicturePtr, float>> ahead;
    ASSERT_TRUE(lib.prepare(0, ahead));
    std::map<std::string, float> scales;
    for (const auto& [picture, scale] : ahead) {
        ASSERT_TRUE(picture);
        // emplace reports false for a key already there, which catches a picture listed twice.
        // That works because each picture here is shown at one scale only; the cup's picture has
        // no name and goes in as "(inline)".
        EXPECT_TRUE(scales.emplace(picture->name.empty() ? "(inline)" : picture->name, scale).second) << picture->name;
    }
    // Pan's scale is its parent's 0.5 times the larger of its own 2 and 3, the minus sign of the
    // mirroring dropped: 1.5. The wall has no scaling, and nothing shows "later", so both stand at
    // 1.
    const std::map<std::string, float> want{{"wall", 1.0f}, {"pan", 1.5f}, {"later", 1.0f}};
    for (const auto& [name, scale] : want) {
        // Asserted first, because scales[name] would quietly add a missing name with the value 0.
        ASSERT_TRUE(scales.count(name)) << name;
        EXPECT_FLOAT_EQ(scales[name], scale) << name;
    }
    EXPECT_EQ(scales.count("unused"), 0u);  // shared, but this scene shows it nowhere
    EXPECT_EQ(ahead.size(), 4u);            // and the cup, written out in its object, at 0.5

    tw.world.setSceneSource(&lib);
    ASSERT_TRUE(tw.world.loadSceneNow(0, &error)) << error;
    // "later" has no object to look up, so only the three pictures that are shown are compared.
    for (const char* name : {"Wall", "Pan", "Cup"}) {
        const plat::GameObject* o = tw.world.find(name);
        ASSERT_NE(o, nullptr) << name;
        const plat::PicturePtr shown = o->getComponent<plat::SpriteRenderer>()->picture();
        // Compares the pointers, not the contents: an equal copy made by the build would not pass.
        EXPECT_TRUE(std::any_of(ahead.begin(), ahead.end(), [&](const auto& a) { return a.first == shown; })) << name;
    }
}

}  // namespace
