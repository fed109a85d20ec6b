#include "levels/foodcourt/burger_decoration.h"

#include "interaction/arrangement_drag.h"
#include "interaction/drop_zone_drag.h"
#include "interaction/effects.h"
#include "interaction/kit.h"
#include "platform/data/registry.h"
#include "platform/view/sprite.h"
#include "state/game_manager.h"

namespace game {

using plat::Ease;
namespace Tween = plat::Tween;

namespace {

constexpr std::string_view kPastaMaking = "PastaMaking";  // the food court's scenes open each other

// The tray stops beside the burger, and waits out of sight.
constexpr float kTrayInX = -3.19f, kTrayOutX = -6.96f, kTrayY = -1.71f;

// The toppings of a group get their drag first, then their wobble.
void offerToppings(plat::World& w, std::initializer_list<const char*> names) {
    for (const char* n : names) attach<ItemOfBurger>(w, n);
    for (const char* n : names) attach<ButtonEffect>(w, n);
}

}  // namespace

AT_CAST(BurgerDecoration,
        "Grid", counted("G", 1, 5), "plate2", counted("item", 1, 10), "fill", "Next")

const plat::StepTableBase* BurgerDecoration::steps() const {
    static const plat::StepTable<BurgerDecoration> table{
        AT_STEP(BtnsTrue), AT_STEP(clickG1), AT_STEP(clickG2), AT_STEP(clickG3), AT_STEP(clickG4),
        AT_STEP(clickG5), AT_STEP(AddDragitems), AT_STEP(AddDragitems2), AT_STEP(AddDragitems3),
        AT_STEP(AddDragitems4), AT_STEP(AddDragitems5), AT_STEP(AddDragitems6), AT_STEP(PlateOut),
        AT_STEP(MoveOutKatchup), AT_STEP(NextCome), AT_STEP(clickNext)};
    return &table;
}

void BurgerDecoration::bind(plat::TypeBuilder<BurgerDecoration>& t) { t.field("Gh", &BurgerDecoration::Gh); }

// The column of group buttons slides in; then the first may be pressed.
void BurgerDecoration::Start() {
    // The next kitchen's pictures are drawn ahead while this one plays.
    w().prepareScene(kPastaMaking);
    GameManager& gm = GameManager::Instance();
    gm.ItemsCount = 0;
    // The toppings count from none, however the last visit ended (a child may have gone back
    // to the map half-way): the counts 1, 4, 7, 8 and 9 are what bring the tray and "Next".
    gm.itemsCounter2 = 0;
    tweenNamed("Grid", Tween::move().x(4.15f).y(-0.33f).time(1).ease(Ease::linear).then("BtnsTrue", gameObject().handle()));
}

// The next group's button wakes up and wobbles.
void BurgerDecoration::BtnsTrue() {
    int& k = GameManager::Instance().ItemsCount;
    k += 1;
    const std::string button = named("G", k);
    enableColumnButton(w(), button, true);
    if (plat::GameObject* b = obj(w(), button)) b->addComponent<ButtonEffect>()->setEnabled(true);
}

void BurgerDecoration::callGroup(const char* button, const char* then, std::initializer_list<const char*> showing) {
    enableColumnButton(w(), button, false);
    stopTweens(w(), button);
    tweenNamed("plate2", Tween::move().x(kTrayInX).y(kTrayY).time(1).ease(Ease::linear).then(then, gameObject().handle()));
    for (const char* n : showing) show(w(), n);
}

void BurgerDecoration::clickG1() { callGroup("G1", "AddDragitems", {}); }
void BurgerDecoration::clickG2() { callGroup("G2", "AddDragitems2", {"item2", "item3", "item4"}); }
void BurgerDecoration::clickG3() { callGroup("G3", "AddDragitems3", {"item5", "item6", "item7"}); }
void BurgerDecoration::clickG4() { callGroup("G4", "AddDragitems4", {"item8"}); }

// The ketchup bottle comes in by itself, without the tray.
void BurgerDecoration::clickG5() {
    enableColumnButton(w(), "G5", false);
    stopTweens(w(), "G5");
    tweenNamed("item9", Tween::move().x(-3.73f).y(-0.64f).time(1).ease(Ease::linear).then("AddDragitems5", gameObject().handle()));
}

void BurgerDecoration::AddDragitems() { offerToppings(w(), {"item1"}); }
void BurgerDecoration::AddDragitems2() { offerToppings(w(), {"item3", "item4", "item2"}); }
void BurgerDecoration::AddDragitems3() { offerToppings(w(), {"item5", "item6", "item7"}); }
void BurgerDecoration::AddDragitems4() { offerToppings(w(), {"item8"}); }

void BurgerDecoration::AddDragitems5() { attach<ItemsThrowDrag, ButtonEffect>("item9"); }

// The cover lifts off the top bun, which may now go on.
void BurgerDecoration::AddDragitems6() {
    if (plat::GameObject* cover = Gh.get()) cover->setActive(false);
    offerToppings(w(), {"item10"});
}

// The group is on the burger: the tray goes, and the next button wakes up.
void BurgerDecoration::PlateOut() {
    tweenNamed("plate2", Tween::move().x(kTrayOutX).y(kTrayY).time(1).ease(Ease::linear).then("BtnsTrue", gameObject().handle()));
}

// The bottle squeezes over the burger; the buttons move aside.
void BurgerDecoration::MoveOutKatchup() {
    tweenNamed("Grid", Tween::move().x(5.59f).time(1).ease(Ease::linear));
    dd = true;
    after(3.5, "AddDragitems6");
}

// The ketchup runs across the burger, one width of it a second.
void BurgerDecoration::onUpdate() {
    if (!dd) return;
    plat::SpriteRenderer* fill = sprite(w(), "fill");
    if (!fill) return;
    if (fill->clip.x < 0) fill->clip = {fill->clip.x + w().deltaTime(), 0, 1, 1};
    else dd = false;
}

void BurgerDecoration::NextCome() { tweenNamed("Next", Tween::move().x(3.5f).y(-2.33f).time(5).ease(Ease::linear)); }

void BurgerDecoration::clickNext() { w().loadScene(kPastaMaking); }

}  // namespace game
