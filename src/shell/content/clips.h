#pragma once
// The game's sounds: the reward chimes ("task" .. "task4"), clicks and taps, swishes, the
// kitchen's noises and the background music ("bgMusic"), drawn with the synthesiser's voices.

namespace game {

// Adds them to the synthesiser; once per process, before a sound device opens.
void registerGameSounds();

}  // namespace game
