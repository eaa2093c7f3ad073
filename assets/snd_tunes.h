// The game's six tunes, composed note by note.
#pragma once

#include "snd_mod.h"

namespace snd {

Song titleTune();    // the menu: E minor synth-pop hook, 125 bpm
Song beyondTune();   // play: D minor synth drive, 140 bpm
Song spaceTune();    // play: F major shuffle, 132 bpm
Song enigmaTune();   // play: dark C minor half-time, 112 bpm
Song stardustTune(); // play: B minor chip rondo, 180 bpm
Song elysiumTune();  // level over / game over: calm E-flat major, 100 bpm

} // namespace snd
