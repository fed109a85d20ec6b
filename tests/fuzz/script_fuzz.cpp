// The headless player's script lines: any bytes parse into lines whose values are all in
// range, or fail with "line N: ..." and a short reason.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string raw, error;
    for (int n = 1; std::getline(in, raw); ++n) {
        std::optional<app::ScriptLine> l;
        if (!app::parseScriptLine(raw, n, l, error)) {
            if (error.rfind("line " + std::to_string(n) + ": ", 0) != 0 || error.size() > 300) __builtin_trap();
            return 0;
        }
        if (!l) continue;
        if (l->number != n || l->frames < 0 || l->frames > 3600 * 60) __builtin_trap();
        for (auto p : l->places)
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1000 || std::fabs(p.y) > 1000) __builtin_trap();
        if (l->text.find('\0') != std::string::npos) __builtin_trap();
    }
    return 0;
}
