/*
 * Opens a locked level from the ad button lying on it, either because its key is already stored as
 * 1 or because a rewarded ad was completed. Awake handles the stored case, and Start wires up the
 * button only if it is still active. A press ends in Sucess, which stores the key and opens the
 * level, or in unsucesfull, which shows a brief notice.
 */
#include "shell/screens/rewarded_video.h"

#include "interaction/controller.h"
#include "monetisation/ad_calls.h"
#include "platform/data/registry.h"
#include "platform/services/prefs.h"
#include "platform/view/ui.h"
#include "state/trip.h"

namespace game {

const plat::StepTableBase* RewardedVideo::steps() const {
    static const plat::StepTable<RewardedVideo> table{AT_STEP(HideNotice)};
    return &table;
}

void RewardedVideo::bind(plat::TypeBuilder<RewardedVideo>& t) {
    t.field("nointernet", &RewardedVideo::nointernet)
        .field("Lock", &RewardedVideo::Lock)
        .field("Shadow", &RewardedVideo::Shadow);
}

// The parent's name doubles as the preference key, so renaming a level button changes which level
// is unlocked. Without a parent the key is empty.
std::string RewardedVideo::levelKey() const {
    plat::GameObject* parent = gameObject().parent();
    return parent ? parent->name() : std::string();
}

void RewardedVideo::Awake() {
    myButton = gameObject().getComponent<plat::UIButton>();
    plat::GameObject* parent = gameObject().parent();
    OrignalButton = parent ? parent->getComponent<plat::UIButton>() : nullptr;
    const std::string key = levelKey();
    if (trip(world()).locksLevel(key) && world().prefs().getInt(key, 0) == 1) {
        if (myButton) myButton->interactable = false;
        open();
    }
}

void RewardedVideo::Start() {
    if (!myButton) Awake();  // added after its scene was built
    // open() in Awake deactivates this object; returning here keeps the level button from being
    // disabled again below.
    if (!gameObject().activeSelf()) return;  // the level is open
    if (myButton) {
        myButton->interactable = true;
        myButton->onClick.push_back([this] { OnPressed(); });
    }
    if (OrignalButton) OrignalButton->interactable = false;
}

void RewardedVideo::OnPressed() {
    // The ad may finish after this component is gone, so the callbacks hold a handle and look the
    // component up again instead of keeping a bare pointer.
    const plat::ComponentHandle self = handle();
    AdCalls* ads = AdCalls::Instance();
    if (!ads) {
        unsucesfull();
        return;
    }
    ads->ShowRewardedAd(
        [self] {
            if (auto* me = self.as<RewardedVideo>()) me->Sucess();
        },
        [self] {
            if (auto* me = self.as<RewardedVideo>()) me->unsucesfull();
        });
}

void RewardedVideo::Sucess() {
    plat::World& w = world();
    const std::string key = levelKey();
    w.log().debug("-----------------------------Video completed - Offer a reward to the player-----------------------");
    w.log().debug("here" + key);
    // Only keys the trip locks are written; 1 is the value Awake looks for on the next visit.
    if (trip(w).locksLevel(key)) w.prefs().setInt(key, 1);
    if (myButton) myButton->interactable = false;
    open();
}

void RewardedVideo::open() {
    if (OrignalButton) OrignalButton->interactable = true;
    if (auto* l = Lock.get()) l->setActive(false);
    if (auto* s = Shadow.get()) s->setActive(false);
    gameObject().setActive(false);
}

void RewardedVideo::unsucesfull() {
    if (auto* n = nointernet.get()) n->setActive(true);
    world().runAfter(gameObject(), "HideNotice", 1.0);
}

void RewardedVideo::HideNotice() {
    if (auto* n = nointernet.get()) n->setActive(false);
}

}  // namespace game
