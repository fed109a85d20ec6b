#include "platform/sdk/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/kept.h"
#include "platform/data/json_file.h"

namespace plat {

namespace {

std::string olderOf(const std::string& path) {
    const std::string ext = ".jsonl";
    if (path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0)
        return path.substr(0, path.size() - ext.size()) + ".1" + ext;
    return path + ".1";
}

}  // namespace

JsonLinesAnalytics::JsonLinesAnalytics(std::string path, size_t cap)
    : path_(std::move(path)), olderPath_(olderOf(path_)), cap_(cap) {}

JsonLinesAnalytics::~JsonLinesAnalytics() {
    finishChecks();
    if (fd_ >= 0) ::close(fd_);
}

void JsonLinesAnalytics::finishChecks() {
    for (auto& c : checks_)
        if (c.thread.joinable()) c.thread.join();
    checks_.clear();
}

void JsonLinesAnalytics::checkDependencies(std::function<void(DependencyStatus)> done) {
    // The checks that have answered are let go first: the menu asks at every visit, and
    // threads kept until the end would pile up over a long session.
    std::erase_if(checks_, [](Check& c) {
        if (!c.over->load()) return false;
        c.thread.join();
        return true;
    });
    // Nothing to mend on a desktop: the file is all it needs. The answer still comes from
    // another thread, as a device's service answers.
    auto over = std::make_shared<std::atomic<bool>>(false);
    auto answer = [done = std::move(done), over] {
        if (done) done(DependencyStatus::Available);
        over->store(true);
    };
    try {
        checks_.push_back(Check{std::thread(answer), over});
    } catch (const std::system_error&) {
        answer();  // no thread to be had (a web page): the answer is handed over all the same
    }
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
    keepLatest(sent_, kKeptEvents);
    sent_.push_back(std::move(event));
}

void JsonLinesAnalytics::fail(const std::string& why) {
    if (warned_) return;
    warned_ = true;
    if (onWriteFailed) onWriteFailed(why);
}

bool JsonLinesAnalytics::openFile() {
    std::string why;
    fd_ = openRegularFileForWriting(path_, O_WRONLY | O_CREAT | O_APPEND, why);
    if (fd_ < 0) {
        fail(why);
        return false;
    }
    struct stat st {};
    size_ = ::fstat(fd_, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    return true;
}

void JsonLinesAnalytics::append(const std::string& line) {
    if (fd_ < 0 && !openFile()) return;
    const std::string text = line + "\n";
    if (size_ > 0 && size_ + text.size() > cap_ / 2) {
        // The older half takes the place of the one before it; the lines go on in a new file.
        ::close(fd_);
        fd_ = -1;
        if (::rename(path_.c_str(), olderPath_.c_str()) != 0) {
            const int err = errno;
            const std::string what = whatIsAt(olderPath_);
            fail(olderPath_ + ": " + (what.empty() ? std::strerror(err) : what) +
                 "; the events of this run are not written, so that the file does not grow past its cap");
            return;
        }
        if (!openFile()) return;
    }
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(path_ + ": " + std::strerror(errno));
            return;
        }
        p += n;
        left -= static_cast<size_t>(n);
        size_ += static_cast<size_t>(n);
    }
}

}  // namespace plat
