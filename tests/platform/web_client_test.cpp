// The web client against a server on the loopback interface, and its stand-in: answers come
// only through the main-thread queue, network errors are told apart from answers, and an
// answer for a scene that has ended is never heard.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/curl_web_client.h"
#include "platform/services/stand_in_web_client.h"
#include "test_world.h"

namespace {

using plat::MainQueue;
using plat::WebReply;

// Waits (a few seconds at most) until the worker has posted `n` answers.
bool waitForPosts(const MainQueue& q, size_t n) {
    for (int i = 0; i < 500 && q.waiting() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return q.waiting() >= n;
}

class LoopbackServer {
public:
    LoopbackServer() {
        server_.Get("/link", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("https://example.com/other-game", "text/plain");
        });
        server_.Get("/picture", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string("\x89PNG\0\x01\xff", 7), "image/png");
        });
        server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/link"); });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST(CurlWebClient, AnswersComeThroughTheQueueTextPicturesAndErrorsApart) {
    LoopbackServer server;
    MainQueue queue;
    plat::CurlWebClient web(queue, {.connectSeconds = 5, .totalSeconds = 10, .maxBytes = 1024});
    std::vector<WebReply> got;
    const auto mainThread = std::this_thread::get_id();
    auto keep = [&](const WebReply& r) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        got.push_back(r);
    };
    const MainQueue::Scope scene = queue.scene();
    web.fetchText(server.url("/link"), scene, keep);
    web.fetchPicture(server.url("/picture"), scene, keep);
    web.fetchText(server.url("/missing"), scene, keep);
    web.fetchText(server.url("/moved"), scene, keep);
    web.fetchText(server.url("/big"), scene, keep);
    web.fetchText("http://127.0.0.1:1/nothing-listens", scene, keep);
    web.fetchText("file:///etc/passwd", scene, keep);
    ASSERT_TRUE(waitForPosts(queue, 7));
    EXPECT_TRUE(got.empty()) << "nothing is heard before the main thread runs the queue";
    queue.run();
    ASSERT_EQ(got.size(), 7u);

    EXPECT_TRUE(got[0].done());
    EXPECT_EQ(got[0].status, 200);
    EXPECT_EQ(got[0].text, "https://example.com/other-game");
    EXPECT_TRUE(got[1].done());
    EXPECT_EQ(got[1].bytes, (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0, 1, 0xff}));
    EXPECT_TRUE(got[2].done()) << "a missing page is an answer, not a network error";
    EXPECT_EQ(got[2].status, 404);
    EXPECT_EQ(got[3].text, "https://example.com/other-game") << "redirects are followed";
    for (size_t i : {4, 5, 6}) {
        EXPECT_FALSE(got[i].done()) << got[i].url;
        EXPECT_FALSE(got[i].error.empty()) << got[i].url;
    }
    EXPECT_NE(got[4].error.find("more than 1024 bytes"), std::string::npos) << got[4].error;
    EXPECT_NE(got[6].error.find("not a web address"), std::string::npos) << got[6].error;
}

TEST(CurlWebClient, AnAnswerForASceneThatEndedIsNeverHeard) {
    LoopbackServer server;
    MainQueue queue;
    int heard = 0;
    {
        plat::CurlWebClient web(queue);
        web.fetchText(server.url("/link"), queue.scene(), [&](const WebReply&) { ++heard; });
        web.fetchText(server.url("/link"), MainQueue::kLasting, [&](const WebReply&) { heard += 10; });
        ASSERT_TRUE(waitForPosts(queue, 2));
        queue.beginScene();
        for (int i = 0; i < 20; ++i) web.fetchText(server.url("/link"), queue.scene(), [&](const WebReply&) { ++heard; });
    }  // gone with requests still waiting: returns, and posts nothing more
    const size_t waiting = queue.waiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(queue.waiting(), waiting);
    queue.run();
    EXPECT_EQ(heard % 10, int(waiting) - 1) << "the lasting answer and those of the new scene";
    EXPECT_EQ(heard / 10, 1);
}

TEST(StandInWebClient, AnswersFromItsTableInTheNextFrameAndFailsTheRest) {
    testing_support::TestWorld tw;
    plat::StandInWebClient web(tw.world.mainQueue());
    web.answer("https://promo.example/status", 200, "yes");
    web.answer("https://promo.example/picture.png", 200, std::string("\x01\x02", 2));
    std::vector<WebReply> got;
    auto keep = [&](const WebReply& r) { got.push_back(r); };
    const MainQueue::Scope scene = tw.world.mainQueue().scene();
    web.fetchText("https://promo.example/status", scene, keep);
    web.fetchPicture("https://promo.example/picture.png", scene, keep);
    web.fetchText("https://promo.example/link", scene, keep);
    EXPECT_TRUE(got.empty());
    tw.frame();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].text, "yes");
    EXPECT_EQ(got[1].bytes, (std::vector<uint8_t>{1, 2}));
    EXPECT_FALSE(got[2].done());
    EXPECT_EQ(web.asked().size(), 3u);
    // The world's own client, when the services bring none, is such a stand-in.
    bool failed = false;
    tw.world.web().fetchText("https://promo.example/status", scene, [&](const WebReply& r) { failed = !r.done(); });
    tw.frame();
    EXPECT_TRUE(failed);
}

}  // namespace
