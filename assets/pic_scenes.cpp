// The opaque pictures: the title backdrop tile and the three level scenes.
// Everything stays clear of near-black and pure red, the colours of the cover
// and of the track drawn over the scenes during play.
#include "pic_scenes.h"

#include <algorithm>

namespace pic {

namespace {

constexpr int SCENE_W = SCREEN_W;   // as wide as the screen, taller for the level-over show
constexpr int SCENE_H = 340;

// A scene whose top `rows` rows are sky(x, y).
Canvas sceneUnder(Rgb (*sky)(int x, int y), int rows)
{
    Canvas c(SCENE_W, SCENE_H, Rgb{0, 0, 0}, true);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < SCENE_W; ++x)
            c.at(x, y) = sky(x, y);
    return c;
}

// How much of pixel (x, y) inside(px, py) covers, from 4x4 sample points, so
// small shapes get smooth edges.
template <class Inside>
float coverage(Inside inside, int x, int y)
{
    float k = 0;
    for (int s = 0; s < 16; ++s)
        k += inside(x + (s % 4 + 0.5f) / 4, y + (s / 4 + 0.5f) / 4) / 16.0f;
    return k;
}

// How much of pixel (x, y) lies below the ridge top(x), from four
// sub-columns, so a ridge has no stair steps.
template <class Top>
float belowRidge(Top top, int x, int y)
{
    float k = 0;
    for (int s = 0; s < 4; ++s)
        k += clamp01(y + 1 - top(x + (s + 0.5f) / 4)) / 4;
    return k;
}

void stars(Canvas &c, uint32_t seed, int count, int yMax, float bright)
{
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        float x = rng.uni() * c.w, y = rng.uni() * yMax;
        float b = bright * (0.35f + 0.65f * rng.uni() * rng.uni());
        float hue = rng.uni();
        Rgb col = hue < 0.3f ? Rgb{255, 220, 190} : (hue < 0.6f ? Rgb{190, 210, 255} : Rgb{255, 255, 240});
        glowBlend(c, x, y, 1.6f, col, b);
        if (rng.uni() < 0.06f) {   // the odd big one gets a cross of light
            glowBlend(c, x, y, 4, col, b * 0.6f);
            for (int k = -6; k <= 6; ++k) {
                float a = b * 0.5f * (1 - std::abs(k) / 7.0f);
                glowBlend(c, x + k, y, 1.0f, col, a);
                glowBlend(c, x, y + k, 1.0f, col, a);
            }
        }
    }
}

} // namespace

Canvas drawMainScroll()
{
    // Bevelled teal and green diamond tiles on a 32-pixel lattice, a foil for
    // the gold labels and the violet figure; every term repeats
    // within 64 pixels so the tile wraps seamlessly both ways.
    const int S = 64;
    Canvas c(S, S, Rgb{0, 0, 0}, true);
    auto height = [](float x, float y) {
        float u = (x + y) / 32, v = (x - y) / 32;
        float fu = frac(u), fv = frac(v);
        float e = std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv));
        return std::min(e / 0.09f, 1.0f);
    };
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float u = (px + py) / 32, v = (px - py) / 32;
            bool odd = (int(std::floor(u)) + int(std::floor(v))) & 1;
            Rgb base = odd ? Rgb{18, 74, 84} : Rgb{20, 64, 52};
            float grain = fbm(px / 8, py / 8, 3, 17, S / 8);
            base = scale(base, 0.82f + 0.36f * grain);
            // Centre of each diamond a little brighter, like a raised gem.
            float fu = frac(u) - 0.5f, fv = frac(v) - 0.5f;
            float dome = 1 - std::min(1.0f, 2 * std::max(std::abs(fu), std::abs(fv)));
            base = add(base, scale(odd ? Rgb{10, 30, 32} : Rgb{12, 28, 16}, dome));
            // Bevel lit from the top left.
            float gx = height(px + 0.5f, py) - height(px - 0.5f, py);
            float gy = height(px, py + 0.5f) - height(px, py - 0.5f);
            float light = -(gx + gy) * 0.7f;
            base = light > 0 ? mix(base, Rgb{150, 226, 200}, std::min(light, 1.0f) * 0.6f)
                             : mix(base, Rgb{8, 30, 32}, std::min(-light, 1.0f) * 0.6f);
            float h = height(px, py);
            if (h < 0.35f)   // the groove between tiles glows faintly
                base = mix(base, Rgb{70, 160, 140}, 0.5f * (1 - h / 0.35f));
            c.at(x, y) = base;
        }
    // Sparkles at fixed spots, drawn wrapped so they never cut at an edge.
    const float spots[4][2] = {{16, 6}, {48, 38}, {6, 50}, {38, 22}};
    for (const auto &s : spots)   // cppcheck-suppress constVariable  // a const pair already
        for (int dy = -S; dy <= S; dy += S)
            for (int dx = -S; dx <= S; dx += S) {
                glowBlend(c, s[0] + dx, s[1] + dy, 3.0f, Rgb{160, 150, 90}, 0.8f);
                for (int k = -3; k <= 3; ++k) {
                    float a = 0.5f * (1 - std::abs(k) / 4.0f);
                    glowBlend(c, s[0] + dx + k, s[1] + dy, 1.0f, Rgb{210, 196, 130}, a);
                    glowBlend(c, s[0] + dx, s[1] + dy + k, 1.0f, Rgb{210, 196, 130}, a);
                }
            }
    return c;
}

// ---------------------------------------------------------------------------
// Level 1: a lighthouse on its headland at sundown, a pier with moored boats
// on the right. A lilac, rose and gold sky over a wine-dark sea: the red
// track reads over both, and the lighthouse and boats reward the player
// wherever the lines go.

