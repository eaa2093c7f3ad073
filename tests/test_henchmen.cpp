// Henchmen: how they pick their way along the track, when they appear and
// die, and what a contact or a closing line costs.
#include "harness.h"

#include "particle.h"
#include "update.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

class Henchmen : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::openPlayfield();
    }
    void TearDown() override { harness::close(); }

    // A plus: a horizontal line x 10..30 and a vertical one y 10..30, crossing at (20, 20).
    static void crossing()
    {
        harness::paintMask(10, 20, 30, 20, colour_track);
        harness::paintMask(20, 10, 20, 30, colour_track);
    }
    static Henchman &place(float x, float y, float dx, float dy)
    {
        Henchman &h = henchmen[ActiveHench++];
        h = Henchman{x, y, dx, dy};
        return h;
    }
    // Every live particle is a white burst particle at (x, y).
    static void expectWhiteBurstsAt(int from, int to, float x, float y)
    {
        for (int i = from; i < to; i++) {
            const Particle &p = particles[i];
            ASSERT_EQ(p.x, x) << "particle " << i;
            ASSERT_EQ(p.y, y) << "particle " << i;
            ASSERT_EQ(p.r, 200);
            ASSERT_EQ(p.g, 200);
            ASSERT_EQ(p.b, 200);
            ASSERT_LT(p.speed, 2.0);
        }
    }
};

struct Pick {
    float x, y, dx, dy;     // where the henchman stands and how it heads
    int draw;               // the value rand() gives
    float ndx, ndy;         // the step it takes then
};

TEST_F(Henchmen, CandidatesAreDownUpRightLeftThenStraightAhead)
{
    const Pick picks[] = {
        // Standing at the crossing: all four neighbours and its own pixel.
        {20, 20, 0, 0, 0, 0, 1},  {20, 20, 0, 0, 1, 0, -1}, {20, 20, 0, 0, 2, 1, 0},
        {20, 20, 0, 0, 3, -1, 0}, {20, 20, 0, 0, 4, 0, 0},  {20, 20, 0, 0, 7, 1, 0},
        // Running right: down, up, straight; never back left.
        {20, 20, 1, 0, 0, 0, 1},  {20, 20, 1, 0, 1, 0, -1}, {20, 20, 1, 0, 2, 1, 0},
        {20, 20, 1, 0, 3, 0, 1},  {20, 20, 1, 0, 5, 1, 0},
        // Running left, down and up.
        {20, 20, -1, 0, 0, 0, 1}, {20, 20, -1, 0, 1, 0, -1}, {20, 20, -1, 0, 2, -1, 0},
        {20, 20, 0, 1, 0, 1, 0},  {20, 20, 0, 1, 1, -1, 0},  {20, 20, 0, 1, 2, 0, 1},
        {20, 20, 0, -1, 0, 1, 0}, {20, 20, 0, -1, 1, -1, 0}, {20, 20, 0, -1, 2, 0, -1},
        // Missing neighbours leave no gap in the numbering.
        {10, 20, 0, 0, 0, 1, 0},  {10, 20, 0, 0, 1, 0, 0},   // left end: right, stand
        {20, 10, 0, 0, 0, 0, 1},  {20, 10, 0, 0, 1, 0, 0},   // top end: down, stand
        {15, 20, 1, 0, 0, 1, 0},                             // mid-line: straight only
    };
    crossing();
    for (const Pick &p : picks) {
        SCOPED_TRACE(::testing::Message() << "at " << p.x << "," << p.y << " heading " << p.dx << ","
                                          << p.dy << " draw " << p.draw);
        harness::reset();
        Henchman h = {p.x, p.y, p.dx, p.dy};
        harness::feedRand({p.draw});
        findDirection(&h);
        EXPECT_EQ(harness::randCalls, 1);
        EXPECT_EQ(h.dx, p.ndx);
        EXPECT_EQ(h.dy, p.ndy);
        EXPECT_EQ(h.x, p.x);
        EXPECT_EQ(h.y, p.y);
    }
}

TEST_F(Henchmen, DeadEndReversesWithoutDrawing)
{
    const Pick ends[] = {
        {30, 20, 1, 0, 0, -1, 0},       // right end of a line
        {10, 20, -1, 0, 0, 1, 0},       // left end
        {20, 10, 0, -1, 0, 0, 1},       // top end
        {0, 239, -1, 0, 0, 1, 0},       // the screen's edge ends the track too
        {319, 0, 0, -1, 0, 0, 1},
        {50, 50, 0, 0, 0, 0, 0},        // standing on covered ground
    };
    crossing();
    harness::paintMask(0, 239, 5, 239, colour_track);
    harness::paintMask(319, 0, 319, 5, colour_track);
    for (const Pick &p : ends) {
        SCOPED_TRACE(::testing::Message() << "at " << p.x << "," << p.y);
        harness::reset();
        Henchman h = {p.x, p.y, p.dx, p.dy};
        findDirection(&h);
        EXPECT_EQ(harness::randCalls, 0);
        EXPECT_EQ(h.dx, p.ndx);
        EXPECT_EQ(h.dy, p.ndy);
    }
}

