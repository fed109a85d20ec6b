// The preferences file at start-up: any bytes load as the store, or are kept aside whole with
// what could be read written back, and the store then saves and loads again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/services/file_prefs.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir = [] {
        std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
        fs::path d = base + "/airport-trip-prefs-fuzz-" + std::to_string(::getpid());
        fs::create_directories(d);
        std::atexit([] { std::error_code ec; fs::remove_all(dir, ec); });
        return d;
    }();
    for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(dir / "prefs.json", std::ios::binary) << text;
    {
        plat::FilePrefs prefs(dir.string());
        if (!prefs.loadError().empty()) {
            // Damaged: kept aside byte for byte, never lost, and what could be read is written
            // back cleanly.
            if (prefs.damagedPath().empty() || readAll(prefs.damagedPath()) != text) __builtin_trap();
            if (fs::exists(dir / "prefs.json")) {
                plat::FilePrefs reread(dir.string());
                if (!reread.loadError().empty() || reread.all() != prefs.all()) __builtin_trap();
            }
        }
        if (!prefs.setInt("L2", 1)) __builtin_trap();
    }
    plat::FilePrefs again(dir.string());
    if (!again.loadError().empty() || again.getInt("L2") != 1) __builtin_trap();
    return 0;
}
