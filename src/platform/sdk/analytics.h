#pragma once
// The analytics service as the game uses it: named events with a few parameters, a check
// that the service can run here, and a switch for collection. No event carries anything that
// tells a device or a child apart.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat {

struct AnalyticsParam {
    std::string name;
    std::string text;  // a text value, or
    double number = 0;  // a number when `isText` is false
    bool isText = false;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParam> params;
    std::string time;  // UTC, "2026-12-23T20:41:05Z"
};

enum class DependencyStatus { Available, Unavailable };

// The predefined events and parameters of the service.
namespace analytics_names {
inline constexpr const char* kLevelStart = "level_start";
inline constexpr const char* kLevelEnd = "level_end";
inline constexpr const char* kLevel = "level";
inline constexpr const char* kLevelName = "level_name";
}  // namespace analytics_names

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    // Checks (and where it can, mends) what the service needs; `done` comes from another thread.
    virtual void checkDependencies(std::function<void(DependencyStatus)> done) = 0;
    // Main thread. Events sent while collection is off are dropped.
    virtual void send(AnalyticsEvent event) = 0;

    // Any thread.
    void setCollectionEnabled(bool on) { collecting_.store(on, std::memory_order_release); }
    bool collectionEnabled() const { return collecting_.load(std::memory_order_acquire); }

    // The service of this process, as its default application (null: none, events go nowhere).
    static AnalyticsSink* defaultInstance() { return default_.load(std::memory_order_acquire); }
    static void setDefaultInstance(AnalyticsSink* s) { default_.store(s, std::memory_order_release); }

private:
    std::atomic<bool> collecting_{true};  // on unless switched off
    static inline std::atomic<AnalyticsSink*> default_{nullptr};
};

// A sink that appends JSON lines to a file ("analytics.jsonl" in the data dir) and keeps the
// latest events of this run. The file is opened once, like every file the game writes (never through
// a link, never waiting on a FIFO, 0600). Together with the one before it the lines stay
// within `cap` bytes: when the file would pass half of it, it becomes the older half
// ("analytics.1.jsonl", in place of the one before) and a new file starts.
class JsonLinesAnalytics : public AnalyticsSink {
public:
    static constexpr size_t kCap = 1u << 20;  // 1 MiB
    static constexpr size_t kKeptEvents = 4096;  // of this run, the latest

    explicit JsonLinesAnalytics(std::string path, size_t cap = kCap);
    ~JsonLinesAnalytics() override;

    void checkDependencies(std::function<void(DependencyStatus)> done) override;
    void send(AnalyticsEvent event) override;
    // Waits for the checks still answering (before the world that hears them goes).
    void finishChecks();

    const std::vector<AnalyticsEvent>& sent() const { return sent_; }
    const std::string& path() const { return path_; }
    // Where the older half goes: "analytics.1.jsonl" beside "analytics.jsonl".
    const std::string& olderPath() const { return olderPath_; }
    // The reason the file could not be written, once (empty: fine).
    std::function<void(const std::string&)> onWriteFailed;

    static std::string lineOf(const AnalyticsEvent& e);

private:
    void append(const std::string& line);
    bool openFile();
    void fail(const std::string& why);

    std::string path_, olderPath_;
    size_t cap_;
    int fd_ = -1;
    size_t size_ = 0;  // bytes in the file now
    std::vector<AnalyticsEvent> sent_;
    bool warned_ = false;
    struct Check {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> over;  // it has answered
    };
    std::vector<Check> checks_;  // each check answers from a thread of its own
};

}  // namespace plat
