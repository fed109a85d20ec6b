// Every controller and step that a scene file names, in buttons, drop zones and arrangement
// profiles, must be there when the scene loads: a wrong name is a load error that names the
// file and the place, never a drag that silently does nothing.
#include <gtest/gtest.h>

#include <string>

#include "app/components.h"
#include "platform/data/registry.h"
#include "platform/data/scene_file.h"
#include "support/player.h"
#include "support/recorder.h"
#include "../platform/test_world.h"

namespace {

// Loads small scenes built from text and checks what the loader says about the names, zones and
// profiles in them. Each case supplies one data component as JSON text; scene() wraps it in a
// fixed set of objects, the library builds that into a new world, and the error it returns is
// compared with the case's message. The good cases matter as much as the bad ones: they show that
// the shared text the bad cases are made from loads without an error, so a refusal comes from the
// part that was changed.
struct BadData {
    std::string what;
    std::string component;  // the data component on "Ctrl"
    std::string message;    // a part of the error; empty: it loads
};

// The component under test lands second on "Ctrl", after the recorder, which is why one expected
// path reads "components > [1]". The recorder offers only the steps "Next" and "Done", and the
// scene holds only "Arrow1", "Bag" and "Ctrl", so names such as "Nope", "Gone" or "Arrow9" cannot
// resolve.
std::string scene(const std::string& component) {
    return R"({"name": "Data", "objects": [
      {"name": "Arrow1", "sprite": {"picture": {"rect": [1, 1]}}},
      {"name": "Bag", "sprite": {"picture": {"rect": [1, 1]}}},
      {"name": "Ctrl", "components": [{"type": "StepRecorder", "steps": ["Next", "Done"]}, )" +
           component + R"(]}]})";
}

// Fields of a row without the braces round them, so a case can go on with a comma and its own
// fields. It names neither a controller nor a step.
const char* kRow = R"("name": "Bag", "xMin": 0, "xMax": 1, "yMin": 0, "yMax": 1, "snap": [0, 0],
                      "sortingAfterDrop": 4, "pressArrow": [0, 0])";

// The registry must know the game's components and the recorder before the first scene is built,
// since the scenes name both by type.
TEST(SceneData, NamesInDropZonesAndProfilesResolveAtLoad) {
    plat::Registry registry;
    app::registerAllComponents(registry);
    testing_support::registerRecorder(registry);
    plat::SceneLibrary library(testing_support::fixtures() + "/core/scenes", registry);

    const std::string row = kRow;
    // Left open inside the first row: each case adds its remaining fields and closes with "}]}".
    // For the second-row case it closes only the row, then adds another one starting from the same
    // fields.
    const std::string zones = R"({"type": "DropZones", "rows": [{)" + row;
    // The same row in the table of a scene's own drag.
    const std::string ownZones = R"({"type": "DropZones", "drag": "TicketingDrag", "rows": [{)" + row;
    // A row to fill in with its name and zone.
    const std::string bare = R"({"type": "DropZones", "rows": [{"snap": [0, 0], "sortingAfterDrop": 4, "pressArrow": [0, 0], )";
    // The cases that use this give no controller: the drag named in the table makes the object
    // carrying the table serve as one, so "step": "Next" is looked up on "Ctrl".
    const std::string ownBare = R"({"type": "DropZones", "drag": "TicketingDrag", "rows": [{"snap": [0, 0], "sortingAfterDrop": 4, "pressArrow": [0, 0], )";
    // Every row started here carries the flag p1. It is used with a backwards zone and with a good
    // one, so the good case shows that the flag and the act lists are not what the loader refuses.
    const std::string kitchenBare = R"({"type": "DropZones", "drag": "PastaDrag", "rows": [{"snap": [0, 0], "sortingAfterDrop": 4, "pressArrow": [0, 0], "flag": "p1", )";
    // Ends in a comma, so each case must add at least a controller. The counter named here is one
    // the loader accepts; the case with "score" writes out its own component, because this text
    // already fixes the counter.
    const std::string profile = R"({"type": "Arrangement", "member": "WaitingAd", "counter": "itemsCounter22", )";
    // The messages are parts of the full error, so a case fixes only the place and the reason it
    // cares about. A zone needs its minimum strictly below its maximum on both axes: 3.41 to 2.38
    // is refused, and so is 0 to 0, while -1.12 to 1.79 loads.
    const BadData cases[] = {
        {"good zones", (zones + R"(, "controller": "Ctrl", "step": "Next", "extraArrow": "Arrow1"}]})"), ""},
        {"good profile", (profile + R"("controller": "Ctrl", "counts": [{"count": 1, "acts": [{"step": "Done"}]}]})"), ""},
        {"row step unknown", (zones + R"(, "controller": "Ctrl", "step": "Nope"}]})"),
         "components > DropZones > rows > [0] \"Bag\": controller and step: no component of \"Ctrl\" has the step \"Nope\""},
        {"row controller missing", (zones + R"(, "controller": "Gone", "step": "Next"}]})"),
         "no object \"Gone\" in the scene"},
        {"row arrow missing", (zones + R"(, "controller": "Ctrl", "step": "Next", "extraArrow": "Arrow9"}]})"),
         "extraArrow: no object \"Arrow9\""},
        {"row field unknown", (zones + R"(, "controller": "Ctrl", "step": "Next", "colour": 1}]})"),
         "rows > [0] \"Bag\" > colour: a row has no field \"colour\""},
        {"row field missing", R"({"type": "DropZones", "rows": [{"name": "Bag"}]})", "the row has no \"xMin\""},
        {"dragged object missing", (bare + R"("name": "Box", "xMin": 0, "xMax": 1, "yMin": 0, "yMax": 1, "controller": "Ctrl", "step": "Next"}]})"),
         "rows > [0] \"Box\": name: no object \"Box\" in the scene"},
        {"own drag's row, controller from its table", (ownZones + R"(, "step": "Next"}]})"), ""},
        // A zone drawn backwards holds no point: the level could never go on.
        {"zone backwards in x", (bare + R"("name": "Bag", "xMin": 3.41, "xMax": 2.38, "yMin": -1.88, "yMax": 0.41, "controller": "Ctrl", "step": "Next"}]})"),
         "components > [1] > rows > [0] \"Bag\": the zone is empty: xMin 3.41 is not below xMax 2.38"},
        {"zone backwards in y, own drag", (ownBare + R"("name": "Bag", "xMin": 2.38, "xMax": 3.41, "yMin": 0.41, "yMax": -1.88, "step": "Next"}]})"),
         "rows > [0] \"Bag\": the zone is empty: yMin 0.41 is not below yMax -1.88"},
        {"zone backwards in x, kitchen row with a flag", (kitchenBare + R"("name": "Bag", "xMin": 1.79, "xMax": -1.12, "yMin": -0.39, "yMax": 1.88, "step": "Next", "onPress": [{"rotate": "Bag", "to": 80, "time": 0.5}]}]})"),
         "rows > [0] \"Bag\": the zone is empty: xMin 1.79 is not below xMax -1.12"},
        {"kitchen row with a flag", (kitchenBare + R"("name": "Bag", "xMin": -1.12, "xMax": 1.79, "yMin": -0.39, "yMax": 1.88, "step": "Next", "onRelease": [{"order": "Bag", "to": 4}]}]})"), ""},
        {"zone flat", (bare + R"("name": "Bag", "xMin": 0, "xMax": 0, "yMin": 0, "yMax": 1, "controller": "Ctrl", "step": "Next"}]})"), "the zone is empty: xMin 0 is not below xMax 0"},
        {"second row for one object", (zones + R"(, "controller": "Ctrl", "step": "Next"}, {)" + row + R"(, "step": "Next"}]})"),
         "rows > [1] \"Bag\": a second row for \"Bag\" (one row per object and flag)"},
        {"drag not registered", R"({"type": "DropZones", "drag": "TicketDrag", "rows": []})",
         " > drag: \"TicketDrag\" is not one of the drop-zone drags: ItemsThrowDrag, PastaDrag, TicketingDrag"},
        {"drag of another kind", R"({"type": "DropZones", "drag": "PackingDrag", "rows": []})",
         "\"PackingDrag\" is not one of the drop-zone drags"},
        {"act unknown", (zones + R"(, "controller": "Ctrl", "step": "Next", "feedback": [{"dance": "x"}]}]})"),
         "feedback > [0]: an act needs one of"},
        {"removes unknown", (zones + R"(, "controller": "Ctrl", "step": "Next", "removes": ["wheel"]}]})"),
         "\"wheel\" is not one of wobble, pulse, collider"},
        {"profile step unknown", (profile + R"("controller": "Ctrl", "counts": [{"count": 1, "acts": [{"step": "Nope"}]}]})"),
         "components > Arrangement: controller and step: no component of \"Ctrl\" has the step \"Nope\""},
        {"profile counter unknown", R"({"type": "Arrangement", "member": "WaitingAd", "counter": "score", "controller": "Ctrl"})",
         "counter: \"score\" is not a counter of the game state"},
        {"profile controller missing", (profile + R"("controller": "Nobody"})"), "no object \"Nobody\""},
    };
    for (const BadData& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so objects built for an earlier one cannot make a missing
        // name resolve.
        testing_support::TestWorld tw;
        std::string error;
        library.buildFromText(tw.world, scene(c.component), "data.json", error);
        if (c.message.empty()) {
            // Comparing with "" instead of testing for emptiness makes a failure print the
            // unexpected error itself.
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
            // rfind with position 0 can match only at the very start, so this checks that the
            // error begins with the file name given to buildFromText, not merely that it contains
            // it.
            EXPECT_EQ(error.rfind("data.json: ", 0), 0u) << error;
        }
    }
}

}  // namespace
