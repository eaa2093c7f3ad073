// The keyed sprites: title figure and logo, the player marker, the boss
// sheet and the henchman.
#include "pic_sprites.h"

#include <algorithm>
#include <cstring>

namespace pic {

namespace {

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
    // A four-pointed ice-blue glint, the magician's wand star in cold light,
    // ringed in dark navy: no scene uses its colours, the white cross shows
    // on the cover and on the track, the ring on pale skies.
    static const char *const art[] = {
        "......o......",
        ".....oCo.....",
        ".....oCo.....",
        "....oCWCo....",
        "...oCCWCdo...",
        ".ooCCcWcCdoo.",
        "oCCWWWWWWWddo",
        ".ooCCcWcddoo.",
        "...oCdWddo...",
        "....oCWdo....",
        ".....oCo.....",
        ".....odo.....",
        "......o......",
    };
    const Rgb cols[] = {{18, 24, 60}, {80, 230, 240}, {176, 250, 255}, {255, 255, 255}, {30, 150, 200}};
    return fromArt(art, 13, "oCcWd", cols);
}

Canvas drawHenchman()
{
    // The boss's spawn: an acid-green burr that no scene uses, four long
    // spikes and four short, and one magenta eye, the boss's own flesh
    // colour; ringed in a dark outline.
    static const char *const art[] = {
        ".......o.......",
        "......oSo......",
        "..oo.ooSoo.oo..",
        "..oSoHHGGgoSo..",
        "...oHHGGGGgo...",
        "..oHGGWWWGGgo..",
        ".ooGGWMMMwGgoo.",
        "oSSGGWMkMwGgSSo",
        ".ooGGWMmmwGgoo.",
        "..oGGGwwwgggo..",
        "...oGGGGgggo...",
        "..oSogggggoSo..",
        "..oo.ooSoo.oo..",
        "......oSo......",
        ".......o.......",
    };
    const Rgb cols[] = {{16, 34, 14},   {206, 250, 110}, {140, 226, 48}, {64, 150, 40},  {216, 255, 150},
                        {255, 246, 226}, {196, 200, 176}, {220, 44, 220}, {130, 24, 140}, {24, 10, 30}};
    return fromArt(art, 15, "oSGgHWwMmk", cols);
}

// ---------------------------------------------------------------------------
// The title figure: a masked magician in a top hat on a little stage below
// the backdrop band. One gloved hand raises a veil that sweeps down across
// the cloak and out over the band; the other points a star-tipped wand. The
// picture hangs from TITLE_FIGURE_Y with its right edge at TITLE_FIGURE_RIGHT:
// its top-left stays empty where the logo lies, the labels' rows stay clear
// of it, and it ends above the greetings scroller.

namespace {

constexpr int FIG_W = 300, FIG_H = TITLE_SCROLLER_Y - TITLE_FIGURE_Y;
constexpr int MAGE_W = 140, MAGE_X = 160;    // the magician's own picture and where it stands
constexpr float STAGE_BACK = TITLE_BAND_Y + TITLE_BAND_H + 1 - TITLE_FIGURE_Y, STAGE_FRONT = 192,
                STAGE_BOTTOM = FIG_H, STAGE_SIDE = 4;
// Where the footlights' trough begins, below the scroller, in the figure's rows.
constexpr float FOOTLIGHTS_Y = TITLE_SCROLLER_Y + GLYPH_SIZE;
// The spotlight under the pelmet and the point on the magician it aims at,
// on the screen.
constexpr float SPOT_X = 217, SPOT_Y = 23, SPOT_AIM_X = 244, SPOT_AIM_Y = 96;
constexpr float FIG_X = TITLE_FIGURE_RIGHT - FIG_W;   // the figure's left edge on the screen

// The magician's pose, in pixels of his own picture.
struct Pose {
    float cx = 86;                        // the body's axis at the shoulders
    float lean = 0.13f;                   // its slant below them
    float hatY = 38, headY = 50, headR = 12.5f;
    float shoulderY = 64, hemY = 182;
    float handX = 124, handY = 28;        // the raised hand
    float wandHandX = 46, wandHandY = 106;
    float starX = 16, starY = 90;
};

// He leans into the spell: the body's axis runs from the head down and to
// the left, and the cloak swirls out to the right as he turns.
float axisAt(const Pose &p, float y) { return p.cx - p.lean * std::max(y - p.shoulderY, 0.0f); }
float cloakHalfWidth(const Pose &p, float y) { return 16 + (y - p.shoulderY) * 0.24f; }
// The swirl: how much wider the cloak's right side is than its left.
float swirl(const Pose &p, float y)
{
    float t = clamp01((y - p.shoulderY) / (p.hemY - p.shoulderY));
    return 1 + 0.7f * t * t;
}

void paintWand(Layers &L, const Pose &p)
{
    L.paint([&](float x, float y, Rgb &c) {
        float t;
        float d = segDist(x, y, p.wandHandX, p.wandHandY, p.starX, p.starY, &t);
        if (d > 1.6f)
            return 0.0f;
        c = t > 0.88f ? Rgb{250, 240, 220} : mix(Rgb{80, 46, 90}, Rgb{40, 22, 50}, clamp01(d));
        return 1.0f;
    });
}

// The cape swept out behind the raised arm, showing its crimson lining.
void paintCape(Layers &L, const Pose &p)
{
    L.paint([&](float x, float y, Rgb &c) {
        if (!inTriangle(x, y, p.cx + 6, p.shoulderY, p.handX - 2, p.handY + 8, p.cx + 50, p.hemY - 10))
            return 0.0f;
        float folds = 0.8f + 0.2f * std::sin((x - p.cx) * 0.6f - y * 0.3f);
        c = scale(mix(Rgb{190, 40, 96}, Rgb{110, 20, 64}, clamp01((y - p.handY) / 150)), folds);
        return 1.0f;
    });
}

// The cloak widens to a wavy hem: folds, light from the left, gold trim
// and the crimson lining in its front opening.
void paintCloak(Layers &L, const Pose &p)
{
    L.paint([&](float x, float y, Rgb &c) {
        float ax = axisAt(p, y), hw = cloakHalfWidth(p, y);
        float right = hw * swirl(p, y);
        float u = x < ax ? (x - ax) / hw : (x - ax) / right;   // -1 left edge .. 1 right edge
        // The hem rises where the cloak swings out, and ripples.
        float hem = p.hemY + 2.5f * std::sin(x * 0.4f) - 16 * std::pow(clamp01(u), 2.0f);
        bool shoulders = std::pow((x - p.cx) / 20, 2.0f) + std::pow((y - p.shoulderY - 2) / 9, 2.0f) < 1;
        bool body = y >= p.shoulderY && u > -1 && u < 1 && y < hem;
        if (!shoulders && !body)
            return 0.0f;
        float folds = 0.82f + 0.18f * std::sin(u * 10 + y * 0.05f + u * u * 4);
        float light = 1.12f - 0.38f * (u + 1) * 0.5f - 0.15f * clamp01((y - p.shoulderY) / 120);
        c = scale(Rgb{104, 60, 166}, folds * light);
        float open = (y - p.shoulderY - 6) * 0.16f;
        if (y > p.shoulderY + 6 && std::abs(x - ax) < open) {
            c = mix(Rgb{200, 46, 94}, Rgb{112, 20, 62}, clamp01((y - p.shoulderY) / 110));
            if (std::abs(x - ax) > open - 1.6f)
                c = Rgb{240, 196, 90};
        }
        // The swung-out side shows its crimson lining above the hem.
        if (u > 0.35f && y > hem - 4 - 22 * (u - 0.35f))
            c = mix(Rgb{210, 56, 100}, Rgb{140, 26, 70}, clamp01((hem - y) / 20));
        if (body && (std::abs(u) > 1 - 2.2f / hw || y > hem - 3))
            c = mix(Rgb{250, 210, 110}, Rgb{200, 140, 50}, clamp01((y - p.shoulderY) / 120));
        return 1.0f;
    });
}

// Pointed shoes peeping out under the hem.
void paintShoes(Layers &L, const Pose &p)
{
    L.paint([&](float x, float y, Rgb &c) {
        for (int s = -1; s <= 1; s += 2) {
            float sx = axisAt(p, p.hemY) + s * 9, tip = sx + s * 9;
            float u = (x - sx) * s;   // along the shoe, toe outwards
            if (y > p.hemY - 3 && y < p.hemY + 9 - std::max(u, 0.0f) * 0.5f && u > -6 && u < 10 &&
                std::abs(x - tip) + (p.hemY + 8 - y) > 2) {
                c = mix(Rgb{70, 50, 100}, Rgb{30, 20, 50}, clamp01((y - p.hemY) / 8));
                return 1.0f;
            }
        }
        return 0.0f;
    });
}

// A high collar flaring out behind the head.
void paintCollar(Layers &L, const Pose &p)
{
    L.paint([&](float x, float y, Rgb &c) {
        float dx = std::abs(x - p.cx);
        if (y < p.headY - 12 || y > p.shoulderY + 2 || dx < 6)
            return 0.0f;
        float reach = 8 + (p.shoulderY + 2 - y) * 0.7f;
        if (dx > reach || dx < reach - 9)
            return 0.0f;
        c = dx > reach - 2 ? Rgb{240, 196, 90} : (x < p.cx ? Rgb{126, 74, 186} : Rgb{180, 42, 94});
        return 1.0f;
    });
}

// Head, mask, eyes and a smile.
void paintHead(Layers &L, const Pose &p)
{
    L.paint([&](float x, float y, Rgb &c) {
        float dx = x - p.cx, dy = y - p.headY, r = p.headR;
        float d = std::hypot(dx, dy) / r;
        if (d >= 1)
            return 0.0f;
        float nz = std::sqrt(1 - d * d);
        // Skin in three steps, cooling into rose in the shade.
        float lit = sphereLight(dx / r, dy / r, nz) * 1.4f;
        c = lit > 0.75f ? Rgb{255, 226, 204} : (lit > 0.4f ? Rgb{236, 180, 160} : Rgb{184, 118, 130});
        if (std::hypot(std::abs(dx) - 6.5f, dy - 4) < 2.2f)
            c = mix(c, Rgb{255, 150, 160}, 0.6f);   // rosy cheeks
        for (int s = -1; s <= 1; s += 2) {
            float ex = (x - (p.cx + s * 4.6f)) / 5.6f, ey = (y - (p.headY - 1)) / 3.6f;
            if (ex * ex + ey * ey < 1)
                c = ex * ex + ey * ey > 0.68f ? Rgb{236, 190, 80} : Rgb{80, 30, 120};
            float ix = (x - (p.cx + s * 4.6f)) / 1.8f, iy = (y - (p.headY - 0.8f)) / 1.4f;
            if (ix * ix + iy * iy < 1)
                c = Rgb{255, 236, 120};
        }
        if (std::abs(dx) < 1.4f && dy > -3 && dy < 0)
            c = Rgb{80, 30, 120};   // the mask's bridge
        for (int s = -1; s <= 1; s += 2) {   // arched brows over the mask
            float bx = dx - s * 4.6f, by = dy + 6.2f + 0.12f * bx * bx;
            if (std::abs(by) < 0.8f && std::abs(bx) < 4)
                c = Rgb{60, 30, 50};
        }
        if (dx > -0.6f && dx < 1.8f && dy > 0.5f && dy < 3.2f)
            c = dx > 0.8f ? Rgb{184, 118, 130} : Rgb{255, 226, 204};   // the nose, lit on its left
        {   // a waxed moustache curling up at its ends
            float ax = std::abs(dx), my = dy - 4 + 0.09f * ax * ax;
            if (ax > 0.6f && ax < 6.5f && std::abs(my) < 1.0f - ax * 0.08f)
                c = Rgb{60, 30, 50};
        }
        float sm = std::hypot(dx, (dy - 3) * 1.6f);
        if (sm > 4.0f && sm < 5.2f && dy > 5.4f)
            c = Rgb{150, 40, 70};
        return 1.0f;
    });
}

// The top hat, tipped back a little, with a crimson band and gold buckle.
void paintHat(Layers &L, const Pose &p)
{
    L.paint([&](float x, float y, Rgb &c) {
        const float a = -0.24f, ox = p.cx + 1, oy = p.hatY;   // tipped at a jaunty angle
        float tx = (x - ox) * std::cos(a) - (y - oy) * std::sin(a);
        float ty = (x - ox) * std::sin(a) + (y - oy) * std::cos(a);
        bool brim = std::pow(tx / 18, 2.0f) + std::pow(ty / 3.4f, 2.0f) < 1;
        bool crown = ty > -28 && ty < -0.5f && std::abs(tx) < 11 + (-ty) * 0.05f;
        if (!brim && !crown)
            return 0.0f;
        float sheen = std::exp(-std::pow((tx + 5) / 2.8f, 2.0f));
        c = mix(Rgb{46, 34, 76}, Rgb{130, 110, 180}, sheen * 0.8f);
        if (crown && ty > -8 && ty < -3) {
            c = Rgb{190, 44, 92};
            if (std::abs(tx - 4) < 2)
                c = Rgb{250, 214, 100};
        }
        if (brim && !crown)
            c = mix(Rgb{70, 56, 110}, Rgb{38, 28, 64}, clamp01((ty + 3.4f) / 6.8f));
        return 1.0f;
    });
}

// An arm from shoulder through elbow to a white glove: the sleeve belles
// out towards a gold cuff, and the wrist shows thin beyond it.
void paintArm(Layers &L, float sx, float sy, float ex, float ey, float hx, float hy)
{
    L.paint([&](float x, float y, Rgb &c) {
        if (std::hypot(x - hx, y - hy) < 5) {
            c = mix(Rgb{250, 246, 236}, Rgb{190, 180, 210}, clamp01((x - hx + y - hy + 5) / 10));
            return 1.0f;
        }
        float t2;
        float d1 = segDist(x, y, sx, sy, ex, ey);
        float d2 = segDist(x, y, ex, ey, hx, hy, &t2);
        float w2 = t2 < 0.78f ? 4 + 4.5f * std::pow(t2 / 0.78f, 2.0f) : 2.2f;
        bool upper = d1 < 4.5f, fore = d2 < w2;
        if (!upper && !fore)
            return 0.0f;
        float across = fore && d2 < d1 ? d2 / w2 : d1 / 4.5f;
        c = mix(Rgb{140, 90, 206}, Rgb{66, 38, 116}, clamp01(across * 0.8f + (fore ? t2 * 0.2f : 0.1f)));
        if (fore && t2 > 0.7f && t2 < 0.78f)
            c = Rgb{240, 196, 90};   // the cuff
        else if (fore && t2 >= 0.78f && !upper)
            c = Rgb{236, 226, 240};  // shirt at the wrist
        return 1.0f;
    });
}

// The veil: a translucent ribbon of cloth from the raised hand, down
// across the cloak and out to the left, widening as it falls.
void paintVeil(Layers &L, const Pose &p)
{
    const int N = 64;
    float px[N], py[N];
    const float bx[4] = {p.handX, 150, 84, 20}, by[4] = {p.handY, 84, 170, 126};
    for (int i = 0; i < N; ++i) {
        float t = float(i) / (N - 1), s = 1 - t;
        px[i] = s * s * s * bx[0] + 3 * s * s * t * bx[1] + 3 * s * t * t * bx[2] + t * t * t * bx[3];
        py[i] = s * s * s * by[0] + 3 * s * s * t * by[1] + 3 * s * t * t * by[2] + t * t * t * by[3];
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
        // Widening as it falls, then rounding off at its free end.
        float end = std::sqrt(clamp01((1 - bestT) * 9));
        float width = (2 + 15 * bestT + 2 * std::sin(bestT * 22)) * end;
        if (best > width || (bestT > 0.99f && best > 1))
            return 0.0f;
        float fold = 0.5f + 0.5f * std::sin(best * 0.8f + bestT * 16);
        c = mix(Rgb{200, 150, 230}, Rgb{255, 214, 244}, fold);
        if (best > width - 1.4f)
            c = Rgb{255, 226, 150};   // the hem catches the light
        return bestT < 0.03f ? 1.0f : 0.62f;
    });
}

void paintStar(Layers &L, const Pose &p)
{
    L.paint([&](float x, float y, Rgb &c) {
        float dx = x - p.starX, dy = y - p.starY;
        float ang = std::atan2(dy, dx) + PI_F / 2;
        float r = std::hypot(dx, dy);
        float spike = 3.4f + 4.4f * std::pow(std::abs(std::cos(ang * 2.5f)), 4.0f);
        if (r > spike)
            return 0.0f;
        c = mix(Rgb{255, 250, 200}, Rgb{255, 190, 50}, r / spike);
        return 1.0f;
    });
}

// Little crosses of light around the veil and the star.
void twinkles(Canvas &fig)
{
    const float sparks[][2] = {{134, 30}, {136, 60}, {8, 108}, {32, 84}, {62, 90}, {10, 156}};
    for (const auto &s : sparks)
        for (int k = -2; k <= 2; ++k) {
            Rgb col = k == 0 ? Rgb{255, 250, 210} : Rgb{255, 210, 110};
            fig.set(int(s[0]) + k, int(s[1]), col);
            fig.set(int(s[0]), int(s[1]) + k, col);
        }
}

// The stage front under its gold edge: wine-red panels, lit from below by
// the footlights. x and y in the figure's picture.
Rgb apronColour(float x, float y)
{
    float t = clamp01((y - STAGE_FRONT) / (FOOTLIGHTS_Y - STAGE_FRONT));
    Rgb c = mix(Rgb{150, 40, 66}, Rgb{96, 24, 48}, std::sqrt(t));
    c = mix(c, Rgb{200, 90, 80}, smooth(0.75f, 1.0f, t) * 0.5f);   // the footlights' glow
    float panel = std::abs(std::fmod(x + 1000 - FIG_W / 2.0f, 36.0f) - 18);
    if (panel > 17)
        c = scale(c, 0.75f);   // a seam between panels
    return c;
}

// The stage: boards running back towards the band, lit from the front by
// footlights set below a wine-red apron under a gold edge.
void stage(Canvas &fig)
{
    Layers L(FIG_W, FIG_H, 3);
    L.paint([&](float x, float y, Rgb &c) {
        if (y < STAGE_BACK || y >= STAGE_BOTTOM)
            return 0.0f;
        float depth = clamp01((y - STAGE_BACK) / (STAGE_FRONT - STAGE_BACK));   // 0 back, 1 front
        float inset = y < STAGE_FRONT ? 10 * (1 - depth) : 0;
        if (x < STAGE_SIDE + inset || x > FIG_W - STAGE_SIDE - inset)
            return 0.0f;
        if (y < STAGE_FRONT) {
            float u = (x - FIG_W / 2.0f) / (0.6f + 0.4f * depth);   // boards converge towards the back
            float seam = std::abs(std::fmod(u + 1000, 14.0f) - 7);
            c = mix(Rgb{96, 60, 44}, Rgb{206, 146, 92}, depth * 0.8f + 0.1f * noise(u / 5, y, 401));
            if (seam > 6.2f)
                c = scale(c, 0.7f);
        } else if (y < STAGE_FRONT + 2.5f) {
            c = y < STAGE_FRONT + 1 ? Rgb{255, 228, 140} : Rgb{220, 160, 70};   // gold edge
        } else {
            c = apronColour(x, y);   // the logo's picture carries it on below the figure
        }
        return 1.0f;
    });
    Canvas boards = L.resolve();
    fig.blit(boards, 0, 0);
    // The footlights throw a warm glow back over the boards.
    for (float lx = FIG_W / 2.0f - 36 * 4; lx <= FIG_W / 2.0f + 36 * 4; lx += 36)
        for (int y = int(STAGE_BACK); y < int(STAGE_FRONT); ++y)
            for (int x = int(lx) - 16; x <= int(lx) + 16; ++x)
                if (fig.isOn(x, y)) {
                    float k = std::exp(-std::hypot(x - lx, (y - STAGE_FRONT) * 2.5f) / 10);
                    fig.at(x, y) = mix(fig.at(x, y), Rgb{255, 226, 160}, k * 0.5f);
                }
}

// The magician's shadow on the boards, cast back by the footlights.
void shadowOnStage(Canvas &fig, const Pose &p)
{
    for (int y = int(STAGE_BACK); y < int(STAGE_FRONT); ++y)
        for (int x = 0; x < FIG_W; ++x) {
            float d = std::hypot((x - MAGE_X - p.cx) / 34, (y - p.hemY - 2) / 5);
            if (d < 1 && fig.isOn(x, y))
                fig.at(x, y) = mix(fig.at(x, y), Rgb{50, 26, 36}, (1 - d * d) * 0.6f);
        }
}

Canvas drawMagician(const Pose &p)
{
    Layers L(MAGE_W, FIG_H, 3);
    paintWand(L, p);
    paintCape(L, p);
    paintShoes(L, p);
    paintCloak(L, p);
    paintCollar(L, p);
    paintHead(L, p);
    paintHat(L, p);
    paintArm(L, p.cx + 14, p.shoulderY + 4, p.cx + 30, p.shoulderY - 14, p.handX - 1, p.handY + 6);
    paintArm(L, p.cx - 14, p.shoulderY + 4, p.cx - 28, p.shoulderY + 26, p.wandHandX, p.wandHandY);
    paintVeil(L, p);
    paintStar(L, p);
    Canvas mage = L.resolve();
    fillPinholes(mage);
    outline(mage, Rgb{46, 24, 60}, false);
    fillEnclosed(mage, Rgb{60, 30, 80});   // pockets walled in by cloth and outline lie in shade
    twinkles(mage);
    return mage;
}

// The spotlight's pool: an ellipse of light on the boards round his feet.
void poolOnStage(Canvas &fig, const Pose &p)
{
    const float cx = MAGE_X + axisAt(p, p.hemY), cy = p.hemY + 4;
    for (int y = int(STAGE_BACK); y < int(STAGE_FRONT); ++y)
        for (int x = 0; x < FIG_W; ++x) {
            float d = std::hypot((x + 0.5f - cx) / 50, (y + 0.5f - cy) / 7);
            if (d < 1 && fig.isOn(x, y))
                fig.at(x, y) = mix(fig.at(x, y), Rgb{255, 236, 190}, d < 0.6f ? 0.6f : 0.35f);
        }
}

// Where the cone meets him: an ellipse of light over his side towards the
// lamp, in two steps; his dark outline stays dark.
void spotOnMagician(Canvas &mage)
{
    const float cx = SPOT_X + (SPOT_AIM_X - SPOT_X) * 0.6f - FIG_X - MAGE_X,
                cy = SPOT_Y + (SPOT_AIM_Y - SPOT_Y) * 0.6f - TITLE_FIGURE_Y;
    for (int y = 0; y < mage.h; ++y)
        for (int x = 0; x < mage.w; ++x) {
            float d = std::hypot((x + 0.5f - cx) / 20, (y + 0.5f - cy) / 26);
            if (d < 1 && mage.isOn(x, y) && mage.at(x, y).r + mage.at(x, y).g + mage.at(x, y).b > 150)
                mage.at(x, y) = mix(mage.at(x, y), Rgb{255, 230, 180}, d < 0.55f ? 0.3f : 0.16f);
        }
}

} // namespace

