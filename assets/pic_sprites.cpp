// The keyed sprites: title figure and logo, the player marker, the boss
// sheet and the henchman.
#include "pic_sprites.h"
#include "pic_layout.h"

#include <algorithm>
#include <cstring>

namespace pic {

namespace {

// Distance from p to segment ab; t gets the position along it (0..1).
float segDist(float px, float py, float ax, float ay, float bx, float by, float *t = nullptr)
{
    float dx = bx - ax, dy = by - ay;
    float k = clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy + 1e-9f));
    if (t)
        *t = k;
    return std::hypot(px - ax - k * dx, py - ay - k * dy);
}

bool inTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy)
{
    float d1 = (px - bx) * (ay - by) - (ax - bx) * (py - by);
    float d2 = (px - cx) * (by - cy) - (bx - cx) * (py - cy);
    float d3 = (px - ax) * (cy - ay) - (cx - ax) * (py - ay);
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

// A small picture from a character map; '.' is empty.
Canvas fromArt(const char *const *rows, int h, const char *keys, const Rgb *cols)
{
    int w = int(std::strlen(rows[0]));
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const char *k = std::strchr(keys, rows[y][x]); k && rows[y][x] != '.')
                c.set(x, y, cols[k - keys]);
    return c;
}

// Lambert shading of a sphere point: light from the upper left, in front.
float sphereLight(float nx, float ny, float nz)
{
    return clamp01(-0.45f * nx - 0.55f * ny + 0.7f * nz);
}

} // namespace

Canvas drawPlayer()
{
    static const char *const art[] = {
        "....o....",
        "...oYo...",
        "..oYWYo..",
        ".oYWWyYo.",
        "oYWWyyyYo",
        ".oYyyyYo.",
        "..oYyYo..",
        "...oYo...",
        "....o....",
    };
    const Rgb cols[] = {{52, 28, 60}, {255, 236, 90}, {255, 176, 40}, {255, 255, 236}};
    return fromArt(art, 9, "oYyW", cols);
}

Canvas drawHenchman()
{
    static const char *const art[] = {
        "s....S....s",
        ".s..oSo..s.",
        "..soMMMos..",
        ".oHkMMMkMo.",
        ".oHWkMkWMo.",
        "SoMWkMkWMoS",
        ".oMMMMMMMo.",
        ".oMftftfMo.",
        "..soMMMos..",
        ".s..oSo..s.",
        "s....S....s",
    };
    const Rgb cols[] = {{72, 12, 44},   {214, 36, 110}, {255, 130, 190}, {255, 246, 220},
                        {40, 8, 30},    {255, 120, 60}, {255, 220, 90},  {255, 240, 210},
                        {120, 10, 40}};
    return fromArt(art, 11, "oMHWksSft", cols);
}