namespace {

constexpr int SEA_HORIZON = 168;
constexpr float SUN_X = 176, SUN_Y = 160, SUN_R = 19;
constexpr float LIGHT_X = 58, LIGHT_TOP = 40, LIGHT_FOOT = 118;   // the lighthouse

// The evening sky's ramp, lilac overhead through rose and peach to the gold
// by the sun; the sky steps along it in arcs round the sun.
constexpr Rgb EVENING[] = {
    {218, 170, 196}, {234, 186, 196}, {248, 198, 184}, {255, 210, 170}, {255, 222, 168}, {255, 236, 196}, {255, 248, 226},
};
constexpr int EVENING_TOP = int(sizeof EVENING / sizeof EVENING[0]) - 1;
// The clouds' own ramp, shade to sunlit rim: cooler than the sky in shade,
// rosier and more golden where lit.
constexpr Rgb CLOUD[] = {
    {132, 92, 134}, {160, 112, 150}, {188, 132, 160}, {216, 150, 160}, {240, 170, 156}, {255, 196, 150}, {255, 226, 176},
};
constexpr int CLOUD_TOP = int(sizeof CLOUD / sizeof CLOUD[0]) - 1;
// The lighthouse's beam: pale light, stronger in its core.
constexpr Rgb BEAM_LIGHT{255, 248, 236};
constexpr float BEAM_EDGE = 0.45f, BEAM_CORE = 0.75f;

Palette eveningPalette()
{
    Palette p(std::begin(EVENING), std::end(EVENING));
    p.insert(p.end(), std::begin(CLOUD), std::end(CLOUD));
    for (int i = 0; i <= 3; ++i)   // the beam over the sky's steps it crosses
        for (float k : {BEAM_EDGE, BEAM_CORE})
            p.push_back(mix(EVENING[i], BEAM_LIGHT, k));
    addRamp(p, {{255, 250, 226}, {255, 196, 130}}, 2);                    // the sun, gold glints
    addRamp(p, {{246, 176, 160}, {206, 120, 132}}, 2);                    // rose rims on rock and sails
    addRamp(p, {{120, 62, 96}, {92, 40, 70}, {66, 30, 56}}, 6);           // sea, cloud shadow
    addRamp(p, {{150, 88, 86}, {112, 64, 72}, {80, 46, 58}, {58, 34, 48}}, 6);   // rock in four steps, wood
    addRamp(p, {{252, 246, 236}, {216, 200, 196}, {150, 128, 140}}, 5);   // white paint
    addRamp(p, {{140, 46, 74}, {100, 34, 60}}, 2);                        // lighthouse bands, wine dark
    addRamp(p, {{84, 96, 140}, {56, 62, 104}}, 2);                        // a blue hull
    addRamp(p, {{255, 170, 96}, {236, 120, 70}}, 3);                      // glints, lamp light
    return p;
}

// Cloud banks: flat-bottomed, heaped into puffs above, thinning to their
// ends. Middle, base row, half length, height.
struct Bank {
    float x, base, half, height;
};
constexpr Bank BANKS[] = {
    {30, 18, 70, 18},  {230, 16, 104, 20}, {116, 96, 76, 24}, {284, 90, 60, 32},
    {150, 142, 120, 9}, {196, 62, 26, 8},   {10, 72, 34, 12},  {300, 130, 34, 9},
};

// How far (x, y) lies inside the banks, in pixels up or down to the nearer
// edge; negative outside.
float cloudDepth(float x, float y)
{
    float best = -1e9f;
    int i = 0;
    for (const Bank &b : BANKS) {
        ++i;
        float u = (x - b.x) / b.half;
        if (std::abs(u) >= 1)
            continue;
        float body = std::sqrt(1 - u * u);
        // Heaped in big puffs, and small ones riding on them.
        auto heaps = [&](float cellW, float rMin, float rVar, uint32_t seed) {
            float most = 0;
            for (int k = int(std::floor(x / cellW)) - 1; k <= int(std::floor(x / cellW)) + 1; ++k) {
                uint32_t h = hash2(k, i, seed);
                float px = (k + (h & 255) / 255.0f) * cellW, r = rMin + rVar * (h >> 8 & 255) / 255.0f;
                float d = (x - px) / r;
                if (std::abs(d) < 1)
                    most = std::max(most, std::sqrt(1 - d * d) * (0.5f + 0.5f * (h >> 16 & 255) / 255.0f));
            }
            return most;
        };
        float puffs = 0.15f + 0.65f * heaps(28, 12, 12, 7) + 0.2f * heaps(9, 4, 4, 8);
        float top = b.base - b.height * body * puffs - 1;
        float bottom = b.base + 1.5f * (noise(x / 14.0f, float(i) * 5, 6) - 0.5f) - 0.35f * b.height * (1 - body);
        best = std::max(best, std::min(y - top, bottom - y));
    }
    return best;
}

// Thin cirrus high up: start, end, height, slope and sag of each streak.
struct Cirrus {
    float x0, x1, y, slope, sag;
};
constexpr Cirrus CIRRUS[] = {
    {96, 190, 66, -0.05f, 0.004f}, {104, 160, 70, -0.04f, 0.003f}, {200, 300, 104, 0.03f, -0.003f},
    {20, 70, 92, -0.06f, 0.006f},  {236, 318, 62, -0.02f, 0.004f}, {130, 200, 122, 0.02f, -0.002f},
};

// How many steps a cirrus streak lifts (x, y): lit by the sun below, its
// ends broken off.
int cirrusLift(int x, int y)
{
    for (const Cirrus &c : CIRRUS) {
        if (x < c.x0 || x >= c.x1)
            continue;
        float u = (x + 0.5f - c.x0) / (c.x1 - c.x0), mid = (c.x0 + c.x1) / 2;
        float line = c.y + c.slope * (x - c.x0) + c.sag * (x - mid) * (x - mid);
        float end = std::min(u, 1 - u);
        if (std::abs(y + 0.5f - line) < 0.6f && noise(x / 3.0f, c.y, 5) < 0.35f + 4 * end)
            return end > 0.12f ? 2 : 1;
    }
    return 0;
}

// The lighthouse's beam: a pale wedge widening from the lantern across the
// sky, 2 in its core, 1 towards its edges, 0 outside.
int beamAt(int x, int y)
{
    const float ax = LIGHT_X, ay = LIGHT_TOP - 7, dir = 0.03f;
    float dx = x + 0.5f - ax, dy = y + 0.5f - ay, r = std::hypot(dx, dy);
    if (dx < 6 || r < 9)
        return 0;
    float a = std::abs(std::atan2(dy, dx) - dir);
    if (a < 0.024f + 2 / r && r < 240)
        return 2;
    return a < 0.066f + 3 / r ? 1 : 0;
}

Rgb inBeam(Rgb col, int x, int y)
{
    const int beam = beamAt(x, y);
    return beam ? mix(col, BEAM_LIGHT, beam == 2 ? BEAM_CORE : BEAM_EDGE) : col;
}

// Gradient steps that arc round the sun, lilac overhead to gold about it;
// cloud banks whose undersides the sun lights from below in rose and gold,
// their tops a step or two under the sky, their edges one soft step.
Rgb eveningSky(int x, int y)
{
    const float fx = x + 0.5f, fy = y + 0.5f;
    const float e = std::hypot((fx - SUN_X) / 1.7f, fy - SUN_Y);
    const int sky = EVENING_TOP - std::clamp(int((e - 8) / 24), 0, EVENING_TOP);
    const float inside = cloudDepth(fx, fy);
    if (inside > -1.0f) {
        // Light reaches a point through the cloud between it and the sun.
        float tx = SUN_X - fx, ty = SUN_Y - fy, len = std::hypot(tx, ty);
        tx /= len;
        ty /= len;
        int through = 0;
        for (int k = 1; k <= 8; ++k)
            through += cloudDepth(fx + tx * 1.5f * k, fy + ty * 1.5f * k) > 0;
        // Shade deep in the bank, rose and then gold where the light gets
        // through, warmer the nearer the sun; the edge a step lighter, so it
        // melts into the sky.
        int shade = std::clamp(int(std::lround((8 - through) * 0.45f + sky * 0.4f)), 0, CLOUD_TOP - 1);
        if (through == 0)
            shade += 1;   // the rim towards the sun
        if (inside <= 0)
            shade = std::min(shade + 1, CLOUD_TOP);
        return inBeam(CLOUD[shade], x, y);   // the beam shines in the air before the clouds
    }
    return inBeam(EVENING[std::min(sky + cirrusLift(x, y), EVENING_TOP)], x, y);
}

void eveningSun(Canvas &c)
{
    for (int y = 0; y < SEA_HORIZON; ++y)
        for (int x = 0; x < SCENE_W; ++x) {
            float d = std::hypot(x + 0.5f - SUN_X, y + 0.5f - SUN_Y);
            c.at(x, y) = mix(c.at(x, y), Rgb{255, 250, 228}, clamp01(SUN_R + 0.5f - d));
        }
}

// Far hills on the horizon, misted rose.
void farHills(Canvas &c)
{
    auto top = [](float x) { return 150 + 14 * fbm(x / 40.0f, 0.5f, 4, 21) - 8 * smooth(200, 320, x); };
    for (int x = 0; x < SCENE_W; ++x)
        for (int y = 130; y < SEA_HORIZON; ++y) {
            float k = belowRidge(top, x, y);
            Rgb mist = mix(Rgb{196, 150, 176}, Rgb{232, 188, 190}, clamp01((y - 150) / 18.0f));
            c.at(x, y) = mix(c.at(x, y), mist, k);
        }
}

// The headland: a dark rock rising to the left, its rim lit by the sun.
float headlandTop(float x)
{
    float cliff = 120 + 60 * smooth(70, 130, x) + 6 * fbm(x / 12.0f, 3.5f, 4, 23);
    return cliff - 6 * std::exp(-std::pow((x - LIGHT_X) / 24, 2.0f));   // the knoll under the tower
}

void headland(Canvas &c)
{
    // Rock in planes: broken into slanting facets, each turned to the sun
    // (on the right) by its own amount, stepped into four values; the top
    // edge catches the low sun as a bright rim.
    const Rgb steps[4] = {{58, 34, 48}, {80, 46, 58}, {112, 64, 72}, {150, 88, 86}};
    for (int x = 0; x < 140; ++x) {
        const float top = headlandTop(x + 0.5f);
        for (int y = 100; y < SEA_HORIZON + 6; ++y) {
            float k = belowRidge(headlandTop, x, y);
            if (k <= 0)
                continue;
            float depth = y - top;
            // The nearest of a jittered grid of points names the plane; the
            // gap to the second nearest finds the cracks between planes.
            float sx = x + 0.6f * (y - 100), sy = (y - 100) * 1.6f;   // planes slant down to the left
            float best = 1e9f, second = 1e9f;
            uint32_t cell = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    int gx = int(std::floor(sx / 30)) + i, gy = int(std::floor(sy / 30)) + j;
                    uint32_t h = hash2(gx, gy, 27);
                    float cx = (gx + (h & 255) / 255.0f) * 30, cy = (gy + (h >> 8 & 255) / 255.0f) * 30;
                    float dd = std::hypot(sx - cx, sy - cy);
                    if (dd < best) {
                        second = best;
                        best = dd;
                        cell = h;
                    } else if (dd < second)
                        second = dd;
                }
            float turn = (cell >> 16 & 255) / 255.0f;
            float lit = 0.1f + 0.6f * turn + 0.45f * smooth(40, 130, x) - smooth(6, 50, depth) * 0.4f;
            Rgb rock = steps[std::clamp(int(lit * 4), 0, 3)];
            if (second - best < 1.1f && depth > 3)
                rock = steps[0];   // a crack between two planes
            if (depth < 1.6f)
                rock = Rgb{246, 176, 150};   // the sunlit rim
            else if (depth < 3.2f && x > 20)
                rock = Rgb{206, 120, 132};
            c.at(x, y) = mix(c.at(x, y), rock, k);
        }
    }
}

