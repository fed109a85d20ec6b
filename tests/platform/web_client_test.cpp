// The web client against servers on the loopback interface that the tests start themselves,
// and its stand-in: answers come only through the main-thread queue, and everything that is
// not a plain good answer (no server, no answer in time, too much, redirects that go on or go
// elsewhere, a page that is not there, a picture that is no PNG or JPEG) is a network error
// with its reason.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/sdl/sdl_picture_decoder.h"
#include "platform/services/curl_web_client.h"
#include "platform/services/stand_in_web_client.h"
#include "support/pictures.h"
#include "test_world.h"

namespace {

using plat::MainQueue;
using plat::WebReply;
using testing_support::asText;

// Waits (10 s at most) until the worker has posted `n` answers.
bool waitForPosts(const MainQueue& q, size_t n) {
    for (int i = 0; i < 1000 && q.waiting() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return q.waiting() >= n;
}

class LoopbackServer {
public:
    std::atomic<int> hits{0};
    std::atomic<size_t> streamed{0};
    std::atomic<bool> release{false};
    std::string lastCookie, lastAgent, lastAuthorization;

    LoopbackServer() {
        server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            ++hits;
            std::lock_guard lock(mutex_);
            lastCookie = req.get_header_value("Cookie");
            lastAgent = req.get_header_value("User-Agent");
            lastAuthorization = req.get_header_value("Authorization");
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server_.Get("/link", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "visitor=42; Path=/");
            res.set_content("https://example.com/other-game\n", "text/plain");
        });
        server_.Get("/picture.png", [body = asText(testing_support::pngBytes(48, 32, 0x33aa55))](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "image/png");
        });
        server_.Get("/picture.jpg", [body = asText(testing_support::jpegBytes(40, 40, 0xaa3355))](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "image/jpeg");
        });
        std::vector<uint8_t> corrupt = testing_support::pngBytes(16, 16, 0x123456);
        for (size_t i = 40; i < corrupt.size(); ++i) corrupt[i] ^= 0x5a;
        server_.Get("/corrupt.png", [body = asText(corrupt)](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "image/png");
        });
        server_.Get("/huge.png", [body = asText(testing_support::pngClaiming(30000, 30000))](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "image/png");
        });
        server_.Get("/picture.gif", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("GIF89a\x01\x00\x01\x00\x00\x00\x00;", "image/gif");
        });
        server_.Get("/text4096", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        server_.Get("/text4097", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4097, 'x'), "text/plain");
        });
        // No length told beforehand: 64 KiB at a time, up to 64 MiB, for as long as it is read.
        server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                static const std::string block(64 << 10, 'z');
                if (streamed >= (size_t(64) << 20)) {
                    sink.done();
                    return true;
                }
                if (!sink.write(block.data(), block.size())) return false;
                streamed += block.size();
                return true;
            });
        });
        // A byte every 10 ms, for 3 s or until the server goes.
        server_.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
                if (release || offset >= 300) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return sink.write("z", 1);
            });
        });
        server_.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 300 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        // Small files that unpack to much: made once, on the first request for them.
        server_.Get("/bomb.png", [](const httplib::Request&, httplib::Response& res) {
            static const std::string body = asText(testing_support::pngBytes(2048, 2048, 0x2266aa));
            res.set_content(body, "image/png");
        });
        server_.Get("/scan-bomb.jpg", [](const httplib::Request&, httplib::Response& res) {
            static const std::string body = asText(testing_support::jpegScanBomb(1024, 50000));
            res.set_content(body, "image/jpeg");
        });
        server_.Get("/long-header", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Filler", std::string(200 << 10, 'h'));
            res.set_content("late", "text/plain");
        });
        // Redirects to this machine, to the family's network and to the router's own pages.
        server_.Get(R"(/to/(.+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect("https://" + std::string(req.matches[1]) + "/other-game");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server_.Get(R"(/hop/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            const int n = std::stoi(req.matches[1]);
            res.set_redirect(n == 0 ? url("/link") : url("/hop/" + std::to_string(n - 1)));
        });
        server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
        server_.Get("/to-plain", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://example.com/other-game");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        release = true;
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::string header(const std::string& which) {
        std::lock_guard lock(mutex_);
        return which == "Cookie" ? lastCookie : which == "User-Agent" ? lastAgent : lastAuthorization;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
};

plat::CurlWebClient::Limits testLimits() {
    plat::CurlWebClient::Limits l;
    l.allowLoopbackHttp = true;
    l.userAgent = "AirportTrip/9.8.7";
    return l;
}

// Fetches every address (pictures when they end in a picture's name), runs the queue once
// all answers are in, and gives them back in the order asked.
std::vector<WebReply> fetchAll(plat::CurlWebClient& web, MainQueue& queue, const std::vector<std::string>& urls) {
    std::vector<WebReply> got(urls.size());
    const auto mainThread = std::this_thread::get_id();
    for (size_t i = 0; i < urls.size(); ++i) {
        auto keep = [&got, i, mainThread](const WebReply& r) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            got[i] = r;
        };
        const std::string& u = urls[i];
        const bool picture = u.find(".png") != std::string::npos || u.find(".jpg") != std::string::npos ||
                             u.find(".gif") != std::string::npos;
        if (picture) web.fetchPicture(u, queue.scene(), keep);
        else web.fetchText(u, queue.scene(), keep);
    }
    EXPECT_TRUE(waitForPosts(queue, urls.size()));
    queue.run();
    return got;
}

