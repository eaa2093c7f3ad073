// The second build of main: one tune, chosen when a game starts, plays on
// through every level and level-over show of that game.
#include "harness.h"

#include "input.h"
#include "main.h"
#include "sound.h"
#include "update.h"

#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char *const intro = "sound/vusk_-_no-mercy.mod";
const char *const calm = "sound/elysium.mod";
const char *const beyond = "sound/beyond_music.mod";
const char *const enigma = "sound/enigma.mod";

struct Shown {
    int state;
    std::string tune;   // the last music file asked for by then
    Mix_Music *music;
};

void press(SDLKey key) { harness::keyAt(int(harness::flips), key, true); }
void release(SDLKey key) { harness::keyAt(int(harness::flips), key, false); }

// Two games: the first wins two levels and loses in the third, the second
// is left with Escape. rand() is fed where a game tune may be drawn:
// 0 -> beyond for the first game, 2 -> enigma for the second, and 3 at every
// level-over show, which would pick stardust if a level start drew a tune.
TEST(SecondBuildMusic, OneTunePerGameThroughLevelsAndShows)
{
    harness::reset(harness::now() + 10000000);
    for (int *flag : {&CFIRE, &CUP, &CDOWN, &CLEFT, &CRIGHT, &CQUIT, &CFILL})
        *flag = 0;
    menu_index = 0;

    std::vector<Shown> frames;
    int inRow = 0, menus = 0, levels = 0;
    harness::onFlip = [&] {
        const int state = GameState;
        inRow = (!frames.empty() && frames.back().state == state) ? inRow + 1 : 1;
        frames.push_back({state, harness::musicLoads.empty() ? "" : harness::musicLoads.back(), Music});
        if (inRow == 1) {
            if (state == STATE_MENU)
                menus++;
            if (state == STATE_LEVEL_START)
                levels++;
            if (state == STATE_NEW_GAME)
                harness::feedRand({menus == 1 ? 0 : 2});
            if (state == STATE_LEVEL_OVER)
                harness::feedRand({3});
        }
        if (state == STATE_MENU && inRow == 3 && menus <= 2)
            press(SDLK_LCTRL);
        if (state == STATE_PLAYING && inRow == 1)
            release(SDLK_LCTRL);
        if (state == STATE_PLAYING && inRow == 3 && (levels == 1 || levels == 2))
            dispPercent = 51;
        if (state == STATE_PLAYING && inRow == 3 && levels == 3)
            lives = 0;
        if (state == STATE_PLAYING && inRow == 3 && levels == 4)
            press(SDLK_ESCAPE);
        if (state == STATE_MENU && inRow == 3 && menus == 3) {
            release(SDLK_ESCAPE);
            press(SDLK_ESCAPE);
        }
    };
    const int result = harness::runProgram(8000);
    harness::onFlip = nullptr;
    if (Music)
        StopMusic();    // the program leaves it to the process's exit

    EXPECT_EQ(result, 0);
    EXPECT_LT(harness::flips, 8000) << "the tour never reached its end";
    EXPECT_EQ(harness::musicLoads, (std::vector<std::string>{intro, beyond, calm, enigma, intro}));

    struct Expect {
        int state;
        const char *tune;
    };
    const Expect expected[] = {
        {STATE_MENU, intro},          {STATE_NEW_GAME, intro},
        {STATE_LEVEL_START, beyond},  {STATE_PLAYING, beyond},
        {STATE_LEVEL_OVER, beyond},   {STATE_LEVEL_START, beyond},
        {STATE_PLAYING, beyond},      {STATE_LEVEL_OVER, beyond},
        {STATE_LEVEL_START, beyond},  {STATE_PLAYING, beyond},
        {STATE_GAME_OVER, beyond},    {STATE_GAME_OVER_WAIT, calm},
        {STATE_MENU, calm},           {STATE_NEW_GAME, calm},
        {STATE_LEVEL_START, enigma},  {STATE_PLAYING, enigma},
        {STATE_MENU, intro},          {STATE_QUIT, intro},
    };
    // Compare the runs of equal states, by the tune of each run's last frame.
    std::vector<size_t> lastOfRun;
    for (size_t i = 0; i < frames.size(); i++) {
        if (i + 1 == frames.size() || frames[i + 1].state != frames[i].state)
            lastOfRun.push_back(i);
    }
    ASSERT_EQ(lastOfRun.size(), std::size(expected));
    for (size_t r = 0; r < lastOfRun.size(); r++) {
        SCOPED_TRACE("run " + std::to_string(r));
        EXPECT_EQ(frames[lastOfRun[r]].state, expected[r].state);
        EXPECT_EQ(frames[lastOfRun[r]].tune, expected[r].tune);
    }
    // The very same loaded tune from the first level's start to the game over.
    for (size_t i = lastOfRun[1] + 1; i <= lastOfRun[10]; i++)
        ASSERT_EQ(frames[i].music, frames[lastOfRun[1] + 1].music) << "frame " << i;
}

}  // namespace
