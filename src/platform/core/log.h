#pragma once
// The debug log: diagnostics lines the scenes write, kept in order so that tests and the
// headless player can read them back. Warnings are a separate channel: they mark faults of
// the scene set-up (a step nobody answers, a missing picture) and scene tests fail on them.
// Both keep only their latest lines (from kKeptLines * 3 / 4 up to kKeptLines), so a long
// session or a fault repeated every frame never grows them without end.
#include <functional>
#include <string>
#include <vector>

namespace plat {

class Log {
public:
    static constexpr size_t kKeptLines = 4096;

    void debug(std::string line);
    void warning(std::string line);
    void error(std::string line);  // goes to the warnings too: an error is never quiet

    const std::vector<std::string>& lines() const { return lines_; }
    const std::vector<std::string>& warnings() const { return warnings_; }
    bool contains(const std::string& text) const;
    // How many of the oldest debug lines were let go.
    size_t dropped() const { return dropped_; }
    void clear();

    // Echo of every line (for the desktop build's console); empty: keep quiet.
    std::function<void(const std::string& kind, const std::string& line)> echo;

private:
    std::vector<std::string> lines_;
    std::vector<std::string> warnings_;
    size_t dropped_ = 0;
};

}  // namespace plat
