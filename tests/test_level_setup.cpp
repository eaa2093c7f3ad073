// A new game, the set-up of each level and the random start rectangle.
#include "harness.h"

#include "render.h"
#include "update.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace {

namespace fs = std::filesystem;

// Bytes held on the heap right now, by whichever allocator is in use.
long long heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return (long long)__sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return (long long)(m.uordblks + m.hblkhd);   // small blocks plus mmapped ones
#endif
}

// The hash of a level picture as the game should hold it.
std::uint64_t pictureHash(const std::string &path)
{
    SDL_Surface *loaded = SDL_LoadBMP(path.c_str());
    if (!loaded)
        return 0;
    SDL_Surface *converted = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    const std::uint64_t h = harness::hashSurface(converted);
    SDL_FreeSurface(converted);
    return h;
}

using harness::levelPictureFile;

class LevelSetUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::reset();
        ASSERT_NO_FATAL_FAILURE(harness::openMask());
    }
    void TearDown() override { harness::close(); }

    static void requirePictures()
    {
        for (int n = 1; n <= 3; n++)
            ASSERT_TRUE(fs::exists(levelPictureFile(n)))
                << levelPictureFile(n) << " is missing: build the game_data target and run from the build directory";
    }
};

TEST_F(LevelSetUp, NewGameHasThreeLivesLevelZeroAndResetsNothingElse)
{
    lives = 0;
    level = 2;
    numPixelFill = 123;
    percent = 7;
    Init_Game();
    EXPECT_EQ(lives, 3);
    EXPECT_EQ(level, 0);
    // The mask's colours and pixels: Mask.NewGameMapsCoveredUncoveredAndTrackColours.
    EXPECT_EQ(numPixelFill, 123);
    EXPECT_EQ(percent, 7);
    EXPECT_EQ(harness::randCalls, 0);
}

TEST_F(LevelSetUp, LevelsCycleOneTwoThreeAndShowTheirPictures)
{
    ASSERT_NO_FATAL_FAILURE(requirePictures());
    const std::uint64_t expected[4] = {0, pictureHash(levelPictureFile(1)), pictureHash(levelPictureFile(2)),
                                       pictureHash(levelPictureFile(3))};
    EXPECT_NE(expected[1], expected[2]);
    EXPECT_NE(expected[2], expected[3]);
    Init_Game();
    const int cycle[] = {1, 2, 3, 1, 2, 3, 1};
    for (int want : cycle) {
        Next_Level();
        ASSERT_EQ(level, want);
        ASSERT_NE(Surf_Background, nullptr);
        EXPECT_EQ(Surf_Background->w, 320);
        EXPECT_GE(Surf_Background->h, 240);
        EXPECT_EQ(harness::hashSurface(Surf_Background), expected[want]) << "level " << want;
        EXPECT_EQ(Surf_Temp, nullptr);
    }
}

TEST_F(LevelSetUp, TenLevelsHoldOnePictureAtATime)
{
    ASSERT_NO_FATAL_FAILURE(requirePictures());
    Init_Game();
    Next_Level();
    ASSERT_NE(Surf_Background, nullptr);
    // Every level picture is at least 320 x 240 x 2 bytes; a leaked one
    // would show as at least that much more heap in use.
    const long long picture = 320LL * 240 * 2;
    // One more round first, so any lazy one-off allocations are made.
    for (int i = 0; i < 3; i++)
        Next_Level();
    const long long before = heapInUse();
    for (int i = 0; i < 10; i++)
        Next_Level();
    const long long grown = heapInUse() - before;
    EXPECT_LT(grown, picture / 2) << "heap grew by " << grown << " bytes over ten levels";
    EXPECT_GT(grown, -picture / 2);
}

TEST_F(LevelSetUp, BossSpeedIsHalfOrOneAndAHalf)
{
    ASSERT_NO_FATAL_FAILURE(requirePictures());
    Init_Game();
    // Each draw is reduced mod 20: 0..9 gives 0.5, 10..19 gives 1.5.
    const int draws[] = {0, 1, 9, 10, 11, 19, 20, 29, 30, 39, 12345, 12350, 2147483647};
    for (int r : draws) {
        for (int other : {0, 19}) {
            harness::feedRand({r, other});
            harness::randCalls = 0;
            Next_Level();
            EXPECT_EQ(harness::randCalls, 2);
            EXPECT_EQ(bossdx, r % 20 < 10 ? 0.5f : 1.5f) << "draw " << r;
            EXPECT_EQ(bossdy, other < 10 ? 0.5f : 1.5f) << "draw " << r;
            // And the same for the second draw.
            harness::feedRand({other, r});
            Next_Level();
            EXPECT_EQ(bossdy, r % 20 < 10 ? 0.5f : 1.5f) << "draw " << r;
        }
    }
}

