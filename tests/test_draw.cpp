// The drawing primitives on small surfaces of the test's own: a font strip
// whose glyph cells each hold one flat colour of their own, a tile whose
// every pixel differs, and a blank 320 x 240 target.
#include "harness.h"

#include "render.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr Uint16 BACKGROUND = 0x0000;
constexpr Uint16 RED_KEY = 0xF800;  // pure red in the 5-6-5 layout
constexpr int GLYPHS = 59;

// Glyph g is painted in a colour of its own, except its bottom-right pixel,
// which holds the key colour and so must never reach the target.
Uint16 glyphColour(int g) { return Uint16(0x0100 + g); }

SDL_Surface *makeSurface(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0, 0, 0, 0);
}

void fillRect(SDL_Surface *s, int x, int y, int w, int h, Uint16 colour)
{
    SDL_Rect r = {Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
    SDL_FillRect(s, &r, colour);
}

SDL_Surface *makeFontStrip()
{
    SDL_Surface *font = makeSurface(16 * GLYPHS, 16);
    for (int g = 0; g < GLYPHS; g++) {
        fillRect(font, 16 * g, 0, 16, 16, glyphColour(g));
        fillRect(font, 16 * g + 15, 15, 1, 1, RED_KEY);
    }
    SDL_SetColorKey(font, SDL_SRCCOLORKEY, SDL_MapRGB(font->format, 255, 0, 0));
    return font;
}

// The glyph a character should have, written out from the map's rule: the
// character of code 32 + p sits at position p, except for six positions that
// hold a character of their own instead.
int expectedGlyph(int c)
{
    switch (c) {
    case '\'': return 2;
    case 'c': return 3;
    case 'h': return 4;
    case 'l': return 6;
    case '`': return 7;
    case 'u': return 10;
    case '"': case '#': case '$': case '&': case '*': return -1;  // displaced
    default: return c >= 32 && c <= 'Z' ? c - 32 : -1;
    }
}

class Primitives : public ::testing::Test {
protected:
    SDL_Surface *target = nullptr;
    SDL_Surface *savedFont = nullptr;

    void SetUp() override
    {
        harness::reset();
        target = makeSurface(320, 240);
        ASSERT_NE(target, nullptr);
        SDL_FillRect(target, nullptr, BACKGROUND);
        savedFont = Surf_Font;
        Surf_Font = makeFontStrip();
    }

    void TearDown() override
    {
        SDL_FreeSurface(Surf_Font);
        Surf_Font = savedFont;
        SDL_FreeSurface(target);
    }

    Uint16 at(int x, int y) const { return harness::surfacePixel(target, x, y); }

    // The glyph whose cell was blitted whole with its top-left corner at
    // (x, y); -1 when the cell is untouched, -2 for anything else (a shifted,
    // cut or key-leaking glyph).
    int glyphAt(int x, int y) const
    {
        const Uint16 first = at(x, y);
        if (first == BACKGROUND) {
            for (int j = 0; j < 16; j++)
                for (int i = 0; i < 16; i++)
                    if (at(x + i, y + j) != BACKGROUND)
                        return -2;
            return -1;
        }
        const int g = first - glyphColour(0);
        if (g < 0 || g >= GLYPHS)
            return -2;
        for (int j = 0; j < 16; j++) {
            for (int i = 0; i < 16; i++) {
                const bool keyPixel = i == 15 && j == 15;
                if (at(x + i, y + j) != (keyPixel ? BACKGROUND : glyphColour(g)))
                    return -2;
            }
        }
        return g;
    }

    int paintedPixels() const
    {
        int n = 0;
        for (int y = 0; y < target->h; y++)
            for (int x = 0; x < target->w; x++)
                n += at(x, y) != BACKGROUND;
        return n;
    }
};

constexpr int GLYPH_PIXELS = 16 * 16 - 1;   // all but the key pixel

TEST_F(Primitives, TextStopsAtTheFirstCharacterWithoutGlyph)
{
    DrawFont(target, 10, 20, "A?b!");

    EXPECT_EQ(glyphAt(10, 20), 33);
    EXPECT_EQ(glyphAt(26, 20), 31);
    EXPECT_EQ(glyphAt(42, 20), -1) << "the b has no glyph";
    EXPECT_EQ(glyphAt(58, 20), -1) << "nothing after the b is drawn";
    EXPECT_EQ(paintedPixels(), 2 * GLYPH_PIXELS);
}

TEST_F(Primitives, EveryCharacterDrawsItsOwnGlyphOrNothing)
{
    // Among them: lower-case c is glyph 3, the apostrophe glyph 2, and the
    // double quote, #, $, & and * have none.
    int mapped = 0;
    for (int c = 1; c < 256; c++) {
        SCOPED_TRACE(testing::Message() << "character " << c);
        fillRect(target, 40, 40, 32, 16, BACKGROUND);
        const char text[] = {char(c), 'A', '\0'};
        DrawFont(target, 40, 40, text);

        const int g = expectedGlyph(c);
        EXPECT_EQ(glyphAt(40, 40), g);
        EXPECT_EQ(glyphAt(56, 40), g < 0 ? -1 : 33);
        mapped += g >= 0;
    }
    EXPECT_EQ(mapped, GLYPHS);
}

TEST_F(Primitives, CentredTextStartsHalfItsFullLengthLeftOfTheMiddle)
{
    struct Case {
        const char *text;
        int x;
        int drawn;  // glyphs up to the first character without one
    } cases[] = {
        {"AB#CD", 120, 2},  // the unmapped character still counts for the length
        {"GAME OVER", 88, 9},
        {"WELL DONE!", 80, 10},
        {"LEVEL 1", 104, 7},
        {"", 160, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SDL_FillRect(target, nullptr, BACKGROUND);
        DrawFontCentred(target, c.text);

        for (int i = 0; i < c.drawn; i++)
            EXPECT_EQ(glyphAt(c.x + 16 * i, 112), expectedGlyph(c.text[i])) << "glyph " << i;
        EXPECT_EQ(paintedPixels(), c.drawn * GLYPH_PIXELS);
    }
}

TEST_F(Primitives, CentredTextLongerThanTheScreenIsClipped)
{
    DrawFontCentred(target, "ABCDEFGHIJKLMNOPQRSTUV");  // 22 characters: from x = -16

    EXPECT_EQ(glyphAt(0, 112), expectedGlyph('B'));
    EXPECT_EQ(glyphAt(304, 112), expectedGlyph('U'));
    EXPECT_EQ(paintedPixels(), 20 * GLYPH_PIXELS);
}

TEST_F(Primitives, FailedGlyphBlitIsReportedOncePerGlyph)
{
    SDL_FreeSurface(Surf_Font);
    Surf_Font = nullptr;

    testing::internal::CaptureStderr();
    DrawFont(target, 0, 0, "AB#C");
    const std::string err = testing::internal::GetCapturedStderr();

    const std::string line = "BlitSurface error: ";
    int reports = 0;
    for (size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) {
        reports++;
        EXPECT_NE(err.find('\n', at), std::string::npos);
    }
    EXPECT_EQ(reports, 2) << err;   // A and B; the # ends the text silently
    EXPECT_EQ(err.rfind(line, 0), 0u) << err;
    EXPECT_EQ(paintedPixels(), 0);
}

// A 32 x 8 tile in which every pixel has a colour of its own.
class Tiling : public Primitives {
protected:
    static constexpr Uint16 SENTINEL = 0x0001;
    static constexpr int TW = 32, TH = 8;
    SDL_Surface *tile = nullptr;

    void SetUp() override
    {
        Primitives::SetUp();
        tile = makeSurface(TW, TH);
        ASSERT_NE(tile, nullptr);
        for (int j = 0; j < TH; j++)
            for (int i = 0; i < TW; i++)
                fillRect(tile, i, j, 1, 1, tileColour(i, j));
        SDL_FillRect(target, nullptr, SENTINEL);
    }

    void TearDown() override
    {
        SDL_FreeSurface(tile);
        Primitives::TearDown();
    }

    static Uint16 tileColour(int i, int j) { return Uint16(0x0200 + i + TW * j); }
    static int wrap(int v, int n) { return ((v % n) + n) % n; }

    static bool wholeClip(SDL_Surface *s)
    {
        SDL_Rect clip;
        SDL_GetClipRect(s, &clip);
        return clip.x == 0 && clip.y == 0 && clip.w == s->w && clip.h == s->h;
    }
};

TEST_F(Tiling, PatternFollowsTheOffsetInsideTheRectangleOnly)
{
    const int x = 10, y = 20, w = 100, h = 30;
    const int offsets[][2] = {{0, 0}, {27, 0}, {-5, 0}, {37, 3}, {-32, -8},
                              {5, -3}, {-70, 17}, {64, 9}, {31, -1}};
    for (const auto &o : offsets) {
        SCOPED_TRACE(testing::Message() << "offset " << o[0] << ", " << o[1]);
        SDL_FillRect(target, nullptr, SENTINEL);
        ASSERT_EQ(DrawTiled(target, tile, x, y, w, h, o[0], o[1]), 1);

        int wrong = 0;
        for (int py = 0; py < target->h; py++) {
            for (int px = 0; px < target->w; px++) {
                const bool inside = px >= x && px < x + w && py >= y && py < y + h;
                const Uint16 want = inside
                    ? tileColour(wrap(px - x - o[0], TW), wrap(py - y - o[1], TH))
                    : SENTINEL;
                if (at(px, py) != want && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << px << ", " << py;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Tiling, OffsetsOneTileWidthApartDrawTheSame)
{
    DrawTiled(target, tile, 0, 0, 320, 240, 27, 0);
    const auto right = harness::hashSurface(target);
    SDL_FillRect(target, nullptr, SENTINEL);
    DrawTiled(target, tile, 0, 0, 320, 240, -5, 0);
    EXPECT_EQ(harness::hashSurface(target), right);
}

TEST_F(Tiling, SetsItsOwnClipAndLeavesTheWholeSurfaceClipped)
{
    SDL_Rect small = {50, 50, 10, 10};
    SDL_SetClipRect(target, &small);

    ASSERT_EQ(DrawTiled(target, tile, 10, 20, 100, 30, 0, 0), 1);

    EXPECT_TRUE(wholeClip(target));
    // The smaller clip set before did not limit the drawing.
    EXPECT_EQ(at(10, 20), tileColour(0, 0));
    EXPECT_EQ(at(109, 49), tileColour(99 % TW, 29 % TH));
    EXPECT_EQ(at(110, 49), SENTINEL);
}

TEST_F(Tiling, EmptyRectangleDrawsNothing)
{
    const auto before = harness::hashSurface(target);
    EXPECT_EQ(DrawTiled(target, tile, 10, 20, 0, 30, 3, 3), 1);
    EXPECT_EQ(DrawTiled(target, tile, 10, 20, 30, 0, 3, 3), 1);
    EXPECT_EQ(harness::hashSurface(target), before);
    EXPECT_TRUE(wholeClip(target));
}

TEST_F(Tiling, MissingSurfaceDrawsNothingAndKeepsTheClip)
{
    SDL_Rect small = {50, 50, 10, 10};
    SDL_SetClipRect(target, &small);
    const auto before = harness::hashSurface(target);

    EXPECT_EQ(DrawTiled(target, nullptr, 0, 0, 320, 240, 0, 0), 0);
    EXPECT_EQ(DrawTiled(nullptr, tile, 0, 0, 320, 240, 0, 0), 0);
    EXPECT_EQ(Draw(target, nullptr, 0, 0), 0);
    EXPECT_EQ(Draw(nullptr, tile, 0, 0), 0);

    EXPECT_EQ(harness::hashSurface(target), before);
    SDL_Rect clip;
    SDL_GetClipRect(target, &clip);
    EXPECT_EQ(clip.x, 50);
    EXPECT_EQ(clip.w, 10);
}

// Draw, with the same 32 x 8 picture as its source.
class Drawing : public Tiling {};

TEST_F(Drawing, PutsTheWholeSourceAtItsCornerAndHonoursTheKey)
{
    SDL_SetColorKey(tile, SDL_SRCCOLORKEY, tileColour(1, 0));
    struct Case {
        int x, y;
    } cases[] = {{100, 50}, {-3, -2}, {300, 235}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        SDL_FillRect(target, nullptr, SENTINEL);
        EXPECT_EQ(Draw(target, tile, c.x, c.y), 1);
        for (int py = 0; py < target->h; py++) {
            for (int px = 0; px < target->w; px++) {
                const int i = px - c.x, j = py - c.y;
                const bool inside = i >= 0 && i < TW && j >= 0 && j < TH && !(i == 1 && j == 0);
                ASSERT_EQ(at(px, py), inside ? tileColour(i, j) : SENTINEL) << px << ", " << py;
            }
        }
    }
}

}  // namespace
