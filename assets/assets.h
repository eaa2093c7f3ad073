// Our generator of the game's data: every picture under gfx/ and every sound
// under sound/ is computed here, deterministically, at build time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr double PI = 3.14159265358979323846;

// Fixed-seed xorshift: the same noise at every build, on every CPU.
struct Rng {
    uint32_t s;
    // Xorshift never leaves 0, so a seed of 0 takes another.
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // 0..1, and -1..1 (exactly 2 uni() - 1: both scale the same 24 bits).
    float uni() { return float(next() >> 8) * (1.0f / 16777216.0f); }
    float signedUni() { return float(next() >> 8) / float(1 << 23) - 1.0f; }
};

// Each returns true when all of its files were written into outDir/gfx or
// outDir/sound (the directories exist when they are called).
bool writePictures(const char *outDir);
bool writeSounds(const char *outDir);

// Writes the bytes to a new file at path; false on any failure.
bool writeFile(const std::string &path, const std::vector<unsigned char> &bytes);
