// The particle looks are the game's: the runtime knows none, the shell registers them, and a
// scene file that names one it does not know is told which there are.
#include <gtest/gtest.h>

#include "platform/data/registry.h"
#include "platform/view/particles.h"
#include "shell/content/particle_looks.h"

TEST(ParticleLooks, TheGameBringsThemTheRuntimeHasNone) {
    plat::Registry runtime;
    plat::registerPlatformComponents(runtime);
    plat::ParticleSettings s;
    EXPECT_FALSE(runtime.particlePreset("burst", s));
    EXPECT_TRUE(runtime.particlePresetNames().empty());

    plat::Registry game;
    plat::registerPlatformComponents(game);
    game::registerParticleLooks(game);
    EXPECT_EQ(game.particlePresetNames(),
              (std::vector<std::string>{"burst", "sparkle", "confetti", "steam", "fire", "water", "oil", "salt",
                                        "pepper", "smoke", "bubbles"}));
    ASSERT_TRUE(game.particlePreset("oil", s));
    EXPECT_TRUE(s.loop);
    EXPECT_EQ(s.pictures.size(), 1u);
    EXPECT_FLOAT_EQ(s.pictures[0]->color.b, 0.25f);  // oil pours golden, water blue
    ASSERT_TRUE(game.particlePreset("water", s));
    EXPECT_FLOAT_EQ(s.pictures[0]->color.b, 1.0f);
    s.rate = 999;
    ASSERT_TRUE(game.particlePreset("water", s));
    EXPECT_FLOAT_EQ(s.rate, 40);  // each use starts from the look itself
}
