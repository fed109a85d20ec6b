#include "shell/screens/parent_corner.h"

#include <string>
#include <utility>
#include <vector>

#include "interaction/card_pieces.h"
#include "platform/services/prefs.h"
#include "platform/view/sprite.h"

namespace game {
namespace {

using plat::GameObject;
using plat::PictureKind;
using card::rgb;

constexpr int kOrder = 850;  // over the menu and its pop-ups, under the grown-up gate
constexpr const char* kLevelKeys[] = {"L2", "L3", "L4", "L5", "L6"};

const plat::Color kCocoa = rgb(0x5A3A22), kWhite = rgb(0xFFFFFF);

// A big pill that says on or off, in two frames.
plat::PicturePtr pill(bool on) {
    return card::group({{card::shape(PictureKind::RoundRect, 2.4f, 1.15f, on ? rgb(0x2EC27E) : rgb(0x8C94AD), 0.5f, kWhite, 0.08f)},
                        {card::words(on ? "On" : "Off", 0.5f, kWhite)}});
}

ParentCorner* corner(const plat::World& w) {
    GameObject* o = w.find("ParentCorner");
    return o && !o->destroyed() ? o->getComponent<ParentCorner>() : nullptr;
}

bool off(plat::World& w, const char* key) { return w.prefs().getInt(key, 0) == 1; }

void showSwitch(plat::World& w, const char* name, bool on) {
    if (GameObject* o = w.find(name))
        if (auto* s = o->getComponent<plat::SpriteRenderer>()) s->setFrame(on ? "on" : "off", false);
}

GameObject& toggle(plat::World& w, GameObject& root, const char* name, plat::Vec2 at, bool on) {
    GameObject& o = w.create(name, &root);
    o.setLocalPosition({at.x, at.y, 0});
    auto* s = o.addComponent<plat::SpriteRenderer>();
    s->frames.emplace_back("on", pill(true));
    s->frames.emplace_back("off", pill(false));
    s->sortingOrder = kOrder + 3;
    s->setFrame(on ? "on" : "off", false);
    return o;
}

// Runs a step of the corner on the card, if it is still there when the button is tapped.
std::function<void()> call(plat::ObjectHandle self, void (ParentCorner::*step)()) {
    return [self, step] {
        if (GameObject* o = self.get())
            if (auto* c = o->getComponent<ParentCorner>()) (c->*step)();
    };
}

}  // namespace

void applySoundChoices(plat::World& w) {
    w.setSoundOn(plat::SoundGroup::Music, !off(w, kMusicOff));
    w.setSoundOn(plat::SoundGroup::Sounds, !off(w, kSoundsOff));
}

void ParentCorner::toggleMusic() {
    plat::World& w = world();
    const bool nowOff = !off(w, kMusicOff);
    w.prefs().setInt(kMusicOff, nowOff ? 1 : 0);
    applySoundChoices(w);
    showSwitch(w, "CornerMusic", !nowOff);
}

void ParentCorner::toggleSounds() {
    plat::World& w = world();
    const bool nowOff = !off(w, kSoundsOff);
    w.prefs().setInt(kSoundsOff, nowOff ? 1 : 0);
    applySoundChoices(w);
    showSwitch(w, "CornerSounds", !nowOff);
}

void ParentCorner::askReset() {
    plat::World& w = world();
    if (w.find("CornerConfirm")) return;
    GameObject& ask = w.create("CornerConfirm", &gameObject());
    card::button(card::piece(w, ask, "CornerConfirmShade", {0, 0}, card::shape(PictureKind::Rect, 40, 24, rgb(0x1B263B, 0.35f)),
                             kOrder + 10),
                 {40, 24}, [] {});
    card::piece(w, ask, "CornerConfirmCard", {0, 0},
                card::shape(PictureKind::RoundRect, 6.4f, 3.8f, kWhite, 0.45f, rgb(0xFF9F1C), 0.1f), kOrder + 11);
    card::piece(w, ask, "CornerConfirmText", {0, 1.0f}, card::words("Start the trip again?", 0.42f, kCocoa), kOrder + 12);
    card::piece(w, ask, "CornerConfirmNote", {0, 0.35f}, card::words("Levels 2 to 6 close again.", 0.3f, kCocoa),
                kOrder + 12);
    const plat::ObjectHandle self = gameObject().handle();
    card::button(card::piece(w, ask, "CornerConfirmYes", {-1.4f, -0.85f}, card::yesButton(), kOrder + 13), {1.3f, 1.3f},
                 call(self, &ParentCorner::reset));
    card::button(card::piece(w, ask, "CornerConfirmNo", {1.4f, -0.85f}, card::noButton(), kOrder + 13), {1.3f, 1.3f},
                 call(self, &ParentCorner::keepLevels));
}

void ParentCorner::reset() {
    plat::World& w = world();
    // One write for all five: a trip is either started again or not, never half.
    std::vector<std::pair<std::string, int>> closed;
    for (const char* key : kLevelKeys)
        if (w.prefs().getInt(key, 0) != 0) closed.emplace_back(key, 0);
    if (!closed.empty()) w.prefs().setInts(closed);
    w.log().debug("the trip starts again: levels 2 to 6 are closed");
    keepLevels();
}

void ParentCorner::keepLevels() {
    if (GameObject* ask = world().find("CornerConfirm")) world().destroy(*ask);
}

void ParentCorner::close() { world().destroy(gameObject()); }

bool openParentCorner(plat::World& w) {
    if (corner(w)) return false;
    GameObject& root = w.create("ParentCorner");
    const plat::Vec2 c = w.camera().center;
    root.setPosition({c.x, c.y, 0});
    root.addComponent<ParentCorner>();
    const plat::ObjectHandle self = root.handle();

    card::button(card::piece(w, root, "CornerShade", {0, 0}, card::shape(PictureKind::Rect, 40, 24, rgb(0x1B263B, 0.55f)), kOrder),
                 {40, 24}, [] {});
    card::piece(w, root, "CornerCard", {0, 0},
                card::shape(PictureKind::RoundRect, 8.4f, 5.6f, rgb(0xFFF6E5), 0.45f, rgb(0xF2A65A), 0.08f), kOrder + 1);
    card::piece(w, root, "CornerTitle", {0, 2.15f}, card::words("For grown-ups", 0.5f, kCocoa), kOrder + 2);

    card::piece(w, root, "CornerMusicIcon", {-3.0f, 1.0f}, card::glyph("\xF0\x9F\x8E\xB5", 0.7f), kOrder + 2);
    card::piece(w, root, "CornerMusicLabel", {-1.35f, 1.0f}, card::words("Music", 0.48f, kCocoa), kOrder + 2);
    card::button(toggle(w, root, "CornerMusic", {1.9f, 1.0f}, !off(w, kMusicOff)), {2.5f, 1.25f},
                 call(self, &ParentCorner::toggleMusic));
    card::piece(w, root, "CornerSoundsIcon", {-3.0f, -0.4f}, card::glyph("\xF0\x9F\x94\x8A", 0.7f), kOrder + 2);
    card::piece(w, root, "CornerSoundsLabel", {-1.35f, -0.4f}, card::words("Sounds", 0.48f, kCocoa), kOrder + 2);
    card::button(toggle(w, root, "CornerSounds", {1.9f, -0.4f}, !off(w, kSoundsOff)), {2.5f, 1.25f},
                 call(self, &ParentCorner::toggleSounds));

    card::button(card::piece(w, root, "CornerReset", {0, -1.85f},
                             card::group({{card::shape(PictureKind::RoundRect, 5.0f, 1.1f, rgb(0xFF9F1C), 0.45f, kWhite, 0.08f)},
                                          {card::glyph("\xF0\x9F\x94\x81", 0.6f), {-1.95f, 0}},
                                          {card::words("Start the trip again", 0.4f, kWhite), {0.35f, 0}}}),
                             kOrder + 3),
                 {5.1f, 1.2f}, call(self, &ParentCorner::askReset));
    card::button(card::piece(w, root, "CornerClose", {3.75f, 2.35f}, card::noButton(1.1f), kOrder + 3), {1.25f, 1.25f},
                 call(self, &ParentCorner::close));
    return true;
}

bool parentCornerOpen(const plat::World& w) { return corner(w) != nullptr; }

}  // namespace game
