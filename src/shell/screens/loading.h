#pragma once
// Scene 2: the loading screen every level passes through, and the two small hand-off
// components: NextSceneCalling (reports the scene, hands over to the loading screen) and
// SplashPanel (opens level selection after 3 s).
#include "interaction/controller.h"
#include "platform/scene/world.h"

namespace game {

class Loading : public Controller<Loading> {
public:
    static constexpr const char* kType = "Loading";

    plat::ObjectHandle fillBar;    // the bar, an image with a fill amount
    plat::ObjectHandle loading;    // caption without a network
    plat::ObjectHandle loadingAd;  // caption with a network

    void Start() override;
    void FillBarFilling();
    void ComplateLoading();

    static void bind(plat::TypeBuilder<Loading>& t);
    const plat::StepTableBase* steps() const override;

    static const plat::Cast& sceneCast();
};

class NextSceneCalling : public plat::Behaviour<NextSceneCalling> {
public:
    static constexpr const char* kType = "NextSceneCalling";

    void Start() override;
    void SelectAscene(int temp);
    void CAllingnextScene2();
    void rate_us();

    const plat::StepTableBase* steps() const override;
};

class SplashPanel : public plat::Behaviour<SplashPanel> {
public:
    static constexpr const char* kType = "SplashPanel";
    void Start() override;
};

}  // namespace game
