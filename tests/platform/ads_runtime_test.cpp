// The runtime's parts of ads and analytics: the courier's worker, a held scene, and the
// analytics file's cap.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/sdk/analytics.h"
#include "platform/sdk/courier.h"
#include "support/temp_dir.h"
#include "platform/input/collider.h"
#include "test_world.h"

namespace {

using testing_support::Probe;
using testing_support::TestWorld;

TEST(AdThreadsCourier, RunsJobsOnItsWorkerInDueOrderAndASettlingFrameWaitsForThem) {
    plat::Courier c(true);
    std::vector<int> ran;  // written by the worker only; read after the settling advance
    std::thread::id worker;
    c.after(0.5, [&] { ran.push_back(2); });
    c.after(0.2, [&] {
        ran.push_back(1);
        worker = std::this_thread::get_id();
        c.after(0, [&] { ran.push_back(11); });  // asked for by a job: due now, after those due earlier
    });
    c.after(3.0, [&] { ran.push_back(3); });
    c.advance(0.1);
    EXPECT_TRUE(ran.empty());
    c.advance(0.5);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 11}));
    EXPECT_NE(worker, std::this_thread::get_id());
    c.stop();  // what was not due is dropped
    c.advance(5);
    EXPECT_EQ(ran.size(), 3u);
}

TEST(HeldScene, TimeTimersTweensAndTouchStandStillExceptAboveTheScene) {
    TestWorld tw;
    plat::World& w = tw.world;
    std::vector<std::string> journal;
    plat::GameObject& thing = w.create("Thing");
    thing.addComponent<plat::BoxCollider2D>()->setSize({1, 1});
    Probe* scene = thing.addComponent<Probe>();
    scene->journal = &journal;
    scene->label = "scene ";
    plat::GameObject& card = w.create("Card");
    card.setPosition({3, 0, 0});
    card.addComponent<plat::BoxCollider2D>()->setSize({1, 1});
    Probe* above = card.addComponent<Probe>();
    above->journal = &journal;
    above->label = "card ";
    w.placeAbove(card);
    w.runAfter(thing, "Later", 0.5);
    tw.frame();
    journal.clear();

    w.holdScene();
    EXPECT_TRUE(tw.audio.paused());
    const double t = w.time();
    const plat::InputEvents down{tw.at(plat::InputKind::PointerDown, {0, 0, 0})}, up{tw.at(plat::InputKind::PointerUp, {0, 0, 0})};
    tw.frame(down);
    tw.frame(up);
    tw.frame({tw.at(plat::InputKind::PointerDown, {3, 0, 0})});
    tw.frame({tw.at(plat::InputKind::PointerUp, {3, 0, 0})});
    tw.run(1.0);
    EXPECT_EQ(w.time(), t);
    EXPECT_TRUE(scene->stepNames().empty());  // the timer waits
    for (const std::string& e : journal) EXPECT_EQ(e.rfind("card ", 0), 0u) << e;
    EXPECT_NE(std::find(journal.begin(), journal.end(), "card Click"), journal.end());

    w.releaseScene();
    EXPECT_FALSE(tw.audio.paused());
    tw.run(0.6);
    EXPECT_EQ(scene->stepNames(), std::vector<std::string>{"Later"});
}

namespace {

std::vector<nlohmann::json> jsonLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    return lines;
}

plat::AnalyticsEvent levelEnd(int i) {
    plat::AnalyticsEvent e;
    e.name = "level_end";
    e.params.push_back({"level_name", "Scene" + std::to_string(i), 0, true});
    return e;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Past half its cap the file becomes the older half and a new one starts: the two together
// hold the newest events in order, within the cap, and no event rewrites what was written.
TEST(AnalyticsFile, WritesOneJsonLinePerEventAndRotatesTheOlderHalfPastItsCap) {
    testing_support::TempDir dir("analytics");
    const std::string path = dir.path() + "/analytics.jsonl", older = dir.path() + "/analytics.1.jsonl";
    plat::JsonLinesAnalytics sink(path, 2000);
    EXPECT_EQ(sink.olderPath(), older);
    for (int i = 0; i < 60; ++i) sink.send(levelEnd(i));
    std::vector<nlohmann::json> lines = jsonLines(older);
    const std::vector<nlohmann::json> newer = jsonLines(path);
    ASSERT_FALSE(lines.empty());
    ASSERT_FALSE(newer.empty());
    lines.insert(lines.end(), newer.begin(), newer.end());
    EXPECT_LE(std::filesystem::file_size(path), 1000u);
    EXPECT_LE(std::filesystem::file_size(older), 1000u);
    EXPECT_NE(lines.front()["params"]["level_name"], "Scene0");  // the oldest gone
    const int first = std::stoi(lines.front()["params"]["level_name"].get<std::string>().substr(5));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["params"]["level_name"], "Scene" + std::to_string(first + static_cast<int>(i)));
        EXPECT_EQ(lines[i].size(), 3u) << lines[i];  // event, params, time: nothing that tells a device or a child apart
        EXPECT_TRUE(lines[i].contains("event") && lines[i].contains("params") && lines[i].contains("time")) << lines[i];
    }
    EXPECT_EQ(lines.back()["params"]["level_name"], "Scene59");
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(sink.sent().size(), 60u);
    sink.setCollectionEnabled(false);
    sink.send(plat::AnalyticsEvent{"ignored", {}, ""});
    EXPECT_EQ(sink.sent().size(), 60u);
}

