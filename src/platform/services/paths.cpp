#include "platform/services/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace plat {

namespace {

// $HOME, or the account's home when HOME is not set; empty when neither is known.
std::string homeDir() {
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        home = pw->pw_dir;
    }
    return home;
}

}  // namespace

std::string userDataDir(const std::string& app) {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') return std::string(x) + "/" + app;
    const std::string home = homeDir();
    return home.empty() ? std::string() : home + "/.local/share/" + app;
}

std::string userCacheDir(const std::string& app) {
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && x[0] == '/') return std::string(x) + "/" + app;
    const std::string home = homeDir();
    return home.empty() ? std::string() : home + "/.cache/" + app;
}

bool makePrivateDirs(const std::string& dir, std::string& error) {
    if (dir.empty()) {
        error = "no folder was named";
        return false;
    }
    const std::filesystem::path path = std::filesystem::path(dir).lexically_normal();
    std::filesystem::path at;
    for (const auto& part : path) {
        at /= part;
        if (part.empty() || part == "/") continue;
        if (::mkdir(at.c_str(), 0700) == 0 || errno == EEXIST) {
            struct stat st;
            if (::stat(at.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            error = at.string() + " is not a folder";
            return false;
        }
        error = "cannot make " + at.string() + " (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

std::string programDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

}  // namespace plat
