// The reveal mask: its colours, its pixel layout and the pixel accessors.
#include "harness.h"

#include "render.h"
#include "update.h"

#include <gtest/gtest.h>

namespace {

// Tests write single pixels or fill the whole 16-bit mask, then read it back through the accessors
// and straight from surface memory. The fixture opens the mask anew for each test, and several
// tests rely on it starting fully covered: pixels they never wrote must read colour_hide.
class Mask : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::reset();
        // A fatal failure inside a helper only leaves that helper; the wrapper passes it on, so
        // the test body is skipped.
        ASSERT_NO_FATAL_FAILURE(harness::openMask());
    }
    void TearDown() override { harness::close(); }
};

TEST_F(Mask, NewGameMapsCoveredUncoveredAndTrackColours)
{
    // Junk first, so the checks below pass only if Init_Game itself stores all four values.
    colour_hide = colour_reveal = colour_track = 0x1234;
    pixels = nullptr;
    Init_Game();
    EXPECT_EQ(colour_hide, 0x0000);
    EXPECT_EQ(colour_reveal, 0xFFFF);
    EXPECT_EQ(colour_track, 0xF800);
    EXPECT_EQ(pixels, Surf_Reveal->pixels);
    // Uncovered is the colour key, so the picture shows through it.
    EXPECT_EQ(Surf_Reveal->format->colorkey, Uint32(colour_reveal));
}

TEST_F(Mask, PixelsArePackedRowsOfThreeHundredTwenty)
{
    ASSERT_EQ(Surf_Reveal->pitch, SCREEN_W * 2);
    put_pixel16(7, 5, colour_track);
    put_pixel16(319, 239, colour_reveal);
    const Uint8 *base = static_cast<const Uint8 *>(Surf_Reveal->pixels);
    // Byte 5 * 640 + 7 * 2 = 3214, which is element 1607 of the 16-bit array.
    EXPECT_EQ(*reinterpret_cast<const Uint16 *>(base + 5 * Surf_Reveal->pitch + 7 * 2), colour_track);
    EXPECT_EQ(pixels[MASK_AREA - 1], colour_reveal);
    EXPECT_EQ(get_pixel16(7, 5), colour_track);
    EXPECT_EQ(get_pixel16(8, 5), colour_hide);
    EXPECT_EQ(get_pixel16(7, 6), colour_hide);
}

TEST_F(Mask, ColourCheckReadsTheLastPixel)
{
    put_pixel16(319, 239, colour_track);
    EXPECT_EQ(colourCheck(319, 239, colour_track), 1);
    EXPECT_EQ(colourCheck(319, 239, colour_hide), 0);
    EXPECT_EQ(colourCheck(318, 239, colour_hide), 1);
    EXPECT_EQ(colourCheck(319, 238, colour_hide), 1);
}

TEST_F(Mask, ColourCheckOutsideTheMaskIsZeroForEveryColour)
{
    // The mask is painted all in one colour each time, so a missing bound
    // that wraps into the next or previous row would answer 1.
    const int outside[][2] = {{320, 0}, {-1, 0}, {0, 240}, {0, -1}, {-1, 1},
                              {320, 238}, {319, 240}, {319, -1}, {-1, -1}, {320, 240}};
    // Unchecked, (320, 0) would give index 320, which is pixel (0, 1).
    for (Uint16 colour : {colour_hide, colour_reveal, colour_track}) {
        SDL_FillRect(Surf_Reveal, nullptr, colour);
        for (const auto &p : outside) {
            SCOPED_TRACE(::testing::Message() << "(" << p[0] << "," << p[1] << ") colour " << colour);
            EXPECT_EQ(colourCheck(p[0], p[1], colour), 0);
        }
        // Guards against a check that answers 0 everywhere.
        EXPECT_EQ(colourCheck(0, 0, colour), 1);
    }
}

TEST_F(Mask, ConnectedOnlyOnTrack)
{
    const struct {
        Uint16 *colour;
        int expected;
    } cases[] = {{&colour_track, 1}, {&colour_hide, 0}, {&colour_reveal, 0}};
    for (const auto &c : cases) {
        // The same pixel is overwritten each round, so the answer must follow its current colour.
        put_pixel16(40, 30, *c.colour);
        EXPECT_EQ(connected(40, 30), c.expected) << "pixel " << *c.colour;
    }
}

}  // namespace