// A file far past the cap (left by an older writer) is rotated at the first event, not
// rewritten; a link where the older half goes is replaced, never followed; a link or a FIFO
// in the file's own place is refused, saying what it is, and nothing blocks.
TEST(AnalyticsFile, OversizedFileRotatesAtOnceAndLinksOrFifosAreNeverWrittenThrough) {
    testing_support::TempDir dir("analytics"), outside("outside");
    const std::string path = dir.path() + "/analytics.jsonl", older = dir.path() + "/analytics.1.jsonl";
    const std::string kept = outside.path() + "/kept.txt";
    std::ofstream(kept) << "not the game's\n";
    {
        std::ofstream big(path);
        for (int i = 0; i < 500; ++i) big << "{\"event\":\"old\",\"params\":{},\"time\":\"\"}\n";
    }
    const auto bigSize = std::filesystem::file_size(path);
    std::filesystem::create_symlink(kept, older);
    plat::JsonLinesAnalytics sink(path, 2000);
    sink.send(levelEnd(1));
    EXPECT_EQ(readAll(kept), "not the game's\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(older)));
    EXPECT_EQ(std::filesystem::file_size(older), bigSize);
    EXPECT_EQ(jsonLines(path).size(), 1u);

    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        std::string says;
    };
    const Case cases[] = {
        {"a link", [&](const std::string& p) { std::filesystem::create_symlink(kept, p); }, "is a symbolic link"},
        {"a dangling link", [&](const std::string& p) { std::filesystem::create_symlink(outside.path() + "/new", p); },
         "is a symbolic link to nothing"},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a FIFO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir data("analytics");
        const std::string at = data.path() + "/analytics.jsonl";
        c.make(at);
        plat::JsonLinesAnalytics refused(at);
        std::vector<std::string> told;
        refused.onWriteFailed = [&told](const std::string& why) { told.push_back(why); };
        for (int i = 0; i < 3; ++i) refused.send(levelEnd(i));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(at + ": " + c.says), std::string::npos) << told[0];
        EXPECT_EQ(refused.sent().size(), 3u) << "the run's events are kept all the same";
        EXPECT_EQ(readAll(kept), "not the game's\n");
        EXPECT_FALSE(std::filesystem::exists(outside.path() + "/new"));
    }
}

// The process's address space in KB ("VmSize"): every thread never joined keeps its stack.
long addressSpaceKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    return 0;
}

TEST(AnalyticsFile, ALongSessionKeepsNeitherEveryCheckThreadNorEveryEvent) {
    // The menu checks at each visit and sends an event: a child going back and forth for an
    // afternoon must not pile up threads or records.
    testing_support::TempDir dir("analytics-long");
    plat::JsonLinesAnalytics sink(dir.path() + "/analytics.jsonl");
    std::atomic<int> answered{0};
    auto checkAndWait = [&] {
        const int before = answered.load();
        sink.checkDependencies([&](plat::DependencyStatus) { ++answered; });
        while (answered.load() == before) std::this_thread::sleep_for(std::chrono::microseconds(50));
    };
    checkAndWait();
    const long before = addressSpaceKb();
    for (int i = 0; i < 300; ++i) checkAndWait();
    EXPECT_LT(addressSpaceKb() - before, 256 * 1024) << "300 answered checks, each thread still held";

    const size_t most = plat::JsonLinesAnalytics::kKeptEvents;
    for (size_t i = 0; i < most + 100; ++i) sink.send(plat::AnalyticsEvent{"level_start", {}, "t" + std::to_string(i)});
    EXPECT_LE(sink.sent().size(), most);
    EXPECT_EQ(sink.sent().back().time, "t" + std::to_string(most + 99));
}

}  // namespace
