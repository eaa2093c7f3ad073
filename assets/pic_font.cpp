// The two fonts: the 16x16 bitmap font strip and the menu labels, both built
// from one set of 5x7 glyph designs.
#include "pic_font.h"

#include <cstdlib>
#include <cstring>

namespace pic {

namespace {

constexpr int DESIGN_ROWS = 7;

struct Glyph {
    char ch;
    const char *rows[DESIGN_ROWS];
};

const Glyph GLYPHS[] = {
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
    {'c', {".....", ".....", ".###.", "#....", "#....", "#....", ".###."}},
    {'h', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
    {'%', {"##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##"}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'`', {".#...", "..#..", "...#.", ".....", ".....", ".....", "....."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {',', {".....", ".....", ".....", ".....", ".##..", ".##..", "..#.."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {'0', {".###.", "#..##", "#..##", "#.#.#", "##..#", "##..#", ".###."}},
    {'1', {"..#..", ".##..", "#.#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"...#.", "..#..", ".#...", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {';', {".....", ".##..", ".##..", ".....", ".##..", "..#..", ".#..."}},
    {'<', {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."}},
    {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
    {'>', {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'@', {".###.", "#...#", "#.###", "#.#.#", "#.###", "#....", ".####"}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"###..", "#..#.", "#..#.", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"####.", "#....", "#....", "###..", "#....", "#....", "#...."}},
    {'G', {".####", "#....", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},   // full serifs: no gaps beside it
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"##.##", "#.#.#", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "##..#", "#.#.#", "#..##", "#..##", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#.#.#", "#..#.", "#..##", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#..##"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#..", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
};

// Bitmap of a glyph, 1 = ink.
struct Bits {
    int w, h;
    std::vector<uint8_t> v;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && v[size_t(y) * w + x]; }
};

// The ink of a design's rows, as wide as they are.
Bits fromRows(const char *const rows[DESIGN_ROWS])
{
    const int w = int(std::strlen(rows[0]));
    Bits b{w, DESIGN_ROWS, std::vector<uint8_t>(size_t(w) * DESIGN_ROWS, 0)};
    for (int y = 0; y < DESIGN_ROWS; ++y)
        for (int x = 0; x < w; ++x)
            b.v[size_t(y) * w + x] = rows[y][x] == '#';
    return b;
}

Bits fromGlyph(char ch)
{
    const char *const *rows = GLYPHS[0].rows;   // unknown characters stay blank
    for (const Glyph &g : GLYPHS)
        if (g.ch == ch)
            rows = g.rows;
    return fromRows(rows);
}

// EPX / Scale2x: doubles the glyph and rounds its diagonals and corners.
Bits scale2x(const Bits &s)
{
    Bits d{s.w * 2, s.h * 2, std::vector<uint8_t>(size_t(s.w) * s.h * 4, 0)};
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            bool p = s.at(x, y), a = s.at(x, y - 1), b = s.at(x + 1, y);
            bool c = s.at(x - 1, y), e = s.at(x, y + 1);
            bool q[4] = {p, p, p, p};
            if (c == a && c != e && a != b) q[0] = a;
            if (a == b && a != c && b != e) q[1] = b;
            if (e == c && e != b && c != a) q[2] = c;
            if (b == e && b != a && e != c) q[3] = e;
            for (int i = 0; i < 4; ++i)
                d.v[size_t(y * 2 + i / 2) * d.w + x * 2 + i % 2] = q[i];
        }
    return d;
}

// Ink thickened one pixel to the right, as bold type. With `keepGaps` a
// one-pixel gap between two strokes stays open: at label size W and M would
// otherwise fill in and read as U and N, and G's bar would close into a 6.
Bits embolden(const Bits &s, bool keepGaps = false)
{
    Bits d{s.w + 1, s.h, std::vector<uint8_t>(size_t(s.w + 1) * s.h, 0)};
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x) {
            bool gap = keepGaps && s.at(x + 1, y);
            d.v[size_t(y) * d.w + x] = s.at(x, y) || (s.at(x - 1, y) && !gap);
        }
    return d;
}

// Draws the ink at (ox, oy): a vertical gradient over the ink's rows, a lit
// top edge and a darker lower-right edge, so the strokes look bevelled.
void inkGlyph(Canvas &c, const Bits &g, int ox, int oy, Rgb top, Rgb mid, Rgb bottom)
{
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            if (!g.at(x, y))
                continue;
            Rgb col = ramp(top, mid, bottom, g.h > 1 ? float(y) / (g.h - 1) : 0);
            if (!g.at(x, y - 1))
                col = mix(col, Rgb{255, 250, 225}, 0.45f);
            else if (!g.at(x, y + 1) || !g.at(x + 1, y))
                col = scale(col, 0.8f);
            c.set(ox + x, oy + y, col);
        }
}

// A dark outline around the ink and a shadow one pixel down and right.
void outlineAndShadow(Canvas &glyph, Rgb line, Rgb shadow)
{
    outline(glyph, line, true);
    Canvas under(glyph.w, glyph.h);
    for (int y = 0; y < glyph.h; ++y)
        for (int x = 0; x < glyph.w; ++x)
            if (glyph.isOn(x - 1, y - 1))
                under.set(x, y, shadow);
    under.blit(glyph, 0, 0);
    glyph = under;
}

} // namespace

// One row shorter: the lower copy of the design's second row dropped, where
// strokes run upright, so bars and bowls keep their thickness.
Bits shorter(const Bits &s)
{
    const int drop = 3;
    Bits d{s.w, s.h - 1, std::vector<uint8_t>(size_t(s.w) * (s.h - 1), 0)};
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x)
            d.v[size_t(y) * d.w + x] = s.at(x, y < drop ? y : y + 1);
    return d;
}

Canvas drawFont()
{
    const int n = FONT_GLYPHS;
    Canvas strip(GLYPH_SIZE * n, GLYPH_SIZE);
    for (int i = 0; i < n; ++i) {
        Bits ink = shorter(embolden(scale2x(fromGlyph(fontMap[i]))));   // 11x13
        Canvas g(GLYPH_SIZE, GLYPH_SIZE);
        inkGlyph(g, ink, 2, 1, Rgb{255, 246, 170}, Rgb{255, 196, 64}, Rgb{232, 96, 28});
        outlineAndShadow(g, Rgb{70, 22, 40}, Rgb{36, 14, 44});
        // A second dark row under everything, so captions hold over pale skies.
        for (int y = GLYPH_SIZE - 2; y >= 0; --y)
            for (int x = 0; x < GLYPH_SIZE; ++x)
                if (g.isOn(x, y) && !g.isOn(x, y + 1))
                    g.set(x, y + 1, Rgb{36, 14, 44});
        strip.blit(g, GLYPH_SIZE * i, 0);
    }
    return strip;
}

namespace {

// Seven rows leave no room for W's middle stroke between two bold stems, so
// the labels draw it a little wider, as bold type of its own.
const Glyph LABEL_WIDE[] = {
    {'W', {"##....##", "##....##", "##....##", "##.##.##", "##.##.##", "########", ".##..##."}},
};

// The font's G has a long bar to tell it from C; at label size the bar
// would wall in G's counter, so the labels keep a short one.
const Glyph LABEL_OWN[] = {
    {'G', {".####", "#....", "#....", "#..##", "#...#", "#...#", ".###."}},
};

Bits labelGlyph(char ch)
{
    for (const Glyph &g : LABEL_WIDE)
        if (g.ch == ch)
            return fromRows(g.rows);
    for (const Glyph &g : LABEL_OWN)
        if (g.ch == ch)
            return embolden(fromRows(g.rows), true);
    return embolden(fromGlyph(ch), true);
}

// One row taller, for the menu's items: the row above the middle doubled,
// so bars and bowls keep their places.
Bits taller(const Bits &s)
{
    Bits d{s.w, s.h + 1, std::vector<uint8_t>(size_t(s.w) * (s.h + 1), 0)};
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x)
            d.v[size_t(y) * d.w + x] = s.at(x, y <= 2 ? y : y - 1);
    return d;
}

} // namespace

Canvas drawLabels()
{
    // The first and last labels are the menu's items: tall bold gold on a
    // dark plate, so the game's jitter of the selected one reads over the
    // moving tiles. The middle one is a hint, not an item: plain cool
    // lettering on no plate, set in from the items' edge between two dim
    // marks, so it does not read as a choice.
    struct Label {
        const char *text;
        bool hint;
    };
    const Label labels[NUM_LABELS] = {{"START GAME", false}, {"CTRL+ARROWS DRAW", true}, {"QUIT", false}};
    Canvas out(LABEL_W, LABEL_PITCH * (NUM_LABELS - 1) + LABEL_H);
    for (int i = 0; i < NUM_LABELS; ++i) {
        Canvas row(LABEL_W, LABEL_H);
        int x = labels[i].hint ? 14 : 5;
        for (const char *p = labels[i].text; *p; ++p) {
            if (labels[i].hint) {
                Bits ink = fromGlyph(*p);
                inkGlyph(row, ink, x, 2, Rgb{226, 236, 250}, Rgb{190, 204, 236}, Rgb{150, 164, 214});
                x += ink.w + 1;
            } else {
                Bits ink = taller(labelGlyph(*p));
                inkGlyph(row, ink, x, 1, Rgb{255, 250, 210}, Rgb{255, 214, 96}, Rgb{236, 130, 44});
                x += ink.w + 1;
            }
        }
        if (labels[i].hint) {
            outline(row, Rgb{30, 16, 52}, true);
            for (int mx : {6, x + 3})   // small dim diamonds either side
                for (int k = -2; k <= 2; ++k)
                    for (int j = -(2 - std::abs(k)); j <= 2 - std::abs(k); ++j)
                        row.set(mx + j, 5 + k, std::abs(j) + std::abs(k) == 2 ? Rgb{30, 16, 52} : Rgb{84, 88, 124});
        } else {
            outlineAndShadow(row, Rgb{44, 18, 64}, Rgb{22, 12, 40});
            // The plate: rounded ends, a faint lit top edge, the letters over it.
            const int x0 = 1, x1 = x + 3;
            Canvas plate(LABEL_W, LABEL_H);
            for (int y = 0; y < LABEL_H; ++y)
                for (int px = x0; px <= x1; ++px) {
                    bool corner = (y == 0 || y == LABEL_H - 1) && (px == x0 || px == x1);
                    if (corner)
                        continue;
                    Rgb col = y == 0 ? Rgb{120, 60, 110} : (y == LABEL_H - 1 ? Rgb{20, 10, 30} : Rgb{40, 20, 56});
                    if (px == x0 || px == x1)
                        col = Rgb{112, 72, 46};   // brass ends, dim beside the letters
                    plate.set(px, y, col);
                }
            plate.blit(row, 0, 0);
            row = plate;
        }
        out.blit(row, 0, LABEL_PITCH * i);
    }
    return out;
}

} // namespace pic
