// The deployment settings: any bytes are read into the typed settings or refused with a
// message naming the file; the settings already held are left as they were on a refusal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "state/deployment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size), error;
    game::Deployment d;
    d.store.page = "kept";
    bool ok = game::parseDeployment(text, "deployment.json", d, error);
    if (ok != error.empty()) __builtin_trap();
    if (!ok && (d.store.page != "kept" || error.rfind("deployment.json: ", 0) != 0)) __builtin_trap();
    return 0;
}
