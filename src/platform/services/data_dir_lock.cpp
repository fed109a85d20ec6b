#include "platform/services/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace plat {

DataDirLock::Result DataDirLock::acquire(const std::string& dir, const std::string& fileName) {
    release();
    message_.clear();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string path = dir + "/" + fileName;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    const bool writable = fd >= 0;
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);  // a read-only dir with the file in it
    if (fd < 0) {
        message_ = "cannot make the lock file " + path + " (" + std::strerror(errno) + ")";
        return Result::Unavailable;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        std::string holder;
        char buf[32] = {};
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) holder += buf[i];
        ::close(fd);
        if (err != EWOULDBLOCK) {
            message_ = "cannot lock " + path + " (" + std::strerror(err) + ")";
            return Result::Unavailable;
        }
        message_ = "the game is already running with the data dir " + dir +
                   (holder.empty() ? std::string() : " (process " + holder + ")") +
                   "; close it first, so that the two cannot overwrite each other's progress";
        return Result::Busy;
    }
    if (writable) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
            // the id is only for the message of a refused start
        }
    }
    fd_ = fd;
    return Result::Held;
}

void DataDirLock::release() {
    if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
    fd_ = -1;
}

}  // namespace plat
