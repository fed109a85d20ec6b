#include "platform/sdk/analytics.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace plat {

JsonLinesAnalytics::JsonLinesAnalytics(std::string path, size_t cap) : path_(std::move(path)), cap_(cap) {}

JsonLinesAnalytics::~JsonLinesAnalytics() { finishChecks(); }

void JsonLinesAnalytics::finishChecks() {
    for (auto& t : checks_)
        if (t.joinable()) t.join();
    checks_.clear();
}

void JsonLinesAnalytics::checkDependencies(std::function<void(DependencyStatus)> done) {
    // Nothing to mend on a desktop: the file is all it needs. The answer still comes from
    // another thread, as a device's service answers.
    checks_.emplace_back([done = std::move(done)] {
        if (done) done(DependencyStatus::Available);
    });
}

std::string JsonLinesAnalytics::lineOf(const AnalyticsEvent& e) {
    nlohmann::json params = nlohmann::json::object();
    for (const AnalyticsParam& p : e.params) {
        if (p.isText) params[p.name] = p.text;
        else params[p.name] = p.number;
    }
    return nlohmann::json{{"event", e.name}, {"params", params}, {"time", e.time}}.dump();
}

void JsonLinesAnalytics::send(AnalyticsEvent event) {
    if (!collectionEnabled()) return;
    if (event.time.empty()) {
        std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
        event.time = buf;
    }
    append(lineOf(event));
    sent_.push_back(std::move(event));
}

void JsonLinesAnalytics::append(const std::string& line) {
    namespace fs = std::filesystem;
    auto fail = [this](const std::string& why) {
        if (warned_) return;
        warned_ = true;
        if (onWriteFailed) onWriteFailed(path_ + ": " + why);
    };
    std::error_code ec;
    const auto size = fs::file_size(path_, ec);
    if (!ec && size + line.size() + 1 > cap_) {
        // Past the cap: keep the newer half of the lines.
        std::ifstream in(path_);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            if (!l.empty()) lines.push_back(std::move(l));
        in.close();
        const std::string fresh = path_ + ".new";
        {
            std::ofstream out(fresh, std::ios::trunc);
            for (size_t i = lines.size() / 2; i < lines.size(); ++i) out << lines[i] << '\n';
            out << line << '\n';
            if (!out) {
                fail(std::strerror(errno));
                fs::remove(fresh, ec);
                return;
            }
        }
        fs::rename(fresh, path_, ec);
        if (ec) {
            fail(ec.message());
            fs::remove(fresh, ec);
        }
        return;
    }
    std::ofstream out(path_, std::ios::app);
    out << line << '\n';
    if (!out) fail(std::strerror(errno));
}

}  // namespace plat
