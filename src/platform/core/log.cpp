#include "platform/core/log.h"

namespace plat {

void Log::debug(std::string line) {
    if (echo) echo("log", line);
    lines_.push_back(std::move(line));
}

void Log::warning(std::string line) {
    if (echo) echo("warning", line);
    warnings_.push_back(std::move(line));
}

void Log::error(std::string line) {
    if (echo) echo("error", line);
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
}

}  // namespace plat
