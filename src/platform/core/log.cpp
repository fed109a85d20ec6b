/*
 * Writing echoes the line first if an echo is set, then trims the list it goes to, then appends.
 * Errors share the warnings list behind an "error: " prefix, and only trimmed debug lines feed the
 * dropped count.
 */
#include "platform/core/log.h"

#include "platform/core/kept.h"

namespace plat {
namespace {

size_t keepLatest(std::vector<std::string>& lines) { return plat::keepLatest(lines, Log::kKeptLines); }

}  // namespace

void Log::debug(std::string line) {
    // The echo has to come before the move below, which takes the text out of line.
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