TEST_F(Henchmen, RunsAlongALineAndTurnsBackAtItsEndWithinOneSubStep)
{
    harness::paintMask(10, 50, 20, 50, colour_track);
    place(18, 50, 1, 0);
    harness::feedRand(12345, 100);     // one candidate: any draw picks it

    struct Frame {
        float x, dx;
        long draws;
    } frames[] = {
        {20, 1, 2},     // two sub-steps straight on
        {18, -1, 3},    // the end: reversed (no draw) and stepped back, then on
        {16, -1, 5},
    };
    for (const Frame &f : frames) {
        updateHenchmen();
        ASSERT_EQ(ActiveHench, 1);
        EXPECT_EQ(henchmen[0].x, f.x);
        EXPECT_EQ(henchmen[0].y, 50);
        EXPECT_EQ(henchmen[0].dx, f.dx);
        EXPECT_EQ(henchmen[0].dy, 0);
        EXPECT_EQ(harness::randCalls, f.draws);
    }
}

TEST_F(Henchmen, NewHenchmanOnALonePixelStandsStill)
{
    harness::paintMask(40, 40, 40, 40, colour_track);
    addHenchman(40, 40);
    ASSERT_EQ(ActiveHench, 1);
    EXPECT_EQ(harness::randCalls, 1 + 200);
    for (int frame = 0; frame < 3; frame++) {
        updateHenchmen();
        EXPECT_EQ(henchmen[0].x, 40);
        EXPECT_EQ(henchmen[0].y, 40);
        EXPECT_EQ(henchmen[0].dx, 0);
        EXPECT_EQ(henchmen[0].dy, 0);
    }
    EXPECT_EQ(harness::randCalls, 1 + 200 + 6);     // a draw at each sub-step
}

TEST_F(Henchmen, NewHenchmanPicksItsWayThenBurstsRedWithoutASound)
{
    crossing();
    std::vector<int> burst;
    for (int i = 0; i < 200; i++)
        burst.push_back(7919 * i + 13);
    harness::feedRand({3});     // the fourth candidate: left
    for (int v : burst)
        harness::feedRand({v});

    addHenchman(20, 20);

    ASSERT_EQ(ActiveHench, 1);
    EXPECT_EQ(henchmen[0].x, 20);
    EXPECT_EQ(henchmen[0].y, 20);
    EXPECT_EQ(henchmen[0].dx, -1);
    EXPECT_EQ(henchmen[0].dy, 0);
    EXPECT_EQ(harness::randCalls, 201);
    ASSERT_EQ(active_particles, 100);
    for (int i = 0; i < 100; i++) {
        const Particle &p = particles[i];
        ASSERT_EQ(p.angle, burst[2 * i] % 360);
        ASSERT_EQ(p.speed, (burst[2 * i + 1] % 1000) / 1000.0);   // below 1
        ASSERT_EQ(p.x, 20);
        ASSERT_EQ(p.y, 20);
        ASSERT_EQ(p.r, 200);
        ASSERT_EQ(p.g, 50);
        ASSERT_EQ(p.b, 50);
    }
    EXPECT_EQ(harness::effectsPlayed, 0);
}

TEST_F(Henchmen, FullTableRefusesSilently)
{
    crossing();
    for (int i = 0; i < MAX_HENCHMEN; i++)
        place(10 + i, 20, 1, 0);
    Henchman before[MAX_HENCHMEN];
    std::memcpy(before, henchmen, sizeof before);

    addHenchman(20, 20);

    EXPECT_EQ(ActiveHench, MAX_HENCHMEN);
    EXPECT_EQ(std::memcmp(before, henchmen, sizeof before), 0);
    EXPECT_EQ(active_particles, 0);
    EXPECT_EQ(harness::randCalls, 0);
    EXPECT_EQ(harness::effectsPlayed, 0);
}

