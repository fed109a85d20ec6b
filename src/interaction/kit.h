#pragma once
// The small things every scene's steps are made of: named objects, showing and hiding by
// alpha, cues (a sound restarts, particles start), the hint arrow, and attaching effects.
#include <string>
#include <string_view>

#include "platform/scene/world.h"
#include "platform/view/sprite.h"

namespace game {

// The object of that name, or null (a fault of the scene set-up, warned once per call).
plat::GameObject* obj(plat::World& w, std::string_view name);
plat::SpriteRenderer* sprite(plat::World& w, std::string_view name);

// White with alpha 1 shows, white with alpha 0 hides; the object and its collider stay.
void show(plat::World& w, std::string_view name);
void hide(plat::World& w, std::string_view name);
void tint(plat::World& w, std::string_view name, plat::Color c);
void setFrame(plat::World& w, std::string_view name, std::string_view frame);
void setOrder(plat::World& w, std::string_view name, int order);

// Cues never wait for the sound to end.
void sound(plat::World& w, std::string_view name);
void stopSound(plat::World& w, std::string_view name);
void particles(plat::World& w, std::string_view name);
void stopParticles(plat::World& w, std::string_view name);

// Enables the object's animator and plays the state from its start (the traveller's walk,
// the belt, a fade); stopping disables it, the picture staying as the last frame left it.
void playAnimation(plat::World& w, std::string_view name, const std::string& state);
void stopAnimation(plat::World& w, std::string_view name);

// Tween control on all tweens of a named object.
void stopTweens(plat::World& w, std::string_view name);
void pauseTweens(plat::World& w, std::string_view name);
void resumeTweens(plat::World& w, std::string_view name);

// The named object gets these components in this order: its drag first, then the effect that
// says "take me" (a wobble or a pulse). The object, or null.
template <class... Parts>
plat::GameObject* attach(plat::World& w, std::string_view name) {
    plat::GameObject* o = obj(w, name);
    if (o) (o->addComponent<Parts>(), ...);
    return o;
}

// Enable or disable the sprite-toolkit button of a named object.
void enableButton(plat::World& w, std::string_view name, bool on);
// A button of a column where one is pressable at a time, packed closer than a finger: its
// touch area is there only while it may be pressed, so a neighbour never takes its tap.
void enableColumnButton(plat::World& w, std::string_view name, bool on);

// Places the hint arrow "Arrow" at world (pX, pY) and starts it bobbing.
void downArrow(plat::World& w, float pX, float pY);

// Stores 1 under a level's key once (the level opens on level selection).
void openLevel(plat::World& w, const std::string& key);
// The level-end of a level whose "Next" was pressed: stores the next level's key once,
// then goes back to level selection through the loading screen.
void finishLevel(plat::World& w, const std::string& nextLevelKey);

// Number-suffixed names: "Bag" and 3 give "Bag3".
inline std::string named(std::string_view prefix, int n) { return std::string(prefix) + std::to_string(n); }

// The scenes of the shell, opened by name wherever they sit in assets/scenes/index.json.
inline constexpr std::string_view kMainMenu = "MainMenu";
inline constexpr std::string_view kLevelSelection = "SelectionS";
inline constexpr std::string_view kLoading = "Loading";
// Whether the scene showing is one of the shell's (menu, level selection, loading screen)
// rather than a level's.
bool inShellScene(const plat::World& w);

}  // namespace game
