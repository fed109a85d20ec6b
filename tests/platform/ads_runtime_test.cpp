// The runtime's parts of ads and analytics: the courier's worker, a held scene, and the
// analytics file's cap.
#include <gtest/gtest.h>

#include <fstream>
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
    thing.addComponent<plat::BoxCollider2D>()->size = {1, 1};
    Probe* scene = thing.addComponent<Probe>();
    scene->journal = &journal;
    scene->label = "scene ";
    plat::GameObject& card = w.create("Card");
    card.setPosition({3, 0, 0});
    card.addComponent<plat::BoxCollider2D>()->size = {1, 1};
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

TEST(AnalyticsFile, WritesOneJsonLinePerEventAndKeepsTheNewerHalfPastItsCap) {
    testing_support::TempDir dir("analytics");
    const std::string path = dir.path() + "/analytics.jsonl";
    plat::JsonLinesAnalytics sink(path, 2000);
    for (int i = 0; i < 60; ++i) {
        plat::AnalyticsEvent e;
        e.name = "level_end";
        e.params.push_back({"level_name", "Scene" + std::to_string(i), 0, true});
        sink.send(e);
    }
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(std::filesystem::file_size(path), 2000u);
    EXPECT_EQ(lines.back()["params"]["level_name"], "Scene59");  // the newest kept, the oldest gone
    EXPECT_NE(lines.front()["params"]["level_name"], "Scene0");
    for (auto& j : lines) {
        EXPECT_EQ(j.size(), 3u) << j;  // event, params, time: nothing that tells a device or a child apart
        EXPECT_TRUE(j.contains("event") && j.contains("params") && j.contains("time")) << j;
    }
    EXPECT_EQ(sink.sent().size(), 60u);
    sink.setCollectionEnabled(false);
    sink.send(plat::AnalyticsEvent{"ignored", {}, ""});
    EXPECT_EQ(sink.sent().size(), 60u);
}

}  // namespace
