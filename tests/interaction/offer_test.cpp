// What a scene offers the child at a given moment, read off the real packing level: first
// the four clothes to fold (taps), then the twelve things to pack (drags onto their places),
// then the suitcase to close, and never anything hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "interaction/offer.h"
#include "support/player.h"

namespace {

std::vector<std::string> whats(plat::World& w) {
    std::vector<std::string> v;
    for (const game::Offer& o : game::offersNow(w)) v.push_back(o.what);
    std::sort(v.begin(), v.end());
    return v;
}

TEST(Offers, PackingOffersFoldsThenItemsThenTheSuitcase) {
    testing_support::Session s({.scene = 3});
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_EQ(s.run("wait 0.5"), 0);
    EXPECT_EQ(whats(s.world()), (std::vector<std::string>{"tap item2", "tap item3", "tap item4", "tap item8"}));

    ASSERT_EQ(s.run("tap-object item2\ntap-object item3\ntap-object item4\ntap-object item8\nwait 1.2"), 0);
    auto offers = game::offersNow(s.world());
    ASSERT_EQ(offers.size(), 12u);
    for (const game::Offer& o : offers) {
        EXPECT_EQ(o.kind, game::Offer::Drag) << o.what;
        EXPECT_NE(o.from.x, o.to.x) << o.what;
    }
    EXPECT_EQ(whats(s.world()).front(), "drag item1 onto item1a");

    // Carry every offered item where the offer says: the suitcase is offered last.
    for (const game::Offer& o : offers) {
        char line[160];
        std::snprintf(line, sizeof line, "drag %.3f %.3f %.3f %.3f 0.3\n", o.from.x, o.from.y, o.to.x, o.to.y);
        ASSERT_EQ(s.run(line), 0) << o.what;
    }
    ASSERT_EQ(s.run("wait 0.3"), 0);
    EXPECT_EQ(whats(s.world()), (std::vector<std::string>{"tap Bag"}));
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

}  // namespace
