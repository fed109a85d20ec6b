#include "platform/services/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/data/json_file.h"

namespace plat {
namespace {

// 0 when locked, else the error (EWOULDBLOCK: someone else has it).
int lockNow(int fd) {
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// The program a /proc entry runs, without the mark the kernel adds once it is replaced on disk.
std::string programOf(const std::string& procEntry) {
    std::error_code ec;
    std::string exe = std::filesystem::read_symlink(procEntry + "/exe", ec).string();
    if (ec) return {};
    const std::string deleted = " (deleted)";
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
        exe.resize(exe.size() - deleted.size());
    return exe;
}

// The process id the lock file holds, if the file holds one (digits, then a newline or the end).
long holderOf(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    long pid = 0;
    ssize_t i = 0;
    for (; i < n && buf[i] >= '0' && buf[i] <= '9' && pid < 100000000; ++i) pid = pid * 10 + (buf[i] - '0');
    if (i == 0 || (i < n && buf[i] != '\n')) return 0;
    return pid;
}

}  // namespace

bool DataDirLock::runsThisProgram(long pid) {
    if (pid <= 0) return false;
    const std::string mine = programOf("/proc/self"), theirs = programOf("/proc/" + std::to_string(pid));
    if (mine.empty() || theirs.empty()) return false;
    // The same build, or the same program installed elsewhere.
    return mine == theirs || std::filesystem::path(mine).filename() == std::filesystem::path(theirs).filename();
}

DataDirLock::Result DataDirLock::acquire(const std::string& dir, const std::string& fileName) {
    release();
    message_.clear();
    warning_.clear();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string path = dir + "/" + fileName;

    // The lock file first: it says who holds the dir. A read-only dir that has one still
    // lets it be read.
    std::string refused;
    int fd = openRegularFileForWriting(path, O_RDWR | O_CREAT, refused);
    bool writable = fd >= 0;
    // A dir the game may not write is told of by whatever cannot be saved; the lock needs no file.
    const bool readOnly = fd < 0 && (errno == EACCES || errno == EROFS);
    if (readOnly) {
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd);
            fd = -1;
        }
    }
    auto busy = [&](int holderFd) {
        const long pid = holderFd >= 0 ? holderOf(holderFd) : 0;
        message_ = "the game is already running with the data dir " + dir +
                   (runsThisProgram(pid) ? " (process " + std::to_string(pid) + ")" : std::string()) +
                   "; close it first, so that the two cannot overwrite each other's progress";
        if (holderFd >= 0) ::close(holderFd);
        return Result::Busy;
    };

    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        message_ = "cannot lock the data dir " + dir + " (" + std::strerror(errno) +
                   "); nothing keeps a second game off it";
        if (fd >= 0) ::close(fd);
        return Result::Unavailable;
    }
    if (const int err = lockNow(dirFd); err != 0) {
        ::close(dirFd);
        if (err == EWOULDBLOCK) return busy(fd);
        message_ = "cannot lock the data dir " + dir + " (" + std::strerror(err) + "); nothing keeps a second game off it";
        if (fd >= 0) ::close(fd);
        return Result::Unavailable;
    }
    if (fd >= 0) {
        if (const int err = lockNow(fd); err != 0) {  // an older game holds the file alone
            ::close(dirFd);
            if (err == EWOULDBLOCK) return busy(fd);
            ::close(fd);
            fd = -1;
            writable = false;
            refused = path + ": cannot be locked (" + std::strerror(err) + ")";
        }
    }
    if (fd < 0 && !readOnly) {
        warning_ = "the lock file " + (refused.empty() ? path : refused) +
                   "; the game holds its data dir without it, and a second game on it is still refused";
    } else if (writable) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
            // the id is only for the message of a refused start
        }
    }
    dirFd_ = dirFd;
    fileFd_ = fd;
    return Result::Held;
}

void DataDirLock::release() {
    // Closing lets go of the locks.
    if (fileFd_ >= 0) ::close(fileFd_);
    if (dirFd_ >= 0) ::close(dirFd_);
    fileFd_ = dirFd_ = -1;
}

}  // namespace plat
