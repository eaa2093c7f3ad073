// The program's spine: frame pacing, the state table with its three timed
// screens, the way back to the menu and out, and which tune plays when.
#include "harness.h"

#include "input.h"
#include "main.h"
#include "render.h"
#include "sound.h"
#include "update.h"

#include <functional>
#include <iterator>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using harness::freshClock;
using harness::press;
using harness::release;
using harness::runsOf;
using harness::StateRun;
using harness::statesOf;
using harness::Tour;

// ---- Frame pacing -------------------------------------------------------------

// The tick at each return from waitframe, with `work` ms between calls.
std::vector<Uint32> paceFrames(Uint32 work, int calls)
{
    std::vector<Uint32> returns;
    for (int i = 0; i < calls; i++) {
        if (i > 0)
            harness::advance(work);
        waitframe();
        returns.push_back(harness::now());
    }
    return returns;
}

std::vector<Uint32> gaps(const std::vector<Uint32> &returns)
{
    std::vector<Uint32> g;
    for (size_t i = 1; i < returns.size(); i++)
        g.push_back(returns[i] - returns[i - 1]);
    return g;
}

TEST(Pacing, FirstCallNeverSleeps)
{
    freshClock();
    const Uint32 start = harness::now();
    waitframe();
    EXPECT_EQ(harness::delayCalls, 0);
    EXPECT_EQ(harness::now(), start);
}

struct PacingCase {
    Uint32 work;
    std::vector<Uint32> gaps;   // between successive returns
    long sleeps;
};

TEST(Pacing, DeadlineCountsFromTheTickReadOnEntry)
{
    // Below 16 ms of work every second call sleeps, so returns lie 16 and
    // `work` ms apart in turn; from 16 ms on nothing sleeps.
    const PacingCase cases[] = {
        {0, {16, 0, 16, 0, 16, 0}, 3},
        {10, {16, 10, 16, 10, 16, 10}, 3},
        {15, {16, 15, 16, 15, 16, 15}, 3},
        {16, {16, 16, 16, 16, 16, 16}, 0},
        {20, {20, 20, 20, 20, 20, 20}, 0},
    };
    for (const PacingCase &c : cases) {
        SCOPED_TRACE("work " + std::to_string(c.work) + " ms");
        freshClock();
        EXPECT_EQ(gaps(paceFrames(c.work, 7)), c.gaps);
        EXPECT_EQ(harness::delayCalls, c.sleeps);
        EXPECT_LE(harness::longestDelay, 16u);
    }
}

// A deadline armed just before the tick counter wraps must not turn into a
// sleep of some 49 days once the count has wrapped.
TEST(Pacing, NoWaitOutlastsAStepAcrossTheTickWrap)
{
    for (Uint32 work : {10u, 20u}) {
        SCOPED_TRACE("work " + std::to_string(work) + " ms");
        // With more than a step of work the third call reads 0xFFFFFFEE: its
        // deadline lies before the wrap, and the next call's tick after it.
        harness::reset(0xFFFFFFEEu - 2 * work);
        const std::vector<Uint32> returns = paceFrames(work, 12);
        ASSERT_LT(returns.back(), returns.front()) << "the run did cross the wrap";
        EXPECT_LE(harness::longestDelay, 16u);
        // Well past the wrap the usual rhythm goes on: 16 and `work` in
        // turn below a step of work, `work` alone above.
        const std::vector<Uint32> g = gaps(returns);
        const std::vector<Uint32> last(g.end() - 4, g.end());
        const Uint32 other = work < 16 ? 16 : work;
        EXPECT_TRUE((last == std::vector<Uint32>{work, other, work, other}) ||
                    (last == std::vector<Uint32>{other, work, other, work}))
            << "last gaps " << ::testing::PrintToString(last);
    }
}

// ---- The whole program ------------------------------------------------------------

