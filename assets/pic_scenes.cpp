// The opaque pictures: the title backdrop tile and the three level scenes.
// Everything stays clear of near-black and pure red, the colours of the cover
// and of the track drawn over the scenes during play.
#include "pic_scenes.h"

#include <algorithm>

namespace pic {

namespace {

constexpr int SCENE_W = 320;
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
    // Bevelled diamond tiles on a 32-pixel lattice; every term repeats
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
            Rgb base = odd ? Rgb{58, 38, 104} : Rgb{40, 44, 108};
            float grain = fbm(px / 8, py / 8, 3, 17, S / 8);
            base = scale(base, 0.82f + 0.36f * grain);
            // Centre of each diamond a little brighter, like a raised gem.
            float fu = frac(u) - 0.5f, fv = frac(v) - 0.5f;
            float dome = 1 - std::min(1.0f, 2 * std::max(std::abs(fu), std::abs(fv)));
            base = add(base, scale(odd ? Rgb{26, 10, 36} : Rgb{8, 18, 40}, dome));
            // Bevel lit from the top left.
            float gx = height(px + 0.5f, py) - height(px - 0.5f, py);
            float gy = height(px, py + 0.5f) - height(px, py - 0.5f);
            float light = -(gx + gy) * 0.7f;
            base = light > 0 ? mix(base, Rgb{170, 150, 230}, std::min(light, 1.0f) * 0.6f)
                             : mix(base, Rgb{20, 14, 44}, std::min(-light, 1.0f) * 0.6f);
            float h = height(px, py);
            if (h < 0.35f)   // the groove between tiles glows faintly
                base = mix(base, Rgb{110, 84, 190}, 0.5f * (1 - h / 0.35f));
            c.at(x, y) = base;
        }
    // Sparkles at fixed spots, drawn wrapped so they never cut at an edge.
    const float spots[4][2] = {{16, 6}, {48, 38}, {6, 50}, {38, 22}};
    for (const auto &s : spots)
        for (int dy = -S; dy <= S; dy += S)
            for (int dx = -S; dx <= S; dx += S) {
                glowBlend(c, s[0] + dx, s[1] + dy, 3.0f, Rgb{120, 110, 160}, 0.8f);
                for (int k = -3; k <= 3; ++k) {
                    float a = 0.5f * (1 - std::abs(k) / 4.0f);
                    glowBlend(c, s[0] + dx + k, s[1] + dy, 1.0f, Rgb{160, 150, 200}, a);
                    glowBlend(c, s[0] + dx, s[1] + dy + k, 1.0f, Rgb{160, 150, 200}, a);
                }
            }
    return c;
}

