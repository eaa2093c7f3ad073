// The screens of a game with the game's own pictures: what the mask lets
// through, where sprites land, the boss animation, and the captions. The
// art may change, so every check compares the display with the loaded
// surfaces (or with surfaces of the test's own), never with stored images.
#include "harness.h"

#include "main.h"
#include "particle.h"
#include "render.h"
#include "update.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using harness::displayPixel;
using harness::surfacePixel;

// Start rectangle fed to UpdateStart: 60 x 40 at (130, 100).
constexpr int RX = 130, RY = 100, RW = 60, RH = 40;

class GameScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::startNewGame();
        ASSERT_FALSE(HasFatalFailure());
        harness::feedRand({0, 0});                        // boss speeds 0.5
        Next_Level();
        harness::feedRand({RW, RH, 30, 30});              // no shift from the centre
        UpdateStart();
        ASSERT_EQ(playerx, float(RX));
        ASSERT_EQ(playery, float(RY));
        active_particles = 0;
        ActiveHench = 0;
        lives = 3;
        dispPercent = 0;
    }

    void TearDown() override
    {
        if (HasFailure())
            harness::saveDisplay(testing::UnitTest::GetInstance()->current_test_info()->name());
        harness::close();
    }

    // Replaces a sprite with a flat w x h block of one colour, no key.
    static void replaceSprite(SDL_Surface *&sprite, int w, int h, Uint16 colour)
    {
        SDL_FreeSurface(sprite);
        sprite = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0, 0, 0, 0);
        ASSERT_NE(sprite, nullptr);
        SDL_FillRect(sprite, nullptr, colour);
    }

    static Uint16 fontKey() { return Uint16(SDL_MapRGB(Surf_Font->format, 255, 0, 0)); }

    // The glyph pixel of character c at cell pixel (i, j), or -1 where the
    // glyph is transparent.
    static int glyphPixel(char c, int i, int j)
    {
        const char *p = std::strchr(fontMap, c);
        if (!p || c == '\0')
            return -1;
        const Uint16 v = surfacePixel(Surf_Font, 16 * int(p - fontMap) + i, j);
        return v == fontKey() ? -1 : v;
    }

    // Checks the whole display: the caption's glyphs from (x, y), and
    // `under` everywhere the glyphs leave through.
    static void expectCaptionOver(const char *text, int x, int y,
                                  const std::function<Uint16(int, int)> &under)
    {
        const int len = int(std::strlen(text));
        int wrong = 0, glyphPixels = 0;
        for (int py = 0; py < SCREEN_H; py++) {
            for (int px = 0; px < SCREEN_W; px++) {
                int want = -1;
                if (py >= y && py < y + 16 && px >= x && px < x + 16 * len) {
                    want = glyphPixel(text[(px - x) / 16], (px - x) % 16, py - y);
                    glyphPixels += want >= 0;
                }
                if (want < 0)
                    want = under(px, py);
                if (displayPixel(px, py) != want && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << px << ", " << py;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(glyphPixels, 0) << "the caption has visible pixels";
    }

    // Whether the glyphs of `text` are drawn from (x, y): every visible glyph
    // pixel is on the display.
    static bool textAt(const char *text, int x, int y)
    {
        int visible = 0;
        for (int k = 0; text[k]; k++) {
            for (int j = 0; j < 16; j++) {
                for (int i = 0; i < 16; i++) {
                    const int want = glyphPixel(text[k], i, j);
                    if (want < 0)
                        continue;
                    visible++;
                    if (displayPixel(x + 16 * k + i, y + j) != want)
                        return false;
                }
            }
        }
        return visible > 0;
    }

    // What the mask lets through at (x, y): the picture, black or red.
    static Uint16 maskedPicture(int x, int y)
    {
        const Uint16 m = get_pixel16(x, y);
        if (m == colour_reveal)
            return surfacePixel(Surf_Background, x, y);
        return m == colour_track ? harness::displayColour(255, 0, 0)
                                 : harness::displayColour(0, 0, 0);
    }
};

TEST_F(GameScreen, MaskShowsThePictureOnlyWhereUncovered)
{
    struct Probe {
        int x, y;
        Uint16 *mask;   // the colour written into the mask there
    } probes[] = {
        {160, 120, &colour_reveal},     // inside the start rectangle
        {170, 110, &colour_hide},       // covered again inside it
        {250, 200, &colour_reveal},     // uncovered out in the cover
        {251, 200, &colour_hide},
        {300, 230, &colour_track},
        {RX + RW - 1, 120, nullptr},    // the rectangle's right border, as built
        {160, RY + RH - 1, nullptr},    // its bottom border
        {100, 180, nullptr},            // covered, as built
    };
    for (const Probe &p : probes)
        if (p.mask)
            put_pixel16(p.x, p.y, *p.mask);

    Render();

    for (const Probe &p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_EQ(displayPixel(p.x, p.y), maskedPicture(p.x, p.y));
    }
    EXPECT_EQ(displayPixel(RX + RW - 1, 120), harness::displayColour(255, 0, 0));
    EXPECT_EQ(displayPixel(100, 180), harness::displayColour(0, 0, 0));
    EXPECT_EQ(displayPixel(160, 120), surfacePixel(Surf_Background, 160, 120));
}

TEST_F(GameScreen, SpritesAreCentredByWholeHalfSizesThenTruncated)
{
    const Uint16 SPRITE = harness::displayColour(0, 255, 0);
    struct Case {
        bool henchman;
        int w, h;
        float x, y;
        int left, top;      // where the sprite's corner should land
    } cases[] = {
        {false, 15, 5, 100.0f, 160.0f, 93, 158},
        {false, 8, 8, 10.6f, 160.0f, 6, 156},    // 10.6 - 4 = 6.6
        {false, 8, 4, 3.5f, 160.0f, 0, 158},     // -0.5 truncates to 0, not -1
        {false, 15, 6, 5.0f, 160.0f, -2, 157},   // partly off the screen
        {false, 6, 8, 200.0f, 3.5f, 197, 0},
        {false, 6, 7, 200.0f, 230.9f, 197, 227},
        {true, 11, 11, 250.0f, 200.0f, 245, 195},
        {true, 4, 4, 3.9f, 180.0f, 1, 178},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.henchman ? "henchman " : "player ") << c.w << " x "
                                        << c.h << " at " << c.x << ", " << c.y);
        if (c.henchman) {
            replaceSprite(Surf_Henchman, c.w, c.h, SPRITE);
            henchmen[0] = Henchman{c.x, c.y, 0.0f, 0.0f};
            ActiveHench = 1;
            playerx = 300.0f;
            playery = 10.0f;
        } else {
            replaceSprite(Surf_Player, c.w, c.h, SPRITE);
            ActiveHench = 0;
            playerx = c.x;
            playery = c.y;
        }
        Render();

        int wrong = 0;
        for (int py = 40; py < SCREEN_H; py++) {        // below the texts, clear of the boss
            for (int px = 64; px < SCREEN_W; px++) {
                if (px >= RX && px < RX + RW && py >= RY && py < RY + RH)
                    continue;                           // the picture shows there
                const bool inside = px >= c.left && px < c.left + c.w && py >= c.top && py < c.top + c.h;
                if ((displayPixel(px, py) == SPRITE) != inside && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << px << ", " << py;
            }
        }
        // The strip under the boss's corner: columns 0..63 from row 63 down.
        for (int py = 63; py < SCREEN_H; py++) {
            for (int px = 0; px < 64; px++) {
                const bool inside = px >= c.left && px < c.left + c.w && py >= c.top && py < c.top + c.h;
                if ((displayPixel(px, py) == SPRITE) != inside && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << px << ", " << py;
            }
        }
        if (c.top < 40) {
            const int row = c.top + c.h / 2;
            for (int px = 64; px < SCREEN_W; px++) {
                const bool inside = px >= c.left && px < c.left + c.w;
                if ((displayPixel(px, row) == SPRITE) != inside && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << px << ", " << row;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(GameScreen, NoHenchmanIsDrawnWhenNoneIsActive)
{
    const Uint16 SPRITE = harness::displayColour(0, 255, 0);
    replaceSprite(Surf_Henchman, 11, 11, SPRITE);
    henchmen[0] = Henchman{250.0f, 200.0f, 0.0f, 0.0f};
    henchmen[1] = Henchman{260.0f, 200.0f, 0.0f, 0.0f};

    for (int active : {0, 1, 2}) {
        SCOPED_TRACE(active);
        ActiveHench = active;
        Render();
        EXPECT_EQ(displayPixel(250, 200) == SPRITE, active >= 1);
        EXPECT_EQ(displayPixel(262, 200) == SPRITE, active >= 2);
    }
}

// A boss sheet of the test's own: each 128 x 126 cell one flat colour, so
// the display tells which cell was blitted, and where.
class BossSheet : public GameScreen {
protected:
    static constexpr Uint16 SENTINEL = 0x0821;

    void SetUp() override
    {
        GameScreen::SetUp();
        SDL_FreeSurface(Surf_Boss);
        Surf_Boss = SDL_CreateRGBSurface(SDL_SWSURFACE, 512, 504, 16, 0, 0, 0, 0);
        ASSERT_NE(Surf_Boss, nullptr);
        for (int f = 0; f < 16; f++) {
            SDL_Rect cell = {Sint16((f % 4) * 128), Sint16((f / 4) * 126), 128, 126};
            SDL_FillRect(Surf_Boss, &cell, cellColour(f));
        }
    }

    static Uint16 cellColour(int f) { return Uint16(0x1000 + 0x0101 * f); }

    // Draws the boss centred at (x, y) on a blank display; the frame shown.
    static int drawnFrame(int x = 160, int y = 120)
    {
        SDL_FillRect(Surf_Display, nullptr, SENTINEL);
        DrawBoss(x, y);
        const int cx = x < 64 ? 0 : x, cy = y < 63 ? 0 : y;
        for (int f = 0; f < 16; f++)
            if (displayPixel(cx, cy) == cellColour(f))
                return f;
        return -1;
    }
};

TEST_F(BossSheet, FramesRunFromOneAfterStartUpAndAdvanceOnlyAfterFiftyMs)
{
    // Needs the animation as the program starts it: a fresh copy of the
    // program, where nothing has drawn the boss yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            harness::setClock(1000);
            std::string shown = std::to_string(drawnFrame());
            for (int i = 0; i < 17; i++) {
                const Uint32 last = harness::now();
                // Same tick, and exactly 50 ms later: no advance.
                if (drawnFrame() != drawnFrame())
                    std::_Exit(2);
                const int before = drawnFrame();
                harness::setClock(last + 50);
                if (drawnFrame() != before)
                    std::_Exit(3);
                harness::setClock(last + 51);
                shown += "," + std::to_string(drawnFrame());
            }
            std::fprintf(stderr, "frames %s\n", shown.c_str());
            std::_Exit(shown == "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,0,1,2" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(BossSheet, FrameIsDrawnFromSixtyFourLeftAndSixtyThreeAbove)
{
    struct Case {
        int x, y;
    } cases[] = {{160, 120}, {10, 10}, {300, 230}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "centre " << c.x << ", " << c.y);
        const int f = drawnFrame(c.x, c.y);
        ASSERT_GE(f, 0);
        const int left = c.x - 64, top = c.y - 63;
        int wrong = 0;
        for (int py = 0; py < SCREEN_H; py++) {
            for (int px = 0; px < SCREEN_W; px++) {
                const bool inside = px >= left && px < left + 128 && py >= top && py < top + 126;
                if (displayPixel(px, py) != (inside ? cellColour(f) : SENTINEL) && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << px << ", " << py;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(GameScreen, PercentAndLivesAreWrittenOverEverything)
{
    struct Case {
        int shown, lives;
        const char *percentText, *livesText;
    } cases[] = {
        {51, 3, "51%", "LIVES 3"},      // three glyphs, 240 .. 287
        {0, 0, "0%", "LIVES 0"},
        {7, 1, "7%", "LIVES 1"},
    };
    // The boss right under the percentage, so the text must cover it.
    bossx = 260.0f;
    bossy = 30.0f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.percentText);
        dispPercent = c.shown;
        lives = c.lives;
        Render();
        EXPECT_TRUE(textAt(c.percentText, 240, 20));
        EXPECT_TRUE(textAt(c.livesText, 30, 20));
        EXPECT_STREQ(percentStr, c.percentText);
        EXPECT_STREQ(livesStr, c.livesText);
    }
}

TEST_F(GameScreen, GameOverCaptionGoesOverTheFrozenLastFrame)
{
    lives = 0;
    dispPercent = 12;
    Render();
    SDL_Surface *last = SDL_ConvertSurface(Surf_Display, Surf_Display->format, 0);
    ASSERT_NE(last, nullptr);

    RenderGameOver();
    expectCaptionOver("GAME OVER", 88, 112, [last](int x, int y) { return surfacePixel(last, x, y); });
    const auto first = harness::hashDisplay();
    RenderGameOver();
    EXPECT_EQ(harness::hashDisplay(), first) << "each frame adds the same caption";
    EXPECT_TRUE(textAt("LIVES 0", 30, 20));
    SDL_FreeSurface(last);
}

TEST_F(GameScreen, LevelStartShowsOnlyPictureMaskAndLevelNumber)
{
    // Whatever is in play stays off this screen.
    henchmen[0] = Henchman{250.0f, 200.0f, 0.0f, 0.0f};
    ActiveHench = 1;
    CreateParticleExplosion(250, 150, 255, 255, 255, 1, 50);
    bossx = 250.0f;
    bossy = 150.0f;
    ASSERT_EQ(level, 1);

    RenderStart();
    expectCaptionOver("LEVEL 1", 104, 112, maskedPicture);
}

// A level picture of the test's own, 300 rows high, each row one colour.
class LevelOverWindow : public GameScreen {
protected:
    void SetUp() override
    {
        GameScreen::SetUp();
        SDL_FreeSurface(Surf_Background);
        Surf_Background = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 300, 16, 0, 0, 0, 0);
        ASSERT_NE(Surf_Background, nullptr);
        for (int row = 0; row < 300; row++) {
            SDL_Rect r = {0, Sint16(row), 320, 1};
            SDL_FillRect(Surf_Background, &r, Uint16(0x2000 + row));
        }
    }
};

TEST_F(LevelOverWindow, WindowStartsAtTheTruncatedOffset)
{
    struct Case {
        float backy;
        int top;
    } cases[] = {{-0.5f, 0}, {0.0f, 0}, {0.5f, 0}, {10.7f, 10}, {59.5f, 59}, {60.0f, 60}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.backy);
        backy = c.backy;
        RenderLevelOver();
        expectCaptionOver("WELL DONE!", 80, 112,
                          [&c](int x, int y) { return surfacePixel(Surf_Background, x, y + c.top); });
    }
}

TEST_F(GameScreen, LevelOverShowsTheWholePictureWithoutTheMask)
{
    SDL_FillRect(Surf_Reveal, nullptr, colour_hide);
    backy = -0.5f;
    RenderLevelOver();
    expectCaptionOver("WELL DONE!", 80, 112,
                      [](int x, int y) { return surfacePixel(Surf_Background, x, y); });
}

}  // namespace