TEST(CurlWebClient, GoodTextsAndPicturesArriveThroughTheQueue) {
    LoopbackServer server;
    MainQueue queue;
    plat::sdl::SdlPictureDecoder decoder;
    plat::CurlWebClient web(queue, testLimits(), &decoder);
    int heard = 0;
    web.fetchText(server.url("/link"), queue.scene(), [&](const WebReply&) { ++heard; });
    ASSERT_TRUE(waitForPosts(queue, 1));
    EXPECT_EQ(heard, 0) << "nothing is heard before the main thread runs the queue";
    queue.run();
    EXPECT_EQ(heard, 1);

    auto got = fetchAll(web, queue, {server.url("/link"), server.url("/picture.png"), server.url("/picture.jpg"),
                                     server.url("/text4096"), server.url("/hop/2"), server.url("/bomb.png")});
    for (const WebReply& r : got) EXPECT_TRUE(r.done()) << r.url << ": " << r.error;
    EXPECT_EQ(got[0].text, "https://example.com/other-game\n");
    ASSERT_TRUE(got[1].pixels);
    EXPECT_EQ(got[1].pixels->w, 48);
    EXPECT_EQ(got[1].pixels->h, 32);
    EXPECT_EQ(got[1].pixels->argb[0], 0xff33aa55u);
    ASSERT_TRUE(got[2].pixels);
    EXPECT_EQ(got[2].pixels->w, 40);
    EXPECT_EQ(got[3].text.size(), 4096u) << "a text of exactly the cap is fine";
    EXPECT_EQ(got[4].text, "https://example.com/other-game\n") << "three redirects are followed";
    ASSERT_TRUE(got[5].pixels);
    EXPECT_EQ(got[5].pixels->w, 512) << "16 KB that unpack to 2048 x 2048 are kept at what a button shows";
    EXPECT_EQ(got[5].pixels->argb.size(), 512u * 512u);
    EXPECT_EQ(got[5].pixels->argb[1000], 0xff2266aau);
    // Honest about who asks, and nothing of what the server handed out comes back.
    EXPECT_EQ(server.header("User-Agent"), "AirportTrip/9.8.7");
    EXPECT_EQ(server.header("Cookie"), "");
    EXPECT_EQ(server.header("Authorization"), "");
}

