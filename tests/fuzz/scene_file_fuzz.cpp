// Scene files as the game reads them, with every component type the game registers: any
// bytes either build a scene or fail with a message; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/components.h"
#include "platform/core/log.h"
#include "platform/data/scene_file.h"
#include "platform/services/headless_device.h"
#include "platform/services/prefs.h"
#include "platform/services/silent_audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static plat::Registry* registry = [] {
        auto* r = new plat::Registry;
        app::registerAllComponents(*r);
        return r;
    }();
    // The game's own shared pictures, so that the game's scenes in the seeds build whole.
    static plat::SceneLibrary library(std::string(AT_ASSETS_DIR) + "/scenes", *registry);

    plat::Log log;
    plat::MemoryPrefs prefs;
    plat::HeadlessDevice device;
    plat::SilentAudio audio;
    plat::World world(plat::Services{&log, &prefs, &device, &audio});
    std::string text(reinterpret_cast<const char*>(data), size), error;
    bool built = library.buildFromText(world, text, "fuzz.json", error);
    if (built != error.empty()) __builtin_trap();  // a failure always says why, a success never does
    if (!built && error.rfind("fuzz.json: ", 0) != 0) __builtin_trap();  // and names the file
    return 0;
}