Canvas drawSunsetSea()
{
    const int horizon = 172;
    const float sunX = 206, sunY = 136, sunR = 22;
    Canvas c(SCENE_W, SCENE_H, Rgb{0, 0, 0}, true);

    // Sky: indigo overhead to a glowing horizon, with streaky lit clouds.
    for (int y = 0; y < horizon; ++y)
        for (int x = 0; x < SCENE_W; ++x) {
            float t = float(y) / horizon;
            Rgb sky = t < 0.5f ? mix(Rgb{44, 34, 104}, Rgb{136, 58, 138}, t / 0.5f)
                               : ramp(Rgb{136, 58, 138}, Rgb{236, 108, 84}, Rgb{255, 196, 110}, (t - 0.5f) / 0.5f);
            float d = std::hypot(x - sunX, (y - sunY) * 1.6f);
            sky = add(sky, scale(Rgb{255, 170, 90}, 0.55f * std::exp(-d / 70)));
            float n = fbm(x / 80.0f, y / 11.0f, 5, 3);
            float cloud = smooth(0.46f, 0.7f, n) * smooth(0.0f, 0.25f, t) * (1 - smooth(0.75f, 0.92f, t));
            float under = clamp01(fbm(x / 80.0f, (y - 3) / 11.0f, 5, 3) - n + 0.5f);
            Rgb lit = mix(Rgb{96, 48, 120}, Rgb{255, 150, 110}, clamp01(t * 1.2f + (under - 0.5f) * 2));
            lit = add(lit, scale(Rgb{255, 200, 120}, 0.5f * std::exp(-d / 60)));
            c.at(x, y) = mix(sky, lit, cloud * 0.9f);
        }
    stars(c, 11, 90, 60, 0.6f);

    // The sun, a little banded like heat shimmer, and its halo.
    for (int y = 0; y < horizon; ++y)
        for (int x = 0; x < SCENE_W; ++x) {
            float d = std::hypot(x + 0.5f - sunX, y + 0.5f - sunY);
            float disc = clamp01(sunR + 0.5f - d);
            float band = y > sunY - 4 && std::fmod(y - sunY + 40, 6.0f) < 1.5f + (y - sunY) * 0.12f ? 0.55f : 1;
            Rgb sun = mix(Rgb{255, 248, 190}, Rgb{255, 150, 70}, clamp01((y - (sunY - sunR)) / (2 * sunR)));
            c.at(x, y) = mix(c.at(x, y), sun, disc * band);
        }

    // Two mountain ranges: hazy far peaks, darker near slopes lit at the rim.
    for (int x = 0; x < SCENE_W; ++x) {
        float far = 122 + 44 * fbm(x / 60.0f, 0.5f, 5, 21);
        float nearLeft = 118 + 80 * smooth(0, 150, float(x)) + 14 * fbm(x / 30.0f, 2.5f, 4, 23);
        float nearRight = 132 + 60 * (1 - smooth(250, 320, float(x))) + 12 * fbm(x / 30.0f, 4.5f, 4, 29);
        float nearTop = std::min(nearLeft, nearRight);
        for (int y = int(far); y < horizon; ++y) {
            float t = (y - far) / (horizon - far + 1);
            // Slopes facing left catch a little light, gullies stay darker.
            float slope = fbm(x / 7.0f + y / 14.0f, y / 6.0f, 4, 31);
            Rgb rock = mix(Rgb{104, 58, 128}, Rgb{150, 84, 150}, slope);
            rock = mix(rock, Rgb{226, 132, 128}, smooth(0.3f, 1.0f, t) * 0.7f);   // haze over the water
            float rim = std::exp(-(y - far) / 1.5f) * std::exp(-std::abs(x - sunX) / 90);
            rock = mix(rock, Rgb{255, 200, 140}, rim * 0.9f);
            c.at(x, y) = mix(rock, c.at(x, y), y < far + 1 ? 0.5f : 0);
        }
        for (int y = int(nearTop); y < horizon; ++y) {
            float rim = std::exp(-(y - nearTop) / 2.5f) * (x < sunX ? 0.8f : 0.5f);
            float strata = fbm(x / 14.0f + y / 40.0f, y / 5.0f, 4, 37);
            Rgb rock = mix(Rgb{66, 42, 98}, Rgb{96, 60, 120}, strata);
            rock = mix(rock, Rgb{255, 160, 110}, rim);
            c.at(x, y) = rock;
        }
    }

    // Sea: the sky mirrored through rippled water, a glitter path under the
    // sun, and wave crests that shrink towards the horizon.
    for (int y = horizon; y < SCENE_H; ++y) {
        float depth = float(y - horizon) / (SCENE_H - horizon);
        float persp = 1 + depth * 10;
        for (int x = 0; x < SCENE_W; ++x) {
            float ripple = (noise(x / (14.0f * persp), y / (1.2f * persp), 41) - 0.5f) * (3 + 10 * depth);
            int mx = std::clamp(int(x + ripple), 0, SCENE_W - 1);
            int my = std::clamp(2 * horizon - y - int(ripple * 0.5f), 0, horizon - 1);
            Rgb mirror = c.at(mx, my);
            Rgb water = mix(Rgb{74, 58, 130}, Rgb{34, 44, 104}, depth);
            Rgb col = mix(mirror, water, 0.35f + 0.45f * depth);
            float wave = fbm(x / (30.0f * persp) + 7, y / (1.5f * persp), 3, 43);
            col = mix(col, Rgb{230, 150, 160}, smooth(0.62f, 0.8f, wave) * 0.4f);
            col = mix(col, Rgb{30, 34, 86}, smooth(0.45f, 0.25f, wave) * 0.35f);
            float path = std::exp(-std::pow((x - sunX) / (sunR * (0.9f + depth * 2.5f)), 2.0f));
            float glint = smooth(0.58f, 0.75f, noise(x / (3.0f + depth * 6), y / 1.3f, 47));
            col = mix(col, Rgb{255, 232, 150}, path * glint);
            c.at(x, y) = lift(col, Rgb{24, 26, 60});
        }
    }

    // A few gulls far off.
    const float birds[5][3] = {{62, 64, 4}, {76, 58, 3}, {90, 70, 3.5f}, {250, 44, 3}, {262, 50, 2.5f}};
    for (const auto &b : birds)
        for (int k = -int(b[2] * 2); k <= int(b[2] * 2); ++k) {
            float t = std::abs(k) / (b[2] * 2);
            float y = b[1] - b[2] * std::sin(t * PI) * 0.8f + t * t * b[2] * 0.4f;
            c.at(int(b[0] + k), int(y)) = mix(c.at(int(b[0] + k), int(y)), Rgb{60, 30, 80}, 0.85f);
        }
    return c;
}

