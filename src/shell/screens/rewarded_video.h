#pragma once
// The ad button on a locked level of the level-selection screen: a watched rewarded ad opens
// the level at once and stores its key, as if the level before had been finished. The level
// button it sits on is its parent, named after the key ("L2" .. "L6").
#include "platform/scene/world.h"

namespace plat {
class UIButton;
}

namespace game {

class RewardedVideo : public plat::Behaviour<RewardedVideo> {
public:
    static constexpr const char* kType = "RewardedVideo";

    plat::UIButton* myButton = nullptr;       // this ad button
    plat::UIButton* OrignalButton = nullptr;  // the level button under it
    plat::ObjectHandle nointernet;            // "no ad just now", shown for 1 s
    plat::ObjectHandle Lock;
    plat::ObjectHandle Shadow;

    // On an open level's card it goes before the first frame is drawn.
    void Awake() override;
    void Start() override;
    void OnPressed();
    void Sucess();
    void unsucesfull();
    void HideNotice();

    static void bind(plat::TypeBuilder<RewardedVideo>& t);
    const plat::StepTableBase* steps() const override;

private:
    std::string levelKey() const;
    void open();
};

}  // namespace game
