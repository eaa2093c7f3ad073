// The game's six tunes, composed note by note.
#pragma once

#include "snd_mod.h"

namespace snd {

Song titleTune();    // the menu: a catchy E minor hook
Song beyondTune();   // play: minor-key synth drive
Song spaceTune();    // play: bouncy major
Song enigmaTune();   // play: dark and bass-heavy
Song stardustTune(); // play: fast arpeggio chip
Song elysiumTune();  // level over / game over: calm

} // namespace snd
