/*
 * Works out per-user folders from the XDG variables or the home folder, makes chains of private
 * folders, and moves a file without replacing one at the target. The functions share no state and
 * report failure by an empty string, a bool or a MoveResult. moveFileOnce() does not make the
 * target's folder, so makePrivateDirs() must come first where that may be missing.
 */
#include "platform/services/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/data/json_file.h"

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
    // Folding ".." away first keeps "a/../b" from making a folder "a".
    const std::filesystem::path path = std::filesystem::path(dir).lexically_normal();
    std::filesystem::path at;
    for (const auto& part : path) {
        at /= part;
        // A trailing slash yields an empty last part.
        if (part.empty() || part == "/") continue;
        if (::mkdir(at.c_str(), 0700) == 0 || errno == EEXIST) {
            // EEXIST is also the answer for a plain file, so the type is checked. stat() follows
            // links, so a link to a folder passes.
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

MoveResult moveFileOnce(const std::string& from, const std::string& to, std::string& error) {
    struct stat st;
    // lstat() does not follow links, so even a dangling link at to counts as something there.
    if (::lstat(to.c_str(), &st) == 0 || errno != ENOENT) return MoveResult::Nothing;  // the new place has its own
    std::string text;
    switch (readRegularFile(from, 16u << 20, text, error, Links::Refuse)) {
        case FileRead::Missing: return MoveResult::Nothing;
        case FileRead::Failed: return MoveResult::Failed;
        case FileRead::Ok: break;
    }
    // Written beside the new place, then given its name: a link, which never replaces a file
    // that came there in between.
    const std::string dir = std::filesystem::path(to).parent_path().string();
    // In the same folder because link() cannot cross filesystems. mkostemp() replaces the X's and
    // creates the file with mode 0600.
    std::string tmp = to + ".tmp-XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write in " + dir + " (" + std::strerror(errno) + ")";
        return MoveResult::Failed;
    }
    const char* p = text.data();
    size_t left = text.size();
    bool ok = true;
    while (ok && left > 0) {
        // write() may take only part of the text, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    // Flushed before link(), so that after a crash the final name does not stand for half-written
    // data.
    ok = ok && ::fsync(fd) == 0;
    // Saved now because close() and unlink() may overwrite errno.
    int err = ok ? 0 : errno;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::link(tmp.c_str(), to.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    ::unlink(tmp.c_str());
    if (!ok) {
        // Another file took the name after the lstat() above; it is kept, and so is the old file.
        if (err == EEXIST) return MoveResult::Nothing;
        error = "cannot write " + to + " (" + std::strerror(err ? err : EIO) + ")";
        return MoveResult::Failed;
    }
    // Flushing the folder puts the new name on disk before the old file is removed.
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    ::unlink(from.c_str());
    return MoveResult::Moved;
}

std::string programDir() {
    std::error_code ec;
    // The kernel's link does not depend on argv[0] or the working directory.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

}  // namespace plat
