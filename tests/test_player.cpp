// The player: which way a frame's keys step, sliding along the track, drawing
// a line with fire held, retreating when it is released, and closing a line.
#include "harness.h"

#include "input.h"
#include "particle.h"
#include "render.h"
#include "update.h"

#include <gtest/gtest.h>

namespace {

enum Keys { NONE = 0, F = 1, L = 2, R = 4, U = 8, D = 16 };

class Player : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::openPlayfield();
        numPixelFill = 0;
        percent = 0;
        hold(NONE);
    }
    void TearDown() override { harness::close(); }

    static void hold(int keys)
    {
        CFIRE = (keys & F) ? 1 : 0;
        CLEFT = (keys & L) ? 1 : 0;
        CRIGHT = (keys & R) ? 1 : 0;
        CUP = (keys & U) ? 1 : 0;
        CDOWN = (keys & D) ? 1 : 0;
    }
    static int held() { return (CFIRE ? F : 0) | (CLEFT ? L : 0) | (CRIGHT ? R : 0) | (CUP ? U : 0) | (CDOWN ? D : 0); }
    static void at(int x, int y)
    {
        playerx = float(x);
        playery = float(y);
    }
    // A 12 x 8 ring of track, x 10..21 and y 10..17, around a 10 x 6 inside.
    static void ring(Uint16 inside)
    {
        harness::paintMask(10, 10, 21, 17, colour_track);
        harness::paintMask(11, 11, 20, 16, inside);
    }
    static int count(Uint16 colour)
    {
        int n = 0;
        for (int i = 0; i < MASK_AREA; i++)
            n += pixels[i] == colour;
        return n;
    }
    // The line-stack entry at `index`, decoded.
    static void stackPoint(int index, int *x, int *y)
    {
        *x = stack[index] / SCREEN_H;
        *y = stack[index] % SCREEN_H;
    }
};

TEST_F(Player, StepRulesLetLeftAndUpWinOnlyWhereTheyMayMove)
{
    struct Case {
        int x, y, keys;
        float dx, dy;
    } cases[] = {
        {0, 100, L | R, 1, 0},   {319, 100, L | R, -1, 0}, {100, 100, L | R, -1, 0},
        {0, 100, L, 0, 0},       {319, 100, R, 0, 0},
        {100, 0, U | D, 0, 1},   {100, 239, U | D, 0, -1}, {100, 100, U | D, 0, -1},
        {100, 0, U, 0, 0},       {100, 239, D, 0, 0},
        {0, 0, L | U, 0, 0},     {319, 239, R | D, 0, 0},  {0, 0, L | R | U | D, 1, 1},
        {319, 239, L | R | U | D, -1, -1},
    };
    SDL_FillRect(Surf_Reveal, nullptr, colour_track);     // track everywhere: every step is open
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " keys " << c.keys);
        at(c.x, c.y);
        hold(c.keys);
        updatePlayer();
        EXPECT_EQ(playerdx, c.dx);
        EXPECT_EQ(playerdy, c.dy);
        EXPECT_EQ(playerx, c.x + c.dx);
        EXPECT_EQ(playery, c.y + c.dy);
    }
}

TEST_F(Player, SlidesOnlyOntoTrackEachAxisOnItsOwn)
{
    struct Case {
        int x, y, keys, ex, ey;
    } cases[] = {
        {10, 10, R, 11, 10},
        {10, 10, L, 10, 10},        // covered to the left
        {15, 10, D, 15, 10},        // covered inside
        {15, 10, U, 15, 10},
        {10, 10, R | D, 11, 10},    // the vertical test looks below the new column
        {21, 10, R | D, 21, 11},    // right is closed, down is open
        {10, 17, L | U, 10, 16},
        {40, 40, R | D, 41, 41},    // open both ways: diagonal
        {42, 42, L | U, 41, 41},
    };
    ring(colour_hide);
    harness::paintMask(40, 40, 42, 42, colour_track);
    const std::uint64_t mask = harness::hashSurface(Surf_Reveal);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " keys " << c.keys);
        at(c.x, c.y);
        hold(c.keys);
        updatePlayer();
        EXPECT_EQ(playerx, c.ex);
        EXPECT_EQ(playery, c.ey);
    }
    EXPECT_EQ(harness::hashSurface(Surf_Reveal), mask);
    EXPECT_EQ(stackPointer, 0);
}

