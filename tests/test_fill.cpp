// The point stack and the column-wise scanline flood fill of the mask.
#include "harness.h"

#include "render.h"
#include "update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// ---- The point stack ---------------------------------------------------------

class PointStack : public ::testing::Test {
protected:
    void SetUp() override { stackPointer = 0; }
    void TearDown() override { stackPointer = 0; }
};

TEST_F(PointStack, OriginIsStoredAsZeroInSlotOne)
{
    stack[1] = -5;
    ASSERT_EQ(push(0, 0), 1);
    EXPECT_EQ(stackPointer, 1);
    EXPECT_EQ(stack[1], 0);
}

TEST_F(PointStack, PointsRoundTripInLastInFirstOutOrder)
{
    const int points[][2] = {{319, 239}, {0, 239}, {319, 0}, {1, 1}, {160, 120}};
    for (const auto &p : points)
        ASSERT_EQ(push(p[0], p[1]), 1);
    EXPECT_EQ(stack[1], 319 * 240 + 239);
    for (int i = 4; i >= 0; i--) {
        int x = -1, y = -1;
        ASSERT_EQ(pop(&x, &y), 1);
        EXPECT_EQ(x, points[i][0]);
        EXPECT_EQ(y, points[i][1]);
        EXPECT_EQ(stackPointer, i);
    }
}

TEST_F(PointStack, FullStackRefusesAPushAndKeepsItsTop)
{
    for (int i = 1; i <= STACK_SIZE - 1; i++)
        ASSERT_EQ(push(i % 320, i % 240), 1) << "push " << i;
    ASSERT_EQ(stackPointer, 199999);
    EXPECT_EQ(push(5, 6), 0);
    EXPECT_EQ(stackPointer, 199999);
    int x = -1, y = -1;
    ASSERT_EQ(pop(&x, &y), 1);
    EXPECT_EQ(x, 199999 % 320);
    EXPECT_EQ(y, 199999 % 240);
    EXPECT_EQ(stackPointer, 199998);
}

TEST_F(PointStack, PopOnEmptyReportsZeroAndWritesNothing)
{
    int x = -7, y = -9;
    EXPECT_EQ(pop(&x, &y), 0);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -9);
    EXPECT_EQ(stackPointer, 0);
}

TEST_F(PointStack, EmptyStackDrainsAnyDepth)
{
    for (int depth : {0, 1, 3, 1000}) {
        for (int i = 0; i < depth; i++)
            push(i % 320, i % 240);
        emptyStack();
        EXPECT_EQ(stackPointer, 0) << "depth " << depth;
    }
}

// ---- The flood fill ------------------------------------------------------------

