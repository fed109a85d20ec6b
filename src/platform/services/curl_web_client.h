#pragma once
// The web client of the real game: libcurl on a few worker threads (so that the walks of the
// cross-promotion list go side by side), answers handed to the main thread through its queue.
// What it fetches is held short: https only (plain http only to this machine, when a test
// allows it), at most 3 redirects and each again https, 5 s to connect and 15 s for a whole
// request, a text at most 4 KiB and a picture at most 2 MiB (the transfer is cut off past the
// cap), no cookies, no credentials, no proxy for this machine, and no connection to an
// address of this machine or the family's network, however the name resolves (this machine
// only when a test allows it). Pictures are decoded on the worker (PNG or JPEG, see
// PictureDecoder). Every failure, an answer other than 2xx included, is a network error with
// the reason.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/picture_decoder.h"
#include "platform/services/web_client.h"

namespace plat {

class CurlWebClient : public WebClient {
public:
    struct Limits {
        long connectSeconds = 5;
        long totalSeconds = 15;   // the whole request, its redirects included
        size_t textBytes = 4096;
        size_t pictureBytes = size_t(2) << 20;
        int redirects = 3;
        int workers = 3;
        // Plain http to 127.0.0.1, ::1 or localhost, and connections to loopback addresses at
        // all (tests against a server of their own).
        bool allowLoopbackHttp = false;
        std::string userAgent = "game";
    };
    // `decoder` turns the bytes of a picture into pixels; none: every picture is refused.
    CurlWebClient(MainQueue& queue, Limits limits, const PictureDecoder* decoder);
    // Requests not yet begun are dropped, those under way (a transfer or a decode) are cut
    // short, and nothing more is posted once it returns, within a few tens of milliseconds.
    ~CurlWebClient() override;

    void fetchText(const std::string& url, MainQueue::Scope scope, WebDone done) override;
    void fetchPicture(const std::string& url, MainQueue::Scope scope, WebDone done) override;

    // Whether an address may be fetched under these limits; false with the reason.
    bool allowed(const std::string& url, std::string& why) const;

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
    const PictureDecoder* decoder_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> workers_;  // started as requests come, up to limits_.workers
    int idle_ = 0;
};

}  // namespace plat