Canvas drawFigure()
{
    const Pose p;
    Canvas fig(FIG_W, FIG_H);
    stage(fig);
    poolOnStage(fig, p);
    shadowOnStage(fig, p);
    Canvas mage = drawMagician(p);
    spotOnMagician(mage);
    fig.blit(mage, MAGE_X, 0);
    fillEnclosed(fig, Rgb{60, 30, 80});   // pockets between the hem and the boards lie in shade
    return fig;
}

// ---------------------------------------------------------------------------
// The logo: UNVEIL in bevelled gold capitals, a lilac veil draped over the
// start of the word and sliding off towards its end, set in the theatre
// that frames the title. The picture is the whole screen, drawn from (0, 0)
// before the figure: black, its key, leaves the band and the figure's place
// to them, and the word keeps a margin clear of the screen's edges.

namespace {

constexpr int LOGO_W = 220, LOGO_H = 78;
constexpr float LOGO_MARGIN = 8;
// The artwork's origin inside the picture; the veil's top-left lies at the margin.
constexpr float LOGO_OX = LOGO_MARGIN - 2, LOGO_OY = LOGO_MARGIN - 3;
constexpr float STROKE = 6, LETTER_TOP = LOGO_OY + 20, LETTER_BOTTOM = LOGO_OY + 68;

struct Seg {
    float ax, ay, bx, by;
};

// Centre lines of the letters' strokes.
std::vector<Seg> logoStrokes()
{
    std::vector<Seg> segs;
    const float r = STROKE, top = LETTER_TOP;
    auto letter = [&](float x0, std::initializer_list<float> pts, bool joined) {
        std::vector<float> p(pts);
        for (size_t i = 0; i + 3 < p.size(); i += joined ? 2 : 4)
            segs.push_back({x0 + p[i], top + p[i + 1], x0 + p[i + 2], top + p[i + 3]});
    };
    const float h = LETTER_BOTTOM - LETTER_TOP - r;   // lowest centre line
    const float gap = 7;
    float x = LOGO_OX + 4;
    letter(x, {r, r, r, h - 10}, true);                                        // U: two stems
    letter(x, {32 - r, r, 32 - r, h - 10}, true);
    for (int i = 0; i < 10; ++i) {                                             // and a round bottom
        float a0 = PI_F * i / 10, a1 = PI_F * (i + 1) / 10, R = 16 - r;
        letter(x, {16 - R * std::cos(a0), h - 10 + 10 * std::sin(a0),
                   16 - R * std::cos(a1), h - 10 + 10 * std::sin(a1)}, true);
    }
    x += 32 + gap;
    letter(x, {r, h, r, r, 32 - r, h, 32 - r, r}, true);                       // N
    x += 32 + gap;
    letter(x, {r, r, 17, h, 34 - r, r}, true);                                 // V
    x += 34 + gap;
    letter(x, {28 - r, r, r, r, r, h, 28 - r, h}, true);                       // E
    letter(x, {r, (r + h) / 2, 28 - r - 3, (r + h) / 2}, false);
    x += 28 + gap;
    letter(x, {r, r, r, h}, true);                                             // I
    x += 2 * r + gap;
    letter(x, {r, r, r, h, 30 - r, h}, true);                                  // L
    return segs;
}

// Distance to the nearest stroke and the outward normal there.
float nearestStroke(const std::vector<Seg> &segs, float px, float py, float &nx, float &ny)
{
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
}

// Drop shadow, then the dark rim, then the bevelled gold letters.
void paintLetters(Layers &L, const std::vector<Seg> &segs)
{
    const float r = STROKE;
    L.paint([&](float px, float py, Rgb &c) {
        float nx, ny;
        if (nearestStroke(segs, px - 3, py - 3, nx, ny) > r + 1.5f)
            return 0.0f;
        c = Rgb{30, 14, 46};
        return 1.0f;
    });
    L.paint([&](float px, float py, Rgb &c) {
        float nx, ny;
        float d = nearestStroke(segs, px, py, nx, ny);
        if (d > r + 1.6f)
            return 0.0f;
        if (d > r) {
            c = Rgb{60, 20, 72};
            return 1.0f;
        }
        float t = clamp01((py - LETTER_TOP) / (LETTER_BOTTOM - LETTER_TOP));
        c = ramp(Rgb{255, 244, 168}, Rgb{255, 186, 60}, Rgb{226, 84, 54}, t);
        float sheen = std::exp(-std::pow(((px - LOGO_OX) * 0.35f + (py - LOGO_OY) - 44) / 5, 2.0f));
        c = mix(c, Rgb{255, 250, 220}, sheen * 0.45f);
        float edge = r - d;
        if (edge < 2.6f) {   // bevel: outward normal against a top-left light
            float lit = -(nx * 0.6f + ny * 0.8f);
            c = lit > 0 ? mix(c, Rgb{255, 252, 230}, lit * 0.8f) : mix(c, Rgb{150, 40, 50}, -lit * 0.7f);
        }
        return 1.0f;
    });
}

// The veil: scalloped lower edge, folds, gold fringe; gathered at its left
// end, thinning out and lifting away over the last letters.
void paintLogoVeil(Layers &L)
{
    L.paint([&](float px, float py, Rgb &c) {
        float vx = px - LOGO_OX, vy = py - LOGO_OY;
        float lift = std::max(0.0f, vx - 110) * 0.42f;
        float upper = 6 + 2.5f * std::sin(vx / 9) + lift * 0.35f;
        float swag = std::sin(PI_F * frac(vx / 38));
        float lower = 30 + 9 * swag - lift;
        float hang = clamp01((vy - upper) / std::max(lower - upper, 1.0f));
        float left = 2 + 4 * hang;   // the gathered end slants inwards as it falls
        if (vy < upper || vy > lower + 3.5f || vx < left)
            return 0.0f;
        if (vy > lower) {   // fringe of little tassels with beads
            float m = std::fmod(vx, 6.0f);
            bool tassel = m > 2 && m < 4;
            if (!tassel && vy > lower + 0.9f)
                return 0.0f;
            c = vy > lower + 2.2f ? Rgb{255, 236, 150} : Rgb{232, 170, 70};
            return 1.0f;
        }
        // Folds fall from the gathers at the hooks, drifting irregularly.
        float drift = 3 * noise(vx / 14, vy / 20, 301);
        float fold = 0.5f + 0.5f * std::sin(vx * 0.42f + drift + (vy - upper) * 0.04f);
        c = mix(Rgb{236, 210, 255}, Rgb{132, 96, 200}, hang * 0.6f);
        c = mix(c, Rgb{96, 60, 160}, (1 - fold) * 0.45f);
        c = mix(c, Rgb{255, 240, 255}, 0.35f * clamp01(1 - (vy - upper) / 3));
        if (vy > lower - 1.3f || vx < left + 1.3f)
            c = Rgb{250, 206, 100};   // gold hem
        return vy > lower - 1.3f || !L.sampleOn(px, py) ? 1.0f : 0.45f;   // letters show through
    });
}


// The theatre around the title: a crimson pelmet of swags with gold fringe
// across the top and two pleated tails hanging at its ends; below the
// scroller, the stage front carries on down to a gold lip and the trough of
// footlights. The backdrop band's rows stay clear.

constexpr int SWAG = 40;                          // width of one swag of the pelmet
constexpr float PELMET_BASE = 11, PELMET_SAG = 7;

float swagBottom(float x)
{
    return PELMET_BASE + PELMET_SAG * std::sin(PI_F * frac(x / SWAG));
}

void paintPelmet(Layers &L)
{
    const float tailW = 9, tailEnd = 62;   // the tails at either end
    L.paint([&](float x, float y, Rgb &c) {
        float edge = std::min(x, SCREEN_W - x);   // distance from the nearer side
        bool tail = edge < tailW && y < tailEnd - (edge / tailW) * 18;
        float bottom = swagBottom(x);
        if (!tail && y > bottom + 3.5f)
            return 0.0f;
        if (tail) {
            float pleat = 0.5f + 0.5f * std::cos(edge * 1.4f);
            c = mix(Rgb{90, 14, 40}, Rgb{200, 50, 76}, pleat);
            if (y > tailEnd - (edge / tailW) * 18 - 2.5f)
                c = Rgb{250, 206, 100};   // fringe along the cut
            return 1.0f;
        }
        if (y > bottom) {   // gold fringe: tassels on a braid
            float m = std::fmod(x, 4.0f);
            if (y > bottom + 1.2f && m > 2)
                return 0.0f;
            c = y > bottom + 2.4f ? Rgb{255, 236, 150} : Rgb{222, 160, 64};
            return 1.0f;
        }
        // Velvet gathered into the swag: folds follow its curve, lit from above.
        float depth = (bottom - y) / bottom;   // 0 at the hem, 1 at the top
        float fold = 0.5f + 0.5f * std::sin((bottom - y) * 0.9f);
        c = mix(Rgb{110, 16, 46}, Rgb{214, 58, 84}, fold * (0.5f + 0.5f * depth));
        if (y < 2.5f)
            c = y < 1.2f ? Rgb{255, 228, 140} : Rgb{200, 140, 56};   // gold rail
        float u = frac(x / SWAG);
        if (std::min(u, 1 - u) * SWAG < 1.6f && y > 2)
            c = Rgb{250, 206, 100};   // a gold cord where two swags meet
        return 1.0f;
    });
    // A tassel hangs where each pair of swags meets.
    L.paint([&](float x, float y, Rgb &c) {
        float k = std::round(x / SWAG) * SWAG, dx = x - k, dy = y - (PELMET_BASE + 2);
        if (k <= 0 || k >= SCREEN_W || dy < 0 || dy > 9 || std::abs(dx) > 1.2f + dy * 0.3f)
            return 0.0f;
        c = dy < 3 ? Rgb{255, 236, 150} : mix(Rgb{250, 206, 100}, Rgb{190, 120, 40}, std::abs(dx) / 3);
        return 1.0f;
    });
}

// A spotlight hung under the pelmet, between the word and the magician,
// throws a warm cone down onto him: brightest along its core and by the
// lamp, dimming in steps to its edges, with a few motes of dust in it. It
// passes behind him, where the figure's picture carries the light on, and
// stops at the band, whose rows are the backdrop's.
void paintSpotlight(Layers &L)
{
    const float dir = std::atan2(SPOT_AIM_Y - SPOT_Y, SPOT_AIM_X - SPOT_X), spread = 0.42f;
    const float cs = std::cos(dir), sn = std::sin(dir);
    L.paint([&](float x, float y, Rgb &c) {
        const float dx = x - SPOT_X, dy = y - SPOT_Y;
        const float along = dx * cs + dy * sn, side = -dx * sn + dy * cs;   // in the lamp's own frame
        if (along > -8 && along < 1.5f && std::abs(side) < 3.2f + along * 0.2f) {   // the can, tipped at him
            c = along > 0.2f ? Rgb{255, 246, 210} : (std::abs(side) > 2.2f + along * 0.2f || along < -6.8f ? Rgb{220, 160, 70} : Rgb{84, 52, 40});
            return 1.0f;
        }
        if (std::abs(dx + 2) < 0.7f && dy < -2 && dy > -9) {   // its hanger from the pelmet's rail
            c = Rgb{150, 96, 40};
            return 1.0f;
        }
        const float a = std::abs(std::remainder(std::atan2(dy, dx) - dir, 2 * PI_F)) / spread;
        if (along < 2 || a >= 1 || y >= TITLE_BAND_Y - 1)
            return 0.0f;
        const float light = std::pow(1 - a, 1.6f) * (1.15f - along / 110) * smooth(TITLE_BAND_Y, TITLE_BAND_Y - 6, y);
        static const Rgb steps[] = {{44, 28, 30}, {72, 44, 38}, {112, 72, 50}, {160, 108, 66}, {214, 160, 96}};
        static const float edges[] = {0.08f, 0.2f, 0.36f, 0.55f, 0.78f};
        int k = -1;
        while (k < 4 && light > edges[k + 1])
            ++k;
        if (k < 0)
            return 0.0f;
        c = steps[k];
        if (k >= 1 && hash2(int(x), int(y), 337) % 97 == 0)
            c = Rgb{255, 236, 180};   // a mote of dust catching the light
        return 1.0f;
    });
}

// The stage front below the scroller: the figure's apron carries on, then a
// gold lip and the trough of footlights under their brass hoods.
void paintFootlights(Layers &L)
{
    const float figX = FIG_X, lip = FOOTLIGHTS_Y;
    L.paint([&](float x, float y, Rgb &c) {
        float fx = x - figX;   // in the figure's picture
        if (y < TITLE_SCROLLER_Y || fx < STAGE_SIDE || fx > FIG_W - STAGE_SIDE)
            return 0.0f;
        if (y < lip) {
            c = apronColour(fx, y);
        } else if (y < lip + 3) {
            c = y < lip + 1 ? Rgb{255, 228, 140} : Rgb{220, 160, 70};   // the stage's lip
        } else {
            float v = (y - lip - 3) / (SCREEN_H - lip - 3);
            c = mix(Rgb{70, 22, 44}, Rgb{40, 14, 30}, v);
            if (y > SCREEN_H - 4)
                c = y < SCREEN_H - 3 ? Rgb{200, 140, 56} : Rgb{96, 24, 48};   // the pit's rail
        }
        return 1.0f;
    });
    // Lamps under brass hoods that shade them from the audience.
    L.paint([&](float x, float y, Rgb &c) {
        float fx = x - figX;
        float k = std::round((fx - FIG_W / 2.0f) / 36) * 36 + FIG_W / 2.0f, dx = fx - k;
        if (fx < STAGE_SIDE + 6 || fx > FIG_W - STAGE_SIDE - 6)
            return 0.0f;
        float top = lip + 5, hood = std::hypot(dx / 10, (y - top - 8) / 8);
        if (hood < 1 && y > top) {
            float lit = clamp01(1 - (dx + 4) / 14);
            c = y < top + 8 ? mix(Rgb{150, 96, 40}, Rgb{255, 220, 130}, lit) : Rgb{90, 50, 30};
            return 1.0f;
        }
        float bulb = std::hypot(dx / 5, (y - top) / 3);
        if (bulb < 1 && y < top + 1) {
            c = mix(Rgb{255, 252, 230}, Rgb{255, 216, 130}, bulb);
            return 1.0f;
        }
        return 0.0f;
    });
}

} // namespace