// A white tower with red bands, a gallery and a lit lantern, and a
// keeper's cottage at its foot.
void lighthouse(Canvas &c)
{
    auto half = [](float y) { return 7 - 2.5f * (LIGHT_FOOT - y) / (LIGHT_FOOT - LIGHT_TOP); };
    auto wall = [&](float px, float py) {
        return py > LIGHT_TOP && py < LIGHT_FOOT && std::abs(px - LIGHT_X) < half(py);
    };
    auto gallery = [&](float px, float py) {
        return (py > LIGHT_TOP - 2 && py < LIGHT_TOP + 1 && std::abs(px - LIGHT_X) < 8) ||
               (py > LIGHT_TOP - 12 && py <= LIGHT_TOP - 2 && std::abs(px - LIGHT_X) < 4.5f) ||
               (py > LIGHT_TOP - 18 && py <= LIGHT_TOP - 12 && std::abs(px - LIGHT_X) < 5.5f - (LIGHT_TOP - 12 - py));
    };
    auto cottage = [&](float px, float py) {
        float u = px - (LIGHT_X + 8);
        return u > 0 && u < 22 && py < LIGHT_FOOT + 2 && py > LIGHT_FOOT - 10 - std::min(u, 22 - u) * 0.5f;
    };
    for (int y = int(LIGHT_TOP) - 20; y < int(LIGHT_FOOT) + 3; ++y)
        for (int x = int(LIGHT_X) - 10; x < int(LIGHT_X) + 32; ++x) {
            float kc = coverage(cottage, x, y);
            if (kc > 0) {
                float u = x - (LIGHT_X + 8);
                bool roof = y < LIGHT_FOOT - 6 - std::min(u, 22 - u) * 0.5f + 3;
                Rgb col = roof ? Rgb{100, 34, 60} : (x > LIGHT_X + 24 ? Rgb{216, 200, 196} : Rgb{252, 246, 236});
                if (!roof && int(x - LIGHT_X) % 7 == 4 && y > LIGHT_FOOT - 6 && y < LIGHT_FOOT - 2)
                    col = Rgb{255, 196, 130};   // a lit window
                c.at(x, y) = mix(c.at(x, y), col, kc);
            }
            float kw = coverage(wall, x, y), kg = coverage(gallery, x, y);
            if (kw > 0) {
                float u = (x + 0.5f - LIGHT_X) / half(y + 0.5f);   // -1 left .. 1 right
                float band = std::fmod(y - LIGHT_TOP, 26.0f);
                Rgb col = band > 13 && band < 24 ? Rgb{140, 46, 74} : Rgb{252, 246, 236};
                col = mix(col, scale(col, 0.62f), smooth(-0.2f, 0.8f, -u));   // the sun is to the right
                c.at(x, y) = mix(c.at(x, y), col, kw);
            }
            if (kg > 0) {
                bool lamp = y > LIGHT_TOP - 11 && y < LIGHT_TOP - 3;
                bool bar = int(std::floor(x - LIGHT_X + 100)) % 3 == 0;   // the lantern's glazing bars
                Rgb col = lamp && !bar ? Rgb{255, 250, 226} : Rgb{66, 30, 56};
                c.at(x, y) = mix(c.at(x, y), col, kg);
            }
        }
    glowBlend(c, LIGHT_X, LIGHT_TOP - 7, 12, Rgb{255, 220, 150}, 0.5f);
}

// The sea: the sky's light near the horizon, wine-dark nearer, a glitter
// path under the sun and wave strokes that grow towards the viewer.
void eveningSea(Canvas &c)
{
    for (int y = SEA_HORIZON; y < SCENE_H; ++y) {
        float depth = float(y - SEA_HORIZON) / (SCENE_H - SEA_HORIZON);
        float persp = 1 + depth * 8;
        float sheen = std::exp(-(y - SEA_HORIZON) / 8.0f);
        for (int x = 0; x < SCENE_W; ++x) {
            float ripple = (noise(x / (12.0f * persp), y / (1.2f * persp), 41) - 0.5f) * (3 + 8 * depth);
            int mx = std::clamp(int(x + ripple), 0, SCENE_W - 1);
            int my = std::clamp(2 * SEA_HORIZON - y - int(ripple * 0.5f), 0, SEA_HORIZON - 1);
            Rgb water = mix(Rgb{112, 56, 88}, Rgb{70, 32, 58}, smooth(0, 0.5f, depth));
            Rgb col = mix(water, c.at(mx, my), 0.05f + 0.75f * sheen);
            float wave = fbm(x / (24.0f * persp) + 7, y / (1.4f * persp), 3, 43);
            col = mix(col, Rgb{150, 90, 120}, smooth(0.6f, 0.72f, wave) * 0.6f);
            col = mix(col, Rgb{62, 28, 52}, smooth(0.42f, 0.3f, wave) * 0.7f);
            float path = std::exp(-std::pow((x - SUN_X) / (SUN_R * (0.9f + depth * 3)), 2.0f));
            float glint = smooth(0.58f, 0.7f, noise(x / (3.0f + depth * 6), y / 1.3f, 47));
            col = mix(col, Rgb{255, 226, 170}, path * glint);
            c.at(x, y) = col;
        }
    }
}

// A few wave crests, sparse, catching the sun: short strokes of light on
// the wave's shaded face, longer nearer the viewer, most of them about the
// sun's path.
void waveCrests(Canvas &c)
{
    Rng rng(45);
    for (int i = 0; i < 260; ++i) {
        const float u = rng.uni(), x = rng.uni() * SCENE_W, keep = rng.uni();
        const int y = SEA_HORIZON + 4 + int((SCENE_H - SEA_HORIZON - 6) * u * u);
        const float depth = float(y - SEA_HORIZON) / (SCENE_H - SEA_HORIZON);
        const float path = std::exp(-std::pow((x - SUN_X) / (50 + 130 * depth), 2.0f));
        if (keep > 0.12f + 0.5f * path)
            continue;
        const int len = 2 + int(depth * 9 + rng.uni() * 2), x0 = int(x) - len / 2;
        const Rgb light = path > 0.5f ? Rgb{255, 226, 170} : Rgb{246, 176, 160};
        for (int k = 0; k < len; ++k) {
            c.set(x0 + k, y, light);
            c.set(x0 + k + 1, y + 1, Rgb{66, 30, 56});   // the face below, turned from the sun
        }
        if (len > 5)   // a big crest curls over: a second, shorter stroke
            for (int k = 1; k < len - 2; ++k)
                c.set(x0 + k - 1, y - 1, Rgb{150, 88, 86});
    }
}

// Whether a reflection shows at (x, y): upright strokes, a pixel or two
// wide, cut across by the swell's troughs.
bool brokenStroke(int x, int y)
{
    return noise(x * 0.8f, y * 0.3f, 49) > 0.4f && noise(x * 0.15f, y * 0.9f, 50) > 0.3f;
}

// A timber pier running out from the right, on posts, with its reflection.
void pier(Canvas &c)
{
    const int deck = SEA_HORIZON + 14, x0 = 214;
    for (int x = x0; x < SCENE_W; ++x) {
        for (int y = deck - 2; y < deck + 2; ++y)
            c.at(x, y) = y == deck - 2 ? Rgb{246, 176, 150} : Rgb{92, 52, 62};
        if ((x - x0) % 9 < 2)   // posts, and their wavering reflection below
            for (int y = deck + 2; y < deck + 18; ++y)
                if (y < deck + 9 || brokenStroke(x, y))
                    c.at(x, y) = y < deck + 9 ? Rgb{58, 34, 48} : Rgb{80, 46, 58};
        if ((x - x0) % 18 == 4)   // rail posts
            for (int y = deck - 7; y < deck - 2; ++y)
                c.at(x, y) = Rgb{80, 46, 58};
    }
    for (int x = x0 + 2; x < SCENE_W; ++x)
        c.at(x, deck - 6) = Rgb{112, 64, 72};   // the rail
    // A lamp at the pier's end.
    for (int y = deck - 16; y < deck - 2; ++y)
        c.at(x0 + 3, y) = Rgb{58, 34, 48};
    glowBlend(c, x0 + 3.5f, deck - 17, 5, Rgb{255, 210, 140}, 0.9f);
}