Canvas drawFigure()
{
    // A masked magician in a top hat, one gloved hand raising a veil that
    // sweeps across the cloak, the other holding a star-tipped wand.
    const int W = 92, H = 78;
    const float cx = 40;
    Layers L(W, H, 3);

    // The wand, behind the cloak.
    L.paint([&](float x, float y, Rgb &c) {
        float t;
        float d = segDist(x, y, cx - 14, 56, 9, 27, &t);
        if (d > 1.3f)
            return 0.0f;
        c = t > 0.85f ? Rgb{250, 240, 220} : mix(Rgb{70, 40, 80}, Rgb{40, 22, 50}, clamp01(d));
        return 1.0f;
    });

    // The cape swept up behind the raised arm, showing its crimson lining.
    const float hx = 72, hy = 13;
    L.paint([&](float x, float y, Rgb &c) {
        if (!inTriangle(x, y, cx + 4, 40, hx - 1, hy + 3, cx + 34, 74))
            return 0.0f;
        float folds = 0.8f + 0.2f * std::sin((x - cx) * 0.9f - y * 0.45f);
        c = scale(mix(Rgb{176, 36, 90}, Rgb{104, 20, 60}, clamp01((y - hy) / 60)), folds);
        return 1.0f;
    });

    // Cloak: widening to a wavy hem, folds, lit from the left, gold trim,
    // a crimson lining showing in the front opening.
    L.paint([&](float x, float y, Rgb &c) {
        float hw = 13 + (y - 36) * 0.42f;
        float hem = 75.5f + 1.8f * std::sin(x * 0.55f);
        bool shoulders = std::pow((x - cx) / 16, 2.0f) + std::pow((y - 41) / 7, 2.0f) < 1;
        bool body = y >= 40 && std::abs(x - cx) < hw && y < hem;
        if (!shoulders && !body)
            return 0.0f;
        float u = (x - cx) / std::max(hw, 1.0f);
        float folds = 0.85f + 0.15f * std::sin(u * 9.5f + y * 0.05f);
        float light = 1.1f - 0.35f * (u + 1) * 0.5f - 0.15f * clamp01((y - 40) / 38);
        c = scale(Rgb{96, 56, 156}, folds * light);
        float open = (y - 44) * 0.2f;
        if (y > 44 && std::abs(x - cx) < open) {
            c = mix(Rgb{190, 40, 86}, Rgb{110, 20, 60}, clamp01((y - 44) / 30));
            if (std::abs(x - cx) > open - 1.2f)
                c = Rgb{240, 196, 90};
        }
        if (body && (std::abs(x - cx) > hw - 1.6f || y > hem - 2.2f))
            c = mix(Rgb{250, 210, 110}, Rgb{200, 140, 50}, clamp01((y - 40) / 38));
        return 1.0f;
    });

    // High collar behind the head.
    L.paint([&](float x, float y, Rgb &c) {
        float dx = std::abs(x - cx);
        if (y < 24 || y > 40 || dx < 4)
            return 0.0f;
        float reach = 5 + (40 - y) * 0.75f;   // flares out towards its top
        if (dx > reach || dx < reach - 7)
            return 0.0f;
        c = dx > reach - 1.5f ? Rgb{240, 196, 90} : (x < cx ? Rgb{120, 70, 180} : Rgb{176, 40, 90});
        return 1.0f;
    });

    // Head, mask and smile.
    L.paint([&](float x, float y, Rgb &c) {
        float dx = x - cx, dy = y - 29;
        float d = std::hypot(dx, dy) / 8.5f;
        if (d >= 1)
            return 0.0f;
        float nz = std::sqrt(1 - d * d);
        c = mix(Rgb{220, 160, 150}, Rgb{255, 226, 204}, sphereLight(dx / 8.5f, dy / 8.5f, nz) * 1.4f);
        if (std::hypot(std::abs(dx) - 5, dy - 3) < 1.8f)
            c = mix(c, Rgb{255, 150, 160}, 0.6f);   // rosy cheeks
        for (int s = -1; s <= 1; s += 2) {
            float ex = (x - (cx + s * 3.6f)) / 4.4f, ey = (y - 28) / 2.9f;
            if (ex * ex + ey * ey < 1)
                c = ex * ex + ey * ey > 0.7f ? Rgb{236, 190, 80} : Rgb{80, 30, 120};
            float ix = (x - (cx + s * 3.6f)) / 1.5f, iy = (y - 28.2f) / 1.1f;
            if (ix * ix + iy * iy < 1)
                c = Rgb{255, 236, 120};
        }
        if (std::abs(x - cx) < 1.2f && y > 26.5f && y < 29)
            c = Rgb{80, 30, 120};   // the mask's bridge
        float sm = std::hypot(x - cx, (y - 31) * 1.6f);
        if (sm > 3.0f && sm < 4.3f && y > 32.2f)
            c = Rgb{150, 40, 70};
        return 1.0f;
    });

    // Top hat, tipped back a little.
    L.paint([&](float x, float y, Rgb &c) {
        const float a = -0.14f, ox = cx + 1, oy = 21;
        float tx = (x - ox) * std::cos(a) - (y - oy) * std::sin(a);
        float ty = (x - ox) * std::sin(a) + (y - oy) * std::cos(a);
        bool brim = std::pow(tx / 14, 2.0f) + std::pow(ty / 2.8f, 2.0f) < 1;
        bool crown = ty > -18 && ty < -0.5f && std::abs(tx) < 8.5f + (-ty) * 0.05f;
        if (!brim && !crown)
            return 0.0f;
        float sheen = std::exp(-std::pow((tx + 4) / 2.2f, 2.0f));
        c = mix(Rgb{46, 34, 76}, Rgb{130, 110, 180}, sheen * 0.8f);
        if (crown && ty > -6 && ty < -2.5f) {
            c = Rgb{190, 44, 92};
            if (std::abs(tx - 3) < 1.6f)
                c = Rgb{250, 214, 100};
        }
        if (brim && !crown)
            c = mix(Rgb{70, 56, 110}, Rgb{38, 28, 64}, clamp01((ty + 2.8f) / 5.6f));
        return 1.0f;
    });

    // Raised arm: shoulder, elbow, gloved hand.
    L.paint([&](float x, float y, Rgb &c) {
        float t1, t2;
        float d1 = segDist(x, y, cx + 11, 42, cx + 24, 31, &t1);
        float d2 = segDist(x, y, cx + 24, 31, hx - 1, hy + 5, &t2);
        float glove = std::hypot(x - hx, y - hy);
        if (glove < 4) {
            c = mix(Rgb{250, 246, 236}, Rgb{190, 180, 210}, clamp01((x - hx + y - hy + 4) / 8));
            return 1.0f;
        }
        float d = std::min(d1, d2);
        if (d > 4.2f)
            return 0.0f;
        c = mix(Rgb{130, 84, 196}, Rgb{70, 40, 120}, clamp01(d / 4.2f * 0.7f + (d1 < d2 ? 0.1f : 0.0f)));
        if (d2 < d1 && t2 > 0.8f)
            c = Rgb{240, 196, 90};   // cuff
        return 1.0f;
    });

    // The veil: a translucent ribbon of cloth along a curve from the raised
    // hand down across the cloak, widening as it falls, with soft folds.
    const int N = 48;
    float px[N], py[N];
    for (int i = 0; i < N; ++i) {
        float t = float(i) / (N - 1), s = 1 - t;
        px[i] = s * s * hx + 2 * s * t * 92 + t * t * 14;
        py[i] = s * s * hy + 2 * s * t * 58 + t * t * 68;
    }
    L.paint([&](float x, float y, Rgb &c) {
        float best = 1e9f, bestT = 0;
        for (int i = 0; i + 1 < N; ++i) {
            float t;
            float d = segDist(x, y, px[i], py[i], px[i + 1], py[i + 1], &t);
            if (d < best) {
                best = d;
                bestT = (i + t) / (N - 1);
            }
        }
        float width = 1.5f + 9 * bestT + 1.2f * std::sin(bestT * 20);
        if (best > width)
            return 0.0f;
        float fold = 0.5f + 0.5f * std::sin(best * 1.1f + bestT * 12);
        c = mix(Rgb{200, 150, 230}, Rgb{255, 214, 244}, fold);
        if (best > width - 1.2f)
            c = Rgb{255, 226, 150};   // the hem catches the light
        return bestT < 0.04f ? 1.0f : 0.62f;
    });

    // The wand's star, in front of everything.
    L.paint([&](float x, float y, Rgb &c) {
        float dx = x - 9, dy = y - 26;
        float ang = std::atan2(dy, dx) + PI / 2;
        float r = std::hypot(dx, dy);
        float spike = 2.6f + 3.2f * std::pow(std::abs(std::cos(ang * 2.5f)), 4.0f);
        if (r > spike)
            return 0.0f;
        c = mix(Rgb{255, 250, 200}, Rgb{255, 190, 50}, r / spike);
        return 1.0f;
    });
    Canvas fig = L.resolve();
    fillPinholes(fig);
    outline(fig, Rgb{46, 24, 60}, false);

    // Twinkles around the veil and the star.
    const float sparks[][2] = {{84, 6}, {88, 24}, {4, 12}, {22, 20}, {62, 4}};
    for (const auto &s : sparks)
        for (int k = -2; k <= 2; ++k) {
            Rgb col = k == 0 ? Rgb{255, 250, 210} : Rgb{255, 210, 110};
            fig.set(int(s[0]) + k, int(s[1]), col);
            fig.set(int(s[0]), int(s[1]) + k, col);
        }
    return fig;
}

