#pragma once
// One game per data dir, held with advisory locks for as long as the game runs: on the dir
// itself, which every game of the dir takes, and on a lock file in it that holds the holder's
// process id, so that a refused start can say who holds it. The system lets go of both however
// the process ends (a crash or kill -9 included), so a stale file never keeps the next start
// out. The lock file is opened like every file the game writes: never through a link, never
// waiting on a FIFO, created 0600. When it cannot be made, the dir's lock still keeps a second
// game out, and warning() says so once.
//
//   plat::DataDirLock lock;
//   if (lock.acquire(dir) == plat::DataDirLock::Result::Busy) { print lock.message(); exit 1 }
#include <string>

namespace plat {

class DataDirLock {
public:
    enum class Result {
        Held,         // this process has the dir
        Busy,         // another process has it: message() says so, naming it if it is this game
        Unavailable,  // the dir could not be locked at all: nothing is held, message() says why
    };

    DataDirLock() = default;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    ~DataDirLock() { release(); }

    // Takes dir/fileName, making dir if missing.
    Result acquire(const std::string& dir, const std::string& fileName = "airport-trip.lock");
    void release();
    bool held() const { return dirFd_ >= 0; }
    const std::string& message() const { return message_; }
    // Held, but without the lock file (why it could not be made); empty when all is well.
    const std::string& warning() const { return warning_; }

    // Whether process pid runs the same program as this one (its /proc entry says so).
    static bool runsThisProgram(long pid);

private:
    int dirFd_ = -1;
    int fileFd_ = -1;
    std::string message_, warning_;
};

}  // namespace plat