TEST(StateMachine, TourThroughEveryStateWithTimedPhases)
{
    int levels = 0, menus = 0;
    Tour t;
    t.go([&](int state, int inRow) {
        if (state == STATE_MENU && inRow == 1)
            menus++;
        if (state == STATE_PLAYING && inRow == 1)
            levels++;
        if (state == STATE_MENU && inRow == 3 && menus == 1)
            press(SDLK_LCTRL);
        if (state == STATE_PLAYING && inRow == 1 && levels == 1)
            release(SDLK_LCTRL);
        if (state == STATE_PLAYING && inRow == 3 && levels == 1)
            dispPercent = 51;   // the level is won
        if (state == STATE_PLAYING && inRow == 3 && levels == 2)
            lives = 0;          // and the game lost in the next one
        if (state == STATE_MENU && inRow == 3 && menus == 2)
            press(SDLK_ESCAPE);
    });

    EXPECT_EQ(t.result, 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u) << "shut down through SDL_Quit";
    const std::vector<StateRun> runs = runsOf(t.frames);
    // A frame whose update stores a state is still rendered, so it shows
    // up under the new state: NEW_GAME, the first LEVEL_OVER, GAME_OVER, QUIT.
    const std::vector<int> expected = {
        STATE_MENU, STATE_NEW_GAME, STATE_LEVEL_START, STATE_PLAYING, STATE_LEVEL_OVER,
        STATE_LEVEL_START, STATE_PLAYING, STATE_GAME_OVER, STATE_GAME_OVER_WAIT, STATE_MENU,
        STATE_QUIT};
    ASSERT_EQ(statesOf(runs), expected);

    struct Phase {
        size_t run;
        size_t lead;    // frames of the run that belong to the play frame before
        Uint32 ms;
    };
    const Phase phases[] = {{2, 0, 1000}, {4, 1, 5000}, {5, 0, 1000}, {8, 0, 2000}};
    for (const Phase &p : phases) {
        SCOPED_TRACE("phase of state " + std::to_string(runs[p.run].state));
        const StateRun &r = runs[p.run];
        ASSERT_LT(r.first + p.lead, r.last);
        // With no work per frame, a phase frame reaches the display at the
        // tick its loop test read, and the next state's first frame at the
        // tick the phase ended.
        const Uint32 start = t.frames[r.first + p.lead].tick;
        const Uint32 lastFrame = t.frames[r.last].tick;
        const Uint32 next = t.frames[r.last + 1].tick;
        EXPECT_LT(lastFrame, start + p.ms) << "a frame ran after the phase's end";
        EXPECT_GE(next, start + p.ms) << "the phase ended early";
        EXPECT_LE(next - lastFrame, 16u);
    }
    EXPECT_EQ(runs.back().last - runs.back().first, 0u) << "one quit frame";
}

// Escape or the window's close button during play, held on into the menu.
TEST(StateMachine, QuitInPlayReturnsToMenuOnceAndQuitsOnlyWhenGivenAgain)
{
    for (bool windowClose : {false, true}) {
        SCOPED_TRACE(windowClose ? "window closed" : "Escape");
        int menus = 0;
        int cquitAtReturn = -1;
        Tour t;
        t.go([&](int state, int inRow) {
            if (state == STATE_MENU && inRow == 1 && ++menus == 2)
                cquitAtReturn = CQUIT;
            if (state == STATE_MENU && inRow == 3 && menus == 1)
                press(SDLK_LCTRL);
            if (state == STATE_PLAYING && inRow == 1)
                release(SDLK_LCTRL);
            if (state == STATE_PLAYING && inRow == 5) {
                if (windowClose)
                    harness::quitAt(int(harness::flips));
                else
                    press(SDLK_ESCAPE);
            }
            if (state == STATE_MENU && inRow == 30 && menus == 2) {
                if (windowClose) {
                    harness::quitAt(int(harness::flips));
                } else {
                    release(SDLK_ESCAPE);
                    press(SDLK_ESCAPE);
                }
            }
        });
        EXPECT_EQ(t.result, 0);
        const std::vector<StateRun> runs = runsOf(t.frames);
        const std::vector<int> expected = {STATE_MENU, STATE_NEW_GAME, STATE_LEVEL_START,
                                           STATE_PLAYING, STATE_MENU, STATE_QUIT};
        ASSERT_EQ(statesOf(runs), expected);
        EXPECT_EQ(cquitAtReturn, 0) << "the flag that left play is spent";
        EXPECT_EQ(runs[3].last - runs[3].first + 1, 5u) << "play ran until the quit was given";
        EXPECT_EQ(runs[4].last - runs[4].first + 1, 30u) << "the menu stayed until quit again";
    }
}