TEST_F(LevelSetUp, NextLevelResetsWhatBelongsToOneLevel)
{
    ASSERT_NO_FATAL_FAILURE(requirePictures());
    Init_Game();
    lives = 2;
    ActiveHench = 4;
    numPixelFill = 40000;
    percent = 52;
    dispPercent = 51;
    stackPointer = 0;
    for (int i = 0; i < 10; i++)
        push(i, i);
    bossx = 200.5f;
    bossy = 100.5f;
    backy = 33.0f;
    Next_Level();
    EXPECT_EQ(level, 1);
    EXPECT_EQ(lives, 2);
    EXPECT_EQ(ActiveHench, 0);
    EXPECT_EQ(numPixelFill, 0);
    EXPECT_EQ(percent, 0);
    EXPECT_EQ(dispPercent, 0);
    EXPECT_EQ(stackPointer, 0);
    EXPECT_EQ(bossx, 0.0f);
    EXPECT_EQ(bossy, 0.0f);
    EXPECT_GT(bossdx, 0.0f);
    EXPECT_GT(bossdy, 0.0f);
    EXPECT_EQ(backy, 0.0f);
}

TEST_F(LevelSetUp, MissingLevelPictureIsReplacedByAPlainScreen)
{
    ASSERT_NO_FATAL_FAILURE(requirePictures());
    const std::uint64_t first = pictureHash(levelPictureFile(1));
    const std::uint64_t third = pictureHash(levelPictureFile(3));

    harness::DataDir data;
    data.remove(levelPictureFile(2));
    data.enter();

    Init_Game();
    Next_Level();
    EXPECT_EQ(harness::hashSurface(Surf_Background), first);

    Next_Level();
    EXPECT_EQ(level, 2);
    ASSERT_NE(Surf_Background, nullptr);
    EXPECT_EQ(Surf_Background->w, 320);
    EXPECT_EQ(Surf_Background->h, 240);
    const SDL_PixelFormat *have = Surf_Background->format, *want = Surf_Display->format;
    EXPECT_EQ(have->BitsPerPixel, want->BitsPerPixel);
    EXPECT_EQ(have->Rmask, want->Rmask);
    EXPECT_EQ(have->Gmask, want->Gmask);
    EXPECT_EQ(have->Bmask, want->Bmask);
    // Plain: every pixel alike.
    SDL_LockSurface(Surf_Background);
    const Uint8 *base = static_cast<const Uint8 *>(Surf_Background->pixels);
    const Uint16 corner = *reinterpret_cast<const Uint16 *>(base);
    int odd = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            odd += reinterpret_cast<const Uint16 *>(base + y * Surf_Background->pitch)[x] != corner;
    SDL_UnlockSurface(Surf_Background);
    EXPECT_EQ(odd, 0);
    EXPECT_EQ(Surf_Temp, nullptr);

    // The stand-in blits like any picture.
    EXPECT_EQ(SDL_BlitSurface(Surf_Background, nullptr, Surf_Display, nullptr), 0);

    Next_Level();
    EXPECT_EQ(harness::hashSurface(Surf_Background), third);
}

// ---- The start rectangle --------------------------------------------------------

