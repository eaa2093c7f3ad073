// The boss: where it draws a random number and releases a henchman, and how
// it bounces between 0 and the far limits 320.0 and 240.0.
#include "harness.h"

#include "particle.h"
#include "render.h"
#include "update.h"

#include <gtest/gtest.h>

namespace {

class Boss : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::openPlayfield();
    }
    void TearDown() override { harness::close(); }

    static void boss(float x, float y, float dx, float dy)
    {
        bossx = x;
        bossy = y;
        bossdx = dx;
        bossdy = dy;
    }
};

TEST_F(Boss, DrawsOnlyOverTrackAndTestsThePixelBeforeItsMove)
{
    struct Case {
        float x, y, dx, dy;
        bool draws;
    } cases[] = {
        {10.0f, 10.0f, 1.5f, 0, true},
        {10.99f, 10.5f, -1.5f, 0, true},    // truncated to (10, 10)
        {9.99f, 10.0f, 0.5f, 0, false},     // moves over the track, but after the test
        {11.0f, 10.0f, -1.0f, 0, false},
        {10.0f, 11.0f, 0, -1.0f, false},
        {12.0f, 10.0f, 0.5f, 0, false},     // uncovered
        {13.0f, 10.0f, 0.5f, 0, false},     // covered
    };
    put_pixel16(10, 10, colour_track);
    put_pixel16(12, 10, colour_reveal);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "boss at " << c.x << "," << c.y);
        harness::reset();
        boss(c.x, c.y, c.dx, c.dy);
        harness::feedRand({1});     // no release
        updateBoss();
        EXPECT_EQ(harness::randCalls, c.draws ? 1 : 0);
        EXPECT_EQ(bossx, c.x + c.dx);
        EXPECT_EQ(bossy, c.y + c.dy);
        EXPECT_EQ(ActiveHench, 0);
        EXPECT_EQ(harness::effectsPlayed, 0);
    }
}

TEST_F(Boss, ReleasesOnADrawDivisibleByFiveWithTheWhirlySound)
{
    const int draws[] = {0, 5, 10, 1, 2, 3, 4, 6, 9, 11};
    put_pixel16(10, 10, colour_track);
    for (int draw : draws) {
        SCOPED_TRACE(draw);
        const bool release = draw % 5 == 0;
        harness::reset();
        ActiveHench = 0;
        active_particles = 0;
        boss(10.5f, 10.5f, 0.5f, 0.5f);
        harness::feedRand({draw});

        updateBoss();

        // A release adds the henchman's own draw and its burst's 200.
        EXPECT_EQ(harness::randCalls, release ? 1 + 1 + 200 : 1);
        EXPECT_EQ(harness::effectsHeard(), release ? "whirly" : "");
        ASSERT_EQ(ActiveHench, release ? 1 : 0);
        EXPECT_EQ(active_particles, release ? 100 : 0);
        if (release) {
            EXPECT_EQ(henchmen[0].x, 10);
            EXPECT_EQ(henchmen[0].y, 10);
            EXPECT_EQ(particles[0].r, 200);
            EXPECT_EQ(particles[0].g, 50);
        }
        EXPECT_EQ(bossx, 11.0f);
        EXPECT_EQ(bossy, 11.0f);
    }
}

TEST_F(Boss, FullTableStillPlaysTheWhirlySound)
{
    put_pixel16(10, 10, colour_track);
    for (int i = 0; i < MAX_HENCHMEN; i++)
        henchmen[ActiveHench++] = Henchman{float(50 + i), 50, 0, 0};
    boss(10, 10, 0.5f, 0.5f);
    harness::feedRand({0});

    updateBoss();

    EXPECT_EQ(harness::randCalls, 1);
    EXPECT_EQ(harness::effectsHeard(), "whirly");
    EXPECT_EQ(ActiveHench, MAX_HENCHMEN);
    EXPECT_EQ(henchmen[0].x, 50);
    EXPECT_EQ(active_particles, 0);
}

TEST_F(Boss, BouncesBetweenZeroAndExactly320)
{
    // Halves of a pixel: every position is exact in a float, so they are
    // compared exactly against a count of steps.
    struct Case {
        int speedHalves;
        int upSteps;        // updates from 0 to the last position before the turn
        int topHalves;      // that position
        int turnHalves;     // the position after the turning update
    } cases[] = {{1, 640, 640, 639}, {3, 213, 639, 636}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.speedHalves * 0.5);
        const float speed = c.speedHalves * 0.5f;
        boss(0, 100, speed, 0);
        for (int n = 1; n <= c.upSteps; n++) {
            updateBoss();
            ASSERT_EQ(bossx, n * c.speedHalves * 0.5f) << "update " << n;
        }
        EXPECT_EQ(bossx, c.topHalves * 0.5f);
        updateBoss();
        EXPECT_EQ(bossdx, -speed);
        EXPECT_EQ(bossx, c.turnHalves * 0.5f);

        const int downSteps = c.turnHalves / c.speedHalves;
        for (int n = 1; n <= downSteps; n++) {
            updateBoss();
            ASSERT_EQ(bossx, (c.turnHalves - n * c.speedHalves) * 0.5f) << "update " << n << " back";
        }
        EXPECT_EQ(bossx, 0.0f);
        updateBoss();
        EXPECT_EQ(bossdx, speed);
        EXPECT_EQ(bossx, speed);
        EXPECT_EQ(bossy, 100.0f);
    }
    EXPECT_EQ(harness::randCalls, 0);   // never over the track
}

TEST_F(Boss, OnTheFarLimitsItDrawsNothing)
{
    // Track everywhere: every position inside the mask draws once, but the
    // limits 320.0 and 240.0 lie just outside it.
    struct Case {
        bool vertical;
        float speed;
        int steps;
    } cases[] = {{true, 0.5f, 480}, {true, 1.5f, 160}, {false, 0.5f, 640}};
    SDL_FillRect(Surf_Reveal, nullptr, colour_track);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.vertical ? "down" : "right") << " at " << c.speed);
        harness::reset();
        harness::feedRand(1, c.steps + 1);     // never a release
        if (c.vertical)
            boss(100, 0, 0, c.speed);
        else
            boss(0, 100, c.speed, 0);
        float &pos = c.vertical ? bossy : bossx;
        const float limit = c.vertical ? 240.0f : 320.0f;

        for (int n = 0; n < c.steps; n++)
            updateBoss();
        EXPECT_EQ(pos, limit);
        EXPECT_EQ(harness::randCalls, c.steps);

        updateBoss();
        EXPECT_EQ(harness::randCalls, c.steps);
        EXPECT_EQ(pos, limit - c.speed);
    }
}

TEST_F(Boss, TurnsBothWaysInOneFrameAtACorner)
{
    boss(319.5f, 239.5f, 1.5f, 1.5f);
    updateBoss();
    EXPECT_EQ(bossdx, -1.5f);
    EXPECT_EQ(bossdy, -1.5f);
    EXPECT_EQ(bossx, 318.0f);
    EXPECT_EQ(bossy, 238.0f);

    boss(0.5f, 0.5f, -0.5f, -1.5f);     // 0.0 is accepted, -1.0 is not
    updateBoss();
    EXPECT_EQ(bossx, 0.0f);
    EXPECT_EQ(bossy, 2.0f);
    EXPECT_EQ(bossdy, 1.5f);
}

}  // namespace
