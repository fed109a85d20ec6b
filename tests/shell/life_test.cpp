// Touch feedback and the small life of the scenes, on the real packing level and menu: what
// they draw, and that with the flourishes off nothing of it is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "interaction/life.h"
#include "platform/services/silent_audio.h"
#include "platform/view/particles.h"
#include "platform/view/sprite.h"
#include "shell/keepers/touch_feedback.h"
#include "support/levels.h"
#include "support/player.h"

namespace {

using testing_support::Session;

const char* kFolds = "wait 0.5\ntap-object item2\ntap-object item3\ntap-object item4\ntap-object item8\nwait 1.2\n";

game::TouchFeedback& feedback(Session& s) {
    return *s.world().find("TouchFeedback")->getComponent<game::TouchFeedback>();
}

// The drawn copy showing that picture; of several, the one nearest to `near`.
const plat::DrawItem* drawnAs(const plat::DrawList& list, const std::string& picture, plat::Vec3 near = {}) {
    const plat::DrawItem* best = nullptr;
    float bestD = 1e9f;
    for (const plat::DrawItem& it : list.items) {
        if (!it.picture || it.picture->name != picture) continue;
        const float d = std::hypot(it.position.x - near.x, it.position.y - near.y);
        if (d < bestD) {
            bestD = d;
            best = &it;
        }
    }
    return best;
}

TEST(TouchFeedback, AHeldItemLiftsInTheDrawingOnlyASnapRingsAndATapRipples) {
    Session on({.scene = 3});
    Session off({.scene = 3, .flourishes = false});
    const std::string hold = std::string(kFolds) + "press -3.35 -0.45\nmove -1.0 -0.2 0.3\n";
    ASSERT_EQ(on.run(hold), 0) << on.err();
    ASSERT_EQ(off.run(hold), 0) << off.err();
    EXPECT_TRUE(feedback(on).lifting());
    EXPECT_FALSE(feedback(off).lifting());

    // The shoe is where the finger has it; only its drawn copy is higher and larger.
    plat::GameObject& shoe = *on.world().find("item5");
    EXPECT_EQ(shoe.position(), off.world().find("item5")->position());
    plat::DrawList list;
    on.world().collectDrawList(list);
    const plat::DrawItem* drawn = drawnAs(list, "item5", shoe.position());
    ASSERT_NE(drawn, nullptr);
    EXPECT_GT(drawn->position.y, shoe.position().y + 0.05f);
    EXPECT_GT(drawn->scale.x, shoe.lossyScale().x * 1.05f);
    EXPECT_TRUE(drawnAs(list, "lift-shadow") && drawnAs(list, "lift-glow"));
    plat::DrawList plain;
    off.world().collectDrawList(plain);
    EXPECT_EQ(drawnAs(plain, "lift-shadow"), nullptr);
    EXPECT_EQ(drawnAs(plain, "item5", shoe.position())->position, shoe.position());

    // Let go over its place: it snaps, a ring spreads, the lift is gone soon after.
    const std::string place = "move 2.3 -1.0 0.2\nrelease\nwait 0.05\n";
    ASSERT_EQ(on.run(place), 0);
    ASSERT_EQ(off.run(place), 0);
    EXPECT_TRUE(feedback(on).snapping());
    on.world().collectDrawList(list);
    EXPECT_NE(drawnAs(list, "snap-ring"), nullptr);
    off.world().collectDrawList(plain);
    EXPECT_EQ(drawnAs(plain, "snap-ring"), nullptr);
    ASSERT_EQ(on.run("wait 0.5"), 0);
    EXPECT_FALSE(feedback(on).snapping());
    EXPECT_FALSE(feedback(on).lifting());

    // A tap (here on the bag's button, still off) and a tap on nothing ripple; a carried
    // item does not ripple when it is picked up.
    ASSERT_EQ(on.run("tap-object Bag\ntap 0 2.8\n"), 0);
    EXPECT_EQ(feedback(on).ripples(), 2);
    ASSERT_EQ(on.run("wait 0.5\npress -4.45 -0.45\nmove -3 -0.3 0.2"), 0);
    EXPECT_EQ(feedback(on).ripples(), 0);
    EXPECT_TRUE(feedback(on).lifting());
    EXPECT_TRUE(on.warnings().empty()) << on.warnings().front();
}

TEST(CrossFade, AChangeOfLookFadesOverAFifteenthOfASecondAndAFlipBookDoesNot) {
    Session s({.scene = 3});
    ASSERT_EQ(s.run("wait 0.5\ntap-object item2\nwait 0.05"), 0);
    plat::DrawList list;
    s.world().collectDrawList(list);
    const plat::Vec3 at = s.world().find("item2")->position();
    const plat::DrawItem* old = drawnAs(list, "item2open", at);
    const plat::DrawItem* folded = drawnAs(list, "item2", at);
    ASSERT_TRUE(old && folded);
    EXPECT_GT(old->tint.a, 0.3f);
    EXPECT_LT(old->tint.a, 1.0f);
    EXPECT_GT(folded->tint.a, 0.0f);
    EXPECT_GT(&*old, &*folded);  // the old look is drawn over the new one
    ASSERT_EQ(s.run("wait 0.12"), 0);
    s.world().collectDrawList(list);
    EXPECT_EQ(drawnAs(list, "item2open"), nullptr);
    EXPECT_FLOAT_EQ(drawnAs(list, "item2", at)->tint.a, 1.0f);

    // A frame set without the fade (an animator's flip-book) shows at once.
    auto* sprite = s.world().find("item3")->getComponent<plat::SpriteRenderer>();
    sprite->setFrame("item3", false);
    s.world().collectDrawList(list);
    EXPECT_EQ(drawnAs(list, "item3open"), nullptr);
}

// Packing up to the last thing before the suitcase is closed.
std::string toTheLid() {
    std::string p = testing_support::sceneScript("packing_playthrough.script");
    const size_t from = p.find("# Fold"), to = p.find("tap-object Bag");
    return "wait 0.5\n" + p.substr(from, to - from);
}

bool heard(Session& s, const char* clip) {
    const auto& calls = static_cast<plat::SilentAudio&>(s.world().audio()).calls();
    return std::any_of(calls.begin(), calls.end(), [&](const plat::SilentAudio::Call& c) { return c.clip == clip; });
}

TEST(Celebration, TheLevelsEndPopsUpAJumpingTravellerWithABrightChord) {
    for (bool flourishes : {true, false}) {
        SCOPED_TRACE(flourishes ? "on" : "off");
        Session s({.scene = 3, .flourishes = flourishes});
        ASSERT_EQ(s.run(toTheLid()), 0) << s.err();
        auto* party = s.world().find("Particle3")->getComponent<game::Celebration>();
        ASSERT_NE(party, nullptr);
        // Confetti alone (a good move half-way) is no level's end.
        s.world().find("Particle3")->getComponent<plat::ParticleSystem>()->play();
        ASSERT_EQ(s.run("wait 0.3"), 0);
        EXPECT_FALSE(party->celebrating());
        // Closing the suitcase ends the level.
        ASSERT_EQ(s.run("tap-object Bag\nwait 0.3"), 0);
        EXPECT_EQ(party->celebrating(), flourishes);
        EXPECT_EQ(heard(s, "cheer"), flourishes);
        // With the sounds switched off in the parent corner nothing is heard.
        if (flourishes) {
            Session quiet({.scene = 3});
            quiet.world().setSoundOn(plat::SoundGroup::Sounds, false);
            ASSERT_EQ(quiet.run(toTheLid() + "tap-object Bag\nwait 0.3"), 0);
            EXPECT_FALSE(heard(quiet, "cheer"));
            EXPECT_TRUE(quiet.world().find("Particle3")->getComponent<game::Celebration>()->celebrating());
        }
        plat::DrawList list;
        s.world().collectDrawList(list);
        const plat::DrawItem* traveller = drawnAs(list, "traveller");
        EXPECT_EQ(traveller != nullptr, flourishes);
        // Mid-hop, off the ground.
        if (traveller) {
            EXPECT_GT(traveller->position.y - traveller->picture->h * 0.5f * traveller->scale.y, -2.45f + 0.1f);
        }
    }
}

TEST(Breathe, TheMenusTravellerBreathesOnTheSpotAndAShadowStaysAtTheFeet) {
    Session s({.scene = 0});
    ASSERT_EQ(s.run("wait 1"), 0);
    plat::GameObject& traveller = *s.world().find("Traveller");
    const plat::Vec3 at = traveller.position();
    float low = 10, high = 0;
    plat::DrawList list;
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(s.run("wait 0.1"), 0);
        s.world().collectDrawList(list);
        const plat::DrawItem* body = drawnAs(list, "traveller");
        ASSERT_NE(body, nullptr);
        low = std::min(low, body->scale.y);
        high = std::max(high, body->scale.y);
        // The feet stay on the ground while the body stretches.
        EXPECT_NEAR(body->position.y - body->picture->h * 0.5f * body->scale.y, at.y - body->picture->h * 0.5f, 1e-4f);
        EXPECT_NE(drawnAs(list, "feet-shadow"), nullptr);
    }
    EXPECT_GT(high - low, 0.01f);
    EXPECT_EQ(traveller.position(), at);
    EXPECT_EQ(traveller.lossyScale(), (plat::Vec3{1, 1, 1}));
}

}  // namespace
