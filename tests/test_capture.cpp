// Area capture when a line closes, and the percentage it feeds.
#include "harness.h"

#include "render.h"
#include "update.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Straight runs of track, ends included.
void hline(int x0, int x1, int y) { harness::paintMask(x0, y, x1, y, colour_track); }
void vline(int x, int y0, int y1) { harness::paintMask(x, y0, x, y1, colour_track); }

// A track ring from (100, 100) to (120, 120): a 19 x 19 covered box inside.
void box()
{
    hline(100, 120, 100);
    hline(100, 120, 120);
    vline(100, 100, 120);
    vline(120, 100, 120);
}

int count(Uint16 colour, int x0 = 0, int y0 = 0, int x1 = SCREEN_W - 1, int y1 = SCREEN_H - 1)
{
    int n = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            n += get_pixel16(x, y) == colour;
    return n;
}

std::vector<Uint16> snapshot() { return std::vector<Uint16>(pixels, pixels + MASK_AREA); }

class Capture : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::reset();
        ASSERT_NO_FATAL_FAILURE(harness::openMask());
        numPixelFill = 0;
        percent = 0;
    }
    void TearDown() override { harness::close(); }
};

TEST_F(Capture, LineCuttingASquareOffUncoversTheSquareOnly)
{
    // A track U open at the top, closed by a line drawn rightwards along
    // row 100 that lands on the right arm: the inside is 10 x 10.
    vline(100, 100, 111);
    vline(111, 100, 111);
    hline(100, 111, 111);
    hline(101, 110, 100);
    Fill(111, 100, 1, 0);

    EXPECT_EQ(numPixelFill, 100);
    EXPECT_EQ(count(colour_reveal), 100);
    EXPECT_EQ(count(colour_reveal, 101, 101, 110, 110), 100);
    EXPECT_EQ(count(colour_hide), MASK_AREA - 100 - (4 * 12 - 4));
    EXPECT_EQ(stackPointer, 0);
}

enum class Side { Above, Below, Left, Right };

struct Closing {
    const char *name;
    int dx, dy;
    int cut;          // the row or column of the dividing line
    Side uncovered;   // the side left uncovered
    int area;
};

// The box divided by a line that closes on its far wall, in each direction.
// On a tie side B stays uncovered: below for right, above for left, right
// of the line for down, left of it for up. Otherwise the smaller side stays.
const Closing closings[] = {
    {"right tie", 1, 0, 110, Side::Below, 171},
    {"left tie", -1, 0, 110, Side::Above, 171},
    {"down tie", 0, 1, 110, Side::Right, 171},
    {"up tie", 0, -1, 110, Side::Left, 171},
    {"right, A smaller", 1, 0, 106, Side::Above, 5 * 19},
    {"right, B smaller", 1, 0, 114, Side::Below, 5 * 19},
    {"left, A smaller", -1, 0, 114, Side::Below, 5 * 19},
    {"left, B smaller", -1, 0, 106, Side::Above, 5 * 19},
    {"down, A smaller", 0, 1, 106, Side::Left, 5 * 19},
    {"down, B smaller", 0, 1, 114, Side::Right, 5 * 19},
    {"up, A smaller", 0, -1, 114, Side::Right, 5 * 19},
    {"up, B smaller", 0, -1, 106, Side::Left, 5 * 19},
};

TEST_F(Capture, EachClosingDirectionProbesItsOwnSides)
{
    for (const Closing &c : closings) {
        SCOPED_TRACE(c.name);
        SDL_FillRect(Surf_Reveal, nullptr, colour_hide);
        box();
        int x, y;   // the player's position: the far wall
        if (c.dy == 0) {
            hline(101, 119, c.cut);
            x = c.dx > 0 ? 120 : 100;
            y = c.cut;
        } else {
            vline(c.cut, 101, 119);
            x = c.cut;
            y = c.dy > 0 ? 120 : 100;
        }
        numPixelFill = 0;
        Fill(x, y, c.dx, c.dy);

        int x0 = 101, y0 = 101, x1 = 119, y1 = 119;
        switch (c.uncovered) {
        case Side::Above: y1 = c.cut - 1; break;
        case Side::Below: y0 = c.cut + 1; break;
        case Side::Left: x1 = c.cut - 1; break;
        case Side::Right: x0 = c.cut + 1; break;
        }
        EXPECT_EQ(numPixelFill, c.area);
        EXPECT_EQ(count(colour_reveal, x0, y0, x1, y1), c.area);
        EXPECT_EQ(count(colour_reveal), c.area);
    }
}

struct Untouched {
    const char *name;
    std::function<void()> draw;
    int x, y, dx, dy;
};

