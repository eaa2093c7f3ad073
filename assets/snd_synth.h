// The synthesized instruments of our modules. Pitched ones are built from
// cycles of n bytes, so a note's pitch is its ProTracker rate / n; drums are
// made for C-3 (16574 Hz).
#pragma once

#include "assets.h"   // PI, Rng
#include "snd_mod.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace snd {

constexpr double DRUM_RATE = 16574.0; // C-3

using Harmonics = double (*)(int k);
double sawHarm(int k);
double squareHarm(int k);
double triangleHarm(int k);
// A pulse `duty` of a cycle wide: 0.5 is the square, narrower is nasal.
double pulseHarm(int k, double duty);

// A waveform from its harmonics (sine phase): `attack` cycles going from
// `start` times the sustain level to it, then one looped cycle. start > 1
// plucks, start < 1 swells.
Sample shaped(const char *name, int n, int volume, Harmonics amp, int maxHarm, int attack,
              double start);
// Three voices a little apart (127, 128 and 129 cycles in a 128-cycle loop):
// in tune on average, beating slowly, seamless. Swells in over `attack` cycles;
// drive > 0 saturates it.
Sample chorus(const char *name, int n, int volume, Harmonics amp, int maxHarm, int attack,
              double drive = 0);
// A lead whose tone moves while it holds, so a long note breathes instead of
// droning: `attack` cycles going from `start` times the sustain level to it
// (as shaped() does), then a loop of `cycles` cycles in which harmonic k
// has tone(k, u) at the place u (0..1) of the loop. tone(k, 0) must equal
// tone(k, 1): the loop then joins without a seam. drive > 0 saturates it,
// denser and louder at the same peak.
using Tone = std::function<double(int k, double u)>;
Sample evolving(const char *name, int n, int volume, int attack, double start, int cycles,
                const Tone &tone, double drive = 0);
// Once round a loop and back: 0 at u = 0 and 1, 1 half way.
double swell(double u);
// Saw bass with a filter that closes after the attack; drive > 0 saturates
// it (denser and louder at the same peak).
Sample sawBass(const char *name, int n, int volume, double drive = 0);
// Sine bell that rings out (no loop).
Sample bell(const char *name, int n, int volume);

// Drums: every tune shapes its own kit, so no two tunes sound alike.
struct KickShape {
    double lowHz, highHz; // the pitch falls from high to low...
    double sweep;         // ...over about this many seconds
    double decay;         // seconds to fall by 1/e
    double click;         // noise at the attack, 0..1
    double drive;         // 0 clean; more squares the sine off
};
Sample kick(const char *name, int volume, const KickShape &k);

struct SnareShape {
    double toneHz;  // the shell's ring (a second partial sits at 1.74x)
    double body;    // level of that ring
    double bright;  // 0 dull .. 1 fizzy noise
    double length;  // seconds
    uint32_t seed;
};
Sample snare(const char *name, int volume, const SnareShape &s);
// Hats: `metal` mixes in the square partials of an analog hat over the noise.
Sample hat(const char *name, int volume, double length, double metal, uint32_t seed);
// Hand claps: three quick bursts and a tail of filtered noise.
Sample clap(const char *name, int volume, uint32_t seed);
Sample tom(const char *name, int volume, double hz);
// Brushed snare: a swish that swells in.
Sample brush(const char *name, int volume, double length, uint32_t seed);
// Chip drums as an 8-bit console makes them: a square that dives, and
// sample-and-hold noise (hold > 1 lowers its pitch).
Sample chipKick(const char *name, int volume);
Sample chipNoise(const char *name, int volume, double length, int hold, uint32_t seed);

} // namespace snd