Canvas drawNebula()
{
    Canvas c(SCENE_W, SCENE_H, Rgb{0, 0, 0}, true);
    // Domain-warped noise gives the clouds their swirls; two fields colour
    // them magenta and teal, a third carves dark dust lanes.
    for (int y = 0; y < SCENE_H; ++y)
        for (int x = 0; x < SCENE_W; ++x) {
            float px = x / 90.0f, py = y / 90.0f;
            float wx = fbm(px + 3.1f, py + 1.7f, 4, 51), wy = fbm(px - 2.3f, py + 5.9f, 4, 53);
            float qx = px + 1.6f * wx, qy = py + 1.6f * wy;
            float pink = fbm(qx, qy, 6, 55);
            float teal = fbm(qx * 1.3f + 4, qy * 1.3f - 2, 6, 57);
            float dust = fbm(px * 2.5f + wx, py * 2.5f, 5, 59);
            float v = float(y) / SCENE_H;
            Rgb col = mix(Rgb{30, 22, 70}, Rgb{22, 30, 72}, v);
            float a = smooth(0.42f, 0.78f, pink);
            col = add(col, scale(ramp(Rgb{90, 20, 110}, Rgb{230, 70, 170}, Rgb{255, 200, 230}, a), a * 0.8f));
            float b = smooth(0.48f, 0.8f, teal);
            col = add(col, scale(ramp(Rgb{10, 70, 110}, Rgb{40, 190, 200}, Rgb{200, 255, 240}, b), b * 0.65f));
            col = mix(col, Rgb{26, 18, 52}, smooth(0.55f, 0.75f, dust) * 0.6f);
            c.at(x, y) = {softClip(col.r), softClip(col.g), softClip(col.b)};
        }
    stars(c, 61, 420, SCENE_H, 1.0f);

    // A ringed gas giant low on the left: banded, lit from the upper right,
    // its rings passing behind it and then in front.
    const float cx = 92, cy = 206, r = 46;
    const float tilt = -0.32f, ringIn = 1.35f, ringOut = 2.05f, flat = 0.26f;
    auto ringAt = [&](float x, float y, float &k) {
        float dx = x - cx, dy = y - cy;
        float rx = dx * std::cos(tilt) + dy * std::sin(tilt);
        float ry = -dx * std::sin(tilt) + dy * std::cos(tilt);
        float e = std::hypot(rx, ry / flat) / r;
        k = e;
        return e > ringIn && e < ringOut && std::abs(e - 1.72f) > 0.04f;   // with a dark gap
    };
    for (int y = int(cy - r * 2.2f); y < int(cy + r * 2.2f); ++y)
        for (int x = int(cx - r * 2.2f); x < int(cx + r * 2.2f); ++x) {
            if (x < 0 || y < 0 || x >= SCENE_W || y >= SCENE_H)
                continue;
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float rx = dx * std::cos(tilt) + dy * std::sin(tilt);
            float ry = -dx * std::sin(tilt) + dy * std::cos(tilt);
            float k;
            bool ring = ringAt(x + 0.5f, y + 0.5f, k);
            bool front = ry > 0;
            Rgb ringCol = mix(Rgb{210, 180, 150}, Rgb{140, 110, 150}, clamp01((k - ringIn) / (ringOut - ringIn)));
            ringCol = scale(ringCol, 0.8f + 0.25f * std::sin(k * 9));
            if (ring && !front)
                c.at(x, y) = mix(c.at(x, y), ringCol, 0.85f);
            float d = std::hypot(dx, dy) / r;
            if (d < 1) {
                float nz = std::sqrt(1 - d * d);
                float lx = 0.55f, ly = -0.5f, lz = 0.67f;
                float diff = clamp01((dx / r) * lx + (dy / r) * ly + nz * lz);
                float lat = ry / r + 0.08f * fbm(rx / 12, ry / 4, 3, 65);
                float bands = 0.5f + 0.5f * std::sin(lat * 14);
                Rgb body = mix(Rgb{200, 130, 90}, Rgb{240, 200, 150}, bands);
                body = mix(body, Rgb{150, 80, 90}, smooth(0.6f, 0.9f, fbm(rx / 9, ry / 3, 4, 67)) * 0.6f);
                Rgb lit = mix(Rgb{46, 30, 70}, body, 0.15f + 0.85f * diff);
                // Shadow of the rings across the planet's face.
                float sk;
                if (ringAt(x + 0.5f - 10, y + 0.5f + 6, sk) && ry < 0)
                    lit = scale(lit, 0.6f);
                float rim = std::pow(1 - nz, 3.0f);
                lit = add(lit, scale(Rgb{120, 160, 255}, rim * 0.7f));
                c.at(x, y) = mix(c.at(x, y), lit, clamp01((1 - d) * r + 0.5f));
            }
            if (ring && front)
                c.at(x, y) = mix(c.at(x, y), ringCol, 0.9f);
        }
    // Its small moon.
    for (int y = 120; y < 150; ++y)
        for (int x = 160; x < 190; ++x) {
            float dx = x + 0.5f - 174, dy = y + 0.5f - 135, d = std::hypot(dx, dy) / 9;
            if (d < 1) {
                float nz = std::sqrt(1 - d * d);
                float diff = clamp01(dx / 9 * 0.55f - dy / 9 * 0.5f + nz * 0.67f);
                Rgb rock = mix(Rgb{120, 120, 150}, Rgb{200, 196, 210}, fbm(dx / 3, dy / 3, 3, 69));
                c.at(x, y) = mix(c.at(x, y), mix(Rgb{40, 36, 70}, rock, 0.2f + 0.8f * diff), clamp01((1 - d) * 9 + 0.5f));
            }
        }
    for (Rgb &p : c.px)
        p = lift(p, Rgb{20, 18, 46});
    return c;
}

