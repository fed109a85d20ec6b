/*
 * Asks before leaving a level for the map when back is released. A keeper object that stays across
 * scene loads checks for the press each frame; the first press in a scene builds the card parked
 * off to the right, and later ones find it by name and slide it in again. The card's open flag
 * decides whether presses and button taps count, and backToMapOpen reports it to other code.
 */
#include "shell/keepers/back_to_map.h"

#include "interaction/card_pieces.h"
#include "interaction/grown_up_gate.h"
#include "interaction/kit.h"
#include "platform/choreo/tween.h"
#include "platform/services/language.h"

namespace game {
namespace {

using plat::GameObject;
using plat::PictureKind;
namespace Tween = plat::Tween;

// The pieces take 800 to 803: dim, card, icon and text, then buttons. Anything meant to cover the
// pop-up needs 804 or more.
constexpr int kOrder = 800;        // above every scene's own pieces, below the grown-up gate
// The card is 6 units wide, so its left edge waits 10.6 - 3 = 7.6 units right of the camera's
// centre. A wider card needs a larger value to stay hidden.
constexpr float kParkedX = 10.6f;  // off the right edge, as the menu's pop-up waits
constexpr float kSlide = 1.5f;

// Null when the card was never built in this world or is already destroyed; callers take that as
// not open.
BackPopUp* popUp(const plat::World& w) {
    thread_local const plat::NameWatch pop("BackPop");  // asked every frame
    GameObject* o = pop.find(w);
    return o && !o->destroyed() ? o->getComponent<BackPopUp>() : nullptr;
}

// Leaves the card parked and the shade off, so slideIn() must follow to show them.
BackPopUp& build(plat::World& w) {
    const plat::Vec2 c = w.camera().center;
    // The shade is an object apart from the card, so it covers the scene at once instead of
    // sliding in with it.
    GameObject& shade = w.create("BackPopShade");
    shade.setPosition({c.x, c.y, 0});
    // The dim catches every tap that misses the card.
    card::button(card::piece(w, shade, "BackPopDim", {0, 0}, card::shape(PictureKind::Rect, 40, 24, card::rgb(0x1B263B, 0.45f)), kOrder),
                 {40, 24}, [] {});
    shade.setActive(false);

    GameObject& root = w.create("BackPop");
    root.setPosition({c.x + kParkedX, c.y, 0});
    auto* pop = root.addComponent<BackPopUp>();
    pop->shade = shade.handle();
    card::piece(w, root, "BackPopCard", {0, 0},
                card::shape(PictureKind::RoundRect, 6.0f, 3.6f, card::rgb(0xFFFFFF), 0.45f, card::rgb(0xFF9F1C), 0.1f),
                kOrder + 1);
    card::piece(w, root, "BackPopIcon", {0, 0.85f}, card::glyph("\xF0\x9F\x97\xBA\xEF\xB8\x8F", 0.9f), kOrder + 2);  // a map
    card::piece(w, root, "BackPopText", {0, 0.05f}, card::words(plat::tr("Back to the map?"), 0.36f, card::rgb(0x5A3A22)), kOrder + 2);
    const plat::ObjectHandle self = root.handle();
    // The buttons hold a handle, not a pointer, and look the card up at each tap; if it has gone,
    // the tap does nothing.
    auto call = [self](void (BackPopUp::*step)()) {
        return [self, step] {
            if (GameObject* o = self.get())
                if (auto* p = o->getComponent<BackPopUp>()) (p->*step)();
        };
    };
    // The tap areas are 1.25 wide and centred 1.3 either side of the middle, which leaves a gap of
    // 1.35 between Yes and No.
    card::button(card::piece(w, root, "BackPopYes", {-1.3f, -0.95f}, card::yesButton(), kOrder + 3), {1.25f, 1.25f},
                 call(&BackPopUp::Yes));
    card::button(card::piece(w, root, "BackPopNo", {1.3f, -0.95f}, card::noButton(), kOrder + 3), {1.25f, 1.25f},
                 call(&BackPopUp::No));
    return *pop;
}

}  // namespace

void BackToMap::Update() {
    plat::World& w = world();
    // Shell scenes and an open grown-up gate take precedence: back does nothing here then.
    if (inShellScene(w) || !w.backReleased() || grownUpGateOpen(w)) return;
    BackPopUp* pop = popUp(w);
    if (pop && pop->open) return;  // a second press changes nothing
    (pop ? *pop : build(w)).slideIn();
}

void BackPopUp::slideIn() {
    plat::World& w = world();
    // Set before the slide starts, so the card counts as open, and its buttons work, while it is
    // still moving.
    open = true;
    if (GameObject* s = shade.get()) s->setActive(true);
    // A slide out may still be running; without this stop two tweens would pull the card opposite
    // ways.
    w.tweens().stop(gameObject());
    const plat::Vec2 c = w.camera().center;
    w.tween(gameObject(), Tween::move().x(c.x).y(c.y).time(kSlide).ease(plat::Ease::easeOutElastic));
}

void BackPopUp::Yes() {
    // No clears the flag before the card has left, so a late tap on the departing card is ignored.
    if (!open) return;
    world().loadScene(kLevelSelection);
}

void BackPopUp::No() {
    if (!open) return;
    plat::World& w = world();
    // With the flag down at once, a back press during the slide out brings the same card in again.
    open = false;
    if (GameObject* s = shade.get()) s->setActive(false);
    w.tweens().stop(gameObject());
    const plat::Vec2 c = w.camera().center;
    w.tween(gameObject(), Tween::move().x(c.x + kParkedX).y(c.y).time(kSlide).ease(plat::Ease::easeOutElastic));
}

// Call it once: each call creates another keeper.
void startBackToMap(plat::World& w) {
    plat::GameObject& keeper = w.create("BackToMap");
    keeper.addComponent<BackToMap>();
    w.keepAcrossLoads(keeper);
}

bool backToMapOpen(const plat::World& w) {
    const BackPopUp* pop = popUp(w);
    return pop && pop->open;
}

}  // namespace game
