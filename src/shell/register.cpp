/*
 * Enters the shell's scene controllers and components in the registry, after the particle looks,
 * which have a function of their own.
 */
#include "shell/register.h"

#include "shell/content/particle_looks.h"
#include "shell/keepers/sound.h"
#include "shell/screens/final_scene.h"
#include "shell/screens/loading.h"
#include "shell/screens/main_menu.h"
#include "shell/screens/rewarded_video.h"
#include "shell/screens/selection.h"

namespace game {

void registerShellComponents(plat::Registry& r) {
    registerParticleLooks(r);
    // The name is the class's own kType, so changing that constant changes the name the type is
    // registered under.
    r.add<MainMenu>(MainMenu::kType);
    r.add<SelectionS>(SelectionS::kType);
    r.add<RewardedVideo>(RewardedVideo::kType);
    r.add<Loading>(Loading::kType);
    r.add<NextSceneCalling>(NextSceneCalling::kType);
    r.add<SplashPanel>(SplashPanel::kType);
    r.add<FinalScene>(FinalScene::kType);
    r.add<BgSoundController>(BgSoundController::kType);
    r.add<SoundController>(SoundController::kType);
}

}  // namespace game
