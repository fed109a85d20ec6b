// The pasta kitchen's drag tables are data of its scene file: a wrong name, a wrong flag or
// a second row for the same object is a load error naming the file and the place.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/components.h"
#include "platform/data/registry.h"
#include "platform/data/scene_file.h"
#include "support/player.h"
#include "support/recorder.h"
#include "../../platform/test_world.h"

namespace {

// Checks the pasta kitchen's two data components, its drag table and its stirring, by loading each
// variant in a small scene. rows() and stirring() start from a component that loads and pass it
// through with(), which overwrites or adds the few fields a case names. scene() then puts the
// result on "PastaMaking" and the loader's error is compared with the expected part.
struct BadData {
    std::string what;
    std::string component;  // the table on "PastaMaking"
    std::string message;    // a part of the error; empty: it loads
};

// The rows give no controller, so their steps are looked up on "PastaMaking", where the recorder
// offers "JugCome" and "SpoonOut". "Pot" and "in2a" are left out of the objects on purpose: cases
// name them as unknown.
std::string scene(const std::string& component) {
    return R"({"name": "Data", "objects": [
      {"name": "Pan", "sprite": {"picture": {"rect": [1, 1]}}},
      {"name": "Spoon", "sprite": {"picture": {"rect": [1, 1]}}},
      {"name": "Dish", "sprite": {"picture": {"rect": [1, 1]}}},
      {"name": "in1a", "sprite": {"picture": {"rect": [1, 1]}}},
      {"name": "PastaMaking", "components": [{"type": "StepRecorder", "steps": ["JugCome", "SpoonOut"]}, )" +
           component + R"(]}]})";
}

// A good object with some of its fields given other values (`extra` is ", key: value, ...").
std::string with(const std::string& good, const std::string& extra) {
    nlohmann::json j = nlohmann::json::parse(good);
    // This return is needed: substr(1) on an empty string throws.
    if (extra.empty()) return j.dump();
    // Drops the leading comma and adds braces, so ", \"xMax\": 0" becomes an object with the one
    // key xMax.
    const nlohmann::json changes = nlohmann::json::parse("{" + extra.substr(1) + "}");
    // A key the good object already has is replaced whole, lists included, and a new one such as
    // "colour" is added. Appending text instead would leave the same key twice.
    for (auto& [k, v] : changes.items()) j[k] = v;
    return j.dump();
}

// `extra` changes only the first row. `second` is pasted in as it stands, so it must bring its own
// leading comma and braces.
std::string rows(const std::string& extra, const std::string& second = "") {
    return R"({"type": "DropZones", "drag": "PastaDrag", "rows": [)" +
           with(R"({"name": "Pan", "flag": "p1", "pressArrow": [0, 0], "xMin": 0, "xMax": 1,
              "yMin": 0, "yMax": 1, "snap": [0, 0], "sortingAfterDrop": 3, "step": "JugCome"})", extra) +
           second + "]}";
}

// Giving "fades" in `extra` replaces the list, so an empty one really leaves nothing to fade.
std::string stirring(const std::string& extra) {
    return with(R"({"type": "SpoonStirring", "spoon": "Spoon", "dish": "Dish", "arrow": "Pan", "fades": ["in1a"], "step": "SpoonOut"})",
                extra);
}

TEST(PastaData, NamesFlagsAndRowsAreCheckedAtLoad) {
    plat::Registry registry;
    app::registerAllComponents(registry);
    testing_support::registerRecorder(registry);
    plat::SceneLibrary library(testing_support::fixtures() + "/core/scenes", registry);
    const std::string p2Row = R"(, {"name": "Pan", "flag": "p2", "pressArrow": [0, 0], "xMin": 0, "xMax": 1, "yMin": 0,
                                   "yMax": 1, "snap": [0, 0], "sortingAfterDrop": 3, "step": "JugCome"})";
    // One object may have a row for each flag, so Pan with p1 and p2 loads. The duplicate case
    // cuts p2Row at its first "p2", which is the flag's value, and puts "p1" there, giving two
    // rows for Pan with p1.
    const BadData cases[] = {
        {"good rows, one per flag", rows(R"(, "feedback": [{"rotate": "Pan", "to": 0, "time": 0.4}, {"order": "Pan", "to": 4}])", p2Row), ""},
        {"good stirring", stirring(""), ""},
        {"step unknown", rows(R"(, "step": "Boil")"),
         "components > DropZones > rows > [0] \"Pan\": controller and step: no component of \"PastaMaking\" has the step \"Boil\""},
        {"flag unknown", rows(R"(, "flag": "p3")"), "rows > [0] \"Pan\" > flag: \"p3\" is not one of p1, p2"},
        {"second row for the same flag", rows("", p2Row.substr(0, p2Row.find("p2")) + "p1" + p2Row.substr(p2Row.find("p2") + 2)),
         "a second row for \"Pan\" with p1"},
        {"object unknown in an act", rows(R"(, "feedback": [{"scale": "Pot", "to": [1, 1], "time": 0.4}])"),
         "feedback: no object \"Pot\" in the scene"},
        {"act without its time", rows(R"(, "onPress": [{"rotate": "Pan", "to": 80}])"), "onPress > [0]: \"rotate\" needs \"time\""},
        {"field unknown", rows(R"(, "colour": 1)"), "rows > [0] \"Pan\" > colour: a row has no field \"colour\""},
        {"empty zone", rows(R"(, "xMax": 0)"), "the zone is empty"},
        {"stirring step unknown", stirring(R"(, "step": "Stir")"), "SpoonStirring: step: no component of \"PastaMaking\" has the step \"Stir\""},
        {"stirring fades an unknown object", stirring(R"(, "fades": ["in1a", "in2a"])"), "fades: no object \"in2a\" in the scene"},
        {"stirring fades nothing", stirring(R"(, "fades": [])"), "fades: the ingredients"},
    };
    for (const BadData& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so no object of an earlier scene is there to be found.
        testing_support::TestWorld tw;
        std::string error;
        library.buildFromText(tw.world, scene(c.component), "pasta.json", error);
        if (c.message.empty()) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
            // The error has to start with the name passed to buildFromText.
            EXPECT_EQ(error.rfind("pasta.json: ", 0), 0u) << error;
        }
    }
}

}  // namespace
