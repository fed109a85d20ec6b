// The deployment settings: read once into their fields; a bad file names the file and place.
#include <gtest/gtest.h>

#include <string>

#include "state/deployment.h"

namespace {

using game::Deployment;

TEST(Deployment, TheGamesOwnFileReadsIntoItsFields) {
    Deployment d;
    std::string error;
    ASSERT_TRUE(game::loadDeployment(std::string(AT_ASSETS_DIR) + "/settings/deployment.json", d, error)) << error;
    EXPECT_EQ(d.packageId, "com.airporttrip.kids");
    EXPECT_NE(d.store.page.find("id=com.airporttrip.kids"), std::string::npos);
    EXPECT_NE(d.store.rateUs.find("showAllReviews=true"), std::string::npos);
    EXPECT_TRUE(d.ads.testMode);
    EXPECT_DOUBLE_EQ(d.ads.standIn.loadDelay, 0.5);
}

// The settings come from a text in memory; the file name passed along is the label used in errors.
TEST(Deployment, EveryKindOfFieldIsRead) {
    const std::string text = R"({
      "ads": {"testMode": false, "interstitialIds": ["i1", "i2", "i3"], "bannerIds": ["b1", "b2"],
              "bigBannerId": "m", "rewardedId": "r", "secondNetworkGameId": "g",
              "bannerType": "SmartBanner", "bannerPositions": ["BottomLeft", "Center"], "twoBanners": true,
              "standIn": {"loadDelay": 2, "fill": false}},
      "crossPromotion": [{"name": "Farm", "imageUrl": "https://x/p.png", "textUrl": "https://x/l.txt",
                          "statusUrl": "https://x/s.txt"}]
    })";
    Deployment d;
    std::string error;
    ASSERT_TRUE(game::parseDeployment(text, "deployment.json", d, error)) << error;
    EXPECT_FALSE(d.ads.testMode);
    // The last entry of each id list is compared, so a reader that stopped early or lost the order
    // would fail.
    EXPECT_EQ(d.ads.interstitialIds[2], "i3");
    EXPECT_EQ(d.ads.bannerIds[1], "b2");
    EXPECT_EQ(d.ads.bannerType, game::BannerSize::SmartBanner);
    EXPECT_EQ(d.ads.bannerPositions[0], game::ScreenPosition::BottomLeft);
    EXPECT_EQ(d.ads.bannerPositions[1], game::ScreenPosition::Center);
    EXPECT_TRUE(d.ads.twoBanners);
    EXPECT_FALSE(d.ads.standIn.fill);
    ASSERT_EQ(d.crossPromotion.size(), 1u);
    EXPECT_EQ(d.crossPromotion[0].statusUrl, "https://x/s.txt");
    EXPECT_TRUE(d.store.page.empty());  // not given: the default
}

struct BadCase {
    const char* what;
    const char* text;
    // The expected text without the file name, which the test puts in front itself.
    const char* message;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadCase;
// without it a failing case would print as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

class BadDeployment : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadDeployment, IsAnErrorNamingFileAndPlaceAndChangesNothing) {
    const BadCase& c = GetParam();
    Deployment d;
    // A parser that reset the settings before finding the fault would lose this value and fail the
    // last check.
    d.store.page = "kept";
    std::string error;
    EXPECT_FALSE(game::parseDeployment(c.text, "settings/deployment.json", d, error));
    // The whole message is compared, so the wording of the JSON library's syntax errors is pinned
    // too.
    EXPECT_EQ(error, std::string("settings/deployment.json: ") + c.message);
    EXPECT_EQ(d.store.page, "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadDeployment,
    ::testing::Values(
        BadCase{"syntax", "{\n  \"store\": {\"page\": \"x\",,}\n}", "line 2, column 25: syntax error while parsing object key - unexpected ','; expected string literal"},
        BadCase{"not an object", "[1]", "expected an object of settings"},
        BadCase{"a number for a text", R"({"store": {"rateUs": 3}})", "store > rateUs: expected a text, not 3"},
        BadCase{"a misspelt key", R"({"store": {"pgae": "x"}})", "store: \"pgae\" is not a setting here (page, rateUs)"},
        BadCase{"a list too short", R"({"ads": {"bannerIds": ["b1"]}})", "ads > bannerIds: expected a list of 2"},
        BadCase{"an unknown choice", R"({"ads": {"bannerPositions": ["Top", "Middle"]}})",
                "ads > bannerPositions > [1]: \"Middle\" is none of Top, Bottom, TopLeft, TopRight, BottomLeft, "
                "BottomRight, Center"},
        BadCase{"a delay out of range", R"({"ads": {"standIn": {"loadDelay": -1}}})",
                "ads > standIn > loadDelay: expected a number from 0 to 60"},
        BadCase{"an entry's field", R"({"crossPromotion": [{"name": "A"}, {"imageUrl": true}]})",
                "crossPromotion > [1] > imageUrl: expected a text, not true"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