Canvas drawLogo()
{
    Layers word(LOGO_W, LOGO_H, 3);
    paintLetters(word, logoStrokes());
    paintLogoVeil(word);
    Canvas wordPicture = word.resolve();
    fillEnclosed(wordPicture, Rgb{44, 22, 66});   // pockets under the veil lie in its shade

    Layers theatre(SCREEN_W, SCREEN_H, 3);
    paintSpotlight(theatre);
    paintPelmet(theatre);
    paintFootlights(theatre);
    Canvas logo = theatre.resolve();
    fillPinholes(logo);   // between the fringe's tassels
    for (float lx = TITLE_FIGURE_RIGHT - FIG_W / 2.0f - 36 * 4; lx <= TITLE_FIGURE_RIGHT - FIG_W / 2.0f + 36 * 4; lx += 36)
        glowBlend(logo, lx, FOOTLIGHTS_Y + 4, 14, Rgb{120, 70, 30}, 0.8f);   // light spilling up the lip
    logo.blit(wordPicture, 0, 0);
    fillEnclosed(logo, Rgb{44, 22, 66});   // pockets between the veil and the pelmet
    // The figure is drawn after the logo: wherever it stands, nothing of
    // the logo is drawn for it to hide.
    Canvas fig = drawFigure();
    const int figX = TITLE_FIGURE_RIGHT - fig.w;
    for (int y = 0; y < fig.h; ++y)
        for (int x = 0; x < fig.w; ++x)
            if (fig.isOn(x, y))
                logo.on[size_t(y) * logo.w + figX + x] = 0;
    return logo;
}

