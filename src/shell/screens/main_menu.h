#pragma once
// Scene 0: the main menu. Music, the banner, the ad services once per launch, play, rate,
// the privacy panel, the "more games" panel for grown-ups, and the exit pop-up on the Back key.
#include "interaction/controller.h"
#include "platform/scene/world.h"

namespace game {

class MainMenu : public Controller<MainMenu> {
public:
    static constexpr const char* kType = "MainMenu";

    plat::ObjectHandle Policy;     // the privacy panel, inactive until opened
    plat::ObjectHandle CloseBtns;  // its close button
    bool check = false;            // the Back key may open the exit pop-up

    void Start() override;
    void onUpdate();

    void ShowBanner();
    void clickPlay();
    void clickRate();
    void Yes();
    void No();
    void PrivacyPolicy();
    void CloseBtn();
    void ParentCornerBtn();
    void MoreGames();       // the small "more games" button: the cross-promotion panel, behind the gate
    void CloseMoreGames();  // the panel's close button

    static void bind(plat::TypeBuilder<MainMenu>& t);
    const plat::StepTableBase* steps() const override;

    static const plat::Cast& sceneCast();

private:
    void menuButtons(bool on);
    void openMoreGames();
    void privacyCardForThisLaunch();
};

}  // namespace game
