// The idle hint on the real packing level: quiet for 6 s, then a ghost hand shows the fold;
// a touch stops it at once; it never writes a log line or changes the scene.
#include <gtest/gtest.h>

#include "shell/keepers/idle_hint.h"
#include "support/player.h"

namespace {

game::IdleHint& hint(testing_support::Session& s) {
    return *s.world().find("IdleHint")->getComponent<game::IdleHint>();
}

TEST(IdleHint, ShowsTheWaitingMoveAfterSixQuietSecondsAndStopsAtATouch) {
    testing_support::Session s({.scene = 3});
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_EQ(s.run("wait 5.9"), 0);
    EXPECT_FALSE(hint(s).showing());
    const size_t logged = s.game().log().lines().size();
    ASSERT_EQ(s.run("wait 0.2"), 0);
    ASSERT_TRUE(hint(s).showing());
    EXPECT_EQ(hint(s).move().kind, game::Offer::Tap);
    EXPECT_EQ(hint(s).move().what.rfind("tap item", 0), 0u) << hint(s).move().what;

    // A touch anywhere, even where nothing is, ends it in that frame.
    ASSERT_EQ(s.run("press -4.5 -2.8"), 0);
    EXPECT_FALSE(hint(s).showing());
    ASSERT_EQ(s.run("release\nwait 5.5"), 0);
    EXPECT_FALSE(hint(s).showing());

    // Shown again 8 s after the first showing while nobody touches.
    ASSERT_EQ(s.run("wait 0.6"), 0);
    EXPECT_TRUE(hint(s).showing());
    ASSERT_EQ(s.run("wait 1.7"), 0);
    EXPECT_FALSE(hint(s).showing());
    ASSERT_EQ(s.run("wait 6.4"), 0);
    EXPECT_TRUE(hint(s).showing());
    EXPECT_EQ(s.game().log().lines().size(), logged);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

}  // namespace