Canvas drawLogo()
{
    // UNVEIL in bevelled gold capitals, a lilac veil draped over the
    // start of the word and sliding off towards its end.
    const int W = 214, H = 76;
    const float r = 6, top = 20, bottom = 68;   // stroke half-width, letter box
    struct Seg {
        float ax, ay, bx, by;
    };
    std::vector<Seg> segs;
    auto letter = [&](float x0, std::initializer_list<float> pts, bool joined) {
        std::vector<float> p(pts);
        for (size_t i = 0; i + 3 < p.size(); i += joined ? 2 : 4)
            segs.push_back({x0 + p[i], top + p[i + 1], x0 + p[i + 2], top + p[i + 3]});
    };
    const float h = bottom - top - r;   // lowest centre line
    float x = 4;
    // U: two stems and a rounded bottom.
    {
        const float w = 32;
        letter(x, {r, r, r, h - 10}, true);
        letter(x, {w - r, r, w - r, h - 10}, true);
        const int n = 10;
        for (int i = 0; i < n; ++i) {
            float a0 = PI * i / n, a1 = PI * (i + 1) / n;
            float R = w / 2 - r;
            letter(x, {w / 2 - R * std::cos(a0), h - 10 + 10 * std::sin(a0),
                       w / 2 - R * std::cos(a1), h - 10 + 10 * std::sin(a1)}, true);
        }
        x += w + 7;
    }
    letter(x, {r, h, r, r, 32 - r, h, 32 - r, r}, true);                      // N
    x += 32 + 7;
    letter(x, {r, r, 17, h, 34 - r, r}, true);                                 // V
    x += 34 + 7;
    letter(x, {28 - r, r, r, r, r, h, 28 - r, h}, true);                       // E
    letter(x, {r, (r + h) / 2, 28 - r - 3, (r + h) / 2}, false);
    x += 28 + 7;
    letter(x, {r, r, r, h}, true);                                             // I
    x += 2 * r + 7;
    letter(x, {r, r, r, h, 30 - r, h}, true);                                  // L

    auto nearest = [&](float px, float py, float &nx, float &ny) {
        float best = 1e9f;
        nx = ny = 0;
        for (const Seg &s : segs) {
            float t;
            float d = segDist(px, py, s.ax, s.ay, s.bx, s.by, &t);
            if (d < best) {
                best = d;
                float qx = s.ax + t * (s.bx - s.ax), qy = s.ay + t * (s.by - s.ay);
                nx = (px - qx) / std::max(d, 1e-4f);
                ny = (py - qy) / std::max(d, 1e-4f);
            }
        }
        return best;
    };

    Layers L(W, H, 3);
    // Drop shadow, then the dark rim, then the letters themselves.
    L.paint([&](float px, float py, Rgb &c) {
        float nx, ny;
        if (nearest(px - 3, py - 3, nx, ny) > r + 1.5f)
            return 0.0f;
        c = Rgb{30, 14, 46};
        return 1.0f;
    });
    L.paint([&](float px, float py, Rgb &c) {
        float nx, ny;
        float d = nearest(px, py, nx, ny);
        if (d > r + 1.6f)
            return 0.0f;
        if (d > r) {
            c = Rgb{60, 20, 72};
            return 1.0f;
        }
        float t = clamp01((py - top) / (bottom - top));
        c = ramp(Rgb{255, 244, 168}, Rgb{255, 186, 60}, Rgb{226, 84, 54}, t);
        float sheen = std::exp(-std::pow((px * 0.35f + py - 44) / 5, 2.0f));
        c = mix(c, Rgb{255, 250, 220}, sheen * 0.45f);
        float edge = r - d;
        if (edge < 2.6f) {   // bevel: outward normal against a top-left light
            float lit = -(nx * 0.6f + ny * 0.8f);
            c = lit > 0 ? mix(c, Rgb{255, 252, 230}, lit * 0.8f) : mix(c, Rgb{150, 40, 50}, -lit * 0.7f);
        }
        return 1.0f;
    });
    // The veil: scalloped lower edge, folds, gold fringe; thinning out and
    // lifting away over the last letters.
    L.paint([&](float px, float py, Rgb &c) {
        float lift = std::max(0.0f, px - 110) * 0.42f;
        float upper = 6 + 2.5f * std::sin(px / 9) + lift * 0.35f;
        float swag = std::sin(PI * (px / 38 - std::floor(px / 38)));
        float lower = 30 + 9 * swag - lift;
        if (py < upper || py > lower + 3.5f)
            return 0.0f;
        if (py > lower) {   // fringe of little tassels with beads
            float m = std::fmod(px, 6.0f);
            bool tassel = m > 2 && m < 4;
            if (!tassel && py > lower + 0.9f)
                return 0.0f;
            c = py > lower + 2.2f ? Rgb{255, 236, 150} : Rgb{232, 170, 70};
            return 1.0f;
        }
        // Folds fall from the gathers at the hooks, drifting irregularly.
        float drift = 3 * noise(px / 14, py / 20, 301);
        float fold = 0.5f + 0.5f * std::sin(px * 0.42f + drift + (py - upper) * 0.04f);
        float hang = clamp01((py - upper) / std::max(lower - upper, 1.0f));
        c = mix(Rgb{236, 210, 255}, Rgb{132, 96, 200}, hang * 0.6f);
        c = mix(c, Rgb{96, 60, 160}, (1 - fold) * 0.45f);
        c = mix(c, Rgb{255, 240, 255}, 0.35f * clamp01(1 - (py - upper) / 3));
        if (py > lower - 1.3f)
            c = Rgb{250, 206, 100};   // gold hem
        return py > lower - 1.3f || !L.sampleOn(px, py) ? 1.0f : 0.45f;   // letters show through
    });
    Canvas logo = L.resolve();
    fillEnclosed(logo, Rgb{44, 22, 66});   // pockets under the veil lie in its shade
    return logo;
}

