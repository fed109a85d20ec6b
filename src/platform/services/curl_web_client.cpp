#include "platform/services/curl_web_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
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
        return 0;  // ends the transfer with a write error: nothing more is read
    }
    t->body.append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;  // non-zero cuts it short
}

// The parts of an address as libcurl reads them (the same reading the request will use).
struct Parts {
    std::string scheme, host;
    bool credentials = false;
};

bool partsOf(const std::string& url, Parts& out) {
    CURLU* u = curl_url();
    if (!u) return false;
    bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    auto get = [&](CURLUPart part, std::string& into) {
        char* v = nullptr;
        if (curl_url_get(u, part, &v, 0) != CURLUE_OK || !v) return false;
        into = v;
        curl_free(v);
        return true;
    };
    std::string ignored;
    if (ok) ok = get(CURLUPART_SCHEME, out.scheme) && get(CURLUPART_HOST, out.host);
    if (ok) out.credentials = get(CURLUPART_USER, ignored) || get(CURLUPART_PASSWORD, ignored);
    curl_url_cleanup(u);
    return ok;
}

bool loopbackHost(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

}  // namespace

CurlWebClient::CurlWebClient(MainQueue& queue, Limits limits, const PictureDecoder* decoder)
    : queue_(queue), limits_(std::move(limits)), decoder_(decoder) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    limits_.workers = std::max(1, limits_.workers);
    limits_.redirects = std::max(0, limits_.redirects);
}

CurlWebClient::~CurlWebClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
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
        if (idle_ == 0 && static_cast<int>(workers_.size()) < limits_.workers) workers_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
}

void CurlWebClient::work() {
    struct ThreadEnd {
        const PictureDecoder* decoder;
        ~ThreadEnd() {
            if (decoder) decoder->threadEnds();
        }
    } end{decoder_};
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            --idle_;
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

bool CurlWebClient::allowed(const std::string& url, std::string& why) const {
    Parts p;
    if (!isWebAddress(url) || !partsOf(url, p)) {
        why = "not a web address";
        return false;
    }
    if (p.credentials) {
        why = "an address with a user name or password";
        return false;
    }
    if (p.scheme == "https") return true;
    if (p.scheme == "http" && limits_.allowLoopbackHttp && loopbackHost(p.host)) return true;
    why = "not an https address";
    return false;
}

WebReply CurlWebClient::fetch(const Job& job) {
    using Clock = std::chrono::steady_clock;
    WebReply r;
    r.url = job.url;
    std::string why;
    if (!allowed(job.url, why)) {
        r.error = why;
        return r;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "the web client could not start a request";
        return r;
    }
    const size_t cap = job.picture ? limits_.pictureBytes : limits_.textBytes;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits_.totalSeconds);
    const char* protocols = limits_.allowLoopbackHttp ? "http,https" : "https";
    std::string url = job.url;
    Transfer t;
    for (int hop = 0;; ++hop) {
        const long leftMs = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (leftMs <= 0) {
            r.error = "no answer within " + std::to_string(limits_.totalSeconds) + " s";
            break;
        }
        t = Transfer{};
        t.maxBytes = cap;
        t.stopping = &stopping_;
        char message[CURL_ERROR_SIZE] = {};
        curl_easy_reset(curl);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);  // each redirect is checked here
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(leftMs, limits_.connectSeconds * 1000));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, leftMs);
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, limits_.userAgent.c_str());
        curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
        const CURLcode rc = curl_easy_perform(curl);
        if (rc != CURLE_OK) {
            if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) r.error = "more than " + std::to_string(cap) + " bytes";
            else r.error = message[0] ? message : curl_easy_strerror(rc);
            break;
        }
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        r.status = code;
        if (code >= 300 && code < 400) {
            char* location = nullptr;
            curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
            if (!location) {
                r.error = "a redirect (" + std::to_string(code) + ") without a target";
                break;
            }
            const std::string next = location;
            if (hop >= limits_.redirects) {
                r.error = "more than " + std::to_string(limits_.redirects) + " redirects";
                break;
            }
            if (!allowed(next, why)) {
                r.error = "redirected to \"" + loggableAddress(next) + "\", " + why;
                break;
            }
            url = next;
            continue;
        }
        if (code < 200 || code >= 300) {
            r.error = "the server answered " + std::to_string(code);
            break;
        }
        r.outcome = WebReply::Outcome::Done;
        break;
    }
    curl_easy_cleanup(curl);
    if (!r.done()) return r;
    if (!job.picture) {
        r.text = std::move(t.body);
        return r;
    }
    r.bytes.assign(t.body.begin(), t.body.end());
    auto pixels = std::make_shared<PixelGrid>();
    if (!decoder_) why = "no picture decoder";
    if (!decoder_ || !decoder_->decode(r.bytes, *pixels, why)) {
        r.outcome = WebReply::Outcome::NetworkError;
        r.error = why;
        return r;
    }
    r.pixels = std::move(pixels);
    return r;
}

}  // namespace plat