TEST_F(Henchmen, ContactIsTestedBeforeEachSubStepsMove)
{
    // A henchman running right at the player on (30, 50), `distance` pixels
    // away. A contact made by the second step of a frame is found at the
    // first sub-step of the next frame, before it could step off again.
    struct Case {
        int distance;
        int deathFrame;
        long directionDraws;    // made before the contact
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 2, 2}, {3, 2, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "distance " << c.distance);
        harness::reset();
        harness::paintMask(10, 50, 40, 50, colour_track);
        ActiveHench = 0;
        active_particles = 0;
        lives = 3;
        playerx = 30;
        playery = 50;
        place(float(30 - c.distance), 50, 1, 0);
        harness::feedRand(0, int(c.directionDraws));
        harness::feedRand({1999, 1999});    // the burst's first angle and speed

        for (int frame = 1; frame <= 2; frame++) {
            updateHenchmen();
            if (frame < c.deathFrame) {
                ASSERT_EQ(ActiveHench, 1);
                EXPECT_EQ(lives, 3);
                EXPECT_EQ(harness::effectsPlayed, 0);
            }
        }
        EXPECT_EQ(ActiveHench, 0);
        EXPECT_EQ(lives, 2);
        EXPECT_EQ(harness::effectsHeard(), "pop");
        EXPECT_EQ(harness::randCalls, c.directionDraws + 200);
        ASSERT_EQ(active_particles, 100);
        EXPECT_EQ(particles[0].angle, 1999 % 360);
        EXPECT_EQ(particles[0].speed, 1.999);   // a white burst's speeds run below 2
        expectWhiteBurstsAt(0, 100, 30, 50);
    }
}

TEST_F(Henchmen, TwoOnThePlayersPixelBothDieAndLivesStopAtZero)
{
    struct Case {
        int before, after;
    } cases[] = {{3, 1}, {1, 0}, {0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "lives " << c.before);
        harness::reset();
        ActiveHench = 0;
        active_particles = 0;
        harness::paintMask(10, 50, 40, 50, colour_track);
        playerx = 30;
        playery = 50;
        lives = c.before;
        place(30, 50, 1, 0);
        place(30, 50, -1, 0);

        updateHenchmen();

        EXPECT_EQ(ActiveHench, 0);
        EXPECT_EQ(lives, c.after);
        EXPECT_EQ(harness::effectsHeard(), "pop,pop");
        ASSERT_EQ(active_particles, 200);
        expectWhiteBurstsAt(0, 200, 30, 50);
    }
}

TEST_F(Henchmen, SlotFilledByTheLastEntryIsTestedInTheSameSubStep)
{
    harness::paintMask(10, 50, 40, 50, colour_track);
    playerx = 30;
    playery = 50;
    place(30, 50, 1, 0);    // on the player
    place(12, 50, 1, 0);    // runs right, two steps a frame
    place(30, 50, 1, 0);    // on the player, moves into slot 0 when the first dies

    updateHenchmen();

    ASSERT_EQ(ActiveHench, 1);
    EXPECT_EQ(henchmen[0].x, 14);   // both sub-steps taken, from slot 0 at the end
    EXPECT_EQ(lives, 1);
    EXPECT_EQ(harness::effectsHeard(), "pop,pop");
    EXPECT_EQ(active_particles, 200);
    EXPECT_EQ(harness::randCalls, 400 + 2);
}

TEST_F(Henchmen, ClosingLineDestroysEveryHenchmanOnItsPoints)
{
    for (int x = 5; x <= 8; x++)
        push(x, 5);             // the line; the player stands on (9, 5)
    place(6, 5, 1, 0);
    place(9, 5, -1, 0);         // on the closing pixel, which is not on the stack
    place(8, 5, 0, 0);
    place(6, 5, 0, 1);          // two on one pixel
    place(7, 6, 0, 0);          // beside the line

    emptyStackDestroy();

    EXPECT_EQ(stackPointer, 0);
    EXPECT_EQ(lives, 3);
    ASSERT_EQ(ActiveHench, 2);
    std::vector<std::pair<float, float>> left = {{henchmen[0].x, henchmen[0].y},
                                                 {henchmen[1].x, henchmen[1].y}};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::pair<float, float>>{{7, 6}, {9, 5}}));
    EXPECT_EQ(harness::effectsHeard(), "pop,pop,pop");
    EXPECT_EQ(harness::randCalls, 600);
    ASSERT_EQ(active_particles, 300);
    expectWhiteBurstsAt(0, 100, 8, 5);      // the top of the stack goes first
    expectWhiteBurstsAt(100, 300, 6, 5);
}

TEST_F(Henchmen, ClosingLineWithNoHenchmanOnItOnlyEmptiesTheStack)
{
    for (int y = 5; y <= 9; y++)
        push(30, y);
    const Henchman &h = place(31, 7, 0, -1);

    emptyStackDestroy();

    EXPECT_EQ(stackPointer, 0);
    ASSERT_EQ(ActiveHench, 1);
    EXPECT_EQ(h.x, 31);
    EXPECT_EQ(h.y, 7);
    EXPECT_EQ(h.dy, -1);
    EXPECT_EQ(lives, 3);
    EXPECT_EQ(harness::effectsPlayed, 0);
    EXPECT_EQ(active_particles, 0);
    EXPECT_EQ(harness::randCalls, 0);
}

}  // namespace