// A boat: hull with a sheer line, a cabin, a mast; length in pixels.
void boat(Canvas &c, float x, float y, float len, Rgb hull, bool sail)
{
    auto inHull = [&](float px, float py) {
        float u = (px - x) / len;   // 0 stern .. 1 bow
        float sheer = y - 5 - 2 * u * u;
        float keel = y + 1 - 2.5f * std::pow(std::abs(u - 0.45f) * 2, 3.0f);
        return u > 0 && u < 1.05f && py > sheer && py < keel && (u < 1 || py < sheer + 2);
    };
    auto cabin = [&](float px, float py) { return px > x + len * 0.2f && px < x + len * 0.48f && py > y - 11 && py < y - 4; };
    auto mast = [&](float px, float py) { return std::abs(px - (x + len * 0.55f)) < 0.6f && py > y - (sail ? 30 : 20) && py < y - 4; };
    auto sheet = [&](float px, float py) {
        float v = (y - 6 - py) / 22;   // up the mast
        float mx = x + len * 0.55f;
        return sail && v > 0 && v < 1 && px > mx + 1 && px < mx + 1 + len * 0.45f * (1 - v);
    };
    auto jib = [&](float px, float py) {
        float v = (y - 6 - py) / 18;
        float mx = x + len * 0.55f;
        return sail && v > 0 && v < 1 && px < mx - 1 && px > mx - 1 - len * 0.3f * (1 - v);
    };
    for (int py = int(y) - 32; py <= int(y) + 8; ++py)
        for (int px = int(x) - 2; px <= int(x + len) + 3; ++px) {
            if (px < 0 || px >= c.w || py < 0 || py >= c.h)
                continue;
            Rgb &p = c.at(px, py);
            p = mix(p, Rgb{252, 246, 236}, coverage(sheet, px, py));
            p = mix(p, Rgb{216, 200, 196}, coverage(jib, px, py));
            p = mix(p, Rgb{58, 34, 48}, coverage(mast, px, py));
            p = mix(p, Rgb{216, 200, 196}, coverage(cabin, px, py));
            float k = coverage(inHull, px, py);
            if (k > 0) {
                bool rim = !inHull(px + 0.5f, py - 1.0f);
                p = mix(p, rim ? Rgb{255, 222, 196} : hull, k);
            }
            // The reflection: darker, in upright strokes broken by the swell.
            float ry = 2 * y - py;
            if (py > y + 1 && inHull(px + 0.5f + 1.5f * std::sin(py * 1.3f), ry) && brokenStroke(px, py))
                p = mix(p, Rgb{66, 30, 56}, 0.8f);
        }
}

// A tall ship at anchor off the pier: three masts of square sails, lit
// rose on the side towards the sun, a jib to the bowsprit; her
// reflection in broken strokes below.
void tallShip(Canvas &c, float x, float y, float len)
{
    struct Mast {
        float at, height;
    };
    const Mast masts[3] = {{0.22f, 46}, {0.5f, 56}, {0.76f, 44}};
    auto hull = [&](float px, float py) {
        float u = (px - x) / len;
        float sheer = y - 6 + 2 * std::pow(u - 0.45f, 2.0f);
        return u > 0 && u < 1 && py > sheer && py < y + 1 - 3 * std::pow(std::abs(u - 0.5f) * 2, 4.0f);
    };
    // Which sail covers (px, py), and how far across it (0 lit edge .. 1).
    auto sail = [&](float px, float py, float &across) {
        for (const Mast &m : masts) {
            const float mx = x + len * m.at;
            for (int k = 0; k < 3; ++k) {
                float top = y - 10 - m.height * (k + 1) / 3.3f, bottom = y - 10 - m.height * k / 3.3f - 2;
                float half = (len * 0.2f) * (1 - 0.22f * k) * (1 - 0.25f * (py - top) / (bottom - top + 1e-3f) + 0.25f);
                // Bellied: the foot curves down.
                float foot = bottom + 1.5f * (1 - std::pow((px - mx) / std::max(half, 1.0f), 2.0f));
                if (py > top && py < foot && std::abs(px - mx) < half) {
                    across = (px - (mx - half)) / (2 * half);
                    return true;
                }
            }
        }
        const float bow = x + len * 1.18f, fore = x + len * masts[2].at;
        float v = (y - 8 - py) / 40;
        if (v > 0 && v < 1 && px > fore + 2 && px < fore + 2 + (bow - fore - 2) * (1 - v)) {
            across = 0.6f;
            return true;
        }
        return false;
    };
    for (int py = int(y) - 70; py < int(y) + 18; ++py)
        for (int px = int(x) - 4; px < int(x + len * 1.2f) + 2; ++px) {
            if (px < 0 || px >= c.w || py < 0 || py >= c.h)
                continue;
            Rgb &p = c.at(px, py);
            for (const Mast &m : masts)
                if (std::abs(px + 0.5f - (x + len * m.at)) < 0.6f && py > y - 12 - m.height && py < y - 5)
                    p = Rgb{80, 46, 58};
            float across;
            if (sail(px + 0.5f, py + 0.5f, across))
                p = across < 0.35f ? Rgb{255, 222, 196} : (across < 0.75f ? Rgb{216, 200, 196} : Rgb{176, 120, 156});
            if (segDist(px + 0.5f, py + 0.5f, x + len, y - 6, x + len * 1.18f, y - 9) < 0.6f)
                p = Rgb{80, 46, 58};   // the bowsprit
            float k = coverage(hull, px, py);
            if (k > 0)
                p = mix(p, hull(px + 0.5f, py - 1.0f) ? Rgb{58, 34, 48} : Rgb{246, 176, 150}, k);
            if (py > y + 1 && hull(px + 0.5f, 2 * y - py) && brokenStroke(px, py))
                p = mix(p, Rgb{58, 34, 48}, 0.7f);
        }
}

void gull(Canvas &c, float cx, float cy, float span, float lift)
{
    auto inside = [&](float x, float y) {
        float u = std::abs(x - cx) / span;
        if (u > 1)
            return false;
        float wing = cy - lift * span * std::sin(u * PI_F) * (1.2f - u) + 0.25f * span * u * u;
        float half = 0.6f + 0.8f * (1 - u);
        return std::abs(y - wing) < half || std::hypot((x - cx) * 1.3f, y - cy - 0.3f) < 1.3f;
    };
    for (int y = int(cy - span); y <= int(cy + span); ++y)
        for (int x = int(cx - span - 1); x <= int(cx + span + 1); ++x) {
            float k = coverage(inside, x, y);
            if (k > 0 && x >= 0 && y >= 0 && x < c.w && y < c.h)
                c.at(x, y) = mix(c.at(x, y), Rgb{80, 46, 58}, k);
        }
}

} // namespace

Canvas drawSunsetSea()
{
    Canvas c = sceneUnder(eveningSky, SEA_HORIZON);
    eveningSun(c);
    farHills(c);
    eveningSea(c);
    waveCrests(c);
    headland(c);
    lighthouse(c);
    tallShip(c, 250, SEA_HORIZON + 3, 46);
    pier(c);
    boat(c, 232, SEA_HORIZON + 34, 34, Rgb{84, 96, 140}, false);
    boat(c, 268, SEA_HORIZON + 52, 40, Rgb{252, 246, 236}, true);
    boat(c, 120, SEA_HORIZON + 8, 16, Rgb{92, 40, 70}, true);
    const float gulls[][4] = {{120, 50, 8, 0.5f}, {142, 36, 6, 0.7f}, {104, 70, 7, 0.35f},
                              {262, 30, 7, 0.6f}, {284, 54, 5, 0.45f}, {200, 96, 5, 0.5f}};
    for (const auto &g : gulls)
        gull(c, g[0], g[1], g[2], g[3]);
    posterise(c, eveningPalette());
    return c;
}

// ---------------------------------------------------------------------------
// Level 2: a ringed planet and its moons before a teal nebula with a small
// magenta core. Open space is a deep sea-green, well above the black of the
// cover and far from the henchmen's acid green and the player's ice blue.