// Checks the mask holds exactly the start rectangle (x, y, w, h).
void expectStartRectangle(int x, int y, int w, int h)
{
    int wrong = 0;
    for (int py = 0; py < SCREEN_H; py++) {
        for (int px = 0; px < SCREEN_W; px++) {
            const bool outer = px >= x && px < x + w && py >= y && py < y + h;
            const bool inner = px > x && px < x + w - 1 && py > y && py < y + h - 1;
            const Uint16 want = inner ? colour_reveal : outer ? colour_track : colour_hide;
            if (get_pixel16(px, py) != want && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << px << "," << py << ") is " << get_pixel16(px, py) << ", expected "
                              << want;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(LevelSetUp, StartRectangleFollowsTheFourDraws)
{
    const struct {
        int w, h, dx, dy;   // raw draws
        int x, y, width, height;
    } cases[] = {
        {10, 10, 30, 30, 155, 115, 10, 10},
        {116, 90, 90, 90, 155, 115, 10, 10},     // draws beyond the ranges wrap
        {105, 79, 59, 59, 136, 109, 105, 79},    // right edge at column 240
        {105, 79, 0, 0, 77, 50, 105, 79},
        {3, 3, 0, 0, 128, 88, 3, 3},
        {4, 77, 59, 0, 187, 51, 4, 77},
        // Two wide or high: a solid bar of track, nothing uncovered.
        {2, 10, 0, 0, 129, 85, 2, 10},
        {10, 2, 0, 0, 125, 89, 10, 2},
        {2, 2, 59, 59, 188, 148, 2, 2},
        // Zero or one is raised to three on that axis only: one uncovered
        // pixel across, walled in by track.
        {0, 10, 0, 0, 128, 85, 3, 10},
        {10, 1, 0, 0, 125, 88, 10, 3},
        {1, 0, 0, 0, 128, 88, 3, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "draws " << c.w << " " << c.h << " " << c.dx << " " << c.dy);
        // Some old state on the mask that the start must wipe.
        SDL_FillRect(Surf_Reveal, nullptr, colour_reveal);
        harness::feedRand({c.w, c.h, c.dx, c.dy});
        harness::randCalls = 0;
        UpdateStart();
        EXPECT_EQ(harness::randCalls, 4);
        EXPECT_EQ(playerx, float(c.x));
        EXPECT_EQ(playery, float(c.y));
        EXPECT_EQ(numPixelFill, (c.width - 2) * (c.height - 2));
        expectStartRectangle(c.x, c.y, c.width, c.height);
    }
}

TEST_F(LevelSetUp, TenByTenStartHasSixtyFourUncoveredPixels)
{
    harness::feedRand({10, 10, 30, 30});
    UpdateStart();
    EXPECT_EQ(numPixelFill, 64);
    int white = 0;
    for (int k = 0; k < MASK_AREA; k++)
        white += pixels[k] == colour_reveal;
    EXPECT_EQ(white, 64);
}

TEST_F(LevelSetUp, TinyStartDrawsStillGiveAPlayableRectangle)
{
    // Widths or heights of 0 and 1 leave no room for a border around an
    // inside; whatever is drawn, play needs the player on the track, every
    // uncovered pixel walled in by track, and the count to match.
    const int draws[][2] = {{0, 10}, {1, 10}, {10, 0}, {10, 1}, {0, 0}, {1, 1}, {0, 1}, {106, 80}};
    for (const auto &d : draws) {
        SCOPED_TRACE(::testing::Message() << "w " << d[0] << " h " << d[1]);
        harness::feedRand({d[0], d[1], 7, 50});
        harness::randCalls = 0;
        UpdateStart();
        EXPECT_EQ(harness::randCalls, 4);
        EXPECT_EQ(harness::fedRandLeft(), 0);

        ASSERT_GE(playerx, 0.0f);
        ASSERT_GE(playery, 0.0f);
        EXPECT_EQ(get_pixel16(int(playerx), int(playery)), colour_track);

        int white = 0, leaks = 0, others = 0;
        for (int y = 0; y < SCREEN_H; y++) {
            for (int x = 0; x < SCREEN_W; x++) {
                const Uint16 p = get_pixel16(x, y);
                if (p != colour_reveal) {
                    others += p != colour_hide && p != colour_track;
                    continue;
                }
                white++;
                // An uncovered pixel may touch only uncovered area or track.
                const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                // (Outside the mask counts as a leak too: colourCheck is 0.)
                for (const auto &n : next)
                    if (!colourCheck(n[0], n[1], colour_reveal) && !colourCheck(n[0], n[1], colour_track))
                        leaks++;
            }
        }
        EXPECT_EQ(others, 0);
        EXPECT_EQ(leaks, 0);
        EXPECT_EQ(numPixelFill, white);
        // The player's corner touches the inside diagonally, so the first
        // line can start from it.
        EXPECT_EQ(get_pixel16(int(playerx) + 1, int(playery) + 1), colour_reveal);
    }
}

}  // namespace