class FloodFill : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::reset();
        ASSERT_NO_FATAL_FAILURE(harness::openMask());
    }
    void TearDown() override { harness::close(); }

    static void outline(int x, int y, int w, int h, Uint16 colour)
    {
        for (int i = x; i < x + w; i++) {
            put_pixel16(i, y, colour);
            put_pixel16(i, y + h - 1, colour);
        }
        for (int j = y; j < y + h; j++) {
            put_pixel16(x, j, colour);
            put_pixel16(x + w - 1, j, colour);
        }
    }
    static std::vector<Uint16> snapshot() { return std::vector<Uint16>(pixels, pixels + MASK_AREA); }

    // Expects the mask to equal `before` but for `expectedNew` pixels, each
    // in the 4-connected region of old colour around (x, y), now painted.
    static void expectRegionPainted(const std::vector<Uint16> &before, int x, int y, Uint16 newColour,
                                    Uint16 oldColour, int expectedNew)
    {
        // Reference: a plain breadth-first fill on the saved mask.
        std::vector<char> inRegion(MASK_AREA, 0);
        std::vector<int> queue{y * SCREEN_W + x};
        inRegion[queue[0]] = 1;
        for (size_t i = 0; i < queue.size(); i++) {
            const int px = queue[i] % SCREEN_W, py = queue[i] / SCREEN_W;
            const int next[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
            for (const auto &n : next) {
                if (n[0] < 0 || n[0] >= SCREEN_W || n[1] < 0 || n[1] >= SCREEN_H)
                    continue;
                const int k = n[1] * SCREEN_W + n[0];
                if (!inRegion[k] && before[k] == oldColour) {
                    inRegion[k] = 1;
                    queue.push_back(k);
                }
            }
        }
        EXPECT_EQ(int(queue.size()), expectedNew) << "the reference region differs from the fixture";
        int wrong = 0;
        for (int k = 0; k < MASK_AREA; k++) {
            const Uint16 want = inRegion[k] ? newColour : before[k];
            if (pixels[k] != want && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << k % SCREEN_W << "," << k / SCREEN_W << ") is " << pixels[k]
                              << ", expected " << want;
        }
        EXPECT_EQ(wrong, 0);
    }
};

TEST_F(FloodFill, InsideTrackRectanglePaintsExactlyTheInside)
{
    // A 12 x 8 track ring has a 10 x 6 inside; any start pixel in it will do.
    outline(20, 30, 12, 8, colour_track);
    const int starts[][2] = {{21, 31}, {30, 36}, {25, 33}, {30, 31}, {21, 36}};
    for (const auto &s : starts) {
        SCOPED_TRACE(::testing::Message() << "start (" << s[0] << "," << s[1] << ")");
        SDL_FillRect(Surf_Reveal, nullptr, colour_hide);
        outline(20, 30, 12, 8, colour_track);
        const auto before = snapshot();
        EXPECT_EQ(floodFillScanlineStack(s[0], s[1], colour_reveal, colour_hide), 60);
        expectRegionPainted(before, s[0], s[1], colour_reveal, colour_hide, 60);
        EXPECT_EQ(stackPointer, 0);
    }
}

TEST_F(FloodFill, WindingRegionIsPaintedWhole)
{
    // A serpentine inside a ring: walls hang alternately from the top and
    // stand on the bottom, so the fill must turn left and right, up and down.
    SDL_FillRect(Surf_Reveal, nullptr, colour_hide);
    outline(50, 50, 21, 12, colour_track);
    for (int x = 52; x < 70; x += 2) {
        const bool fromTop = (x / 2) % 2 == 0;
        for (int y = 51; y < 61; y++)
            if (fromTop ? y < 59 : y > 52)
                put_pixel16(x, y, colour_track);
    }
    int covered = 0;
    for (int y = 51; y < 61; y++)
        for (int x = 51; x < 70; x++)
            covered += get_pixel16(x, y) == colour_hide;

    const int starts[][2] = {{51, 51}, {69, 60}, {61, 55}};
    for (const auto &s : starts) {
        SCOPED_TRACE(::testing::Message() << "start (" << s[0] << "," << s[1] << ")");
        // Refill the inside so each start sees the same region.
        for (int y = 51; y < 61; y++)
            for (int x = 51; x < 70; x++)
                if (get_pixel16(x, y) == colour_reveal)
                    put_pixel16(x, y, colour_hide);
        const auto before = snapshot();
        EXPECT_EQ(floodFillScanlineStack(s[0], s[1], colour_reveal, colour_hide), covered);
        expectRegionPainted(before, s[0], s[1], colour_reveal, colour_hide, covered);
    }
}

TEST_F(FloodFill, CombTeethOnBothSidesArePainted)
{
    // A covered spine with one-row teeth to either side, walled by track:
    // the column beside the spine holds many short runs, and each one can
    // only be reached through a fresh seed left by the spine's scan.
    const int starts[][2] = {{40, 20}, {40, 10}, {30, 10}, {50, 28}, {35, 30}};
    for (const auto &s : starts) {
        SCOPED_TRACE(::testing::Message() << "start (" << s[0] << "," << s[1] << ")");
        SDL_FillRect(Surf_Reveal, nullptr, colour_track);
        for (int y = 10; y <= 30; y++)
            put_pixel16(40, y, colour_hide);
        for (int y = 10; y <= 30; y += 4)
            for (int x = 30; x < 40; x++)
                put_pixel16(x, y, colour_hide);
        for (int y = 12; y <= 28; y += 4)
            for (int x = 41; x <= 50; x++)
                put_pixel16(x, y, colour_hide);
        const auto before = snapshot();
        const int region = 21 + 6 * 10 + 5 * 10;
        EXPECT_EQ(floodFillScanlineStack(s[0], s[1], colour_reveal, colour_hide), region);
        expectRegionPainted(before, s[0], s[1], colour_reveal, colour_hide, region);
    }
}

TEST_F(FloodFill, CornerTouchingPixelsStayCovered)
{
    // A 3 x 3 covered block in track, with a covered pixel off each corner.
    SDL_FillRect(Surf_Reveal, nullptr, colour_track);
    for (int y = 100; y < 103; y++)
        for (int x = 100; x < 103; x++)
            put_pixel16(x, y, colour_hide);
    const int corners[][2] = {{99, 99}, {103, 99}, {99, 103}, {103, 103}};
    for (const auto &c : corners)
        put_pixel16(c[0], c[1], colour_hide);

    EXPECT_EQ(floodFillScanlineStack(101, 101, colour_reveal, colour_hide), 9);
    for (const auto &c : corners)
        EXPECT_EQ(get_pixel16(c[0], c[1]), colour_hide) << "(" << c[0] << "," << c[1] << ")";
    EXPECT_EQ(get_pixel16(100, 100), colour_reveal);
    EXPECT_EQ(get_pixel16(102, 102), colour_reveal);
}

TEST_F(FloodFill, RegionTouchingEveryEdgeIsPaintedWhole)
{
    // Everything but a small ring (and the inside it encloses) is one region
    // that runs along all four edges of the mask.
    const int starts[][2] = {{0, 0}, {319, 0}, {0, 239}, {319, 239}, {160, 0}, {0, 120}, {319, 120}, {160, 239}};
    for (const auto &s : starts) {
        SCOPED_TRACE(::testing::Message() << "start (" << s[0] << "," << s[1] << ")");
        SDL_FillRect(Surf_Reveal, nullptr, colour_hide);
        outline(150, 110, 12, 8, colour_track);
        const auto before = snapshot();
        const int region = MASK_AREA - 12 * 8;
        EXPECT_EQ(floodFillScanlineStack(s[0], s[1], colour_reveal, colour_hide), region);
        expectRegionPainted(before, s[0], s[1], colour_reveal, colour_hide, region);
        EXPECT_EQ(get_pixel16(155, 113), colour_hide);
    }
}

TEST_F(FloodFill, WholeMaskFillsBothWays)
{
    EXPECT_EQ(floodFillScanlineStack(77, 55, colour_reveal, colour_hide), MASK_AREA);
    EXPECT_EQ(floodFillScanlineStack(300, 200, colour_hide, colour_reveal), MASK_AREA);
    for (int k = 0; k < MASK_AREA; k++)
        ASSERT_EQ(pixels[k], colour_hide) << "pixel " << k;
}

TEST_F(FloodFill, StackIsEmptyAfterAFillWhateverItHeld)
{
    // Leftover points lie in the covered region outside the ring; a fill
    // that kept them would paint that region as well.
    for (int depth : {0, 1, 2, 500}) {
        SCOPED_TRACE(::testing::Message() << "depth " << depth);
        SDL_FillRect(Surf_Reveal, nullptr, colour_hide);
        outline(20, 30, 12, 8, colour_track);
        stackPointer = 0;
        for (int i = 0; i < depth; i++)
            push(100 + i % 100, 100 + i % 50);
        const auto before = snapshot();
        EXPECT_EQ(floodFillScanlineStack(25, 33, colour_reveal, colour_hide), 60);
        EXPECT_EQ(stackPointer, 0);
        expectRegionPainted(before, 25, 33, colour_reveal, colour_hide, 60);
    }
}

TEST_F(FloodFill, EqualColoursChangeNothingAndKeepTheStack)
{
    outline(20, 30, 12, 8, colour_track);
    push(3, 4);
    push(5, 6);
    const auto before = snapshot();
    for (Uint16 colour : {colour_hide, colour_reveal, colour_track}) {
        EXPECT_EQ(floodFillScanlineStack(25, 33, colour, colour), 0);
        EXPECT_EQ(stackPointer, 2);
        EXPECT_EQ(stack[1], 3 * 240 + 4);
        EXPECT_EQ(stack[2], 5 * 240 + 6);
        EXPECT_TRUE(snapshot() == before) << "colour " << colour;
    }
    stackPointer = 0;
}

TEST_F(FloodFill, SeedsAreTakenLastInFirstOutLeftBeforeRight)
{
    // A one-row strip, columns 10..13, filled from column 11. Column 11
    // pushes its left seed (10) then its right one (12); the right one is
    // taken first and pushes 13 into the slot it left. Only that order
    // leaves 10 in slot 1 and 13 in slot 2 of the stack's memory.
    SDL_FillRect(Surf_Reveal, nullptr, colour_track);
    for (int x = 10; x <= 13; x++)
        put_pixel16(x, 5, colour_hide);
    stack[1] = stack[2] = stack[3] = -1;
    EXPECT_EQ(floodFillScanlineStack(11, 5, colour_reveal, colour_hide), 4);
    EXPECT_EQ(stack[1], 10 * 240 + 5);
    EXPECT_EQ(stack[2], 13 * 240 + 5);
    EXPECT_EQ(stack[3], -1) << "the stack grew deeper than two";
}

// The fill's steps written out plainly, one pixel at a time, on a copy of
// the mask and a stack of its own: what the tuned fill must paint, count,
// and leave in the stack's memory, seed for seed.
struct StepByStepFill {
    std::vector<Uint16> mask;
    std::vector<int> points = std::vector<int>(STACK_SIZE, -1);
    int top = 0;
    int deepest = 0;

    bool pushPoint(int x, int y)
    {
        if (top >= STACK_SIZE - 1)
            return false;
        points[++top] = x * SCREEN_H + y;
        deepest = std::max(deepest, top);
        return true;
    }
    bool popPoint(int &x, int &y)
    {
        if (top <= 0)
            return false;
        x = points[top] / SCREEN_H;
        y = points[top] % SCREEN_H;
        top--;
        return true;
    }
    Uint16 &at(int x, int y) { return mask[y * SCREEN_W + x]; }

    int fill(int x, int y, Uint16 newColour, Uint16 oldColour)
    {
        int painted = 0;
        if (!pushPoint(x, y))
            return 0;
        while (popPoint(x, y)) {
            int y1 = y;
            while (y1 >= 0 && at(x, y1) == oldColour)
                y1--;
            y1++;
            bool spanLeft = false, spanRight = false;
            while (y1 < SCREEN_H && at(x, y1) == oldColour) {
                at(x, y1) = newColour;
                painted++;
                if (!spanLeft && x > 0 && at(x - 1, y1) == oldColour) {
                    if (!pushPoint(x - 1, y1))
                        return 0;
                    spanLeft = true;
                } else if (spanLeft && x > 0 && at(x - 1, y1) != oldColour) {
                    spanLeft = false;
                }
                if (!spanRight && x < SCREEN_W - 1 && at(x + 1, y1) == oldColour) {
                    if (!pushPoint(x + 1, y1))
                        return 0;
                    spanRight = true;
                } else if (spanRight && x < SCREEN_W - 1 && at(x + 1, y1) != oldColour) {
                    spanRight = false;
                }
                y1++;
            }
        }
        return painted;
    }
};

// Masks with the other colours scattered at several densities, and in
// columns and rows, so that every way a neighbour column can start, go on
// or end a run of old pixels meets every way the fill walks a column.
TEST_F(FloodFill, PaintsCountsAndSeedsAsTheStepsOnScatteredMasks)
{
    struct Case {
        const char *name;
        int barrierInSixteen;   // chance of a pixel not being old
        int stripes;            // 0: scattered; 1: broken columns; 2: broken rows
        int x, y;
    } cases[] = {
        {"sparse", 2, 0, 160, 120},   {"middling", 4, 0, 37, 201},    {"dense", 5, 0, 300, 11},
        {"left edge", 3, 0, 0, 100},  {"right edge", 3, 0, 319, 239}, {"broken columns", 3, 1, 101, 50},
        {"broken rows", 3, 2, 200, 3},
    };
    Uint32 seed = 12345u;
    for (const Case &c : cases) {
        for (Uint16 oldColour : {colour_hide, colour_reveal}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", old colour " << oldColour);
            const Uint16 newColour = oldColour == colour_hide ? colour_reveal : colour_hide;
            const Uint16 others[] = {newColour, colour_track};
            for (int k = 0; k < MASK_AREA; k++) {
                seed = seed * 1664525u + 1013904223u;
                const int px = k % SCREEN_W, py = k / SCREEN_W;
                bool barrier = int(seed >> 28) < c.barrierInSixteen;
                if (c.stripes == 1)
                    barrier = px % 3 == 0 && (seed >> 24) % 8 != 0;
                if (c.stripes == 2)
                    barrier = py % 3 == 0 && (seed >> 24) % 8 != 0;
                pixels[k] = barrier ? others[(seed >> 20) & 1] : oldColour;
            }
            put_pixel16(c.x, c.y, oldColour);

            StepByStepFill steps;
            steps.mask = snapshot();
            const int expected = steps.fill(c.x, c.y, newColour, oldColour);
            ASSERT_GT(expected, MASK_AREA / 4) << "the case paints too little to tell fills apart";
            ASSERT_GT(steps.deepest, 100) << "the case leaves too few seeds to tell orders apart";
            for (int k = 1; k <= steps.deepest + 1; k++)
                stack[k] = -1;
            stackPointer = 0;

            EXPECT_EQ(floodFillScanlineStack(c.x, c.y, newColour, oldColour), expected);
            EXPECT_EQ(stackPointer, 0);
            EXPECT_TRUE(snapshot() == steps.mask) << "the painted pixels differ";
            int slot = 1;
            while (slot <= steps.deepest + 1 && stack[slot] == steps.points[slot])
                slot++;
            EXPECT_GT(slot, steps.deepest + 1)
                << "stack slot " << slot << " holds " << stack[slot] << ", the steps left " << steps.points[slot];
        }
    }
}

}  // namespace
