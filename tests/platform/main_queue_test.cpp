// Work handed to the main thread: where in the frame it runs, from many threads, and what
// becomes of it when its scene ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/main_queue.h"
#include "platform/scene/keeper.h"
#include "test_world.h"

namespace {

using plat::MainQueue;
using testing_support::CodeScenes;
using testing_support::Probe;
using testing_support::TestWorld;

struct MainQueueTest : ::testing::Test {
    TestWorld tw;
    plat::World& w = tw.world;
    CodeScenes scenes;
    std::vector<std::string> journal;

    MainQueueTest() {
        auto scene = [this](const char* name) {
            return [this, name](plat::World& world) {
                Probe* p = world.create(name).addComponent<Probe>();
                p->journal = &journal;
                p->label = std::string(name) + " ";
            };
        };
        scenes.scenes = {{"A", scene("A")}, {"B", scene("B")}};
        w.setSceneSource(&scenes);
        w.loadSceneNow(0);
    }
};

TEST_F(MainQueueTest, RunsInTheNextFrameAfterInputAndBeforeStartAndUpdate) {
    w.mainQueue().post(w.mainQueue().scene(), [this] {
        journal.push_back("task");
        w.mainQueue().post(w.mainQueue().scene(), [this] { journal.push_back("posted by a task"); });
    });
    EXPECT_TRUE(journal.empty());  // nothing runs outside the frame
    tw.frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"task", "A Start", "A Update"}));
    tw.frame();
    EXPECT_EQ(journal.back(), "A Update");
    EXPECT_EQ(journal[3], "posted by a task");  // the following frame, before its updates
}

TEST_F(MainQueueTest, TasksFromManyThreadsAllRunOnTheMainThreadInTheirOrder) {
    const MainQueue::Scope scope = w.mainQueue().scene();
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(4);
    std::atomic<int> elsewhere{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 250; ++i)
                w.mainQueue().post(scope, [&, t, i] {
                    if (std::this_thread::get_id() != mainThread) ++elsewhere;
                    seen[size_t(t)].push_back(i);
                });
        });
    for (auto& th : threads) th.join();
    tw.frame();
    EXPECT_EQ(elsewhere, 0);
    for (auto& one : seen) {
        ASSERT_EQ(one.size(), 250u);
        EXPECT_TRUE(std::is_sorted(one.begin(), one.end()));
    }
    EXPECT_EQ(w.mainQueue().waiting(), 0u);
}

TEST_F(MainQueueTest, TasksOfASceneThatEndedAreDroppedLastingOnesRun) {
    MainQueue& q = w.mainQueue();
    const MainQueue::Scope sceneA = q.scene();
    auto held = std::make_shared<int>(0);  // what a dropped task holds is let go with it
    q.post(sceneA, [held] { ++*held; });
    q.post(MainQueue::kLasting, [this] { journal.push_back("lasting"); });
    w.loadScene(1);
    tw.frame();  // A's task is still in time: it runs in the frame that loads B
    EXPECT_EQ(*held, 1);
    q.post(sceneA, [held] { ++*held; });  // late: A has ended
    tw.frame();
    EXPECT_EQ(*held, 1);
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "lasting"), 1);
    EXPECT_NE(q.scene(), sceneA);

    // Still waiting when the scene changes: dropped as the next scene begins.
    const MainQueue::Scope sceneB = q.scene();
    q.post(sceneB, [held] { ++*held; });
    EXPECT_EQ(held.use_count(), 2);
    w.loadSceneNow(0);
    EXPECT_EQ(held.use_count(), 1);
    tw.frames(2);
    EXPECT_EQ(*held, 1);
}

// The keeper that survives scene loads: a copy that a scene visited again brings destroys
// itself, the first plays on.
class Kept : public plat::Keeper<Kept> {
public:
    static constexpr const char* kType = "Kept";
    int starts = 0;
    void onKept() override { ++starts; }
};

TEST(Keeper, SurvivesLoadsAndALaterCopyDestroysItself) {
    TestWorld tw;
    CodeScenes scenes;
    scenes.scenes = {{"Menu", [](plat::World& w) { w.create("Music").addComponent<Kept>(); }},
                     {"Level", [](plat::World& w) { w.create("Level"); }}};
    tw.world.setSceneSource(&scenes);
    tw.world.loadSceneNow(0);
    tw.frame();
    Kept* first = Kept::instance;
    ASSERT_NE(first, nullptr);
    for (int visit : {1, 0, 1, 0}) {
        tw.world.loadScene(visit);
        tw.frames(2);
        EXPECT_EQ(Kept::instance, first) << "after loading scene " << visit;
        int keepers = 0;
        tw.world.forEachObject([&](plat::GameObject& o) { keepers += o.getComponent<Kept>() != nullptr; });
        EXPECT_EQ(keepers, 1);
    }
    EXPECT_EQ(first->starts, 1);
    tw.world.destroy(first->gameObject());
    tw.frame();
    EXPECT_EQ(Kept::instance, nullptr);
}

}  // namespace
