// The title menu's logic (UpdateMenu, updateScrollers) on the virtual clock
// with the key flags set by hand: selection, repeat delay, the action and
// quit keys, the shake of the selected item and the backdrop's speeds.
#include "harness.h"

#include "input.h"
#include "main.h"
#include "sound.h"
#include "update.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class Menu : public ::testing::Test {
protected:
    // The menu's timers are never reset, so every test starts on a clock far
    // from every other's: any deadline left behind has run out long ago.
    void start(Uint32 clock)
    {
        harness::reset(clock);
        harness::standInEffects();
        harness::releaseAllKeys();
        GameState = STATE_MENU;
        menu_index = 0;
        // One frame with no key: new scroll speeds and a re-armed key delay,
        // both counted from `clock`.
        UpdateMenu();
        harness::reset(clock);
        harness::standInEffects();
    }

    void TearDown() override
    {
        for (Mix_Chunk *&effect : soundEffects)
            effect = nullptr;   // the stand-ins are not the mixer's to free
    }

    static int blips()
    {
        int n = 0;
        const std::string heard = harness::effectsHeard();
        for (size_t at = heard.find("blip"); at != std::string::npos; at = heard.find("blip", at + 1))
            n++;
        EXPECT_EQ(harness::effectsPlayed, n) << "only blips: " << heard;
        return n;
    }
};

TEST_F(Menu, SelectionWrapsAndDownWinsOverUp)
{
    struct Case {
        int from;
        bool up, down;
        int to;
    } cases[] = {
        {0, true, false, 2},
        {2, false, true, 0},
        {0, false, true, 1},
        {1, true, false, 0},
        {1, true, true, 2},
        {2, true, true, 0},
        {1, false, false, 1},
    };
    Uint32 clock = 100'000'000;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.up ? " up" : "") << (c.down ? " down" : ""));
        start(clock += 1'000'000);
        menu_index = c.from;
        CUP = c.up;
        CDOWN = c.down;
        harness::advance(101);
        UpdateMenu();
        EXPECT_EQ(menu_index, c.to);
        EXPECT_EQ(blips(), c.up || c.down ? 1 : 0);
        EXPECT_EQ(GameState, STATE_MENU);
    }
}

TEST_F(Menu, HeldKeyRepeatsOncePerHundredMillisecondsWithABlipEachTime)
{
    start(200'000'000);
    const Uint32 armed = harness::now();

    // A press shortly after the delay was re-armed waits until it runs out.
    CDOWN = 1;
    for (Uint32 t : {armed + 30, armed + 99, armed + 100}) {
        harness::setClock(t);
        UpdateMenu();
        EXPECT_EQ(menu_index, 0) << "at +" << t - armed;
    }
    harness::setClock(armed + 101);
    UpdateMenu();
    EXPECT_EQ(menu_index, 1);

    // Held on, frame by frame: each further move comes with the first frame
    // more than 100 ms after the last one.
    Uint32 lastMove = harness::now();
    int moves = 1;
    for (int f = 0; f < 200; f++) {
        harness::advance(7);
        const int before = menu_index;
        UpdateMenu();
        if (menu_index != before) {
            EXPECT_EQ(menu_index, (before + 1) % 3);
            EXPECT_GT(harness::now() - lastMove, 100u);
            EXPECT_LE(harness::now() - lastMove, 107u);
            lastMove = harness::now();
            moves++;
        }
    }
    EXPECT_EQ(moves, 1 + 200 * 7 / 105);    // every 15th frame of 7 ms
    EXPECT_EQ(blips(), moves);
}

TEST_F(Menu, ActionKeyActsOnlyOnTheFirstAndLastItem)
{
    struct Case {
        int item;
        bool down;
        int state;
        int index;
        int blips;
    } cases[] = {
        {0, false, STATE_NEW_GAME, 0, 1},
        {2, false, STATE_QUIT, 2, 1},
        {0, true, STATE_NEW_GAME, 0, 1},    // acts at once, the arrow is not looked at
        {1, false, STATE_MENU, 1, 0},       // no action, no blip
        {1, true, STATE_MENU, 2, 1},        // but the selection still moves
    };
    Uint32 clock = 300'000'000;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << (c.down ? " with down" : ""));
        start(clock += 1'000'000);
        menu_index = c.item;
        CFIRE = 1;
        CDOWN = c.down;
        harness::advance(101);
        UpdateMenu();
        EXPECT_EQ(GameState, c.state);
        EXPECT_EQ(menu_index, c.index);
        EXPECT_EQ(blips(), c.blips);
    }
}