// The level start polls no input: what was pressed during it is seen, in
// order, by the first frame of play.
TEST(StateMachine, EscapeDuringLevelStartWaitsForPlay)
{
    struct Case {
        const char *name;
        bool releasedToo;
        std::vector<int> states;
    };
    const Case cases[] = {
        {"held: the first play frame goes back to the menu", false,
         {STATE_MENU, STATE_NEW_GAME, STATE_LEVEL_START, STATE_MENU, STATE_QUIT}},
        {"pressed and released: lost", true,
         {STATE_MENU, STATE_NEW_GAME, STATE_LEVEL_START, STATE_PLAYING, STATE_MENU, STATE_QUIT}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int menus = 0;
        Tour t;
        t.go([&](int state, int inRow) {
            if (state == STATE_MENU && inRow == 1)
                menus++;
            if (state == STATE_MENU && inRow == 3 && menus == 1)
                press(SDLK_LCTRL);
            if (state == STATE_LEVEL_START && inRow == 10) {
                release(SDLK_LCTRL);
                press(SDLK_ESCAPE);
                if (c.releasedToo)
                    release(SDLK_ESCAPE);
            }
            if (state == STATE_PLAYING && inRow == 20)
                press(SDLK_ESCAPE);
            if (state == STATE_MENU && inRow == 5 && menus == 2) {
                release(SDLK_ESCAPE);
                press(SDLK_ESCAPE);
            }
        });
        const std::vector<StateRun> runs = runsOf(t.frames);
        ASSERT_EQ(statesOf(runs), c.states);
        if (c.releasedToo) {
            EXPECT_EQ(runs[3].last - runs[3].first + 1, 20u) << "play went on until Escape";
        }
    }
}

TEST(StateMachine, QuitChosenInMenuIsRenderedAndWaitedForBeforeCleanUp)
{
    struct Wait {
        long afterFrame;
        bool picturesAlive;
        bool videoUp;
    };
    std::vector<Wait> waits;
    bool upReleased = false, chosen = false;
    long delaysAtLastFrame = 0;
    Tour t;
    t.go([&](int state, int inRow) {
        const bool sleptBefore = harness::delayCalls != delaysAtLastFrame;
        delaysAtLastFrame = harness::delayCalls;
        if (state != STATE_MENU)
            return;
        if (inRow == 2)
            press(SDLK_UP);     // from the first item up to the last, quit
        if (menu_index == 2 && !upReleased) {
            release(SDLK_UP);
            upReleased = true;
        } else if (upReleased && !chosen && sleptBefore) {
            // Frames alternate between sleeping and not; choosing now puts
            // the quit frame on one whose wait must sleep, so it shows.
            press(SDLK_LCTRL);
            chosen = true;
            harness::onDelay = [&](Uint32) {
                waits.push_back({harness::flips, Surf_Logo != nullptr,
                                 SDL_WasInit(SDL_INIT_VIDEO) != 0});
            };
        }
    });
    harness::onDelay = nullptr;

    EXPECT_EQ(t.result, 0);
    ASSERT_GE(t.frames.size(), 2u);
    ASSERT_EQ(t.frames.back().state, STATE_QUIT) << "the quit frame was rendered";
    const Uint32 quitTick = t.frames.back().tick;
    const Uint32 before = t.frames[t.frames.size() - 2].tick;
    ASSERT_LT(quitTick, before + 16) << "the quit frame's wait has a deadline to sleep to";
    // The choosing frame's wait does not sleep (see above); the quit frame's
    // does, once, while everything is still up.
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].afterFrame, harness::flips);
    EXPECT_TRUE(waits[0].picturesAlive) << "waited after CleanUp";
    EXPECT_TRUE(waits[0].videoUp);
    EXPECT_EQ(Surf_Logo, nullptr) << "CleanUp ran after the wait";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

// ---- Music schedule --------------------------------------------------------------

using harness::calmTune;
using harness::introTune;
const char *const beyond = musicFiles[MUSIC_FIRST_PLAY];
const char *const enigma = musicFiles[MUSIC_FIRST_PLAY + 2];
const char *const stardust = musicFiles[MUSIC_FIRST_PLAY + 3];

// Two games: the first wins a level and is lost in the next, the second is
// left with Escape; the game tunes are picked by feeding rand().
TEST(MusicSchedule, EveryLevelStartsANewTuneAndShowsPlayTheCalmOne)
{
    const Tour t = harness::musicTour(1);
    EXPECT_EQ(t.result, 0);
    EXPECT_EQ(harness::musicLoads, (std::vector<std::string>{introTune, beyond, calmTune, stardust, calmTune,
                                                             enigma, introTune}));
    harness::expectTunesByRun(t, {
        {STATE_MENU, introTune},          {STATE_NEW_GAME, introTune},
        {STATE_LEVEL_START, beyond},      {STATE_PLAYING, beyond},
        {STATE_LEVEL_OVER, calmTune},     {STATE_LEVEL_START, stardust},
        {STATE_PLAYING, stardust},        {STATE_GAME_OVER, stardust},
        {STATE_GAME_OVER_WAIT, calmTune}, {STATE_MENU, calmTune},   // the menu keeps the game-over tune
        {STATE_NEW_GAME, calmTune},       {STATE_LEVEL_START, enigma},
        {STATE_PLAYING, enigma},          {STATE_MENU, introTune},  // left with Escape: the intro again
        {STATE_QUIT, introTune},
    });
}

}  // namespace
