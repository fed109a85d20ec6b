#include "shell/register.h"

#include "shell/ambient.h"
#include "shell/final_scene.h"
#include "shell/life.h"
#include "shell/loading.h"
#include "shell/main_menu.h"
#include "shell/particle_looks.h"
#include "shell/rewarded_video.h"
#include "shell/selection.h"
#include "shell/sound.h"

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
    r.add<BlinkEffect>("BlinkEffect");
    r.add<ReadyEffect>("ReadyEffect");
    r.add<LoopRotate>("LoopRotate");
    r.add<Rotation>("Rotation");
    r.add<ScrollScript>("ScrollScript").field("speed", &ScrollScript::speed).field("direction", &ScrollScript::direction);
    r.add<Done_BGScroller>("Done_BGScroller")
        .field("scrollSpeed", &Done_BGScroller::scrollSpeed)
        .field("tileSizeZ", &Done_BGScroller::tileSizeZ);
    r.add<bgScrollling>("bgScrollling").field("speed", &bgScrollling::speed);
    r.add<RotateAxix>("RotateAxix");
    r.add<click>("click");
    r.add<Drag>("Drag");
    r.add<CollisionScript>("CollisionScript");
    r.add<Breathe>("Breathe").field("depth", &Breathe::depth).field("seconds", &Breathe::seconds).field("shadow", &Breathe::shadow);
    r.add<Drift>("Drift").field("by", &Drift::by).field("seconds", &Drift::seconds);
    r.add<Spin>("Spin").field("speed", &Spin::speed);
    r.add<FlyBy>("FlyBy")
        .field("picture", &FlyBy::picture)
        .field("every", &FlyBy::every)
        .field("seconds", &FlyBy::seconds)
        .field("climb", &FlyBy::climb)
        .field("inset", &FlyBy::inset);
    r.add<Celebration>("Celebration")
        .field("traveller", &Celebration::traveller)
        .field("at", &Celebration::at)
        .field("clip", &Celebration::clip);
}

}  // namespace game