TEST_F(Player, DrawsOneAxisAFrameHorizontalFirstAndStandsWithoutDirection)
{
    ring(colour_hide);
    at(15, 10);
    struct Frame {
        int keys, x, y, points;
    } frames[] = {
        {F | U, 15, 9, 1},
        {F | U | R, 16, 9, 2},
        {F | D | R, 17, 9, 3},
        {F, 17, 9, 3},
        {F | U, 17, 8, 4},
    };
    for (const Frame &f : frames) {
        SCOPED_TRACE(::testing::Message() << "keys " << f.keys);
        const std::uint64_t mask = harness::hashSurface(Surf_Reveal);
        hold(f.keys);
        updatePlayer();
        EXPECT_EQ(playerx, f.x);
        EXPECT_EQ(playery, f.y);
        EXPECT_EQ(stackPointer, f.points);
        EXPECT_EQ(get_pixel16(f.x, f.y), colour_track);
        if (f.keys == F) {
            EXPECT_EQ(harness::hashSurface(Surf_Reveal), mask);
        }
    }
    const int line[][2] = {{15, 10}, {15, 9}, {16, 9}, {17, 9}};
    for (int i = 0; i < 4; i++) {
        int x, y;
        stackPoint(i + 1, &x, &y);
        EXPECT_EQ(x, line[i][0]);
        EXPECT_EQ(y, line[i][1]);
    }
    // Four new track pixels, nothing else touched.
    EXPECT_EQ(count(colour_track), 36 + 4);
    EXPECT_EQ(count(colour_reveal), 0);
    EXPECT_EQ(numPixelFill, 0);
    EXPECT_EQ(harness::effectsPlayed, 0);
}

TEST_F(Player, ReleasingFireRetreatsAPointAFrameCoveringWhatItLeaves)
{
    ring(colour_hide);
    harness::paintMask(14, 5, 16, 7, colour_reveal);     // the line crosses uncovered ground
    at(15, 10);
    for (int i = 0; i < 4; i++) {
        hold(F | U);
        updatePlayer();
    }
    ASSERT_EQ(playery, 6);
    ASSERT_EQ(stackPointer, 4);
    ASSERT_EQ(get_pixel16(15, 7), colour_track);

    // Fire released, right held: the retreat ignores the direction keys.
    const int back[] = {7, 8, 9, 10};
    for (int y : back) {
        SCOPED_TRACE(y);
        hold(R);
        updatePlayer();
        EXPECT_EQ(playerx, 15);
        EXPECT_EQ(playery, y);
        EXPECT_EQ(get_pixel16(15, y - 1), colour_hide);
    }
    EXPECT_EQ(stackPointer, 0);
    EXPECT_EQ(get_pixel16(15, 10), colour_track);   // the start point stays track
    EXPECT_EQ(get_pixel16(15, 7), colour_hide);     // was uncovered before the line
    EXPECT_EQ(get_pixel16(14, 7), colour_reveal);
    EXPECT_EQ(count(colour_track), 36);
    EXPECT_EQ(numPixelFill, 0);

    // Back on the track with nothing to retreat: right slides along it.
    updatePlayer();
    EXPECT_EQ(playerx, 16);
    EXPECT_EQ(playery, 10);
}

TEST_F(Player, ClosingALineCountsItDestroysHenchmenOnItThenCapturesTheSmallerSide)
{
    // Lines across the covered inside of the ring, in each direction. The
    // smaller side of each cut is 24 or 20 pixels; the line holds 7 or 11.
    struct Case {
        int x, y, keys, ex, ey;
        int midx, midy;                 // a point on the line
        int wx0, wy0, wx1, wy1;         // the side left uncovered
    } cases[] = {
        {15, 10, D, 15, 17, 15, 13, 11, 11, 14, 16},
        {15, 17, U, 15, 10, 15, 13, 11, 11, 14, 16},
        {10, 13, R, 21, 13, 16, 13, 11, 11, 20, 12},
        {21, 13, L, 10, 13, 16, 13, 11, 11, 20, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.x << "," << c.y << " keys " << c.keys);
        SDL_FillRect(Surf_Reveal, nullptr, colour_hide);
        ring(colour_hide);
        harness::reset();
        numPixelFill = 0;
        ActiveHench = 0;
        active_particles = 0;
        lives = 3;
        henchmen[ActiveHench++] = Henchman{float(c.midx), float(c.midy), 0, 0};
        henchmen[ActiveHench++] = Henchman{float(c.ex), float(c.ey), 0, 0};   // not on the line
        at(c.x, c.y);
        hold(F | c.keys);

        const int length = c.ex != c.x ? 11 : 7;
        for (int i = 0; i < length; i++) {
            ASSERT_EQ(held(), F | c.keys) << "closed early";
            updatePlayer();
        }

        EXPECT_EQ(playerx, c.ex);
        EXPECT_EQ(playery, c.ey);
        EXPECT_EQ(held(), NONE);
        EXPECT_EQ(stackPointer, 0);
        const int side = (c.wx1 - c.wx0 + 1) * (c.wy1 - c.wy0 + 1);
        EXPECT_EQ(numPixelFill, length + side);
        EXPECT_EQ(lives, 3);
        ASSERT_EQ(ActiveHench, 1);
        EXPECT_EQ(henchmen[0].x, c.ex);
        EXPECT_EQ(active_particles, 100);
        EXPECT_EQ(particles[0].x, c.midx);
        EXPECT_EQ(particles[0].y, c.midy);
        EXPECT_EQ(harness::effectsHeard(), "pop,fill");
        EXPECT_EQ(count(colour_reveal), side);
        for (int y = c.wy0; y <= c.wy1; y++)
            for (int x = c.wx0; x <= c.wx1; x++)
                ASSERT_EQ(get_pixel16(x, y), colour_reveal) << x << "," << y;
        EXPECT_EQ(count(colour_track), 36 + length - 1);
    }
}

