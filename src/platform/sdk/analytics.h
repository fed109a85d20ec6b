#pragma once
// The analytics service as the game uses it: named events with a few parameters, a check
// that the service can run here, and a switch for collection. No event carries anything that
// tells a device or a child apart.
#include <atomic>
#include <functional>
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
// events of this run. Past `cap` bytes the oldest half of the lines is dropped, the rest
// rewritten whole (to a new file, then moved over the old one, so nothing is half written).
class JsonLinesAnalytics : public AnalyticsSink {
public:
    static constexpr size_t kCap = 1u << 20;  // 1 MiB

    explicit JsonLinesAnalytics(std::string path, size_t cap = kCap);
    ~JsonLinesAnalytics() override;

    void checkDependencies(std::function<void(DependencyStatus)> done) override;
    void send(AnalyticsEvent event) override;
    // Waits for the checks still answering (before the world that hears them goes).
    void finishChecks();

    const std::vector<AnalyticsEvent>& sent() const { return sent_; }
    const std::string& path() const { return path_; }
    // The reason the file could not be written, once (empty: fine).
    std::function<void(const std::string&)> onWriteFailed;

    static std::string lineOf(const AnalyticsEvent& e);

private:
    void append(const std::string& line);

    std::string path_;
    size_t cap_;
    std::vector<AnalyticsEvent> sent_;
    bool warned_ = false;
    std::vector<std::thread> checks_;  // each check answers from a thread of its own
};

}  // namespace plat
