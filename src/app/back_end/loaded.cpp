// The program's back end: libairport-trip-sdl.so, loaded at the first call and kept until the
// process ends. It is looked for beside the program (a build tree), then where the package
// installs it (AT_MODULE_DIR, relative to the program's folder).
#include <dlfcn.h>

#include <mutex>

#include "app/back_end.h"
#include "platform/services/paths.h"

namespace app {
namespace {

struct Loaded {
    const plat::sdl::BackEnd* table = nullptr;
    std::string error;
};

Loaded load() {
    Loaded out;
    const std::string bin = plat::programDir();
    std::string tried;
    for (const std::string& dir : {bin, bin + "/" AT_MODULE_DIR}) {
        if (bin.empty()) break;
        const std::string path = dir + "/" + plat::sdl::kModuleFile;
        // Bound lazily, as the libraries a program links are: binding every function of SDL
        // and the sixty libraries behind it up front costs the start a good part of its wait.
        void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!handle) {
            const char* e = ::dlerror();
            tried += std::string(tried.empty() ? "" : "; ") + (e ? e : path + " not found");
            continue;
        }
        using Entry = const plat::sdl::BackEnd* (*)();
        auto entry = reinterpret_cast<Entry>(::dlsym(handle, plat::sdl::kModuleEntry));
        if (!entry) {
            out.error = path + " has no " + plat::sdl::kModuleEntry;
            return out;
        }
        out.table = entry();
        return out;
    }
    out.error = "the SDL back end cannot be loaded (" + (tried.empty() ? std::string("the program's folder is unknown") : tried) + ")";
    return out;
}

}  // namespace

const plat::sdl::BackEnd* sdlBackEnd(std::string& error) {
    static const Loaded loaded = load();  // once, whichever thread asks first
    if (!loaded.table) error = loaded.error;
    return loaded.table;
}

}  // namespace app
