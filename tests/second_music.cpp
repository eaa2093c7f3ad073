// The second build of main: one tune, chosen when a game starts, plays on
// through every level and level-over show of that game.
#include "harness.h"

#include "input.h"
#include "main.h"
#include "sound.h"
#include "update.h"

#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

using harness::calmTune;
using harness::introTune;
const char *const beyond = musicFiles[MUSIC_FIRST_PLAY];
const char *const enigma = musicFiles[MUSIC_FIRST_PLAY + 2];

// Two games: the first wins two levels and is lost in the third, the second
// is left with Escape. rand() is fed where a game tune may be drawn; at every
// level-over show it would pick track 4 if a level start drew a tune.
TEST(SecondBuildMusic, OneTunePerGameThroughLevelsAndShows)
{
    const harness::Tour t = harness::musicTour(2);

    EXPECT_EQ(t.result, 0);
    EXPECT_EQ(harness::musicLoads, (std::vector<std::string>{introTune, beyond, calmTune, enigma, introTune}));
    harness::expectTunesByRun(t, {
        {STATE_MENU, introTune},      {STATE_NEW_GAME, introTune},
        {STATE_LEVEL_START, beyond},  {STATE_PLAYING, beyond},
        {STATE_LEVEL_OVER, beyond},   {STATE_LEVEL_START, beyond},
        {STATE_PLAYING, beyond},      {STATE_LEVEL_OVER, beyond},
        {STATE_LEVEL_START, beyond},  {STATE_PLAYING, beyond},
        {STATE_GAME_OVER, beyond},    {STATE_GAME_OVER_WAIT, calmTune},
        {STATE_MENU, calmTune},       {STATE_NEW_GAME, calmTune},
        {STATE_LEVEL_START, enigma},  {STATE_PLAYING, enigma},
        {STATE_MENU, introTune},      {STATE_QUIT, introTune},
    });
    // The very same loaded tune from the first level's start to the game over.
    const std::vector<harness::StateRun> runs = harness::runsOf(t.frames);
    ASSERT_GE(runs.size(), 11u);
    for (size_t i = runs[1].last + 1; i <= runs[10].last; i++)
        ASSERT_EQ(t.frames[i].music, t.frames[runs[1].last + 1].music) << "frame " << i;
}

}  // namespace