TEST_F(Menu, HeldActionKeyStartsAGameAtOnceWhenTheMenuReturns)
{
    start(400'000'000);
    // The key delay was just re-armed; the action key does not wait for it.
    CFIRE = 1;
    harness::advance(1);
    UpdateMenu();
    EXPECT_EQ(GameState, STATE_NEW_GAME);
    EXPECT_EQ(blips(), 1);
}

TEST_F(Menu, QuitFlagQuitsSilentlyEvenWithTheActionKeyHeld)
{
    for (int item : {0, 1, 2}) {
        SCOPED_TRACE(item);
        start(500'000'000 + Uint32(item) * 1'000'000);
        menu_index = item;
        CQUIT = 1;
        CFIRE = 1;
        CDOWN = 1;
        harness::advance(101);
        UpdateMenu();
        EXPECT_EQ(GameState, STATE_QUIT);
        EXPECT_EQ(menu_index, item);
        EXPECT_EQ(blips(), 0);
    }
}

TEST_F(Menu, ShakeIsARandomDrawModuloSixLessThree)
{
    const int draws[][2] = {{0, -3}, {5, 2}, {6, -3}, {11, 2}, {3, 0}, {2147483647, -2}, {4, 1}};
    start(600'000'000);
    for (const auto &d : draws) {
        SCOPED_TRACE(d[0]);
        harness::advance(1);   // well inside the 3 s of the scroll speeds
        harness::feedRand({d[0]});
        const long before = harness::randCalls;
        UpdateMenu();
        EXPECT_EQ(harness::randCalls - before, 1);
        EXPECT_EQ(menu_shake, d[1]);
    }
}

// The speed a remainder r of 60 gives, from the table of chances.
int speedFor(int r)
{
    if (r == 0) return -3;
    if (r <= 10) return -2;
    if (r <= 20) return -1;
    if (r <= 39) return 0;
    if (r <= 49) return 1;
    return 2;
}

TEST_F(Menu, ScrollSpeedsNeverReachThree)
{
    start(700'000'000);
    int seen[7] = {};   // speeds -3 .. 3
    for (int r = 0; r < 60; r++) {
        SCOPED_TRACE(r);
        const int ry = 59 - r;
        // The frame past the 3 s draws new speeds (x first, then y) ...
        harness::advance(3001);
        harness::feedRand({r + 60 * 1234, ry + 60 * 77, 0});
        UpdateMenu();
        ASSERT_EQ(harness::fedRandLeft(), 0);
        // ... which the next frame moves the backdrop by.
        const float ofx = menu_ofx, ofy = menu_ofy;
        harness::advance(1);
        harness::feedRand({0});
        UpdateMenu();
        EXPECT_EQ(menu_ofx - ofx, float(speedFor(r)));
        EXPECT_EQ(menu_ofy - ofy, float(speedFor(ry)));
        seen[int(menu_ofx - ofx) + 3]++;
    }
    EXPECT_EQ(seen[0], 1) << "-3 for a remainder of 0 only";
    EXPECT_EQ(seen[6], 0) << "never 3";
}

TEST_F(Menu, ScrollSpeedsChangeOnlyAfterThreeSeconds)
{
    start(800'000'000);
    const Uint32 armed = harness::now();
    const long before = harness::randCalls;
    for (Uint32 t : {armed + 1000, armed + 3000}) {
        harness::setClock(t);
        UpdateMenu();
    }
    EXPECT_EQ(harness::randCalls - before, 2) << "the shake only";
    harness::setClock(armed + 3001);
    UpdateMenu();
    EXPECT_EQ(harness::randCalls - before, 5) << "two speeds and the shake";
}

}  // namespace
