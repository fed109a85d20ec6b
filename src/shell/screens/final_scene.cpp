/*
 * Plays the closing scene as a chain of steps named by strings: the end of one slide calls
 * DoorOpen, the end of the walk calls NeweO, and a timer calls BtnCome. Those strings have to
 * match the methods listed in steps(). BtnCome closes the doors, brings in the buttons and clears
 * the shared counters, then either opens the trip's next level or leaves the scene waiting for a
 * tap.
 */
#include "shell/screens/final_scene.h"

#include "interaction/kit.h"
#include "platform/data/registry.h"
#include "platform/services/device.h"
#include "platform/view/animator.h"
#include "state/game_manager.h"
#include "state/trip.h"

namespace game {

using plat::Ease;
namespace Tween = plat::Tween;

AT_CAST(FinalScene,
        "D1", "D2", "CharacterBack", "Home", "Rate", "task", "task3", "Particle3", "Particle4")

const plat::StepTableBase* FinalScene::steps() const {
    static const plat::StepTable<FinalScene> table{
        AT_STEP(DoorOpen), AT_STEP(NeweO), AT_STEP(BtnCome), AT_STEP(clickHome), AT_STEP(clickReply)};
    return &table;
}

void FinalScene::bind(plat::TypeBuilder<FinalScene>& t) { t.field("Ch", &FinalScene::Ch); }

void FinalScene::Start() {
    plat::World& w = world();
    if (auto* d1 = obj(w, "D1")) w.tween(*d1, Tween::move().x(-1.33f).time(0.5f).ease(Ease::linear));
    // Only this slide carries the next step, so two doors moving for the same 0.5 s start the walk
    // once. Without D2 the chain ends here, as it does in DoorOpen without CharacterBack.
    if (auto* d2 = obj(w, "D2"))
        w.tween(*d2, Tween::move().x(1.51f).time(0.5f).ease(Ease::linear).then("DoorOpen", gameObject().handle()));
}

void FinalScene::DoorOpen() {
    plat::World& w = world();
    plat::GameObject* ch = obj(w, "CharacterBack");
    if (!ch) return;
    w.tween(*ch, Tween::move().x(-0.07f).y(0.33f).local().time(6).ease(Ease::linear).then("NeweO", gameObject().handle()));
    if (auto* a = ch->getComponent<plat::Animator>()) {
        a->setEnabled(true);
        a->play("CharacterBack1");
    }
}

void FinalScene::NeweO() {
    if (auto* c = Ch.get()) c->setActive(false);
    world().runAfter(gameObject(), "BtnCome", 1.3);
}

void FinalScene::BtnCome() {
    plat::World& w = world();
    if (auto* d1 = obj(w, "D1")) w.tween(*d1, Tween::move().x(-0.52f).local().time(0.5f).ease(Ease::linear));
    if (auto* d2 = obj(w, "D2")) w.tween(*d2, Tween::move().x(0.66f).local().time(0.5f).ease(Ease::linear));
    if (auto* home = obj(w, "Home")) w.tween(*home, Tween::move().y(-2.1f).time(0.2f).ease(Ease::linear));
    if (auto* rate = obj(w, "Rate")) w.tween(*rate, Tween::move().y(-2.1f).time(0.2f).ease(Ease::linear));
    sound(w, "task3");
    sound(w, "task");
    particles(w, "Particle3");
    particles(w, "Particle4");
    auto& g = GameManager::Instance();
    // These counters live in the shared GameManager and outlast the scene, so they are cleared
    // before another level can open.
    g.BagsCounter = 0;
    g.itemsCounter2 = 0;
    g.ItemssCount2 = 0;
    // A level after the gate, if the trip has one, opens as the doors close.
    if (const Level* next = trip(w).after(w.sceneName())) openLevel(w, next->key);
}

bool FinalScene::offer(Offer& out) const {
    std::vector<Offer> all;
    offers(all);
    if (all.empty()) return false;
    out = all.front();
    return true;
}

void FinalScene::offers(std::vector<Offer>& out) const {
    plat::World& w = world();
    // The order matters: offer() gives out only the front of this list, so Home is its answer only
    // when Rate cannot be tapped.
    for (const char* button : {"Rate", "Home"}) {
        Offer tap;
        if (offerTap(w, w.find(button), tap)) out.push_back(std::move(tap));
    }
}

void FinalScene::clickHome() { world().loadScene(kMainMenu); }

void FinalScene::clickReply() { world().loadScene(kLevelSelection); }

}  // namespace game
