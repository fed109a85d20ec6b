// Every object a controller's steps find by name is there when its scene loads: a real scene
// with one of them taken out fails to load, naming the file, the controller and the object,
// instead of playing on until the step that needs it warns.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/components.h"
#include "platform/data/registry.h"
#include "platform/data/scene_file.h"
#include "platform/scene/cast.h"
#include "support/player.h"
#include "../platform/test_world.h"

namespace {

using json = nlohmann::json;

// Takes the object of that name (and what it holds) out of a list of objects, at any depth.
bool removeObject(json& objects, const std::string& name) {
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        if ((*it)["name"] == name) {
            objects.erase(it);
            return true;
        }
        if (it->contains("children") && removeObject((*it)["children"], name)) return true;
    }
    return false;
}

TEST(SceneCast, AnObjectAControllerUsesMissingFromItsSceneIsALoadError) {
    plat::Registry registry;
    app::registerAllComponents(registry);
    const std::string dir = std::string(AT_ASSETS_DIR) + "/scenes";
    plat::SceneLibrary library(dir, registry);
    std::string error;
    ASSERT_TRUE(library.open(error)) << error;

    struct Case {
        const char* file;
        const char* removed;
        const char* holder;  // the object holding the component that uses it
        const char* type;
    };
    const Case cases[] = {
        {"checkin.json", "Red", "CheckIn", "CheckIn"},          // a lamp a step lights
        {"checkin.json", "task", "CheckIn", "CheckIn"},         // a sound
        {"packing.json", "item5a", "Packing", "Packing"},       // counted, with a suffix
        {"pasta.json", "BL3", "PastaMaking", "PastaMaking"},    // counted
        {"main_menu.json", "PopDim", "MainMenu", "MainMenu"},   // a shell screen
        {"ticketing.json", "tryAgain", "1", "keyboard"},        // a key of the keyboard
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " without " + c.removed);
        std::ifstream in(dir + "/" + c.file);
        json doc = json::parse(in);
        ASSERT_TRUE(removeObject(doc["objects"], c.removed));
        testing_support::TestWorld tw;
        error.clear();
        EXPECT_FALSE(library.buildFromText(tw.world, doc.dump(), c.file, error));
        EXPECT_EQ(error, std::string(c.file) + ": objects > \"" + c.holder + "\" > components > " + c.type +
                             ": no object \"" + c.removed + "\" in the scene, and " + c.type + "'s steps use it");
    }
}

// A controller whose steps find two counted bags and, where the scene has one, a keeper.
class BagDesk : public plat::Behaviour<BagDesk> {
public:
    static constexpr const char* kType = "BagDesk";
    const plat::Cast* cast() const override {
        static const plat::Cast names{plat::counted("Bag", 1, 2), plat::optional("Keeper")};
        return &names;
    }
};

TEST(SceneCast, AnOptionalNameMayBeMissingEveryCountedOneMayNot) {
    plat::Registry registry;
    registry.add<BagDesk>(BagDesk::kType);
    plat::SceneLibrary library(testing_support::fixtures() + "/core/scenes", registry);
    auto scene = [](const std::string& objects) {
        return R"({"name": "Desk", "objects": [{"name": "Desk", "components": [{"type": "BagDesk"}]})" + objects + "]}";
    };
    const std::pair<std::string, std::string> cases[] = {
        {R"(, {"name": "Bag1"}, {"name": "Bag2"})", ""},
        {R"(, {"name": "Bag1"}, {"name": "Bag2"}, {"name": "Keeper"})", ""},
        {R"(, {"name": "Bag1"})", "desk.json: objects > \"Desk\" > components > BagDesk: no object \"Bag2\""},
    };
    for (const auto& [objects, message] : cases) {
        SCOPED_TRACE(objects);
        testing_support::TestWorld tw;
        std::string error;
        library.buildFromText(tw.world, scene(objects), "desk.json", error);
        if (message.empty()) EXPECT_EQ(error, "");
        else EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    }
}

}  // namespace
