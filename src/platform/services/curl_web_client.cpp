/*
 * Fetches texts and pictures with libcurl on a small pool of worker threads and posts the replies
 * to the main queue. fetchText and fetchPicture queue a job through add(), which starts a worker
 * when none is idle; work() takes the jobs in order and runs fetch(), which follows redirects
 * itself and decodes pictures. An address is judged twice: its text by allowed() before each hop,
 * and the resolved address by onOpenSocket when libcurl wants a socket. The job list and the idle
 * count are shared under mutex_, while stopping_ is atomic so that a running transfer or decode
 * can see it without the lock.
 */
#include "platform/services/curl_web_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/services/curl_library.h"
#include "platform/services/web_address.h"

namespace plat {
namespace {

// What the libcurl callbacks share with fetch() for one hop. They run inside perform() on the same
// worker, so only stopping, which another thread sets, has to be atomic. The flags outlive the
// transfer because libcurl's own result code does not tell these reasons apart.
struct Transfer {
    std::string body;
    size_t maxBytes = 0;
    bool tooLarge = false;
    bool allowLoopback = false;
    std::string refused;  // why a connection was not made: the address it would have gone to
    const std::atomic<bool>* stopping = nullptr;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Tested before appending, so the body never grows past the cap, while exactly the cap still
    // passes: with 4096 allowed and 4000 held, a chunk of 96 is kept and one of 97 ends the
    // transfer.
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

std::string ipv4Text(const uint8_t* a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

// What kind of address no promoted game may be fetched from (a machine of the family's own
// network or this one), or nullptr for one out on the internet.
const char* ipv4Kind(const uint8_t* a) {
    const auto in = [a](uint8_t b0, uint8_t b1, int bits) {
        const uint32_t v = uint32_t(a[0]) << 24 | uint32_t(a[1]) << 16 | uint32_t(a[2]) << 8 | a[3];
        const uint32_t net = uint32_t(b0) << 24 | uint32_t(b1) << 16;
        return (v ^ net) >> (32 - bits) == 0;
    };
    if (in(127, 0, 8)) return "loopback";
    if (in(10, 0, 8) || in(172, 16, 12) || in(192, 168, 16)) return "private";
    if (in(169, 254, 16)) return "link-local";
    if (in(100, 64, 10)) return "shared (carrier-grade NAT)";
    if (in(0, 0, 8) || in(192, 0, 24) || in(198, 18, 15) || in(240, 0, 4)) return "reserved";
    if (in(224, 0, 4)) return "multicast";
    return nullptr;
}

// The same for the address a connection is about to be made to; IPv6 addresses that carry an
// IPv4 one (mapped, compatible, 6to4, NAT64) are judged by it.
const char* addressKind(const sockaddr* sa, std::string& text) {
    if (sa->sa_family == AF_INET) {
        const auto* a = reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in*>(sa)->sin_addr);
        text = ipv4Text(a);
        return ipv4Kind(a);
    }
    // A non-null kind means refusal, so a family that cannot be judged gets no connection.
    if (sa->sa_family != AF_INET6) {
        text = "an address of another family";
        return "unknown";
    }
    const auto* a = reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr.s6_addr;
    char buf[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, a, buf, sizeof buf);
    text = buf;
    static const uint8_t kZero[16] = {}, kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff},
                         kNat64[12] = {0, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};
    if (std::memcmp(a, kZero, 15) == 0 && (a[15] == 0 || a[15] == 1)) return a[15] ? "loopback" : "reserved";
    if (std::memcmp(a, kMapped, 12) == 0 || std::memcmp(a, kNat64, 12) == 0 || std::memcmp(a, kZero, 12) == 0)
        return ipv4Kind(a + 12);
    if (a[0] == 0x20 && a[1] == 0x02) return ipv4Kind(a + 2);  // 6to4
    if ((a[0] & 0xfe) == 0xfc) return "private";                 // unique local
    if (a[0] == 0xfe && (a[1] & 0xc0) == 0x80) return "link-local";
    if (a[0] == 0xfe && (a[1] & 0xc0) == 0xc0) return "private";  // the old site-local
    if (a[0] == 0xff) return "multicast";
    return nullptr;
}

// Every connection is checked here, after the name is resolved and before the socket is
// made, so neither a redirect nor a name that resolves to the family's network reaches it.
// Loopback is allowed only to a test's own server.
curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* t = static_cast<Transfer*>(user);
    std::string text;
    const char* kind = addressKind(&address->addr, text);
    // The exception goes by the word itself, so "loopback" must be spelled alike here, in ipv4Kind
    // and in addressKind.
    if (kind && !(t->allowLoopback && std::strcmp(kind, "loopback") == 0)) {
        // libcurl would report only a failed connection, so the reason is kept for fetch(). If a
        // name has several addresses, the last one refused is the one named.
        t->refused = "no connection to " + text + ", a " + kind + " address";
        return CURL_SOCKET_BAD;
    }
    // SOCK_CLOEXEC keeps a program the game starts from inheriting the connection.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// The parts of an address as libcurl reads them (the same reading the request will use).
struct Parts {
    std::string scheme, host;
    bool credentials = false;
};

bool partsOf(const CurlLibrary& lib, const std::string& url, Parts& out) {
    CURLU* u = lib.url();
    if (!u) return false;
    // With no flags set, libcurl guesses no missing scheme, so an address without one fails here.
    bool ok = lib.url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    auto get = [&](CURLUPart part, std::string& into) {
        char* v = nullptr;
        // The string belongs to libcurl's allocator: it is copied and then released with the
        // library's own free. A part that is absent counts as false, which for the user and the
        // password simply means there are none.
        if (lib.url_get(u, part, &v, 0) != CURLUE_OK || !v) return false;
        into = v;
        lib.free(v);
        return true;
    };
    std::string ignored;
    if (ok) ok = get(CURLUPART_SCHEME, out.scheme) && get(CURLUPART_HOST, out.host);
    if (ok) out.credentials = get(CURLUPART_USER, ignored) || get(CURLUPART_PASSWORD, ignored);
    lib.url_cleanup(u);
    return ok;
}

// Taken by value because it is lowercased in place. Only these exact spellings pass; the IPv6 one
// is listed with and without brackets, as a host in an address carries them.
bool loopbackHost(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

// One transfer, run a few milliseconds at a time so that a client going away never waits on
// a server (nor on a name being looked up) for longer than that.
CURLcode perform(const CurlLibrary& lib, CURLM* multi, CURL* curl, const std::atomic<bool>& stopping) {
    constexpr int kPollMs = 20;  // the longest a worker waits on the network unheard
    if (lib.multi_add_handle(multi, curl) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode rc = CURLE_OK;
    for (int running = 1; running;) {
        if (lib.multi_perform(multi, &running) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        if (!running) break;
        // Looked at between two polls, so a stop waits for at most one poll of 20 ms. A transfer
        // that has just finished has already left the loop and keeps its own result.
        if (stopping) {
            rc = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        lib.multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    int left = 0;
    // multi_perform only says that nothing runs any more; how the transfer ended is in its
    // message. It must be read before the handle is removed, since the message does not survive
    // that.
    while (CURLMsg* m = lib.multi_info_read(multi, &left))
        if (m->msg == CURLMSG_DONE && m->easy_handle == curl) rc = m->data.result;
    // Taken out on each way through the loop, so that fetch() can add the same handle again for
    // the next hop or free it.
    lib.multi_remove_handle(multi, curl);
    return rc;
}

}  // namespace

CurlWebClient::CurlWebClient(MainQueue& queue, Limits limits, const PictureDecoder* decoder)
    : queue_(queue), limits_(std::move(limits)), decoder_(decoder) {
    // With no worker allowed, add() would queue jobs that nobody takes. Zero redirects is a valid
    // limit: the first one is then refused.
    limits_.workers = std::max(1, limits_.workers);
    limits_.redirects = std::max(0, limits_.redirects);
}

CurlWebClient::~CurlWebClient() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex although it is atomic: otherwise a worker could find it false, miss
        // the notify and then sleep for good, and the join below would never return.
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    // Joined without the mutex, which the workers need in order to wake and leave. The list cannot
    // grow meanwhile, as add() turns back once stopping_ is set.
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
        // Threads are started only on demand: the first request finds none idle and starts one,
        // and at the limit a job waits in the queue. A new worker tests the queue before it
        // sleeps, so it finds the job without a notify.
        if (idle_ == 0 && static_cast<int>(workers_.size()) < limits_.workers) workers_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
}

void CurlWebClient::work() {
    // Its destructor runs on the worker itself at either return of work(), so the decoder hears of
    // the end from the thread that used it.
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
            // Comes before front(), because the destructor empties the queue and a worker woken by
            // it would read from an empty one.
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        WebReply reply = fetch(job);
        // A reply that comes in during the shutdown is dropped. One posted just before is still in
        // time, since the destructor waits for this thread.
        if (stopping_) return;
        if (job.done)
            queue_.post(job.scope, [done = std::move(job.done), reply = std::move(reply)] { done(reply); });
    }
}

// Judges only what the address says, not where its name leads. fetch() asks it for the first
// address and again for each redirect target.
bool CurlWebClient::allowed(const std::string& url, std::string& why) const {
    Parts p;
    if (!isWebAddress(url)) {
        why = "not a web address";
        return false;
    }
    const CurlLibrary* lib = CurlLibrary::get(&why);
    if (!lib) return false;
    if (!partsOf(*lib, url, p)) {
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
    const CurlLibrary* lib = CurlLibrary::get(&r.error);  // loaded by allowed(), if it could be
    if (!lib) return r;
    // Both handles serve all hops, so a redirect to the same server can reuse its open connection.
    CURL* curl = lib->easy_init();
    CURLM* multi = lib->multi_init();
    if (!curl || !multi) {
        if (curl) lib->easy_cleanup(curl);
        if (multi) lib->multi_cleanup(multi);
        r.error = "the web client could not start a request";
        return r;
    }
    const size_t cap = job.picture ? limits_.pictureBytes : limits_.textBytes;
    // One deadline for the whole chain: with 15 s in total and 6 s spent on the first hop, the
    // second gets about 9000 ms.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits_.totalSeconds);
    const char* protocols = limits_.allowLoopbackHttp ? "http,https" : "https";
    std::string url = job.url;
    Transfer t;
    for (int hop = 0;; ++hop) {
        const long leftMs = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        // Zero must not reach CURLOPT_TIMEOUT_MS, where it means no time limit at all.
        if (leftMs <= 0) {
            r.error = "no answer within " + std::to_string(limits_.totalSeconds) + " s";
            break;
        }
        // Started afresh, so that the body of a redirect neither counts against the cap nor ends
        // up in front of the final answer.
        t = Transfer{};
        t.maxBytes = cap;
        t.allowLoopback = limits_.allowLoopbackHttp;
        t.stopping = &stopping_;
        char message[CURL_ERROR_SIZE] = {};
        lib->easy_reset(curl);
        lib->easy_setopt(curl, CURLOPT_URL, url.c_str());
        lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
        lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);  // each redirect is checked here
        // Keeps libcurl from using signals for its timeouts, which does not go with several
        // threads.
        lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(leftMs, limits_.connectSeconds * 1000));
        lib->easy_setopt(curl, CURLOPT_TIMEOUT_MS, leftMs);
        // Stops a transfer whose announced length is over the cap; onBody catches one that
        // announces none.
        lib->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap));
        lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
        lib->easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        // libcurl calls the progress function only when this is 0.
        lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        lib->easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
        lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
        lib->easy_setopt(curl, CURLOPT_USERAGENT, limits_.userAgent.c_str());
        lib->easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
        lib->easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
        lib->easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
        lib->easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &t);
        // A name still being looked up when the game quits is left to finish on its own.
        lib->easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
        const CURLcode rc = perform(*lib, multi, curl, stopping_);
        if (rc != CURLE_OK) {
            // The order matters: a stop explains any other failure, and the reasons noted by the
            // callbacks say more than libcurl's general text, which is the last resort.
            if (stopping_) r.error = "stopped: the game is quitting";
            else if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) r.error = "more than " + std::to_string(cap) + " bytes";
            else if (!t.refused.empty()) r.error = t.refused;
            // libcurl says "out of memory" of a header line longer than it takes (100 KiB).
            else if (rc == CURLE_OUT_OF_MEMORY && t.body.empty()) r.error = "the server sent a header line longer than 100 KiB";
            else r.error = message[0] ? message : lib->easy_strerror(rc);
            break;
        }
        long code = 0;
        lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        r.status = code;
        if (code >= 300 && code < 400) {
            char* location = nullptr;
            lib->easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
            if (!location) {
                r.error = "a redirect (" + std::to_string(code) + ") without a target";
                break;
            }
            // Copied because the pointer belongs to the handle and easy_reset ends its life at the
            // next hop.
            const std::string next = location;
            // hop is the number of redirects already followed: with a limit of 3, hops 0 to 2 may
            // redirect and a redirect answered at hop 3 is refused, so at most four requests are
            // made.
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
    // Every break of the loop ends here, so the handles are freed once, before a possibly long
    // decode.
    lib->multi_cleanup(multi);
    lib->easy_cleanup(curl);
    if (!r.done()) return r;
    if (!job.picture) {
        r.text = std::move(t.body);
        return r;
    }
    // Only the pixels are kept, at the size a button shows at most; the body goes here.
    auto pixels = std::make_shared<PixelGrid>();
    if (!decoder_) why = "no picture decoder";
    if (!decoder_ ||
        !decoder_->decode(reinterpret_cast<const uint8_t*>(t.body.data()), t.body.size(), *pixels, why, &stopping_)) {
        // The transfer had already set Done, so it is taken back: a picture that cannot be decoded
        // counts as a failed fetch. The decoder gets stopping_ so that quitting can cut it short.
        r.outcome = WebReply::Outcome::NetworkError;
        r.error = why;
        return r;
    }
    r.pixels = std::move(pixels);
    return r;
}

}  // namespace plat
