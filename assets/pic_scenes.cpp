// The opaque pictures: the title backdrop tile and the three level scenes.
// Everything stays clear of near-black and pure red, the colours of the cover
// and of the track drawn over the scenes during play.
#include "pic_scenes.h"

#include <algorithm>

namespace pic {

namespace {

constexpr int SCENE_W = SCREEN_W;   // as wide as the screen, taller for the level-over show
constexpr int SCENE_H = 340;

float frac(float v) { return v - std::floor(v); }

// Bright light rolls off towards white instead of clipping flat.
float softClip(float v)
{
    return v < 190 ? v : 190 + 65 * (1 - std::exp(-(v - 190) / 65));
}

// Keeps every channel above a floor so nothing looks like the black cover.
Rgb lift(Rgb c, Rgb floor)
{
    return {std::max(c.r, floor.r), std::max(c.g, floor.g), std::max(c.b, floor.b)};
}

// Every pixel of the scene lifted above the floor.
void liftAll(Canvas &c, Rgb floor)
{
    for (Rgb &p : c.px)
        p = lift(p, floor);
}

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
    for (const auto &s : spots)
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
// Level 1: a golden evening over a green sea. The sky stays pale and the
// water deep, so the red track reads over both.

namespace {

constexpr int SEA_HORIZON = 176;
constexpr float SUN_X = 206, SUN_Y = 140, SUN_R = 21;

Rgb eveningSky(int x, int y)
{
    float t = float(y) / SEA_HORIZON;
    Rgb sky = ramp(Rgb{170, 226, 216}, Rgb{255, 230, 174}, Rgb{255, 242, 206}, t);
    float d = std::hypot(x - SUN_X, (y - SUN_Y) * 1.4f);
    sky = mix(sky, Rgb{255, 212, 150}, std::exp(-d / 45) * 0.55f);   // the sun's warm halo
    sky = mix(sky, Rgb{255, 252, 234}, std::exp(-d / 22) * 0.8f);
    // High streaks, then a bank of heavier cloud lower down: rose bodies,
    // darker undersides, gilded where they face the sun.
    float n = fbm(x / 90.0f, y / 9.0f, 5, 3);
    float streak = smooth(0.5f, 0.64f, n) * smooth(0.04f, 0.2f, t) * (1 - smooth(0.5f, 0.66f, t));
    float m = fbm(x / 60.0f, y / 16.0f, 5, 5) + 0.25f * smooth(0.45f, 0.75f, t);
    float bank = smooth(0.62f, 0.7f, m) * smooth(0.4f, 0.55f, t) * (1 - smooth(0.74f, 0.86f, t));
    float cloud = std::max(streak, bank);
    float under = clamp01((n - fbm(x / 90.0f, (y - 2) / 9.0f, 5, 3)) * 8 + 0.5f);
    under = std::max(under, bank * clamp01((m - fbm(x / 60.0f, (y - 3) / 16.0f, 5, 5)) * 10 + 0.4f));
    Rgb body = mix(Rgb{255, 216, 198}, Rgb{240, 168, 170}, under);
    float rim = std::exp(-d / 80);
    body = mix(body, Rgb{255, 240, 196}, rim * 0.9f);
    return mix(sky, body, cloud);
}

void eveningSun(Canvas &c)
{
    for (int y = 0; y < SEA_HORIZON; ++y)
        for (int x = 0; x < SCENE_W; ++x) {
            float d = std::hypot(x + 0.5f - SUN_X, y + 0.5f - SUN_Y);
            c.at(x, y) = mix(c.at(x, y), Rgb{255, 255, 244}, clamp01(SUN_R + 0.5f - d));
        }
}

// Misty far hills, then two dark wooded headlands with sunlit rims.
void headlands(Canvas &c)
{
    auto farTop = [](float x) { return 128 + 34 * fbm(x / 60.0f, 0.5f, 5, 21); };
    auto nearTop = [](float x) {
        float left = 112 + 84 * smooth(0, 150, x) + 12 * fbm(x / 26.0f, 2.5f, 4, 23);
        float right = 138 + 52 * (1 - smooth(246, 320, x)) + 10 * fbm(x / 26.0f, 4.5f, 4, 29);
        float crowns = 2.5f * std::abs(std::sin(x * 0.7f + 3 * noise(x / 9.0f, 1.5f, 27)));
        return std::min(left, right) - crowns;
    };
    for (int x = 0; x < SCENE_W; ++x) {
        const float farY = farTop(x + 0.5f), nearY = nearTop(x + 0.5f);
        for (int y = 100; y < SEA_HORIZON; ++y) {
            float farCover = belowRidge(farTop, x, y), nearCover = belowRidge(nearTop, x, y);
            float t = (y - farY) / (SEA_HORIZON - farY + 1);
            Rgb mist = mix(Rgb{206, 222, 200}, Rgb{236, 236, 208}, clamp01(t));
            mist = mix(mist, Rgb{255, 240, 200}, std::exp(-std::max(t, 0.0f) * 30) * 0.6f);
            c.at(x, y) = mix(c.at(x, y), mist, farCover);
            float depth = y - nearY;
            float leaves = fbm(x / 5.0f, y / 4.0f, 3, 37);
            Rgb wood = mix(Rgb{22, 56, 44}, Rgb{34, 74, 50}, leaves);
            float rim = std::exp(-std::max(depth, 0.0f) / 1.6f) * (x < SUN_X ? 0.9f : 0.6f);
            wood = mix(wood, Rgb{255, 214, 150}, rim);
            c.at(x, y) = mix(c.at(x, y), wood, nearCover);
        }
    }
}

// The sea mirrors the sky only towards the horizon; nearer, it is deep
// green, with a glitter path under the sun and crests that shrink away.
void greenSea(Canvas &c)
{
    for (int y = SEA_HORIZON; y < SCENE_H; ++y) {
        float depth = float(y - SEA_HORIZON) / (SCENE_H - SEA_HORIZON);
        float persp = 1 + depth * 10;
        float sheen = std::exp(-(y - SEA_HORIZON) / 7.0f);
        for (int x = 0; x < SCENE_W; ++x) {
            float ripple = (noise(x / (14.0f * persp), y / (1.2f * persp), 41) - 0.5f) * (3 + 10 * depth);
            int mx = std::clamp(int(x + ripple), 0, SCENE_W - 1);
            int my = std::clamp(2 * SEA_HORIZON - y - int(ripple * 0.5f), 0, SEA_HORIZON - 1);
            Rgb water = mix(Rgb{16, 70, 62}, Rgb{10, 52, 50}, depth);
            Rgb col = mix(water, c.at(mx, my), 0.06f + 0.86f * sheen);
            float wave = fbm(x / (30.0f * persp) + 7, y / (1.5f * persp), 3, 43);
            col = mix(col, Rgb{54, 128, 110}, smooth(0.64f, 0.8f, wave) * 0.35f);
            col = mix(col, Rgb{8, 40, 42}, smooth(0.4f, 0.25f, wave) * 0.5f);
            float path = std::exp(-std::pow((x - SUN_X) / (SUN_R * (0.8f + depth * 2.5f)), 2.0f));
            float glint = smooth(0.6f, 0.72f, noise(x / (3.0f + depth * 6), y / 1.3f, 47));
            col = mix(col, Rgb{255, 248, 214}, path * glint);
            c.at(x, y) = lift(col, Rgb{10, 46, 44});
        }
    }
}

// A gull seen from afar: two tapering wings that rise from the body and
// droop at their tips.
void gull(Canvas &c, float cx, float cy, float span, float lift)
{
    auto inside = [&](float x, float y) {
        float u = std::abs(x - cx) / span;   // 0 at the body, 1 at a tip
        if (u > 1)
            return false;
        float wing = cy - lift * span * std::sin(u * PI) * (1.2f - u) + 0.25f * span * u * u;
        float half = 0.5f + 0.7f * (1 - u);
        return std::abs(y - wing) < half || std::hypot((x - cx) * 1.3f, y - cy - 0.3f) < 1.1f;
    };
    for (int y = int(cy - span); y <= int(cy + span); ++y)
        for (int x = int(cx - span - 1); x <= int(cx + span + 1); ++x) {
            float k = coverage(inside, x, y);
            if (k > 0 && x >= 0 && y >= 0 && x < c.w && y < c.h)
                c.at(x, y) = mix(c.at(x, y), Rgb{58, 52, 66}, k);
        }
}

// A small sailing boat near the horizon, its sail lit by the low sun.
void sailboat(Canvas &c, float x, float y)
{
    auto hull = [&](float px, float py) {
        return py > y - 1.6f && py < y && std::abs(px - x) < 6 - (py - y + 1.6f) * 1.2f;
    };
    auto sail = [&](float px, float py) {
        float u = (y - 2 - py) / 13;   // 0 at the boom, 1 at the masthead
        return u > 0 && u < 1 && px > x - 0.6f && px < x + 0.2f + 6 * (1 - u);
    };
    auto jib = [&](float px, float py) {
        float u = (y - 2 - py) / 10;
        return u > 0 && u < 1 && px < x - 0.9f && px > x - 0.9f - 4 * (1 - u);
    };
    for (int py = int(y) - 17; py <= int(y) + 1; ++py)
        for (int px = int(x) - 8; px <= int(x) + 8; ++px) {
            Rgb &p = c.at(px, py);
            p = mix(p, Rgb{255, 250, 236}, coverage(sail, px, py));
            p = mix(p, Rgb{236, 222, 200}, coverage(jib, px, py));
            p = mix(p, Rgb{40, 44, 52}, coverage(hull, px, py));
        }
}

} // namespace

Canvas drawSunsetSea()
{
    Canvas c = sceneUnder(eveningSky, SEA_HORIZON);
    eveningSun(c);
    headlands(c);
    greenSea(c);
    sailboat(c, 112, SEA_HORIZON + 3);
    const float gulls[][4] = {{58, 62, 6, 0.5f},  {76, 52, 4.5f, 0.7f}, {92, 68, 5, 0.35f},
                              {252, 40, 4, 0.6f}, {266, 50, 3.5f, 0.45f}};
    for (const auto &g : gulls)
        gull(c, g[0], g[1], g[2], g[3]);
    return c;
}

// ---------------------------------------------------------------------------
// Level 2: a ringed planet before a green and rose nebula. Even the emptiest
// space is a deep teal well above the black of the cover.

namespace {

constexpr float PLANET_X = 100, PLANET_Y = 132, PLANET_R = 40;
constexpr float RING_TILT = -0.3f, RING_IN = 1.35f, RING_OUT = 2.05f, RING_FLAT = 0.26f;

// Glowing gas over a deep teal void: emerald clouds add their light, rose
// ones lie in front (kept off the player's gold), and dark dust lanes cut
// through both.
Rgb nebulaGas(int x, int y)
{
    float px = x / 100.0f, py = y / 100.0f;
    float wx = fbm(px + 3.1f, py + 1.7f, 4, 51), wy = fbm(px - 2.3f, py + 5.9f, 4, 53);
    float qx = px + 1.7f * wx, qy = py + 1.7f * wy;
    float green = smooth(0.5f, 0.74f, fbm(qx, qy, 6, 55));
    float rose = smooth(0.55f, 0.72f, fbm(qx * 1.3f + 4, qy * 1.3f - 2, 6, 57));
    float dust = smooth(0.56f, 0.7f, fbm(px * 2.5f + wx, py * 2.5f, 5, 59));
    float v = float(y) / SCENE_H;
    Rgb col = mix(Rgb{18, 60, 70}, Rgb{20, 52, 70}, v);
    col = add(col, scale(ramp(Rgb{0, 90, 40}, Rgb{40, 210, 100}, Rgb{210, 255, 200}, green), green));
    col = mix(col, ramp(Rgb{230, 110, 130}, Rgb{255, 188, 196}, Rgb{255, 240, 240}, rose), smooth(0.0f, 0.3f, rose));
    // Dust is dark teal in open space and dark wine across the rose.
    col = mix(col, mix(Rgb{16, 52, 62}, Rgb{82, 40, 52}, smooth(0.0f, 0.3f, rose)), dust * 0.75f);
    return {softClip(col.r), softClip(col.g), softClip(col.b)};
}

// An offset from the planet's centre turned to the ring's tilt: x along the
// ring's line, y across it.
struct Tilted {
    float x, y;
};
Tilted untilt(float dx, float dy)
{
    return {dx * std::cos(RING_TILT) + dy * std::sin(RING_TILT),
            -dx * std::sin(RING_TILT) + dy * std::cos(RING_TILT)};
}

// Position in the ring's plane, in planet radii; `front` when the ring
// passes in front of the planet there.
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
    Rgb col = mix(Rgb{246, 226, 190}, Rgb{200, 170, 140}, clamp01((k - RING_IN) / (RING_OUT - RING_IN)));
    return scale(col, 0.85f + 0.15f * std::sin(k * 9));
}

// The planet's face: warm bands lit from the upper right, a dark limb, the
// ring's shadow across it and a cool rim of scattered light.
Rgb planetFace(float dx, float dy, float nz)
{
    float diff = clamp01(dx * 0.55f - dy * 0.5f + nz * 0.67f);
    const auto [rx, ry] = untilt(dx, dy);
    float lat = ry + 0.08f * fbm(rx * 3, ry * 10, 3, 65);
    float bands = 0.5f + 0.5f * std::sin(lat * 14);
    Rgb body = mix(Rgb{226, 150, 96}, Rgb{255, 236, 190}, bands);
    body = mix(body, Rgb{180, 90, 70}, smooth(0.6f, 0.9f, fbm(rx * 4, ry * 12, 4, 67)) * 0.5f);
    Rgb lit = mix(Rgb{30, 54, 62}, body, 0.12f + 0.88f * diff);
    return add(lit, scale(Rgb{120, 220, 200}, std::pow(1 - nz, 3.0f) * 0.6f));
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
                c.at(x, y) = mix(c.at(x, y), ringColour(k), 0.85f);
            float dx = (fx - PLANET_X) / PLANET_R, dy = (fy - PLANET_Y) / PLANET_R;
            float d = std::hypot(dx, dy);
            if (d < 1 + 0.5f / PLANET_R) {
                Rgb face = planetFace(dx, dy, std::sqrt(std::max(0.0f, 1 - d * d)));
                if (onRing(ringRadius(fx - 8, fy + 5)) && !front)
                    face = scale(face, 0.6f);
                c.at(x, y) = mix(c.at(x, y), face, clamp01((1 - d) * PLANET_R + 0.5f));
            }
            if (onRing(k) && front)
                c.at(x, y) = mix(c.at(x, y), ringColour(k), 0.9f);
        }
}

void moon(Canvas &c, float cx, float cy, float r)
{
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
            float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r, d = std::hypot(dx, dy);
            if (d >= 1 + 0.5f / r)
                continue;
            float nz = std::sqrt(std::max(0.0f, 1 - d * d));
            float diff = clamp01(dx * 0.55f - dy * 0.5f + nz * 0.67f);
            float craters = smooth(0.55f, 0.75f, fbm(dx * 2.5f, dy * 2.5f, 3, 69));
            Rgb rock = mix(Rgb{226, 230, 214}, Rgb{170, 176, 164}, craters);
            c.at(x, y) = mix(c.at(x, y), mix(Rgb{34, 60, 66}, rock, 0.15f + 0.85f * diff), clamp01((1 - d) * r + 0.5f));
        }
}

} // namespace

