// One frame of play (update): the quit key, the order of the loss and win
// tests, the shown percentage's quarter-second climb; and the sliding window
// of the level-over show (updateLevelOver).
#include "harness.h"

#include "input.h"
#include "main.h"
#include "particle.h"
#include "render.h"
#include "sound.h"
#include "update.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The timers of a frame of play are never reset, so each test runs its own
// stretch of the clock, far from every other test's, where any deadline left
// behind by another test has long run out.
constexpr Uint32 clockFor(int test) { return Uint32(test) * 50'000'000u; }

class PlayFrame : public ::testing::Test {
protected:
    static constexpr int TRACK_ROW = 100;
    bool open = false;

    // A fresh playfield at the given clock: a straight track on row 100,
    // columns 50..150, with the player at its middle and all keys up.
    void begin(Uint32 clock)
    {
        if (open)
            harness::close();
        harness::reset(clock);
        harness::openMask();
        open = true;
        for (int x = 50; x <= 150; x++)
            put_pixel16(x, TRACK_ROW, colour_track);
        playerx = 100.0f;
        playery = float(TRACK_ROW);
        // The boss stands still over covered ground, so it never draws a number.
        bossx = 5.0f;
        bossy = 5.0f;
        bossdx = 0.0f;
        bossdy = 0.0f;
        ActiveHench = 0;
        active_particles = 0;
        harness::releaseAllKeys();
        lives = 3;
        percent = 0;
        dispPercent = 0;
        GameState = STATE_PLAYING;
    }

    void TearDown() override
    {
        if (open)
            harness::close();
    }

    // A henchman one pixel right of the player, running left onto it.
    static void henchmanRunningAtPlayer()
    {
        henchmen[0] = Henchman{playerx + 1.0f, playery, -1.0f, 0.0f};
        ActiveHench = 1;
    }

    static void frame(Uint32 ms = 16)
    {
        harness::advance(ms);
        update();
    }
};

TEST_F(PlayFrame, QuitFrameMovesNothingAndGoesBackToTheMenu)
{
    for (bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit held" : "no quit");
        begin(clockFor(1));
        InitSound();
        CLEFT = 1;                                       // the player would slide left
        bossdx = 1.5f;                                   // the boss would fly
        henchmen[0] = Henchman{140.0f, float(TRACK_ROW), 1.0f, 0.0f};
        ActiveHench = 1;                                 // and the henchman run
        CreateParticleExplosion(200, 200, 200, 50, 50, 1, 3);
        const Particle spark = particles[0];
        CQUIT = quit;

        frame();

        const bool moved = !quit;
        EXPECT_EQ(playerx != 100.0f, moved);
        EXPECT_EQ(bossx != 5.0f, moved);
        EXPECT_EQ(henchmen[0].x != 140.0f, moved);
        EXPECT_EQ(particles[0].r != spark.r || particles[0].x != spark.x, moved);
        EXPECT_EQ(GameState, quit ? STATE_MENU : STATE_PLAYING);
        EXPECT_EQ(CQUIT, 0);
        const std::vector<std::string> introOnly = {harness::introTune};
        EXPECT_EQ(harness::musicLoads, quit ? introOnly : std::vector<std::string>{});
    }
}

