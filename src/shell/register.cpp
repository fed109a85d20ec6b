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
    r.add<MainMenu>("MainMenu").field("Policy", &MainMenu::Policy).field("CloseBtns", &MainMenu::CloseBtns);
    r.add<SelectionS>("SelectionS");
    r.add<RewardedVideo>("RewardedVideo")
        .field("nointernet", &RewardedVideo::nointernet)
        .field("Lock", &RewardedVideo::Lock)
        .field("Shadow", &RewardedVideo::Shadow);
    r.add<Loading>("Loading")
        .field("fillBar", &Loading::fillBar)
        .field("loading", &Loading::loading)
        .field("loadingAd", &Loading::loadingAd);
    r.add<NextSceneCalling>("NextSceneCalling");
    r.add<SplashPanel>("SplashPanel");
    r.add<FinalScene>("FinalScene").field("Ch", &FinalScene::Ch);
    r.add<BgSoundController>("BgSoundController");
    r.add<SoundController>("SoundController");
}

}  // namespace game