namespace {

constexpr float PLANET_X = 104, PLANET_Y = 128, PLANET_R = 42;
constexpr float RING_TILT = -0.3f, RING_IN = 1.35f, RING_OUT = 2.05f, RING_FLAT = 0.26f;
constexpr float CORE_X = 232, CORE_Y = 172, CORE_R = 24;   // the magenta heart of the cloud
constexpr Rgb DUST_EDGE{40, 96, 100}, DUST_CORE{26, 70, 76};
constexpr Rgb PLANET_NIGHT{60, 46, 76};

Palette spacePalette()
{
    Palette p;
    addRamp(p, {{22, 56, 66}, {28, 70, 80}, {36, 86, 96}}, 4);                           // teal space
    for (Rgb gas : {Rgb{46, 108, 112}, Rgb{66, 130, 132}, Rgb{90, 154, 148}, Rgb{123, 182, 165}, Rgb{188, 226, 208},
                    Rgb{214, 240, 222}, Rgb{236, 250, 236}})
        p.push_back(gas);   // gas: its lit steps kept bright, for the track's sake
    p.push_back(DUST_EDGE);                                                              // dust lanes
    p.push_back(DUST_CORE);
    addRamp(p, {{110, 44, 112}, {186, 64, 150}, {240, 128, 186}, {255, 214, 230}}, 6);   // the magenta core
    addRamp(p, {{178, 160, 200}, {138, 122, 172}}, 2);                                   // lilac round it
    addRamp(p, {{255, 250, 236}, {200, 220, 255}}, 3);                                   // stars
    addRamp(p, {{255, 232, 190}, {236, 176, 120}, {190, 116, 90}, {110, 60, 90}}, 9);   // planet, ring
    addRamp(p, {{70, 44, 74}, {48, 40, 66}}, 2);                                         // shade on the ring
    addRamp(p, {PLANET_NIGHT, {84, 56, 90}}, 2);                                         // the night side
    addRamp(p, {{236, 226, 214}, {200, 176, 160}, {104, 84, 100}}, 5);                   // the moons
    return p;
}

// The cloud's density at (x, y): a broad band from the upper left to the
// lower right, thickest at the core, with faint wisps over the open space.
// `along` and `across` place the point in the gas's flow: along the band in
// pixels, across it in the units of its lanes, warped as they are.
float nebulaDensity(float x, float y, float &core, float *along = nullptr, float *across = nullptr)
{
    float px = x / 110.0f, py = y / 110.0f;
    float wx = fbm(px + 3.1f, py + 1.7f, 4, 51), wy = fbm(px - 2.3f, py + 5.9f, 4, 53);
    float qx = px + 0.7f * wx, qy = py + 0.7f * wy;
    // Across the band (v) and along it (u), so lanes can run with the flow.
    float v = (y - (40 + 0.5f * x + 18 * std::sin(x / 60))) * 0.89f, u = x * 0.89f + y * 0.45f;
    if (along)
        *along = u;
    if (across)
        *across = v / 7 + wy * 2;
    float band = std::exp(-std::pow(v / (35 + 24 * fbm(px, py, 3, 63)), 2.0f));
    float body = band * (0.25f + 0.6f * fbm(qx, qy, 6, 55));
    float lanes = smooth(0.45f, 0.8f, fbm(u / 60 + wx, v / 7 + wy * 2, 4, 57));
    float wisps = 0.3f * smooth(0.46f, 0.8f, fbm(qx * 1.7f + 5, qy * 1.7f, 5, 61));
    // The core is ragged too: its reach wavers with the gas.
    core = std::exp(-std::pow(std::hypot(x - CORE_X, (y - CORE_Y) * 1.25f) / (CORE_R * (0.6f + 0.9f * wx)), 2.0f)) *
           (0.5f + 0.7f * fbm(qx * 4, qy * 4, 4, 69));
    // A torn-off shred of the cloud drifts in the lower left.
    float shred = 0.5f * std::exp(-std::pow(std::hypot(x - 40, (y - 200) * 1.6f) / 44, 2.0f)) * (fbm(qx * 2, qy * 2, 4, 65) + 0.4f * lanes);
    return clamp01(body + 0.35f * lanes * band + (wisps + shred) * (1 - band) + 0.5f * core);
}

// Dust lanes: where they start and end along the flow, where they lie
// across it, and their half width there.
struct DustLane {
    float from, to, at, half;
};
constexpr DustLane DUST_LANES[] = {
    {30, 200, -1.9f, 1.2f}, {110, 310, 1.4f, 1.4f}, {250, 430, -0.7f, 1.1f}, {60, 160, 3.6f, 0.8f}, {330, 440, 2.8f, 0.9f},
};

// How dark the dust makes (along, across), 0..1: soft lanes that follow the
// flow, widest in their middle and fading out at both ends.
float dustAt(float along, float across)
{
    float most = 0;
    for (const DustLane &l : DUST_LANES) {
        float t = (along - l.from) / (l.to - l.from);
        if (t <= 0 || t >= 1)
            continue;
        float taper = std::sin(PI_F * t);
        float off = std::abs(across - l.at - 0.35f * std::sin(along / 26 + l.at)) / (l.half * (0.35f + 0.65f * taper));
        most = std::max(most, smooth(1, 0.3f, off) * std::sqrt(taper));
    }
    return most;
}

// Gas over teal space: the density takes the gas's ramp, the core turns it
// magenta and then white, and dark-teal dust lanes stand out only against
// the bright cloud, as dust does.
Rgb nebulaGas(int x, int y)
{
    float core, along, across;
    const float d = nebulaDensity(x + 0.5f, y + 0.5f, core, &along, &across);
    Rgb col{24, 60, 70};
    const float gas = smooth(0.22f, 0.85f, d);
    col = mix(col, ramp(Rgb{46, 108, 112}, Rgb{120, 182, 166}, Rgb{224, 244, 228}, gas), smooth(0.2f, 0.3f, d));
    // Magenta rims the core; its heart burns white.
    const float heat = core * smooth(0.3f, 0.7f, d);
    col = mix(col, Rgb{150, 130, 180}, smooth(0.05f, 0.2f, heat) * 0.7f);   // lilac where teal meets magenta
    col = mix(col, ramp(Rgb{110, 44, 112}, Rgb{200, 72, 156}, Rgb{255, 226, 236}, smooth(0.3f, 0.9f, heat)), smooth(0.2f, 0.4f, heat));
    // In two steps: the lane's edge dims the gas, its heart is dark teal.
    const float dust = dustAt(along, across) * smooth(0.3f, 0.5f, d) * (1 - smooth(0.1f, 0.3f, core));
    if (dust > 0.75f)
        return DUST_CORE;
    if (dust > 0.45f)
        return DUST_EDGE;
    if (dust > 0.2f)
        return mix(col, DUST_EDGE, 0.5f);
    return col;
}

struct Tilted {
    float x, y;   // cppcheck-suppress unusedStructMember  // read through a structured binding
};
Tilted untilt(float dx, float dy)
{
    return {dx * std::cos(RING_TILT) + dy * std::sin(RING_TILT),
            -dx * std::sin(RING_TILT) + dy * std::cos(RING_TILT)};
}

float ringRadius(float x, float y, bool *front = nullptr)
{
    const auto [rx, ry] = untilt(x - PLANET_X, y - PLANET_Y);
    if (front)
        *front = ry > 0;
    return std::hypot(rx, ry / RING_FLAT) / PLANET_R;
}

bool onRing(float k)
{
    return k > RING_IN && k < RING_OUT && std::abs(k - 1.72f) > 0.04f;   // with a dark gap
}

Rgb ringColour(float k)
{
    Rgb col = mix(Rgb{255, 232, 190}, Rgb{190, 116, 90}, clamp01((k - RING_IN) / (RING_OUT - RING_IN)));
    return scale(col, 0.85f + 0.15f * std::sin(k * 9));
}

// Light from the young star at the core, reaching a body at (cx, cy): a
// unit vector towards the star, a little out of the picture towards us.
struct Vec3 {
    float x, y, z;
};
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 starLight(float cx, float cy, float towardsUs)
{
    float dx = CORE_X - cx, dy = CORE_Y - cy, flat = std::hypot(dx, dy);
    Vec3 l{dx / flat, dy / flat, towardsUs};
    float n = std::sqrt(dot(l, l));
    return {l.x / n, l.y / n, l.z / n};
}
const Vec3 PLANET_LIGHT = starLight(PLANET_X, PLANET_Y, 0.45f);

// The light in the ring's frame: the screen turned by the ring's tilt.
Vec3 untiltedLight()
{
    const auto [x, y] = untilt(PLANET_LIGHT.x, PLANET_LIGHT.y);
    return {x, y, PLANET_LIGHT.z};
}

// The ring plane's normal in that frame: the ring is a circle seen
// flattened to RING_FLAT, its near side lower on the screen.
const float RING_DEPTH = std::sqrt(1 - RING_FLAT * RING_FLAT);
const Vec3 RING_NORMAL{0, -RING_DEPTH, RING_FLAT};

// Whether the ring hides the star from the planet's point (dx, dy, nz),
// in planet radii: the ring's shadow on the face.
bool underRingShadow(float dx, float dy, float nz)
{
    const auto [sx, sy] = untilt(dx, dy);
    const Vec3 sp{sx, sy, nz}, l = untiltedLight();
    const float t = -dot(RING_NORMAL, sp) / dot(RING_NORMAL, l);
    if (t <= 0)
        return false;
    const Vec3 q{sp.x + t * l.x, sp.y + t * l.y, sp.z + t * l.z};
    return onRing(std::hypot(q.x, q.y * RING_FLAT + q.z * RING_DEPTH));
}

// Cream and orange bands, lit by the young star: a clear terminator on the
// side away from it, then the plum night side; the ring's shadow across the
// face.
Rgb planetFace(float dx, float dy, float nz)
{
    const float lit = dot({dx, dy, nz}, PLANET_LIGHT);
    const auto [rx, ry] = untilt(dx, dy);
    float lat = ry + 0.08f * fbm(rx * 3, ry * 10, 3, 65);
    float bands = 0.5f + 0.5f * std::sin(lat * 14);
    Rgb body = mix(Rgb{236, 150, 100}, Rgb{255, 232, 190}, bands);
    if (lit < 0)
        return mix(PLANET_NIGHT, Rgb{84, 56, 90}, bands * smooth(-0.3f, 0, lit));   // bands fade into the night
    if (lit < 0.1f || underRingShadow(dx, dy, nz))
        return mix(Rgb{110, 60, 90}, body, 0.25f);   // the terminator's dusk, and the ring's shadow
    return mix(Rgb{110, 60, 90}, body, 0.45f + 0.55f * smooth(0.1f, 0.6f, lit));
}

// Whether the ring's point seen at (x, y) lies in the planet's shadow: it
// falls away from the star, across the ring's far side.
bool ringInShadow(float x, float y)
{
    const auto [rx, ry] = untilt((x - PLANET_X) / PLANET_R, (y - PLANET_Y) / PLANET_R);
    const Vec3 p{rx, ry, ry / RING_FLAT * RING_DEPTH}, l = untiltedLight();
    const float t = dot(p, l);
    return t < 0 && dot(p, p) - t * t < 1;
}

Rgb shadedRing(float k, float x, float y)
{
    return ringInShadow(x, y) ? mix(Rgb{70, 44, 74}, Rgb{48, 40, 66}, clamp01((k - RING_IN) / (RING_OUT - RING_IN))) : ringColour(k);
}

void ringedPlanet(Canvas &c)
{
    const int reach = int(PLANET_R * RING_OUT) + 2;
    for (int y = int(PLANET_Y) - reach; y < int(PLANET_Y) + reach; ++y)
        for (int x = int(PLANET_X) - reach; x < int(PLANET_X) + reach; ++x) {
            if (x < 0 || y < 0 || x >= c.w || y >= c.h)
                continue;
            float fx = x + 0.5f, fy = y + 0.5f;
            bool front;
            float k = ringRadius(fx, fy, &front);
            if (onRing(k) && !front)
                c.at(x, y) = mix(c.at(x, y), shadedRing(k, fx, fy), 0.9f);
            float dx = (fx - PLANET_X) / PLANET_R, dy = (fy - PLANET_Y) / PLANET_R;
            float d = std::hypot(dx, dy);
            if (d < 1 + 0.5f / PLANET_R) {
                Rgb face = planetFace(dx, dy, std::sqrt(std::max(0.0f, 1 - d * d)));
                c.at(x, y) = mix(c.at(x, y), face, clamp01((1 - d) * PLANET_R + 0.5f));
            }
            if (onRing(k) && front)
                c.at(x, y) = mix(c.at(x, y), shadedRing(k, fx, fy), 0.95f);
        }
}

// A pale, cratered moon, ivory where the young star lights it, dusk-violet
// past a clear terminator.
void moon(Canvas &c, float cx, float cy, float r)
{
    const Vec3 light = starLight(cx, cy, 0.5f);
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
            float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r, d = std::hypot(dx, dy);
            if (d >= 1 + 0.5f / r)
                continue;
            float nz = std::sqrt(std::max(0.0f, 1 - d * d));
            float lit = dot({dx, dy, nz}, light);
            float craters = smooth(0.5f, 0.7f, fbm(dx * 2.5f, dy * 2.5f, 3, 69));
            Rgb rock = mix(Rgb{236, 226, 214}, Rgb{200, 176, 160}, craters);
            Rgb col = lit < 0 ? Rgb{104, 84, 100} : mix(mix(Rgb{104, 84, 100}, rock, 0.5f), rock, smooth(0.05f, 0.5f, lit));
            c.at(x, y) = mix(c.at(x, y), col, clamp01((1 - d) * r + 0.5f));
        }
}

} // namespace