Canvas drawBoss()
{
    // A spiked eye-orb: six curved blades turning one sixth of a turn over
    // the 16 frames, eight small spikes turning the other way an eighth of a
    // turn, a pulse of period 16, so frame 15 runs on into frame 0.
    const int FW = BOSS_FRAME_W, FH = BOSS_FRAME_H, COLS = BOSS_COLS, FRAMES = BOSS_FRAMES;
    Canvas sheet(FW * COLS, FH * FRAMES / COLS);
    for (int f = 0; f < FRAMES; ++f) {
        const float phase = 2 * PI * f / FRAMES;
        const float pulse = 0.5f + 0.5f * std::sin(phase);
        const float spin = (2 * PI / 6) * f / FRAMES;
        const float back = -(2 * PI / 8) * f / FRAMES;
        const float cx = FW / 2.0f, cy = FH / 2.0f;
        const float R = 27 + 1.5f * pulse;
        Layers L(FW, FH, 3);

        // Counter-rotating spikes behind everything.
        L.paint([&](float x, float y, Rgb &c) {
            float dx = x - cx, dy = y - cy, rr = std::hypot(dx, dy);
            float a = std::atan2(dy, dx) - back;
            float k = a / (2 * PI / 8);
            float off = (k - std::round(k)) * (2 * PI / 8) * rr;   // arc distance from the spike's axis
            float len = 46 + 3 * pulse;
            if (rr > len || rr < R - 2 || std::abs(off) > 5.0f * (1 - (rr - R) / (len - R)))
                return 0.0f;
            c = mix(Rgb{190, 120, 230}, Rgb{96, 44, 130}, clamp01((rr - R) / (len - R)));
            if (off > 0)
                c = scale(c, 0.7f);
            return 1.0f;
        });
        // Curved blades.
        L.paint([&](float x, float y, Rgb &c) {
            float dx = x - cx, dy = y - cy, rr = std::hypot(dx, dy);
            if (rr < R - 4 || rr > 58)
                return 0.0f;
            float u = (rr - (R - 4)) / (58 - (R - 4));
            float a = std::atan2(dy, dx) - spin - 0.55f * u * u;
            float k = a / (2 * PI / 6);
            float off = (k - std::round(k)) * (2 * PI / 6) * rr;
            float width = 8.5f * std::pow(1 - u, 0.8f) + 0.6f;
            if (off < -width * 0.35f || off > width)
                return 0.0f;
            // Steel-violet, bright along the cutting edge, hot at the tip.
            float across = (off + width * 0.35f) / (width * 1.35f);
            c = mix(Rgb{214, 200, 255}, Rgb{88, 70, 150}, across);
            c = mix(c, Rgb{255, 120, 200}, smooth(0.6f, 1.0f, u) * (0.4f + 0.6f * pulse));
            if (across > 0.85f)
                c = Rgb{54, 36, 96};
            return 1.0f;
        });
        // The orb: shaded, veined, its rim glowing with the pulse.
        const float lookX = 3 * std::cos(phase), lookY = 2 * std::sin(phase);
        L.paint([&](float x, float y, Rgb &c) {
            float dx = (x - cx) / R, dy = (y - cy) / R, d = std::hypot(dx, dy);
            if (d >= 1)
                return 0.0f;
            float nz = std::sqrt(1 - d * d);
            float veins = std::abs(fbm(dx * 3 + 10, dy * 3 + 10, 4, 201) - 0.5f);
            Rgb flesh = mix(Rgb{120, 30, 100}, Rgb{210, 70, 150}, sphereLight(dx, dy, nz));
            flesh = mix(flesh, Rgb{70, 10, 60}, smooth(0.05f, 0.0f, veins) * 0.7f);
            flesh = add(flesh, scale(Rgb{255, 120, 220}, std::pow(1 - nz, 2.5f) * (0.4f + 0.6f * pulse)));
            float shine = std::exp(-(std::pow(dx + 0.4f, 2.0f) + std::pow(dy + 0.45f, 2.0f)) * 18);
            c = mix(flesh, Rgb{255, 230, 250}, shine * 0.8f);
            // The eye, looking round in a circle.
            float ex = x - cx - lookX, ey = y - cy - lookY, ed = std::hypot(ex, ey);
            const float white = 15, iris = 10;
            if (ed < white) {
                c = mix(Rgb{255, 246, 226}, Rgb{200, 170, 190}, std::pow(ed / white, 3.0f));
                if (ed > white - 1.2f)
                    c = Rgb{90, 20, 70};
            }
            float ix = ex - lookX * 0.6f, iy = ey - lookY * 0.6f, id = std::hypot(ix, iy);
            if (id < iris) {
                float rays = 0.8f + 0.2f * std::sin(std::atan2(iy, ix) * 18);
                c = scale(ramp(Rgb{255, 250, 120}, Rgb{120, 230, 80}, Rgb{20, 110, 70}, id / iris), rays);
                float slit = 1.6f + 2.2f * (1 - pulse);
                if (std::pow(ix / slit, 2.0f) + std::pow(iy / 8.0f, 2.0f) < 1)
                    c = Rgb{24, 10, 30};
                if (std::hypot(ix + 3.5f, iy + 4) < 2)
                    c = Rgb{255, 255, 240};
            }
            return 1.0f;
        });
        Canvas frame = L.resolve();
        fillPinholes(frame);
        outline(frame, Rgb{36, 12, 52}, false);
        sheet.blit(frame, (f % COLS) * FW, (f / COLS) * FH);
    }
    return sheet;
}

} // namespace pic
