// Calm play, the parent's choice: the same game, drawn and heard more gently.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "shell/keepers/touch_feedback.h"
#include "platform/services/silent_audio.h"
#include "platform/view/particles.h"
#include "platform/view/sprite.h"
#include "support/grown_up.h"
#include "support/levels.h"
#include "support/player.h"

namespace {

using testing_support::Session;

plat::SilentAudio& heard(Session& s) { return dynamic_cast<plat::SilentAudio&>(s.world().audio()); }

// What one run of the packing level drew and heard, frame by frame.
struct Watched {
    int joyFramesLive = 0;   // frames with a burst of joy alive in the scene
    int joyFramesDrawn = 0;  // ... and some of it drawn
    int squashes = 0;        // frames where the snap squashed what snapped
    int crossFades = 0;      // frames where a sprite drew its old look over its new one
    std::vector<std::vector<plat::SilentAudio::Call>> soundsByFrame;
};

Watched watch(bool calm) {
    const std::string dir = testing_support::dataDirWith(calm ? "calm-on" : "calm-off", {{"calm", calm ? 1 : 0}});
    Session s({.dataDir = dir});
    Watched w;
    s.game().watchFrames([&] {
        plat::World& world = s.world();
        std::vector<plat::Drawn> drawn;
        world.collectDrawn(drawn);
        bool live = false, shown = false;
        world.forEachObject([&](plat::GameObject& o) {
            auto* p = o.getComponent<plat::ParticleSystem>();
            if (!p || !p->settings.joy || p->liveCount() == 0) return;
            live = true;
            const auto& pics = p->settings.pictures;
            shown = shown || std::any_of(drawn.begin(), drawn.end(), [&](const plat::Drawn& d) {
                        return d.source == &o && std::find(pics.begin(), pics.end(), d.item.picture) != pics.end();
                    });
        });
        bool fading = false;
        world.forEachObject([&](plat::GameObject& o) {
            auto* sprite = o.getComponent<plat::SpriteRenderer>();
            if (!sprite || fading) return;
            int looks = 0;
            for (const plat::Drawn& d : drawn)
                if (d.source == &o)
                    for (const auto& frame : sprite->frames) looks += d.item.picture == frame.second;
            fading = looks > 1;
        });
        w.crossFades += fading;
        w.joyFramesLive += live;
        w.joyFramesDrawn += shown;
        if (auto* f = world.find("TouchFeedback")) w.squashes += f->getComponent<game::TouchFeedback>()->squashing();
        w.soundsByFrame.emplace_back(heard(s).calls().begin(), heard(s).calls().end());
        heard(s).clearCalls();
    });
    EXPECT_EQ(s.run(testing_support::sceneScript("packing_playthrough.script")), 0) << s.err();
    return w;
}

}  // namespace

// The whole trip, calm or not: the same prints, the same state and log, and only its own
// preference more.
TEST(CalmPlay, ChangesNoStepLogLineOrPreferenceOfTheWholeTrip) {
    std::string script = testing_support::sceneScript("whole_trip.script");
    for (const char* name : {"Next", "Arrow", "Particle1", "Particle4"}) {
        // Look at a few objects at every scene change too.
        for (size_t at = script.find("wait-scene"); at != std::string::npos; at = script.find("wait-scene", at + 1)) {
            const size_t end = script.find('\n', at) + 1;
            script.insert(end, std::string("print ") + name + "\n");
        }
    }
    auto plain = testing_support::play(script);
    auto calm = testing_support::play(script, {.dataDir = testing_support::dataDirWith("calm-trip", {{"calm", 1}})});
    ASSERT_EQ(plain.code, 0) << plain.err;
    ASSERT_EQ(calm.code, 0) << calm.err;
    EXPECT_GT(plain.prints().size(), 40u);
    EXPECT_EQ(plain.out, calm.out);
    EXPECT_EQ(calm.state["prefs"]["calm"], 1);
    calm.state["prefs"].erase("calm");
    for (auto* run : {&plain, &calm})
        if (run->state.contains("analytics"))
            for (auto& event : run->state["analytics"]) event.erase("time");
    for (auto& [key, value] : plain.state.items()) EXPECT_EQ(value, calm.state[key]) << key;
    EXPECT_EQ(plain.state.size(), calm.state.size());
}

// Calm: the bursts of joy go on in the game's eyes but are not drawn, a new look does not
// cross-fade, a snap does not squash,
// and what is heard is fewer sounds, softer, one at a time, with no lively extras.
TEST(CalmPlay, NoBurstsNoSquashesFewerSofterSounds) {
    const Watched lively = watch(false), calm = watch(true);
    EXPECT_GT(lively.joyFramesDrawn, 0);
    EXPECT_GT(calm.joyFramesLive, 0) << "the bursts still play";
    EXPECT_EQ(calm.joyFramesDrawn, 0);
    EXPECT_GT(lively.crossFades, 0);
    EXPECT_EQ(calm.crossFades, 0);
    EXPECT_GT(lively.squashes, 0);
    EXPECT_EQ(calm.squashes, 0);

    auto count = [](const Watched& w, std::map<std::string, float>& loudest) {
        int n = 0;
        for (const auto& frame : w.soundsByFrame)
            for (const auto& c : frame)
                if (c.kind == plat::SilentAudio::Call::Play) {
                    ++n;
                    loudest[c.clip] = std::max(loudest[c.clip], c.volume);
                }
        return n;
    };
    std::map<std::string, float> loud, soft;
    const int many = count(lively, loud), few = count(calm, soft);
    EXPECT_LT(few, many);
    EXPECT_GT(few, 0) << "calm is not silent";
    EXPECT_TRUE(loud.count("cheer")) << "the level's end cheers";
    EXPECT_FALSE(soft.count("cheer"));
    for (const auto& [clip, volume] : soft) EXPECT_LT(volume, loud[clip] * 0.7f) << clip;
    for (const auto& frame : calm.soundsByFrame) {
        int sounds = 0;
        for (const auto& c : frame) sounds += c.kind == plat::SilentAudio::Call::Play && c.clip != "bgMusic";
        EXPECT_LE(sounds, 1);
    }
}

// Chosen in the parent corner, calm is at once: the menu's tune goes on, quieter.
TEST(CalmPlay, TheCornersChoiceQuietensTheMusicAtOnce) {
    Session s;
    ASSERT_EQ(s.run("wait 0.5\ntap-object ParentCornerBtn\nwait 0.1\n"), 0);
    ASSERT_EQ(s.run(testing_support::gateAnswer(s) + "wait 0.1\n"), 0);
    heard(s).clearCalls();
    ASSERT_EQ(s.run("tap-object CornerCalm\nwait 0.1\nexpect-pref calm 1\n"), 0) << s.err();
    EXPECT_TRUE(s.world().calm());
    const auto& calls = heard(s).calls();
    auto music = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.kind == plat::SilentAudio::Call::Play; });
    ASSERT_NE(music, calls.end());
    EXPECT_EQ(music->clip, "bgMusic");
    EXPECT_FLOAT_EQ(music->volume, plat::World::kCalmMusic);
    ASSERT_EQ(s.run("tap-object CornerCalm\nwait 0.1\nexpect-pref calm 0\n"), 0) << s.err();
    EXPECT_FALSE(s.world().calm());
}