TEST(CurlWebClient, EveryFailureIsANetworkErrorWithItsReason) {
    LoopbackServer server;
    MainQueue queue;
    plat::sdl::SdlPictureDecoder decoder;
    plat::CurlWebClient::Limits limits = testLimits();
    limits.totalSeconds = 1;  // the silent server is given up on after a second
    plat::CurlWebClient web(queue, limits, &decoder);
    struct Case {
        std::string url;
        const char* reason;
    } cases[] = {
        {"http://127.0.0.1:1/nothing-listens", "onnect"},
        {server.url("/silent"), "timed out"},
        {server.url("/text4097"), "more than 4096 bytes"},
        {server.url("/missing"), "the server answered 404"},
        {server.url("/loop"), "more than 3 redirects"},
        {server.url("/hop/3"), "more than 3 redirects"},
        {server.url("/to-file"), "redirected to \"file:///etc/passwd\", not a web address"},
        {server.url("/to-plain"), "redirected to \"http://example.com/other-game\", not an https address"},
        {server.url("/to/10.1.2.3"), "no connection to 10.1.2.3, a private address"},
        {server.url("/to/192.168.0.1:8443"), "no connection to 192.168.0.1, a private address"},
        {server.url("/to/172.31.255.254"), "no connection to 172.31.255.254, a private address"},
        {server.url("/to/169.254.169.254"), "no connection to 169.254.169.254, a link-local address"},
        {server.url("/to/100.64.0.1"), "a shared (carrier-grade NAT) address"},
        {server.url("/to/0.0.0.0"), "no connection to 0.0.0.0, a reserved address"},
        {server.url("/to/[fd12:3456::1]"), "no connection to fd12:3456::1, a private address"},
        {server.url("/to/[fe80::1]"), "no connection to fe80::1, a link-local address"},
        {server.url("/to/[::ffff:192.168.1.1]"), "no connection to ::ffff:192.168.1.1, a private address"},
        {server.url("/to/[2002:a00:1::1]"), "a private address"},  // 6to4 of 10.0.0.1
        {server.url("/long-header"), "the server sent a header line longer than 100 KiB"},
        {server.url("/corrupt.png"), "does not decode"},
        {server.url("/huge.png"), "30000 x 30000, more than 2048 x 2048"},
        {server.url("/picture.gif"), "neither a PNG nor a JPEG"},
        {"http://example.com/plain", "not an https address"},
        {"file:///etc/passwd", "not a web address"},
        {"javascript:alert(1)", "not a web address"},
        {"https://user:secret@127.0.0.1/link", "user name or password"},
        {"https://exa mple.com/", "not a web address"},
    };
    std::vector<std::string> urls;
    for (const Case& c : cases) urls.push_back(c.url);
    const auto started = std::chrono::steady_clock::now();
    auto got = fetchAll(web, queue, urls);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(cases[i].url);
        EXPECT_FALSE(got[i].done());
        EXPECT_EQ(got[i].url, cases[i].url);
        EXPECT_NE(got[i].error.find(cases[i].reason), std::string::npos) << got[i].error;
        EXPECT_TRUE(got[i].text.empty());
        EXPECT_FALSE(got[i].pixels);
    }
}

TEST(CurlWebClient, APictureTooBigIsCutOffNotReadToTheEnd) {
    LoopbackServer server;
    MainQueue queue;
    plat::sdl::SdlPictureDecoder decoder;
    plat::CurlWebClient web(queue, testLimits(), &decoder);
    auto got = fetchAll(web, queue, {server.url("/endless?as=.png")});
    EXPECT_FALSE(got[0].done());
    EXPECT_NE(got[0].error.find("more than 2097152 bytes"), std::string::npos) << got[0].error;
    // The server could send 64 MiB; the client stopped reading just past 2 MiB (what sits in
    // the sockets' buffers on the way is all it may have sent beyond).
    EXPECT_LT(server.streamed.load(), size_t(12) << 20);
}

TEST(CurlWebClient, ThisMachineIsReachedOnlyWhenATestAllowsIt) {
    LoopbackServer server;
    MainQueue queue;
    plat::CurlWebClient::Limits strict = testLimits();
    strict.allowLoopbackHttp = false;
    plat::CurlWebClient web(queue, strict, nullptr);
    // Plain http is refused by its address; https by where its name leads, however it is spelt.
    const std::string port = server.url("").substr(std::string("http://127.0.0.1").size());
    const std::vector<std::string> urls = {server.url("/link"), "https://127.0.0.1" + port + "/link",
                                           "https://localhost" + port + "/link", "https://127.1.2.3" + port + "/link",
                                           "https://[::ffff:127.0.0.1]" + port + "/link", "https://[::1]" + port + "/link"};
    auto got = fetchAll(web, queue, urls);
    EXPECT_NE(got[0].error.find("not an https address"), std::string::npos) << got[0].error;
    for (size_t i = 1; i < got.size(); ++i) EXPECT_NE(got[i].error.find(", a loopback address"), std::string::npos) << got[i].error;
    for (const WebReply& r : got) EXPECT_FALSE(r.done()) << r.url;
    EXPECT_EQ(server.hits.load(), 0) << "refused before any connection";
    std::string why;
    EXPECT_FALSE(web.allowed("http://localhost/x", why));
    plat::CurlWebClient loose(queue, testLimits(), nullptr);
    EXPECT_TRUE(loose.allowed("http://localhost:8080/x", why));
    EXPECT_TRUE(loose.allowed("http://[::1]/x", why));
    EXPECT_FALSE(loose.allowed("http://127.0.0.2/x", why));
    EXPECT_FALSE(loose.allowed("http://192.168.1.1/x", why));
}