Canvas drawNebula()
{
    Canvas c = sceneUnder(nebulaGas, SCENE_H);
    stars(c, 61, 700, SCENE_H, 1.0f);
    ringedPlanet(c);
    moon(c, 238, 50, 16);
    // The young star at the core, its light crossed like the big stars'.
    glowBlend(c, CORE_X + 2, CORE_Y - 2, 7, Rgb{255, 240, 250}, 1.0f);
    for (int k = -10; k <= 10; ++k) {
        float a = 0.7f * (1 - std::abs(k) / 11.0f);
        glowBlend(c, CORE_X + 2 + k, CORE_Y - 2, 1.2f, Rgb{255, 240, 250}, a);
        glowBlend(c, CORE_X + 2, CORE_Y - 2 + k, 1.2f, Rgb{255, 240, 250}, a);
    }
    moon(c, 36, 286, 9);
    posterise(c, spacePalette());
    return c;
}

// ---------------------------------------------------------------------------
// Level 3: a harbour at night. Old houses along a stone quay, lamps on the
// quay, fishing boats moored below them, and the amber light of windows and
// lamps broken up on the water. Night blues are lifted off black.

namespace {

constexpr int QUAY_TOP = 150, WATERLINE = 164;
constexpr Rgb SLATE{46, 44, 72}, SLATE_LIT{76, 70, 104}, ROOF_EDGE{150, 104, 100};

Palette nightPalette()
{
    Palette p;
    addRamp(p, {{34, 50, 100}, {44, 62, 116}, {70, 84, 136}, {120, 130, 170}}, 8);   // night sky and water
    addRamp(p, {{96, 80, 110}, {150, 104, 100}, {210, 140, 90}}, 5);                // haze over the town
    addRamp(p, {{62, 52, 76}, {84, 70, 92}, {110, 92, 104}}, 5);                    // walls, stone
    p.push_back(SLATE);                                                              // roofs
    p.push_back(SLATE_LIT);
    addRamp(p, {{255, 246, 200}, {255, 206, 110}, {236, 150, 60}, {170, 96, 56}}, 8);   // lamps and windows
    addRamp(p, {{236, 240, 236}, {180, 196, 210}}, 3);                               // moon, stars
    addRamp(p, {{60, 100, 110}, {40, 120, 120}}, 2);                                  // a green hull
    addRamp(p, {{180, 60, 60}, {120, 44, 60}}, 2);                                    // a red hull
    return p;
}

Rgb nightSky(int x, int y)
{
    float t = float(y) / QUAY_TOP;
    // The town's lights haze the sky above the roofs, so the roofline
    // stands dark against it.
    Rgb col = ramp(Rgb{34, 50, 100}, Rgb{60, 70, 120}, Rgb{170, 116, 100}, std::pow(t, 2.2f));
    // Ragged clouds drifting over, their edges lit by the moon.
    float n = fbm(x / 70.0f, y / 14.0f, 5, 101);
    float cloud = smooth(0.52f, 0.58f, n) * (1 - smooth(0.5f, 0.8f, t));
    float rim = smooth(0.5f, 0.54f, n) - smooth(0.56f, 0.62f, n);
    col = mix(col, Rgb{70, 84, 136}, cloud * 0.8f);
    col = mix(col, Rgb{120, 130, 170}, clamp01(rim) * (1 - t) * 0.8f);
    return col;
}

void crescentMoon(Canvas &c)
{
    for (int y = 8; y < 62; ++y)
        for (int x = 248; x < 302; ++x) {
            float d1 = std::hypot(x + 0.5f - 276, y + 0.5f - 34);
            float d2 = std::hypot(x + 0.5f - 284, y + 0.5f - 28);
            float a = clamp01(14.5f - d1) * clamp01(d2 - 13.5f);
            c.at(x, y) = mix(c.at(x, y), Rgb{236, 240, 236}, a);
        }
    glowBlend(c, 276, 34, 28, Rgb{40, 44, 50}, 0.6f);
}

// The houses along the quay: gables, a warehouse, a church tower, each with
// its own scatter of lit windows, their roofs dark slate against the haze,
// chimney stacks with pots along the roofline.
struct House {
    float x, w, top;
    int roof;   // 0 gable, 1 flat with parapet, 2 tower with spire, 3 stepped gable, 4 mansard with a dormer
    uint32_t seed;
};

bool inHouse(const House &h, float px, float py)
{
    if (px < h.x || px >= h.x + h.w || py >= QUAY_TOP)
        return false;
    if (py >= h.top)
        return true;
    float u = (px - h.x) / h.w, up = h.top - py;
    switch (h.roof) {
    case 0:
        return up < h.w * 0.55f * (1 - std::abs(u - 0.5f) * 2);
    case 1:
        return up < 3 && (u < 0.1f || u > 0.9f || int(px) % 4 < 2);
    case 2:
        return (u > 0.2f && u < 0.8f && up < 10) || up < 10 + 30 * (1 - std::abs(u - 0.5f) * 5);
    case 3:
        return up < std::floor((1 - std::abs(u - 0.5f) * 2) * 4) * 4;
    default: {   // steep sides, a flat top, a dormer standing out of the front
        bool dormer = std::abs(u - 0.5f) < 0.16f && up < 9 - 8 * std::abs(u - 0.5f);
        return up < std::min(6.0f, 14 * std::min(u, 1 - u)) || dormer;
    }
    }
}

// A lit window high in the roof: in some gables, and in every dormer.
bool atticWindow(const House &h, int x, int y)
{
    const int mid = int(h.x + h.w / 2);
    if (h.roof == 4)
        return x >= mid - 1 && x <= mid && y >= int(h.top) - 5 && y < int(h.top) - 2;
    if ((h.roof == 0 || h.roof == 3) && (h.seed & 1))
        return x >= mid - 1 && x <= mid && y >= int(h.top) - 7 && y < int(h.top) - 4;
    return false;
}

Rgb houseWall(const House &h, int x, int y)
{
    float u = (x + 0.5f - h.x) / h.w;
    Rgb col = mix(Rgb{84, 70, 92}, Rgb{62, 52, 76}, u);   // lamplight from the left
    if (!inHouse(h, x + 0.5f, y - 0.5f))
        return ROOF_EDGE;                                 // roof edge catches the haze
    if (y < h.top) {
        if (atticWindow(h, x, y))
            return Rgb{255, 206, 110};
        if (h.roof == 1)
            return Rgb{110, 92, 104};
        return u < 0.5f && h.roof != 2 ? SLATE_LIT : SLATE;   // slates, the left side catching the lamps
    }
    if (y < h.top + 2)
        return Rgb{110, 92, 104};                         // the cornice under the eaves
    int lx = x - int(h.x) - 2, ly = y - int(h.top) - 4;
    if (lx < 0 || ly < 0 || x > h.x + h.w - 4 || lx % 6 >= 3 || ly % 9 >= 5)
        return col;
    if (ly % 9 == 4)
        return Rgb{110, 92, 104};                         // a stone sill
    uint32_t r = hash2(lx / 6, ly / 9, h.seed);
    if ((r & 3) < 2)
        return ly % 9 == 0 ? Rgb{44, 62, 116} : Rgb{34, 50, 100};   // a dark room, the night in its glass
    if ((r >> 2 & 3) == 0)
        return Rgb{255, 246, 200};
    return ly % 9 == 0 ? Rgb{236, 150, 60} : Rgb{255, 206, 110};    // lit, the blind's shade above
}

// Highest point of a house's roof over column x, or QUAY_TOP when none.
int roofTop(const House &h, int x)
{
    for (int y = int(h.top) - 42; y < QUAY_TOP; ++y)
        if (inHouse(h, x + 0.5f, y + 0.5f))
            return y;
    return QUAY_TOP;
}

// A chimney stack standing on the roof at column x: brick lit on its left,
// a capping course, and two pots against the sky.
void chimney(Canvas &c, const House &h, int x, int height)
{
    const int base = std::max(roofTop(h, x), roofTop(h, x + 3)) + 1, top = base - height;
    for (int y = top; y <= base; ++y)
        for (int dx = 0; dx < 4; ++dx)
            c.at(x + dx, y) = y == top ? Rgb{110, 92, 104} : (dx == 0 ? Rgb{84, 70, 92} : Rgb{62, 52, 76});
    c.at(x, top - 1) = ROOF_EDGE;   // the pots, lit by the haze on one side
    c.at(x, top - 2) = ROOF_EDGE;
    c.at(x + 2, top - 1) = Rgb{84, 70, 92};
}

void town(Canvas &c)
{
    const House houses[] = {
        {0, 26, 108, 0, 11},   {26, 20, 94, 3, 12},   {46, 40, 118, 1, 13},  {86, 18, 90, 0, 15},
        {104, 16, 82, 2, 15},  {120, 24, 104, 4, 16}, {144, 22, 96, 3, 17},  {166, 44, 122, 1, 18},
        {210, 20, 92, 0, 19},  {230, 26, 110, 4, 20}, {256, 18, 86, 0, 21},  {274, 24, 112, 0, 23},
        {298, 22, 100, 3, 23},
    };
    for (const House &h : houses) {
        for (int y = std::max(0, int(h.top) - 42); y < QUAY_TOP; ++y)
            for (int x = int(h.x); x < int(h.x + h.w) && x < c.w; ++x) {
                float k = coverage([&h](float px, float py) { return inHouse(h, px, py); }, x, y);
                if (k > 0)
                    c.at(x, y) = mix(c.at(x, y), houseWall(h, x, y), k);
            }
        // Stacks along the roof, where the roof leaves them room; the
        // warehouses get a row of them.
        if (h.roof == 2)
            continue;
        const uint32_t r = hash2(int(h.x), 0, h.seed);
        const int stacks = h.roof == 1 ? 3 : 1 + (r & 1);
        for (int i = 0; i < stacks; ++i) {
            int x = int(h.x + h.w * (stacks == 1 ? 0.68f : 0.18f + 0.6f * i / (stacks - 1)));
            chimney(c, h, std::min(x, int(h.x + h.w) - 4), 4 + int(r >> (4 + 2 * i) & 3) * 2);
        }
    }
}

// The quay: a stone wall with courses of blocks, bollards and lamps.
constexpr float LAMPS[] = {30, 112, 196, 282};

void quay(Canvas &c)
{
    for (int y = QUAY_TOP; y < WATERLINE; ++y)
        for (int x = 0; x < SCENE_W; ++x) {
            int course = (y - QUAY_TOP) / 4, off = course % 2 ? 6 : 0;
            bool joint = (y - QUAY_TOP) % 4 == 3 || (x + off) % 12 == 0;
            Rgb stone = mix(Rgb{110, 92, 104}, Rgb{84, 70, 92}, noise(x / 6.0f, y / 3.0f, 103));
            c.at(x, y) = y == QUAY_TOP ? Rgb{210, 140, 90} : (joint ? Rgb{62, 52, 76} : stone);
        }
    for (float lx : LAMPS) {
        for (int y = QUAY_TOP - 26; y < QUAY_TOP; ++y)
            for (int x = int(lx) - 1; x <= int(lx); ++x)
                c.at(x, y) = x == int(lx) - 1 ? Rgb{84, 70, 92} : Rgb{62, 52, 76};
        glowBlend(c, lx, QUAY_TOP - 28, 22, Rgb{170, 96, 56}, 0.7f);
        glowBlend(c, lx, QUAY_TOP - 28, 7, Rgb{255, 220, 150}, 1.2f);
        for (int b = -1; b <= 1; b += 2)   // bollards either side
            for (int y = QUAY_TOP - 4; y < QUAY_TOP; ++y)
                for (int x = int(lx) + b * 14 - 2; x < int(lx) + b * 14 + 2; ++x)
                    c.at(x, y) = y == QUAY_TOP - 4 ? Rgb{110, 92, 104} : Rgb{62, 52, 76};
    }
}

// Harbour water: the sky's blue with the lamps' and windows' light drawn
// down into long, broken streaks.
void harbourWater(Canvas &c)
{
    for (int y = WATERLINE; y < SCENE_H; ++y) {
        float depth = float(y - WATERLINE) / (SCENE_H - WATERLINE);
        for (int x = 0; x < SCENE_W; ++x) {
            float sway = (noise(x / 7.0f, y / 2.0f, 105) - 0.5f) * (3 + 10 * depth);
            int mx = std::clamp(int(x + sway), 0, SCENE_W - 1);
            // The quay's lit edge is left out of the mirror: it would be one
            // hard line across the water.
            int my = std::clamp(2 * WATERLINE - y, 0, WATERLINE - 1);
            if (my == QUAY_TOP)
                my = QUAY_TOP + 1;
            Rgb water = mix(Rgb{44, 62, 116}, Rgb{34, 50, 100}, smooth(0, 0.4f, depth));
            // Near the quay the town shows dimly in the water; lit windows
            // only as a faint warmth, so no flecks scatter over it.
            Rgb seen = c.at(mx, my);
            Rgb col = mix(water, seen, 0.12f * smooth(0.25f, 0.0f, depth));
            // The moon's path, broken, out in the open water below.
            float mdx = std::abs(x + sway * 1.6f - 276);
            float moonPath = smooth(7 + 14 * depth, 2, mdx) * smooth(0.15f, 0.4f, depth);
            col = mix(col, Rgb{180, 196, 210}, moonPath * smooth(0.55f, 0.68f, noise(x / 5.0f, y / 1.3f, 113)));
            // Lamp light draws a streak far down the water, tapering and cut
            // into dashes by the swell.
            for (float lx : LAMPS) {
                float width = 3.2f * (1 - 0.65f * smooth(0, 0.8f, depth));
                float dx = std::abs(x + sway * 1.2f - lx);
                float streak = smooth(width, width * 0.3f, dx) * smooth(0.85f, 0.3f, depth);
                float dash = smooth(0.4f, 0.5f, noise(lx * 3 + x / 6.0f, y / 1.6f, 107));
                col = mix(col, Rgb{255, 206, 110}, streak * dash);
            }
            float wave = noise(x / 18.0f, y / 1.5f, 109);
            col = mix(col, Rgb{70, 84, 136}, smooth(0.65f, 0.8f, wave) * 0.8f);
            c.at(x, y) = col;
        }
    }
}

// A hull's reflection below its waterline y: the hull's rows mirrored as
// broken horizontal strokes in its darker colours, wobbling more, breaking
// up and dimming further down.
template <class InHull>
void hullReflection(Canvas &c, float x, float y, float len, InHull inHull, Rgb hull, Rgb hullDark)
{
    const Rgb water{34, 50, 100};
    for (int j = 0; j < 20; ++j) {
        const int py = int(y) + 2 + j;
        const float ry = 2 * y + 4 - py - 0.5f;   // the hull's row seen here
        if (j > 5 && j % 2)
            continue;   // lower down the swell shows water between the strokes
        const int sway = int(std::lround(std::sin(py * 1.7f + x) * (0.6f + j * 0.12f)));
        // The dark boot first, then the hull's side darkened, dimming into the water.
        const Rgb col = j < 3 ? hullDark : (j < 8 ? mix(hull, hullDark, 0.6f) : mix(hullDark, water, 0.45f));
        for (int px = int(x) - 2; px < int(x + len) + 2; ++px) {
            if (!inHull(px + 0.5f, ry))
                continue;
            // Cut into strokes: the gaps widen as the rows go down.
            const uint32_t h = hash2(int(std::floor((px + j * 3) / (4.0f + (hash2(j, 0, 116) & 3)))), py, 115);
            if (int(h & 255) < 30 + 8 * j)
                continue;
            const int qx = px + sway;
            if (qx >= 0 && qx < c.w && py < c.h)
                c.at(qx, py) = col;
        }
    }
}

// A fishing boat moored at the quay: hull, wheelhouse with a lit window,
// a mast with its riding light.
void fishingBoat(Canvas &c, float x, float y, float len, Rgb hull, Rgb hullDark)
{
    // A high raked bow, a low square stern.
    auto inHull = [&](float px, float py) {
        float u = (px - x) / len;
        float sheer = y - 9 - 7 * u * u * u + 2.5f * (1 - (2 * u - 1) * (2 * u - 1));   // the deck sags amidships
        float keel = y + 1 - 14 * smooth(0.72f, 1.0f, u);
        return u > 0 && u < 1 && py > sheer && py < keel;
    };
    // Stays from the masthead down to bow and stern.
    auto stay = [&](float px, float py) {
        const float mx = x + len * 0.62f, top = y - 40;
        return segDist(px, py, mx, top, x + len * 0.98f, y - 16) < 0.45f ||
               segDist(px, py, mx, top, x + 1, y - 9) < 0.45f;
    };
    auto house = [&](float px, float py) { return px > x + len * 0.16f && px < x + len * 0.42f && py > y - 21 && py <= y - 8; };
    auto mast = [&](float px, float py) { return std::abs(px - (x + len * 0.62f)) < 0.7f && py > y - 40 && py < y - 7; };
    for (int py = int(y) - 44; py < int(y) + 20; ++py)
        for (int px = int(x) - 2; px < int(x + len) + 2; ++px) {
            if (px < 0 || px >= c.w || py < 0 || py >= c.h)
                continue;
            Rgb &p = c.at(px, py);
            p = mix(p, Rgb{62, 52, 76}, coverage(mast, px, py));
            p = mix(p, Rgb{110, 92, 104}, coverage(stay, px, py));
            float kh = coverage(house, px, py);
            if (kh > 0) {
                bool window = py > y - 17 && py < y - 12 && px > x + len * 0.24f && px < x + len * 0.36f;
                p = mix(p, window ? Rgb{255, 206, 110} : Rgb{180, 196, 210}, kh);
            }
            float k = coverage(inHull, px, py);
            if (k > 0) {
                bool rim = !inHull(px + 0.5f, py - 1.5f);
                bool boot = py > y - 2;   // the dark band at the waterline
                p = mix(p, rim ? Rgb{236, 240, 236} : (boot ? hullDark : hull), k);
            }
        }
    hullReflection(c, x, y, len, [&](float px, float py) { return inHull(px, py); }, hull, hullDark);
    glowBlend(c, x + len * 0.62f, y - 40, 3, Rgb{255, 246, 200}, 1.0f);
}

// A mooring dolphin out in the harbour: three piles lashed together, lit
// from the quay, a light on the tallest, a rope sagging into the water, and
// their reflection in wavering dashes.
void mooringPost(Canvas &c, int x, int waterline)
{
    const int piles[3][2] = {{0, 16}, {3, 20}, {6, 13}};   // left edge, height above the water
    for (const auto &p : piles)   // cppcheck-suppress constVariable  // a const pair already
        for (int y = waterline - p[1]; y < waterline; ++y)
            for (int dx = 0; dx < 3; ++dx) {
                Rgb col = dx == 0 ? Rgb{110, 92, 104} : Rgb{62, 52, 76};
                if (y == waterline - p[1])
                    col = ROOF_EDGE;   // the cut top catches the light
                else if (y == waterline - p[1] + 5 || y == waterline - p[1] + 6)
                    col = dx == 0 ? ROOF_EDGE : Rgb{84, 70, 92};   // the lashing
                c.at(x + p[0] + dx, y) = col;
            }
    for (int dx = 10; dx < 36; ++dx) {   // a rope out to the rowing boat's mooring, sagging
        float t = (dx - 10) / 26.0f;
        c.at(x + dx, waterline - 12 + int(10 * t * t + 6 * t * (1 - t) * 2)) = Rgb{84, 70, 92};
    }
    // A harbour light on the tallest pile, and its glint far down the water.
    glowBlend(c, x + 4.5f, waterline - 22, 6, Rgb{170, 96, 56}, 0.7f);
    glowBlend(c, x + 4.5f, waterline - 22, 2.2f, Rgb{255, 246, 200}, 1.2f);
    for (int y = waterline + 2; y < waterline + 40; y += 2)
        if (hash2(x, y, 123) % 3 != 0)
            for (int dx = 0; dx < 3 - (y - waterline) / 16; ++dx)
                c.at(x + 4 + dx + int(std::lround(1.5f * std::sin(y * 0.8f))), y) = Rgb{236, 150, 60};
    for (int y = waterline + 1; y < waterline + 18; ++y)
        for (int dx = 0; dx < 9; ++dx) {
            int sway = int(std::lround(std::sin(y * 1.4f) * (0.5f + (y - waterline) * 0.08f)));
            if (dx % 3 != 2 && (y - waterline) % 3 != 0 && hash2(dx / 3, y / 2, 121) % 4 != 0)
                c.at(x + dx + sway, y) = (y - waterline) < 8 ? Rgb{62, 52, 76} : Rgb{44, 62, 116};
        }
}

// A rowing boat out on the dark water with a lantern in its bow, and a
// buoy: what the level-over show finds below the moored boats.
void rowingBoat(Canvas &c, float x, float y)
{
    auto hull = [&](float px, float py) {
        float u = (px - x) / 30;
        return u > 0 && u < 1 && py > y - 4 + 2.5f * (1 - (2 * u - 1) * (2 * u - 1)) - 2 * u * u * u &&
               py < y + 1 - 3 * std::pow(std::abs(2 * u - 1), 3.0f);
    };
    for (int py = int(y) - 14; py < int(y) + 10; ++py)
        for (int px = int(x) - 2; px < int(x) + 34; ++px) {
            Rgb &p = c.at(px, py);
            float k = coverage(hull, px, py);
            if (k > 0)
                p = mix(p, hull(px + 0.5f, py - 1.0f) ? Rgb{84, 70, 92} : Rgb{150, 104, 100}, k);
            if (py > y + 1 && hull(px + 0.5f, 2 * y + 2 - py) && noise(px / 2.0f, py / 1.2f, 117) > 0.45f)
                p = mix(p, Rgb{62, 52, 76}, 0.6f);
            if (segDist(px + 0.5f, py + 0.5f, x + 6, y - 3, x - 2, y + 6) < 0.6f ||
                segDist(px + 0.5f, py + 0.5f, x + 20, y - 3, x + 30, y + 5) < 0.6f)
                p = Rgb{110, 92, 104};   // the oars
        }
    for (int py = int(y) - 10; py < int(y) - 4; ++py)
        c.at(int(x + 27), py) = Rgb{62, 52, 76};
    glowBlend(c, x + 27.5f, y - 11, 9, Rgb{170, 96, 56}, 0.8f);
    glowBlend(c, x + 27.5f, y - 11, 3, Rgb{255, 246, 200}, 1.2f);
    for (int py = int(y) + 3; py < int(y) + 30; ++py)   // the lantern's light on the water
        if (noise(x / 3.0f + py, py / 1.5f, 119) > 0.45f)
            c.at(int(x + 27 + 2 * std::sin(py * 0.9f)), py) = Rgb{236, 150, 60};
    // The buoy, striped, leaning in the swell.
    for (int py = int(y) - 18; py < int(y) - 6; ++py)
        for (int px = 246; px < 256; ++px) {
            float u = (px + 0.5f - 251 - (py - y) * 0.15f) / (2 + 0.35f * (py - (y - 18)));
            if (std::abs(u) < 1)
                c.at(px, py - 40) = (py / 3) % 2 ? Rgb{180, 60, 60} : Rgb{236, 240, 236};
        }
}

} // namespace

Canvas drawNightCity()
{
    Canvas c = sceneUnder(nightSky, QUAY_TOP);
    stars(c, 81, 260, 110, 0.8f);
    crescentMoon(c);
    town(c);
    quay(c);
    harbourWater(c);
    fishingBoat(c, 40, WATERLINE + 22, 56, Rgb{180, 60, 60}, Rgb{120, 44, 60});
    fishingBoat(c, 150, WATERLINE + 30, 64, Rgb{40, 120, 120}, Rgb{60, 100, 110});
    fishingBoat(c, 236, WATERLINE + 16, 48, Rgb{236, 240, 236}, Rgb{84, 70, 92});
    mooringPost(c, 128, 232);
    rowingBoat(c, 84, 292);
    posterise(c, nightPalette());
    return c;
}

} // namespace pic