TEST_F(Player, SteppingBackOntoTheLineBeingDrawnClosesIt)
{
    ring(colour_hide);
    at(15, 10);
    const int path[] = {F | U, F | U, F | R, F | D};
    for (int keys : path) {
        hold(keys);
        updatePlayer();
    }
    ASSERT_EQ(stackPointer, 4);
    hold(F | L);
    updatePlayer();     // onto (15, 9), a pixel of the line

    EXPECT_EQ(playerx, 15);
    EXPECT_EQ(playery, 9);
    EXPECT_EQ(stackPointer, 0);
    EXPECT_EQ(held(), NONE);
    EXPECT_EQ(numPixelFill, 5);     // both probes are track: nothing uncovered
    EXPECT_EQ(count(colour_reveal), 0);
    EXPECT_EQ(harness::effectsHeard(), "fill");
}

TEST_F(Player, StepFromTrackOntoTrackClosesALineOfOnePoint)
{
    // Below the start point lies the ring's inside, above it the covered
    // rest of the screen. Uncovered inside: the probe below counts 0, so
    // nothing changes. Covered inside: the smaller side, the inside, opens.
    struct Case {
        Uint16 *inside;
        int added;
    } cases[] = {{&colour_reveal, 1}, {&colour_hide, 1 + 60}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.added);
        SDL_FillRect(Surf_Reveal, nullptr, colour_hide);
        ring(*c.inside);
        harness::reset();
        numPixelFill = 0;
        ActiveHench = 0;
        active_particles = 0;
        henchmen[ActiveHench++] = Henchman{12, 10, 1, 0};    // on the start point
        henchmen[ActiveHench++] = Henchman{13, 10, 0, 0};
        at(12, 10);
        hold(F | R);

        updatePlayer();

        EXPECT_EQ(playerx, 13);
        EXPECT_EQ(numPixelFill, c.added);
        ASSERT_EQ(ActiveHench, 1);
        EXPECT_EQ(henchmen[0].x, 13);
        EXPECT_EQ(held(), NONE);
        EXPECT_EQ(harness::effectsHeard(), "pop,fill");
        EXPECT_EQ(count(colour_reveal), 60);
        EXPECT_EQ(count(colour_track), 36);
    }
}

TEST_F(Player, AfterClosingStandsStillUntilAKeyIsPressedAgain)
{
    ring(colour_hide);
    at(15, 10);
    // Fire and down go down once and are never let go.
    harness::keyAt(0, SDLK_LCTRL, true);
    harness::keyAt(0, SDLK_DOWN, true);
    harness::keyAt(12, SDLK_RIGHT, true);
    const float xs[] = {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 16, 17};
    const float ys[] = {11, 12, 13, 14, 15, 16, 17, 17, 17, 17, 17, 17, 17, 17};
    for (int frame = 0; frame < 14; frame++) {
        SCOPED_TRACE(frame);
        GetInput();
        updatePlayer();
        SDL_Flip(Surf_Display);
        ASSERT_EQ(playerx, xs[frame]);
        ASSERT_EQ(playery, ys[frame]);
    }
    EXPECT_EQ(numPixelFill, 7 + 24);
    EXPECT_EQ(harness::effectsHeard(), "fill");
}

}  // namespace