TEST(CurlWebClient, AnAnswerForASceneThatEndedIsNeverHeard) {
    LoopbackServer server;
    MainQueue queue;
    int heard = 0;
    {
        plat::CurlWebClient web(queue, testLimits(), nullptr);
        web.fetchText(server.url("/link"), queue.scene(), [&](const WebReply&) { ++heard; });
        web.fetchText(server.url("/link"), MainQueue::kLasting, [&](const WebReply&) { heard += 100; });
        ASSERT_TRUE(waitForPosts(queue, 2));
        queue.beginScene();
        for (int i = 0; i < 20; ++i) web.fetchText(server.url("/link"), queue.scene(), [&](const WebReply&) { ++heard; });
    }  // gone with requests still waiting: returns, and posts nothing more
    const size_t waiting = queue.waiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(queue.waiting(), waiting);
    queue.run();
    EXPECT_EQ(heard % 100, int(waiting) - 1) << "the lasting answer and those of the new scene";
    EXPECT_EQ(heard / 100, 1);
}

// Quitting never waits on a server or a picture: the workers are cut short wherever they are
// (a silent server, a picture of endless scans, a body that never ends) and the client is gone
// well before any of them would have finished (the silent server answers after 3 s).
TEST(CurlWebClient, QuitReturnsAtOnceWhateverTheWorkersHold) {
    LoopbackServer server;
    MainQueue queue;
    plat::sdl::SdlPictureDecoder decoder;
    auto web = std::make_unique<plat::CurlWebClient>(queue, testLimits(), &decoder);
    for (const char* path : {"/silent", "/drip?as=.png", "/scan-bomb.jpg", "/bomb.png"})
        web->fetchPicture(server.url(path), queue.scene(), [](const WebReply&) {});
    for (int i = 0; i < 1000 && server.hits < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Three workers, each on its request; a worker whose bomb was refused at once may already
    // have taken the fourth.
    ASSERT_GE(server.hits.load(), 3);
    ASSERT_LE(server.hits.load(), 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto started = std::chrono::steady_clock::now();
    web.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    const size_t answered = queue.waiting();
    EXPECT_LE(answered, 2u) << "the silent server and the drip were still going";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(queue.waiting(), answered) << "nothing is posted once the client is gone";
    queue.run();
}

TEST(StandInWebClient, AnswersFromItsTableInTheNextFrameAndFailsTheRest) {
    testing_support::TestWorld tw;
    plat::sdl::SdlPictureDecoder decoder;
    plat::StandInWebClient web(tw.world.mainQueue(), &decoder);
    web.answer("https://promo.example/status", 200, "yes");
    web.answer("https://promo.example/picture.png", 200, asText(testing_support::pngBytes(4, 4, 0xffffff)));
    web.answer("https://promo.example/broken.png", 200, "not a picture");
    web.answer("https://promo.example/gone", 404, "");
    std::vector<WebReply> got;
    auto keep = [&](const WebReply& r) { got.push_back(r); };
    const MainQueue::Scope scene = tw.world.mainQueue().scene();
    web.fetchText("https://promo.example/status", scene, keep);
    web.fetchPicture("https://promo.example/picture.png", scene, keep);
    web.fetchText("https://promo.example/link", scene, keep);
    web.fetchPicture("https://promo.example/broken.png", scene, keep);
    web.fetchText("https://promo.example/gone", scene, keep);
    EXPECT_TRUE(got.empty());
    tw.frame();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].text, "yes");
    ASSERT_TRUE(got[1].pixels);
    EXPECT_EQ(got[1].pixels->w, 4);
    for (size_t i : {2, 3, 4}) EXPECT_FALSE(got[i].done()) << got[i].url;
    EXPECT_EQ(web.asked().size(), 5u);
    // The world's own client, when the services bring none, is such a stand-in.
    bool failed = false;
    tw.world.web().fetchText("https://promo.example/status", scene, [&](const WebReply& r) { failed = !r.done(); });
    tw.frame();
    EXPECT_TRUE(failed);
}

}  // namespace