Canvas drawNightCity()
{
    const int waterline = 262;
    Canvas c(SCENE_W, SCENE_H, Rgb{0, 0, 0}, true);

    // Sky with the aurora: curtains of light hung from a wavy line, rayed
    // vertically, green below and violet at their tops.
    for (int y = 0; y < waterline; ++y)
        for (int x = 0; x < SCENE_W; ++x) {
            float t = float(y) / waterline;
            Rgb col = ramp(Rgb{24, 26, 84}, Rgb{38, 44, 112}, Rgb{90, 66, 130}, t);
            for (int band = 0; band < 2; ++band) {
                float base = 96 + band * 34 + 26 * std::sin(x / 46.0f + band * 2.1f) +
                             18 * (fbm(x / 70.0f, band * 3.0f, 3, 71) - 0.5f) * 2;
                float up = base - y;   // height above the curtain's foot
                if (up < -4 || up > 110)
                    continue;
                float rays = 0.4f + 0.6f * fbm(x / 2.5f, band * 7.0f + y / 60.0f, 3, 73 + band);
                // Soft lower hem rising to the brightest part, then fading.
                float foot = smooth(-12, 22, up);
                float fade = std::exp(-std::max(up - 18, 0.0f) / (36 + 20 * band));
                float k = foot * fade * rays * (band ? 0.7f : 1.0f);
                Rgb hue = mix(Rgb{60, 255, 150}, Rgb{150, 80, 230}, smooth(15, 80, up));
                col = add(col, scale(hue, k * 0.8f));
            }
            c.at(x, y) = col;
        }
    stars(c, 81, 160, 150, 0.8f);

    // A crescent moon.
    for (int y = 10; y < 60; ++y)
        for (int x = 250; x < 300; ++x) {
            float d1 = std::hypot(x + 0.5f - 276, y + 0.5f - 34);
            float d2 = std::hypot(x + 0.5f - 284, y + 0.5f - 28);
            float a = clamp01(14.5f - d1) * clamp01(d2 - 13.5f);
            Rgb moon = mix(Rgb{255, 244, 200}, Rgb{220, 210, 190}, fbm(x / 4.0f, y / 4.0f, 3, 83));
            c.at(x, y) = mix(c.at(x, y), moon, a);
            if (d1 < 26)
                c.at(x, y) = add(c.at(x, y), scale(Rgb{60, 60, 50}, (1 - d1 / 26) * (1 - a) * 0.5f));
        }

    // Two rows of buildings: a hazy far row, then the near towers with their
    // lit windows, roof rims catching the aurora's green. Near towers come
    // flat-topped, stepped back, or crowned with a lit antenna.
    Rng rng(91);
    for (int row = 0; row < 2; ++row) {
        int x = -int(rng.uni() * 10);
        while (x < SCENE_W) {
            int w = row ? 18 + int(rng.uni() * 24) : 10 + int(rng.uni() * 18);
            int top = row ? 112 + int(rng.uni() * 96) : 124 + int(rng.uni() * 60);
            Rgb wall = row ? mix(Rgb{42, 46, 90}, Rgb{58, 52, 100}, rng.uni()) : Rgb{70, 72, 128};
            int style = row ? int(rng.uni() * 3) : 0;   // 0 flat, 1 stepped, 2 antenna
            int step = w / 3, stepTop = top + 14 + int(rng.uni() * 20);
            uint32_t winSeed = rng.next();
            int pitchX = row ? 4 + int(rng.uni() * 2) : 3, pitchY = row ? 5 : 4;
            for (int yy = top; yy < waterline; ++yy)
                for (int xx = x; xx < x + w; ++xx) {
                    if (xx < 0 || xx >= SCENE_W)
                        continue;
                    bool upper = style == 1 && yy < stepTop;
                    int left = upper ? x + step : x, right = upper ? x + w - step : x + w;
                    if (xx < left || xx >= right)
                        continue;
                    int roof = upper || style != 1 ? top : stepTop;
                    float shade = (xx - left) < 2 ? 1.25f : ((right - xx) < 3 ? 0.8f : 1.0f);
                    Rgb col = scale(wall, shade * (0.92f + 0.16f * noise(xx / 3.0f, yy / 3.0f, 93)));
                    if (yy - roof < 2)
                        col = mix(col, Rgb{90, 200, 160}, row ? 0.6f : 0.3f);
                    int lx = xx - left - 2, ly = yy - roof - 4;
                    if (lx >= 0 && ly >= 0 && xx < right - 2 && lx % pitchX < 2 && ly % pitchY < 2) {
                        uint32_t h = hash2(lx / pitchX, ly / pitchY + roof, winSeed);
                        if ((h & 255) < (row ? 120u : 70u)) {
                            float kind = ((h >> 8) & 255) / 255.0f;
                            Rgb lamp = kind < 0.6f ? Rgb{255, 214, 110} : (kind < 0.85f ? Rgb{255, 170, 90} : Rgb{180, 230, 255});
                            col = mix(col, lamp, row ? 0.95f : 0.45f);
                        }
                    }
                    c.at(xx, yy) = col;
                }
            if (style == 2) {   // antenna with a warning lamp
                int sx = x + w / 2;
                for (int yy = top - 16; yy < top; ++yy)
                    if (sx >= 0 && sx < SCENE_W)
                        c.at(sx, yy) = Rgb{100, 106, 150};
                glowBlend(c, sx + 0.5f, top - 16.5f, 3, Rgb{255, 120, 90}, 0.9f);
            }
            x += w + (row ? 1 + int(rng.uni() * 7) : 0);
        }
    }

    // Harbour water: broken reflections of everything above.
    for (int y = waterline; y < SCENE_H; ++y) {
        float depth = float(y - waterline) / (SCENE_H - waterline);
        for (int x = 0; x < SCENE_W; ++x) {
            float ripple = (noise(x / 9.0f, y / 1.6f, 95) - 0.5f) * (4 + 8 * depth);
            int mx = std::clamp(int(x + ripple), 0, SCENE_W - 1);
            int my = std::clamp(2 * waterline - y, 0, waterline - 1);
            Rgb col = mix(c.at(mx, my), Rgb{30, 40, 90}, 0.35f + 0.3f * depth);
            float wave = noise(x / 20.0f, y / 1.5f, 97);
            col = mix(col, Rgb{110, 150, 200}, smooth(0.7f, 0.9f, wave) * 0.3f);
            c.at(x, y) = lift(col, Rgb{24, 30, 64});
        }
    }
    for (Rgb &p : c.px)
        p = lift(p, Rgb{22, 24, 60});
    return c;
}

} // namespace pic