namespace {

// The boss's few colours: each ramp cools into violet in its shadows and
// warms in its lights, as the scenes' ramps do. Its iris is the
// henchman's green, the henchman's eye its flesh.
Palette bossPalette()
{
    Palette p;
    addRamp(p, {{58, 16, 78}, {122, 28, 112}, {196, 58, 150}, {242, 120, 168}, {255, 206, 206}}, 5);   // flesh
    addRamp(p, {{44, 32, 104}, {92, 70, 168}, {156, 146, 224}, {224, 228, 255}}, 4);                   // blades
    addRamp(p, {{70, 30, 110}, {132, 70, 186}, {196, 140, 236}}, 3);                                    // spikes
    addRamp(p, {{255, 246, 226}, {214, 186, 204}, {150, 110, 160}}, 3);                                 // the eye's white
    addRamp(p, {{230, 255, 140}, {140, 226, 48}, {70, 140, 30}, {40, 70, 24}}, 4);                      // iris
    p.push_back({255, 110, 190});   // hot blade tips
    p.push_back({24, 10, 30});      // the pupil
    return p;
}

} // namespace

Canvas drawBoss()
{
    // A spiked eye-orb: six curved blades turning one sixth of a turn over
    // the 16 frames, eight small spikes turning the other way an eighth of a
    // turn, a pulse of period 16, so frame 15 runs on into frame 0. It spans
    // about 80 pixels of its 128-pixel frame: the frame's room is the
    // animation's, not the body's.
    const int FW = BOSS_FRAME_W, FH = BOSS_FRAME_H, COLS = BOSS_COLUMNS, FRAMES = BOSS_FRAMES;
    const float BLADE_R = 40;   // the blades' reach from the centre
    const Palette palette = bossPalette();
    Canvas sheet(FW * COLS, FH * FRAMES / COLS);
    for (int f = 0; f < FRAMES; ++f) {
        const float phase = 2 * PI_F * f / FRAMES;
        const float pulse = 0.5f + 0.5f * std::sin(phase);
        const float spin = (2 * PI_F / 6) * f / FRAMES;
        const float back = -(2 * PI_F / 8) * f / FRAMES;
        const float cx = FW / 2.0f, cy = FH / 2.0f;
        const float R = 20 + 1.0f * pulse;
        Layers L(FW, FH, 3);

        // Counter-rotating spikes behind everything.
        L.paint([&](float x, float y, Rgb &c) {
            float dx = x - cx, dy = y - cy, rr = std::hypot(dx, dy);
            float a = std::atan2(dy, dx) - back;
            float k = a / (2 * PI_F / 8);
            float off = (k - std::round(k)) * (2 * PI_F / 8) * rr;   // arc distance from the spike's axis
            float len = 33 + 2 * pulse;
            if (rr > len || rr < R - 2 || std::abs(off) > 4.0f * (1 - (rr - R) / (len - R)))
                return 0.0f;
            c = mix(Rgb{196, 140, 236}, Rgb{70, 30, 110}, clamp01((rr - R) / (len - R)));
            if (off > 0)
                c = scale(c, 0.7f);
            return 1.0f;
        });
        // Curved blades.
        L.paint([&](float x, float y, Rgb &c) {
            float dx = x - cx, dy = y - cy, rr = std::hypot(dx, dy);
            if (rr < R - 3 || rr > BLADE_R)
                return 0.0f;
            float u = (rr - (R - 3)) / (BLADE_R - (R - 3));
            float a = std::atan2(dy, dx) - spin - 0.6f * u * u;
            float k = a / (2 * PI_F / 6);
            float off = (k - std::round(k)) * (2 * PI_F / 6) * rr;
            float width = 7.0f * std::pow(1 - u, 0.8f) + 1.4f;
            if (off < -width * 0.35f || off > width)
                return 0.0f;
            // Steel-violet, bright along the cutting edge, hot at the tip.
            float across = (off + width * 0.35f) / (width * 1.35f);
            c = mix(Rgb{224, 228, 255}, Rgb{44, 32, 104}, across);
            c = mix(c, Rgb{255, 110, 190}, smooth(0.6f, 1.0f, u) * (0.4f + 0.6f * pulse));
            return 1.0f;
        });
        // The orb: shaded, veined, its rim glowing with the pulse.
        const float lookX = 2.2f * std::cos(phase), lookY = 1.5f * std::sin(phase);
        L.paint([&](float x, float y, Rgb &c) {
            float dx = (x - cx) / R, dy = (y - cy) / R, d = std::hypot(dx, dy);
            if (d >= 1)
                return 0.0f;
            float nz = std::sqrt(1 - d * d);
            float veins = std::abs(fbm(dx * 2.4f + 10, dy * 2.4f + 10, 3, 201) - 0.5f);
            float lit = sphereLight(dx, dy, nz);
            Rgb flesh = ramp(Rgb{58, 16, 78}, Rgb{196, 58, 150}, Rgb{255, 206, 206}, 0.15f + 0.62f * lit);
            flesh = mix(flesh, Rgb{58, 16, 78}, smooth(0.05f, 0.0f, veins) * 0.6f);
            flesh = mix(flesh, Rgb{242, 120, 168}, std::pow(1 - nz, 3.0f) * (0.3f + 0.5f * pulse));
            c = flesh;
            // The eye, looking round in a circle.
            float ex = x - cx - lookX, ey = y - cy - lookY, ed = std::hypot(ex, ey);
            const float white = 11, iris = 7.5f;
            if (ed < white) {
                c = ramp(Rgb{255, 246, 226}, Rgb{214, 186, 204}, Rgb{150, 110, 160}, clamp01(ed / white + (ey + ex) * 0.04f));
                if (ed > white - 1.2f)
                    c = Rgb{58, 16, 78};
            }
            float ix = ex - lookX * 0.6f, iy = ey - lookY * 0.6f, id = std::hypot(ix, iy);
            if (id < iris) {
                c = ramp(Rgb{230, 255, 140}, Rgb{140, 226, 48}, Rgb{40, 70, 24}, id / iris + iy * 0.03f);
                float slit = 1.2f + 1.6f * (1 - pulse);
                if (std::pow(ix / slit, 2.0f) + std::pow(iy / 6.0f, 2.0f) < 1)
                    c = Rgb{24, 10, 30};
                if (std::hypot(ix + 2.6f, iy + 3) < 1.5f)
                    c = Rgb{255, 246, 226};
            }
            return 1.0f;
        });
        Canvas frame = L.resolve();
        fillPinholes(frame);
        posterise(frame, palette);
        outline(frame, Rgb{36, 12, 52}, false);
        sheet.blit(frame, (f % COLS) * FW, (f / COLS) * FH);
    }
    return sheet;
}

} // namespace pic
