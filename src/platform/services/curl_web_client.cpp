#include "platform/services/curl_web_client.h"

#include <curl/curl.h>

#include <mutex>
#include <utility>

#include "platform/services/web_address.h"

namespace plat {
namespace {

struct Transfer {
    std::string body;
    size_t maxBytes = 0;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;  // non-zero cuts it short
}

}  // namespace

CurlWebClient::CurlWebClient(MainQueue& queue, Limits limits) : queue_(queue), limits_(limits) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlWebClient::~CurlWebClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void CurlWebClient::fetchText(const std::string& url, MainQueue::Scope scope, WebDone done) {
    add({url, false, scope, std::move(done)});
}

void CurlWebClient::fetchPicture(const std::string& url, MainQueue::Scope scope, WebDone done) {
    add({url, true, scope, std::move(done)});
}

void CurlWebClient::add(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        jobs_.push_back(std::move(job));
        if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    }
    wake_.notify_one();
}

void CurlWebClient::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        WebReply reply = fetch(job);
        if (stopping_) return;
        if (job.done)
            queue_.post(job.scope, [done = std::move(job.done), reply = std::move(reply)] { done(reply); });
    }
}

WebReply CurlWebClient::fetch(const Job& job) {
    WebReply r;
    r.url = job.url;
    if (!isWebAddress(job.url)) {
        r.error = "not a web address: " + job.url;
        return r;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "the web client could not start a request";
        return r;
    }
    Transfer t;
    t.maxBytes = limits_.maxBytes;
    t.stopping = &stopping_;
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits_.connectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits_.totalSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        r.outcome = WebReply::Outcome::Done;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
        if (job.picture) r.bytes.assign(t.body.begin(), t.body.end());
        else r.text = std::move(t.body);
    } else if (t.tooLarge) {
        r.error = "more than " + std::to_string(limits_.maxBytes) + " bytes from " + job.url;
    } else {
        r.error = message[0] ? message : curl_easy_strerror(rc);
    }
    curl_easy_cleanup(curl);
    return r;
}

}  // namespace plat
