// The synthesized instruments of our modules. Pitched ones are built from
// cycles of n bytes, so a note's pitch is its ProTracker rate / n; drums are
// made for C-3 (16574 Hz).
#pragma once

#include "snd_mod.h"

#include <cstdint>
#include <vector>

namespace snd {

// Fixed-seed xorshift: the same noise every build.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed) {}
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    float uni() { return float(next() >> 8) / float(1 << 23) - 1.0f; } // -1..1
};

constexpr double kPi = 3.14159265358979323846;
constexpr double kDrumRate = 16574.0; // C-3

using Harmonics = double (*)(int k);
double sawHarm(int k);
double squareHarm(int k);
double triangleHarm(int k);
double fluteHarm(int k);

// A waveform from its harmonics (sine phase): `attack` cycles going from
// `start` times the sustain level to it, then one looped cycle. start > 1
// plucks, start < 1 swells.
Sample shaped(const char *name, int n, int volume, Harmonics amp, int maxHarm, int attack,
              double start);
// Three voices a little apart (127, 128 and 129 cycles in a 128-cycle loop):
// in tune on average, beating slowly, seamless. Swells in over `attack` cycles.
Sample chorus(const char *name, int n, int volume, Harmonics amp, int maxHarm, int attack);
// Pulse lead whose width slowly sweeps (n bytes a cycle).
Sample pulseLead(const char *name, int n, int volume);
// Saw bass with a filter that closes after the attack; dark = fewer harmonics.
Sample sawBass(const char *name, int n, int volume, bool dark);
// Sine bell that rings out (no loop).
Sample bell(const char *name, int n, int volume);

Sample kick(const char *name, int volume, double punch);
Sample snare(const char *name, int volume, double length);
Sample hat(const char *name, int volume, double length);
Sample tom(const char *name, int volume);

} // namespace snd