Canvas drawNebula()
{
    Canvas c = sceneUnder(nebulaGas, SCENE_H);
    stars(c, 61, 420, SCENE_H, 1.0f);
    ringedPlanet(c);
    moon(c, 238, 62, 10);
    liftAll(c, Rgb{14, 48, 58});
    return c;
}

// ---------------------------------------------------------------------------
// Level 3: a harbour city under the aurora. Sky, hills and walls are dark
// but lifted off black; the aurora and the windows carry the light. The
// windows have a cool colour of their own, apart from the player's gold.

namespace {

constexpr int WATERLINE = 228;
const Rgb WINDOW_LIT{168, 242, 236};
const Rgb WINDOW_WARM{214, 250, 244};
const Rgb WINDOW_DIM{70, 120, 126};

Rgb auroraSky(int x, int y)
{
    float t = float(y) / WATERLINE;
    Rgb col = ramp(Rgb{18, 50, 80}, Rgb{22, 58, 86}, Rgb{34, 70, 92}, t);
    // Curtains of light hung from a wavy line, rayed vertically, green at
    // the hem and fading to teal towards their tops.
    for (int band = 0; band < 2; ++band) {
        float base = 92 + band * 30 + 24 * std::sin(x / 46.0f + band * 2.1f) +
                     36 * (fbm(x / 70.0f, band * 3.0f, 3, 71) - 0.5f);
        float up = base - y;   // height above the curtain's foot
        if (up < -6 || up > 110)
            continue;
        float rays = 0.2f + 0.8f * smooth(0.3f, 0.7f, fbm(x / 2.5f, band * 7.0f + y / 60.0f, 3, 73 + band));
        float foot = smooth(-8, 14, up);
        float fade = std::exp(-std::max(up - 14, 0.0f) / (20 + 10 * band));
        float k = foot * fade * rays * (band ? 0.9f : 1.25f);
        Rgb hue = mix(Rgb{110, 255, 150}, Rgb{40, 170, 170}, smooth(10, 70, up));
        col = add(col, scale(hue, k));
    }
    return {softClip(col.r), softClip(col.g), softClip(col.b)};
}

void crescentMoon(Canvas &c)
{
    for (int y = 8; y < 62; ++y)
        for (int x = 248; x < 302; ++x) {
            float d1 = std::hypot(x + 0.5f - 276, y + 0.5f - 34);
            float d2 = std::hypot(x + 0.5f - 284, y + 0.5f - 28);
            float a = clamp01(14.5f - d1) * clamp01(d2 - 13.5f);
            Rgb moon = mix(Rgb{250, 250, 232}, Rgb{214, 222, 210}, fbm(x / 4.0f, y / 4.0f, 3, 83));
            c.at(x, y) = mix(c.at(x, y), moon, a);
            if (d1 < 26)
                c.at(x, y) = add(c.at(x, y), scale(Rgb{50, 60, 56}, (1 - d1 / 26) * (1 - a) * 0.5f));
        }
}

// Hills behind the city.
void hillsBehind(Canvas &c)
{
    auto ridge = [](float x) { return 128 + 30 * fbm(x / 80.0f, 7.5f, 5, 75) - 16 * std::sin(x / 90.0f); };
    for (int x = 0; x < SCENE_W; ++x) {
        const float crest = ridge(x + 0.5f);
        for (int y = 80; y < WATERLINE; ++y) {
            float k = belowRidge(ridge, x, y);
            if (k <= 0)
                continue;
            float below = y - crest;
            Rgb rock = mix(Rgb{30, 58, 72}, Rgb{26, 52, 68}, fbm(x / 9.0f, y / 6.0f, 3, 77));
            rock = mix(rock, Rgb{80, 170, 140}, std::exp(-std::max(below, 0.0f) / 1.5f) * 0.5f);   // aurora on the crest
            c.at(x, y) = mix(c.at(x, y), rock, k);
        }
    }
}

enum Roof { FLAT, STEPPED, GABLE, SPIRE, DOME, MAST };

struct Tower {
    float x, w, top;
    Roof roof;
    Rgb wall;
    uint32_t seed;
    bool far;
};

// Whether (px, py) lies inside the tower's outline, roof included.
bool inTower(const Tower &t, float px, float py)
{
    if (py >= WATERLINE || px < t.x || px >= t.x + t.w)
        return false;
    if (py >= t.top)
        return true;
    float u = (px - t.x) / t.w, up = t.top - py;   // across 0..1, height above the roof line
    switch (t.roof) {
    case FLAT:
        return u > 0.55f && u < 0.85f && up < 4;   // a plant room on the roof
    case STEPPED:
        return (u > 0.2f && u < 0.8f && up < 12) || (u > 0.35f && u < 0.65f && up < 20);
    case GABLE:
        return up < t.w * 0.4f * (1 - std::abs(u - 0.5f) * 2);
    case SPIRE:
        return (u > 0.25f && u < 0.75f && up < 8) || up < 8 + 26 * (1 - std::abs(u - 0.5f) * 8);
    case DOME:
        return std::hypot((u - 0.5f) * 2, up / (t.w * 0.45f)) < 1;
    case MAST:
        return std::abs(px - (t.x + t.w * 0.5f)) < 0.5f && up < 18;
    }
    return false;
}

// Floors of windows: some storeys all lit, some all dark, the rest mixed.
Rgb towerWall(const Tower &t, int x, int y)
{
    float u = (x + 0.5f - t.x) / t.w;
    Rgb col = scale(t.wall, 0.92f + 0.16f * noise(x / 3.0f, y / 3.0f, 93));
    col = scale(col, u < 0.12f ? 1.2f : (u > 0.85f ? 0.82f : 1.0f));   // lit from the left
    if (!inTower(t, x + 0.5f, y - 1.0f))
        return mix(col, Rgb{90, 200, 160}, t.far ? 0.25f : 0.5f);     // rims catch the aurora
    // Each tower has its own window pitch; some have tall narrow windows.
    const int pitchX = t.far ? 3 : 3 + int(t.seed % 3), pitchY = t.far ? 4 : 4 + int(t.seed >> 4 & 1);
    const int winH = t.seed >> 8 & 1 ? pitchY - 1 : 2;
    int lx = x - int(t.x) - 2, ly = y - int(t.top) - 4;
    if (lx < 0 || ly < 0 || x - lx % pitchX + 2 > t.x + t.w - 2 || lx % pitchX >= 2 || ly % pitchY >= winH)
        return col;
    uint32_t floorKind = hash2(ly / pitchY, 0, t.seed) & 7;
    uint32_t h = hash2(lx / pitchX, ly / pitchY, t.seed + 1);
    bool lit = floorKind < 3 || (floorKind < 5 && (h & 3) == 0);   // 3/8 lit floors, 3/8 dark
    if (!lit)
        return mix(col, WINDOW_DIM, t.far ? 0.15f : 0.3f);
    Rgb lamp = (h >> 4 & 3) == 0 ? WINDOW_WARM : WINDOW_LIT;
    return mix(col, lamp, t.far ? 0.5f : 0.95f);
}

void drawTower(Canvas &c, const Tower &t)
{
    for (int y = int(t.top) - 36; y < WATERLINE; ++y)
        for (int x = int(t.x) - 1; x <= int(t.x + t.w); ++x) {
            if (x < 0 || y < 0 || x >= c.w)
                continue;
            float k = coverage([&t](float px, float py) { return inTower(t, px, py); }, x, y);
            if (k > 0)
                c.at(x, y) = mix(c.at(x, y), towerWall(t, x, y), k);
        }
    if (t.roof == MAST)   // with a warning lamp
        glowBlend(c, t.x + t.w * 0.5f, t.top - 18, 3, Rgb{255, 150, 200}, 0.9f);
}

// A hazy far row, then the near towers, each with a roof of its own kind.
void skyline(Canvas &c)
{
    Rng rng(91);
    for (int row = 0; row < 2; ++row) {
        float x = -rng.uni() * 10;
        while (x < SCENE_W) {
            Tower t;
            t.far = row == 0;
            t.x = x;
            t.w = t.far ? 10 + int(rng.uni() * 16) : 14 + int(rng.uni() * 30);
            t.top = t.far ? 120 + int(rng.uni() * 50) : 104 + int(rng.uni() * 96);
            t.roof = Roof(int(rng.uni() * 6));
            t.wall = t.far ? Rgb{40, 66, 84} : mix(Rgb{30, 52, 72}, Rgb{60, 46, 58}, rng.uni());
            t.seed = rng.next();
            drawTower(c, t);
            x += t.w + (t.far ? int(rng.uni() * 3) : 1 + int(rng.uni() * 6));
        }
    }
}

// Harbour water: broken reflections of everything above.
void harbour(Canvas &c)
{
    for (int y = WATERLINE; y < SCENE_H; ++y) {
        float depth = float(y - WATERLINE) / (SCENE_H - WATERLINE);
        for (int x = 0; x < SCENE_W; ++x) {
            float ripple = (noise(x / 9.0f, y / 1.6f, 95) - 0.5f) * (4 + 8 * depth);
            int mx = std::clamp(int(x + ripple), 0, SCENE_W - 1);
            int my = std::clamp(2 * WATERLINE - y, 0, WATERLINE - 1);
            Rgb col = mix(c.at(mx, my), Rgb{22, 52, 74}, 0.4f + 0.3f * depth);
            float wave = noise(x / 20.0f, y / 1.5f, 97);
            col = mix(col, Rgb{90, 160, 170}, smooth(0.7f, 0.9f, wave) * 0.3f);
            c.at(x, y) = col;
        }
    }
}

} // namespace

Canvas drawNightCity()
{
    Canvas c = sceneUnder(auroraSky, WATERLINE);
    stars(c, 81, 160, 120, 0.8f);
    crescentMoon(c);
    hillsBehind(c);
    skyline(c);
    harbour(c);
    liftAll(c, Rgb{22, 46, 66});
    return c;
}

} // namespace pic
