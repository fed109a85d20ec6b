#include "platform/core/log.h"

namespace plat {
namespace {

// Lets the oldest quarter go at once: each line is moved a bounded number of times.
size_t keepLatest(std::vector<std::string>& lines) {
    if (lines.size() < Log::kKeptLines) return 0;
    const size_t drop = Log::kKeptLines / 4;
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(drop));
    return drop;
}

}  // namespace

void Log::debug(std::string line) {
    if (echo) echo("log", line);
    dropped_ += keepLatest(lines_);
    lines_.push_back(std::move(line));
}

void Log::warning(std::string line) {
    if (echo) echo("warning", line);
    keepLatest(warnings_);
    warnings_.push_back(std::move(line));
}

void Log::error(std::string line) {
    if (echo) echo("error", line);
    keepLatest(warnings_);
    warnings_.push_back("error: " + std::move(line));
}

bool Log::contains(const std::string& text) const {
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

void Log::clear() {
    lines_.clear();
    warnings_.clear();
    dropped_ = 0;
}

}  // namespace plat
