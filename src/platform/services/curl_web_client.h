#pragma once
// The web client of the real game: libcurl on one worker thread, one request at a time in the
// order they were made, answers handed to the main thread through its queue. Only http and
// https addresses are fetched (redirects included); a request that takes too long or brings
// more than `maxBytes` is a network error.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/services/web_client.h"

namespace plat {

class CurlWebClient : public WebClient {
public:
    struct Limits {
        long connectSeconds = 10;
        long totalSeconds = 30;
        size_t maxBytes = size_t(8) << 20;  // a promoted game's picture is far smaller
    };
    explicit CurlWebClient(MainQueue& queue) : CurlWebClient(queue, Limits{}) {}
    CurlWebClient(MainQueue& queue, Limits limits);
    // Requests not yet begun are dropped, the one under way is cut short, and nothing more is
    // posted once it returns.
    ~CurlWebClient() override;

    void fetchText(const std::string& url, MainQueue::Scope scope, WebDone done) override;
    void fetchPicture(const std::string& url, MainQueue::Scope scope, WebDone done) override;

private:
    struct Job {
        std::string url;
        bool picture = false;
        MainQueue::Scope scope;
        WebDone done;
    };
    void add(Job job);
    void work();
    WebReply fetch(const Job& job);

    MainQueue& queue_;
    Limits limits_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::atomic<bool> stopping_{false};
    std::thread worker_;  // started by the first request
};

}  // namespace plat