TEST_F(PlayFrame, LosingTheLastLifeOutranksWinningTheLevel)
{
    struct Case {
        int lives;
        bool hit;           // a henchman reaches the player in this frame
        int shown;          // dispPercent when the frame starts
        int expected;
    } cases[] = {
        {1, true, 51, STATE_GAME_OVER},
        {1, true, 70, STATE_GAME_OVER},
        {0, false, 51, STATE_GAME_OVER},
        {2, true, 51, STATE_LEVEL_OVER},
        {1, false, 51, STATE_LEVEL_OVER},
        {1, false, 50, STATE_PLAYING},
        {1, true, 50, STATE_GAME_OVER},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        begin(clockFor(2) + Uint32(n++) * 100'000u);
        lives = c.lives;
        dispPercent = percent = c.shown;
        if (c.hit)
            henchmanRunningAtPlayer();

        frame();

        EXPECT_EQ(lives, c.hit ? c.lives - 1 : c.lives);
        EXPECT_EQ(GameState, c.expected);
    }
}

TEST_F(PlayFrame, ShownPercentClimbsOneStepPerQuarterSecondAndEndsTheLevelTheFrameAfter51)
{
    begin(clockFor(3));
    percent = 60;
    dispPercent = 30;

    struct Step {
        Uint32 at;
        int shown;
    };
    std::vector<Step> steps;
    int frameOf51 = -1, frameOfEnd = -1;
    for (int f = 0; f < 1000 && GameState == STATE_PLAYING; f++) {
        const int before = dispPercent;
        frame();
        if (GameState != STATE_PLAYING) {
            frameOfEnd = f;
            EXPECT_EQ(dispPercent, before) << "no step in the frame that ends the level";
        } else if (dispPercent != before) {
            steps.push_back({harness::now(), dispPercent});
            if (dispPercent == 51)
                frameOf51 = f;
        }
    }

    ASSERT_EQ(GameState, STATE_LEVEL_OVER);
    ASSERT_EQ(steps.size(), 21u);                   // 31 .. 51
    EXPECT_EQ(steps.front().shown, 31) << "a timer that ran out long ago steps at once";
    for (size_t i = 1; i < steps.size(); i++) {
        SCOPED_TRACE(testing::Message() << "step to " << steps[i].shown);
        EXPECT_EQ(steps[i].shown, steps[i - 1].shown + 1);
        const Uint32 gap = steps[i].at - steps[i - 1].at;
        EXPECT_GT(gap, 250u);
        EXPECT_LE(gap, 250u + 16u);                 // the first frame past the deadline
    }
    EXPECT_EQ(frameOfEnd, frameOf51 + 1);
    EXPECT_EQ(dispPercent, 51);
    EXPECT_EQ(percent, 60);
}

TEST_F(PlayFrame, FiftyPercentNeverEndsTheLevel)
{
    begin(clockFor(4));
    percent = 50;
    dispPercent = 40;
    for (int f = 0; f < 1000; f++) {   // 16 s
        frame();
        ASSERT_EQ(GameState, STATE_PLAYING) << "frame " << f;
    }
    EXPECT_EQ(dispPercent, 50);
}

TEST_F(PlayFrame, FirstFrameReArmsAnExpiredPercentTimer)
{
    const Uint32 start = clockFor(5);
    begin(start);

    update();                     // percent still 0: nothing to show, but re-armed
    EXPECT_EQ(dispPercent, 0);

    percent = 10;
    harness::setClock(start + 250);
    update();
    EXPECT_EQ(dispPercent, 0) << "the deadline has not passed yet";
    harness::setClock(start + 251);
    update();
    EXPECT_EQ(dispPercent, 1);
    harness::setClock(start + 300);
    update();
    EXPECT_EQ(dispPercent, 1) << "re-armed from the step's own tick";
}

// The level-over window over a picture of the given height.
class LevelOverShow : public ::testing::Test {
protected:
    SDL_Surface *saved = nullptr;

    void SetUp() override
    {
        harness::reset();
        saved = Surf_Background;
    }

    void TearDown() override
    {
        SDL_FreeSurface(Surf_Background);
        Surf_Background = saved;
    }

    static void usePicture(int height)
    {
        SDL_FreeSurface(Surf_Background);
        Surf_Background = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, height, 16, 0, 0, 0, 0);
        ASSERT_NE(Surf_Background, nullptr);
    }

    static std::vector<float> show(int frames)
    {
        std::vector<float> offsets;
        for (int i = 0; i < frames; i++) {
            updateLevelOver();
            offsets.push_back(backy);
        }
        return offsets;
    }
};

TEST_F(LevelOverShow, TallPictureSlidesDownToItsBottomAndBackToItsTop)
{
    usePicture(300);
    // Down 0.5 a frame to 60, back up to 0, and down again.
    std::vector<float> expected;
    for (int k = 1; k <= 120; k++)
        expected.push_back(0.5f * float(k));
    for (int k = 1; k <= 120; k++)
        expected.push_back(60.0f - 0.5f * float(k));
    expected.push_back(0.5f);
    expected.push_back(1.0f);

    // Every show starts at the top going down, whichever way the last one
    // was going when it ended (after 130 frames it was going up).
    for (int framesBefore : {0, 130}) {
        SCOPED_TRACE(testing::Message() << framesBefore << " frames shown before");
        backy = 0.0f;
        show(framesBefore);
        backy = 0.0f;   // the next level's start
        EXPECT_EQ(show(int(expected.size())), expected);
    }
}

TEST_F(LevelOverShow, ScreenHighPictureKeepsTheWindowAtTheTop)
{
    usePicture(300);
    backy = 0.0f;
    show(1);    // a tall picture's show leaves the window going down

    usePicture(240);
    backy = 0.0f;
    const std::vector<float> offsets = show(40);
    for (size_t i = 0; i < offsets.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(offsets[i], i % 2 == 0 ? -0.5f : 0.0f);
        EXPECT_EQ(int(offsets[i]), 0) << "the window's top row";
    }
}

}  // namespace
