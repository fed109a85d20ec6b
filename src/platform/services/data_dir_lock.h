#pragma once
// One game per data dir: a lock file in the dir, held with an advisory lock for as long as
// the game runs. The system lets go of it however the process ends (a crash or kill -9
// included), so a stale file never keeps the next start out. The holder writes its process
// id into the file, so that a refused start can say who holds it.
//
//   plat::DataDirLock lock;
//   if (lock.acquire(dir) == plat::DataDirLock::Result::Busy) { print lock.message(); exit 1 }
#include <string>

namespace plat {

class DataDirLock {
public:
    enum class Result {
        Held,         // this process has the dir
        Busy,         // another process has it: message() says which
        Unavailable,  // no lock file could be made (a read-only dir): nothing is held
    };

    DataDirLock() = default;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    ~DataDirLock() { release(); }

    // Takes dir/fileName, making dir if missing.
    Result acquire(const std::string& dir, const std::string& fileName = "airport-trip.lock");
    void release();
    bool held() const { return fd_ >= 0; }
    const std::string& message() const { return message_; }

private:
    int fd_ = -1;
    std::string message_;
};

}  // namespace plat