// Closings that must uncover nothing: a probe on track, on uncovered area or
// outside the mask counts 0, and both probes in one region count 0.
const Untouched untouched[] = {
    {"probe A on the track beside the line", [] { box(); hline(101, 119, 101); }, 120, 101, 1, 0},
    {"probe B on the track beside the line", [] { box(); hline(101, 119, 119); }, 120, 119, 1, 0},
    {"probe B on uncovered area",
     [] {
         box();
         hline(101, 119, 110);
         for (int y = 111; y < 120; y++)
             for (int x = 101; x < 120; x++)
                 put_pixel16(x, y, colour_reveal);
     },
     120, 110, 1, 0},
    {"probe A on uncovered area, B on the track",
     [] {
         box();
         hline(101, 119, 110);
         hline(101, 119, 111);
         for (int y = 101; y < 110; y++)
             for (int x = 101; x < 120; x++)
                 put_pixel16(x, y, colour_reveal);
     },
     120, 110, 1, 0},
    {"along row 0 above a track", [] { vline(50, 0, 239); vline(60, 0, 239); hline(51, 59, 0); hline(51, 59, 1); },
     60, 0, 1, 0},
    {"along row 0", [] { vline(50, 0, 239); vline(60, 0, 239); hline(51, 59, 0); }, 60, 0, 1, 0},
    {"along row 239", [] { vline(50, 0, 239); vline(60, 0, 239); hline(51, 59, 239); }, 60, 239, 1, 0},
    {"down column 0", [] { hline(0, 319, 50); hline(0, 319, 60); vline(0, 51, 59); }, 0, 60, 0, 1},
    {"down column 319", [] { hline(0, 319, 50); hline(0, 319, 60); vline(319, 51, 59); }, 319, 60, 0, 1},
    {"up column 319", [] { hline(0, 319, 50); hline(0, 319, 60); vline(319, 51, 59); }, 319, 50, 0, -1},
    {"left along row 0", [] { vline(50, 0, 239); vline(60, 0, 239); hline(51, 59, 0); }, 50, 0, -1, 0},
    {"both probes in one region: a line onto a track island",
     [] { box(); put_pixel16(110, 110, colour_track); hline(101, 109, 110); }, 110, 110, 1, 0},
};

TEST_F(Capture, ClosingsThatUncoverNothing)
{
    for (const Untouched &u : untouched) {
        SCOPED_TRACE(u.name);
        SDL_FillRect(Surf_Reveal, nullptr, colour_hide);
        u.draw();
        const auto before = snapshot();
        // The percentage is still recomputed: 1200 of 76800 is 1 %.
        numPixelFill = 1200;
        percent = 0;
        Fill(u.x, u.y, u.dx, u.dy);
        EXPECT_EQ(numPixelFill, 1200);
        EXPECT_EQ(percent, 1);
        int changed = 0;
        for (int k = 0; k < MASK_AREA; k++)
            changed += pixels[k] != before[k];
        EXPECT_EQ(changed, 0);
    }
}

TEST_F(Capture, RecoveringSideAlsoCoversOlderUncoveredAreaItTouches)
{
    // The box cut at row 106; an older 3 x 3 uncovered patch lies in the
    // larger side below. The smaller side above is kept and counted; the
    // re-cover from below swallows the patch, and the count is not lowered.
    box();
    hline(101, 119, 106);
    for (int y = 112; y < 115; y++)
        for (int x = 112; x < 115; x++)
            put_pixel16(x, y, colour_reveal);
    numPixelFill = 500;
    Fill(120, 106, 1, 0);
    EXPECT_EQ(numPixelFill, 500 + 5 * 19);
    EXPECT_EQ(count(colour_reveal), 5 * 19);
    EXPECT_EQ(count(colour_reveal, 101, 101, 119, 105), 5 * 19);
    EXPECT_EQ(get_pixel16(113, 113), colour_hide);
}

TEST(Percent, SinglePrecisionShareTruncated)
{
    const struct {
        int start, added, percent;
    } cases[] = {
        {0, 38400, 50}, {0, 39167, 50}, {0, 39168, 51}, {0, 40704, 52}, {0, 45312, 58},
        {1200, 0, 1},   {0, 0, 0},      {0, 76800, 100}, {39000, 168, 51}, {767, 1, 1},
    };
    for (const auto &c : cases) {
        numPixelFill = c.start;
        percent = -1;
        IncPercent(c.added);
        EXPECT_EQ(numPixelFill, c.start + c.added);
        EXPECT_EQ(percent, c.percent) << c.start << " + " << c.added;
    }
    numPixelFill = 0;
    percent = 0;
}

}  // namespace
