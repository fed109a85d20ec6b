// The frame statistics' percentiles: the nearest rank, so a single slow frame in a hundred is
// the 99th percentile's business only when it is one of the worst 1 %.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/frame_stats.h"

namespace app {
namespace {

std::vector<float> oneTo(int n) {
    std::vector<float> v;
    for (int i = n; i >= 1; --i) v.push_back(static_cast<float>(i));  // out of order on purpose
    return v;
}

TEST(FrameStats, PercentilesAreNearestRanks) {
    struct Case {
        std::vector<float> values;
        double p, want;
    };
    const Case cases[] = {
        {{}, 50, 0},          {{7}, 50, 7},        {{7}, 99, 7},         {oneTo(100), 50, 50}, {oneTo(100), 99, 99},
        {oneTo(100), 100, 100}, {oneTo(10), 99, 10}, {oneTo(10), 50, 5}, {oneTo(200), 99, 198},
    };
    for (const Case& c : cases) EXPECT_EQ(percentile(c.values, c.p), c.want) << c.values.size() << " values, p" << c.p;
}

TEST(FrameStats, ScenesKeepTheOrderTheyCameInAndAVisitBackAddsToItsEntry) {
    FrameStats s;
    s.frame(0, "MainMenu", 0.016, 0.002, true);
    s.frame(2, "Loading", 0.050, 0.040, true);
    s.frame(0, "MainMenu", 0.017, 0.001, false);
    const nlohmann::json j = nlohmann::json::parse(s.json());
    ASSERT_EQ(j["scenes"].size(), 2u);
    EXPECT_EQ(j["scenes"][0]["name"], "MainMenu");
    EXPECT_EQ(j["scenes"][0]["frames"], 2);
    EXPECT_EQ(j["scenes"][0]["presented"], 1);
    EXPECT_DOUBLE_EQ(j["scenes"][0]["worstMs"].get<double>(), 17);
    EXPECT_EQ(j["scenes"][1]["name"], "Loading");
    EXPECT_DOUBLE_EQ(j["scenes"][1]["fps"].get<double>(), 20);
}

}  // namespace
}  // namespace app
