// Drawing kit for the picture generator: a float RGB canvas, supersampled
// layers for smooth sprite edges, noise, and the writers that quantise to the
// 16-bit display (5-6-5) before handing the pixels to SDL_SaveBMP.
#pragma once

#include "assets.h"      // PI, Rng
#include "datafiles.h"   // the screen, picture files and keys the game expects

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace pic {

// The pictures are computed in float.
constexpr float PI_F = float(PI);

struct Rgb {
    float r, g, b;
};

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float frac(float v) { return v - std::floor(v); }
inline float smooth(float e0, float e1, float v)
{
    float t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline Rgb mix(Rgb a, Rgb b, float t)
{
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)};
}
inline Rgb scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

// Three-stop gradient, t in 0..1.
Rgb ramp(Rgb a, Rgb b, Rgb c, float t);

// Opaque or keyed picture: `on` marks the pixels that are meant to be seen.
struct Canvas {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    std::vector<uint8_t> on;

    Canvas(int width, int height, Rgb fill = {0, 0, 0}, bool visible = false);
    Rgb &at(int x, int y) { return px[size_t(y) * w + x]; }
    const Rgb &at(int x, int y) const { return px[size_t(y) * w + x]; }
    bool isOn(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < w && y < h && on[size_t(y) * w + x];
    }
    void set(int x, int y, Rgb c);
    void blit(const Canvas &src, int dx, int dy);   // visible pixels of src
};

// Distance from p to segment ab; t gets the position along it (0..1).
float segDist(float px, float py, float ax, float ay, float bx, float by, float *t = nullptr);

// Adds a soft round glow of light, brightest at its centre.
void glowBlend(Canvas &c, float cx, float cy, float r, Rgb col, float alpha);

// Ring of `col` around the visible shape (8-neighbour or 4-neighbour).
void outline(Canvas &c, Rgb col, bool diagonals);

// Fills one-pixel gaps left between parts of a shape; they would show as
// specks of whatever lies under the sprite.
void fillPinholes(Canvas &c);

// Paints `col` into transparent pockets that the surround cannot reach.
void fillEnclosed(Canvas &c, Rgb col);

// Supersampled layers: painted sample by sample, then resolved to pixels,
// so sprites get smooth shading yet hard edges against their colour key.
class Layers {
public:
    Layers(int width, int height, int samples);
    // f(x, y, colour&) returns an opacity 0..1 for the point (x, y) in pixel
    // units; samples nothing covers yet take the colour once it reaches 1/2.
    template <class F>
    void paint(F f)
    {
        for (int sy = 0; sy < h_ * ss_; ++sy)
            for (int sx = 0; sx < w_ * ss_; ++sx) {
                float x = (sx + 0.5f) / ss_, y = (sy + 0.5f) / ss_;
                Rgb col{0, 0, 0};
                float a = f(x, y, col);
                if (a <= 0)
                    continue;
                size_t i = size_t(sy) * w_ * ss_ + sx;
                if (on_[i])
                    c_[i] = mix(c_[i], col, clamp01(a));
                else if (a >= 0.5f) {
                    c_[i] = col;
                    on_[i] = 1;
                }
            }
    }
    // A pixel is visible when at least `cover` of its samples are.
    Canvas resolve(float cover = 0.5f) const;
    bool sampleOn(float x, float y) const;

private:
    int w_, h_, ss_;
    std::vector<Rgb> c_;
    std::vector<uint8_t> on_;
};

// A restrained set of colours, built from ramps of shades.
using Palette = std::vector<Rgb>;
// `shades` colours evenly along the stops, the first and last included.
void addRamp(Palette &p, std::initializer_list<Rgb> stops, int shades);
// Each pixel becomes its nearest palette colour: flat fields and clean
// bands, as a pixel artist lays them, with no dither between them.
void posterise(Canvas &c, const Palette &p);

uint32_t hash2(int x, int y, uint32_t seed);
// Smooth value noise in 0..1; a non-zero period makes it tile.
float noise(float x, float y, uint32_t seed, int period = 0);
// Fractal sum of `octaves` noise layers, about 0..1.
float fbm(float x, float y, int octaves, uint32_t seed, int period = 0);

// Writers. Pixels off the `on` mask get the key colour; visible pixels are
// quantised to 5-6-5 (ordered dither when `dither`) and kept off the key.
bool save24(const Canvas &c, const std::string &path, PictureKey key, bool dither);
bool save8(const Canvas &c, const std::string &path, PictureKey key, bool dither);

} // namespace pic
