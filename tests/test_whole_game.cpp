// Whole games through the real state machine on the virtual clock, played
// with scripted keys: a level won by drawing one long line, a game lost to
// the henchmen, and a whole program run from start-up to quit. rand() is fed
// one value throughout, so every run replays exactly.
#include "harness.h"

#include "input.h"
#include "main.h"
#include "render.h"
#include "sound.h"
#include "update.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Phase {
    long flip;      // the first frame shown in it
    int state, level, lives;
    bool operator==(const Phase &o) const
    {
        return flip == o.flip && state == o.state && level == o.level && lives == o.lives;
    }
};

std::ostream &operator<<(std::ostream &out, const Phase &p)
{
    return out << "{flip " << p.flip << ", state " << p.state << ", level " << p.level
               << ", lives " << p.lives << "}";
}

std::vector<int> statesOf(const std::vector<Phase> &log)
{
    std::vector<int> states;
    for (const Phase &p : log)
        states.push_back(p.state);
    return states;
}

// Everything one run shows and leaves behind.
struct GameRecord {
    std::vector<Phase> log;                         // a new entry whenever state, level or lives change
    std::vector<std::uint64_t> startFrames;         // every level-start frame
    std::vector<std::uint64_t> levelOverFrames;     // every level-over frame
    std::vector<std::uint64_t> gameOverFrames;      // every game-over frame
    std::uint64_t maskAtCapture = 0;
    std::uint64_t logic = 0;                        // the logic digests, folded
    int filledAtCapture = 0;
    int percentAtCapture = 0;
    int result = -99;
    long flips = 0;
};

// The stored digest holds only for the first test of a process; the value
// reached is printed either way, for runs on other CPUs to show.
void expectStoredRun(std::uint64_t logic, std::uint64_t stored)
{
    std::printf("whole game: logic digest 0x%016llxull\n", static_cast<unsigned long long>(logic));
    if (harness::freshProcess()) {
        EXPECT_EQ(logic, stored) << "the stored run";
    }
}

class WholeGame : public ::testing::Test {
protected:
    void TearDown() override { harness::close(); }

    // Starts the state machine at STATE_NEW_GAME after start-up, with every
    // rand() call answered by `draw`, and runs it until `stop` says so (or
    // for at most `maxFlips` frames). `everyFrame` runs at each flip first.
    static GameRecord play(Uint32 clock, int draw, long maxFlips,
                           const std::function<void(GameRecord &)> &everyFrame,
                           const std::function<bool(const GameRecord &)> &stop)
    {
        harness::reset(clock);
        harness::workPerFlip = 16;
        harness::feedRand(draw, 400000);
        harness::releaseAllKeys();
        harness::startGame();
        GameRecord run;
        if (testing::Test::HasFatalFailure())
            return run;
        harness::onFlip = [&run, &everyFrame, &stop, maxFlips] {
            everyFrame(run);
            harness::foldLogic(run.logic);
            const Phase now = {harness::flips, GameState, level, lives};
            if (run.log.empty() || run.log.back().state != now.state || run.log.back().level != now.level ||
                run.log.back().lives != now.lives)
                run.log.push_back(now);
            if (GameState == STATE_LEVEL_START)
                run.startFrames.push_back(harness::hashDisplay());
            if (GameState == STATE_LEVEL_OVER && run.log.back().flip != harness::flips)
                run.levelOverFrames.push_back(harness::hashDisplay());  // the show, not the last frame of play
            if (GameState == STATE_GAME_OVER_WAIT)
                run.gameOverFrames.push_back(harness::hashDisplay());
            if (stop(run)) {
                GameState = STATE_QUIT;
            } else if (harness::flips >= maxFlips) {
                harness::saveDisplay(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                     "-never-stopped");
                GameState = STATE_QUIT;
            }
        };
        GameState = STATE_NEW_GAME;
        run.result = game_main(0, nullptr);
        run.flips = harness::flips;
        harness::onFlip = nullptr;
        EXPECT_GT(harness::fedRandLeft(), 0) << "every draw was fed";
        return run;
    }
};

// Drives the player, from the start rectangle's top-left corner (x0, y0),
// round the left part of the screen: up to row 0, left to column 0, down
// to row 239, right back to column x0, and up until the line meets the
// rectangle's bottom-left corner. The line cuts the cover into two parts of
// nearly equal size; the part kept, with the rectangle, is more than half.
class LineAroundTheLeft {
public:
    void operator()(GameRecord &run)
    {
        if (GameState != STATE_PLAYING || done)
            return;
        const int x = int(playerx), y = int(playery);
        const int f = int(harness::flips);
        if (leg == 0) {
            x0 = x;
            harness::keyAt(f, SDLK_LCTRL, true);
            turn(f, SDLK_UP);
        } else if ((leg == 1 && y == 0) || (leg == 2 && x == 0) || (leg == 3 && y == 239)) {
            turn(f, leg == 1 ? SDLK_LEFT : leg == 2 ? SDLK_DOWN : SDLK_RIGHT);
        } else if (leg == 4 && x == x0) {
            turn(f, SDLK_UP);
        } else if (leg == 5 && CFIRE == 0) {
            // The line met the track: the keys count as released already.
            harness::keyAt(f, SDLK_UP, false);
            harness::keyAt(f, SDLK_LCTRL, false);
            run.maskAtCapture = harness::hashSurface(Surf_Reveal);
            run.filledAtCapture = numPixelFill;
            run.percentAtCapture = percent;
            done = true;
        }
    }

private:
    void turn(int f, SDLKey next)
    {
        if (held != SDLK_UNKNOWN)
            harness::keyAt(f, held, false);
        harness::keyAt(f, next, true);
        held = next;
        leg++;
    }

    int leg = 0;
    int x0 = 0;
    SDLKey held = SDLK_UNKNOWN;
    bool done = false;
};

// A feed of 51 gives a 51 x 51 start rectangle at (155, 115), boss speeds of
// 1.5, and, as 51 % 5 is not 0, a boss that never releases a henchman.
constexpr int WINNING_DRAW = 51;

TEST_F(WholeGame, LineWinsTheLevelAndTheNextLevelKeepsTheLives)
{
    auto winOnce = [](Uint32 clock) {
        LineAroundTheLeft player;
        return play(clock, WINNING_DRAW, 6000, std::ref(player), [](const GameRecord &run) {
            // Stop once the second level is in play.
            return run.log.size() >= 5 && harness::flips >= run.log.back().flip + 10;
        });
    };
    const GameRecord first = winOnce(1000);

    EXPECT_EQ(first.result, 0);
    const std::vector<int> expected = {STATE_LEVEL_START, STATE_PLAYING, STATE_LEVEL_OVER,
                                       STATE_LEVEL_START, STATE_PLAYING};
    ASSERT_EQ(statesOf(first.log), expected) << testing::PrintToString(first.log);
    for (size_t i = 0; i < first.log.size(); i++) {
        EXPECT_EQ(first.log[i].level, i < 3 ? 1 : 2) << first.log[i];
        EXPECT_EQ(first.log[i].lives, 3) << first.log[i];
    }
    EXPECT_GE(first.filledAtCapture, 39168) << "more than half the screen";
    EXPECT_GE(first.percentAtCapture, 51);
    // 1 s of level start and 5 s of level over at 16 ms a frame.
    EXPECT_NEAR(first.log[1].flip - first.log[0].flip, 1000 / 16, 1);
    EXPECT_NEAR(first.log[3].flip - first.log[2].flip, 5000 / 16 + 1, 1);
    // The shown percentage climbs to 51 at four steps a second after the capture.
    const long captureToEnd = first.log[2].flip - first.log[1].flip;
    EXPECT_GT(captureToEnd * 16, 51 * 250);

    expectStoredRun(first.logic, 0x7271e900cb28586cull);

    // A second game, started 10 days later on the clock, replays the first.
    const GameRecord second = winOnce(864'000'000);
    EXPECT_EQ(second.logic, first.logic);
    EXPECT_EQ(second.log, first.log);
    EXPECT_EQ(second.maskAtCapture, first.maskAtCapture);
    EXPECT_EQ(second.filledAtCapture, first.filledAtCapture);
    EXPECT_EQ(second.startFrames, first.startFrames);
    EXPECT_EQ(second.levelOverFrames, first.levelOverFrames);
    EXPECT_FALSE(first.levelOverFrames.empty());
}

// A feed of 60 gives a 60 x 60 start rectangle at (100, 60) and a boss of
// speed 0.5 that releases a henchman at every frame it spends over the
// track (60 % 5 is 0). Each henchman released on the rectangle's ring steps
// off at once (60 % 3 picks the first candidate, a move, never the
// standstill, which comes last) and runs round the ring into the player, who
// stands still on its corner.
constexpr int LOSING_DRAW = 60;

TEST_F(WholeGame, LosingEveryLifeShowsGameOverOverTheLastFrameAndReturnsToTheMenu)
{
    SDL_Surface *lastPlay = nullptr;
    std::uint64_t lastPlayHash = 0;
    int outsideCaptionDiffers = -1;
    auto watch = [&](GameRecord &) {
        if (GameState == STATE_GAME_OVER) {
            SDL_FreeSurface(lastPlay);
            lastPlay = SDL_ConvertSurface(Surf_Display, Surf_Display->format, 0);
            lastPlayHash = harness::hashDisplay();
        } else if (GameState == STATE_GAME_OVER_WAIT && outsideCaptionDiffers < 0 && lastPlay) {
            outsideCaptionDiffers = 0;
            for (int y = 0; y < SCREEN_H; y++)
                for (int x = 0; x < SCREEN_W; x++)
                    if (!(y >= 112 && y < 128 && x >= 88 && x < 232))
                        outsideCaptionDiffers +=
                            harness::displayPixel(x, y) != harness::surfacePixel(lastPlay, x, y);
            if (outsideCaptionDiffers)
                harness::saveDisplay("first-game-over-frame");
        }
    };
    const GameRecord run = play(1000, LOSING_DRAW, 5000, watch, [](const GameRecord &r) {
        return r.log.back().state == STATE_MENU && harness::flips >= r.log.back().flip + 5;
    });

    EXPECT_EQ(run.result, 0);
    expectStoredRun(run.logic, 0x446084320c435d07ull);
    const std::vector<Phase> &log = run.log;
    ASSERT_GE(log.size(), 6u) << testing::PrintToString(log);
    // Level start, play losing one life at a time, the caption, the menu.
    EXPECT_EQ(log[0].state, STATE_LEVEL_START);
    std::vector<int> livesInPlay;
    size_t i = 1;
    for (; i < log.size() && log[i].state == STATE_PLAYING; i++)
        livesInPlay.push_back(log[i].lives);
    EXPECT_EQ(livesInPlay, (std::vector<int>{3, 2, 1})) << testing::PrintToString(log);
    ASSERT_EQ(log.size(), i + 3) << testing::PrintToString(log);
    EXPECT_EQ(log[i].state, STATE_GAME_OVER);     // the last frame of play
    EXPECT_EQ(log[i].lives, 0);
    EXPECT_EQ(log[i + 1].state, STATE_GAME_OVER_WAIT);
    EXPECT_EQ(log[i + 1].flip, log[i].flip + 1);
    EXPECT_EQ(log[i + 2].state, STATE_MENU);
    EXPECT_NEAR(log[i + 2].flip - log[i + 1].flip, 2000 / 16, 1);

    // The caption over the frozen last frame, the same in every frame.
    ASSERT_FALSE(run.gameOverFrames.empty());
    for (size_t k = 0; k < run.gameOverFrames.size(); k++)
        EXPECT_EQ(run.gameOverFrames[k], run.gameOverFrames[0]) << "game-over frame " << k;
    EXPECT_NE(run.gameOverFrames[0], lastPlayHash) << "the caption is drawn";
    EXPECT_EQ(outsideCaptionDiffers, 0);
    SDL_FreeSurface(lastPlay);
}

TEST_F(WholeGame, ProgramStartsPlaysReturnsToTheMenuAndQuits)
{
    harness::reset(1000);
    harness::releaseAllKeys();
    menu_index = 0;

    std::vector<Phase> log;
    std::uint64_t logic = 0;
    long escapeAt = -1, releasedAt = -1, quitFlips = 0;
    long ticksAtQuitFlip = -1;
    harness::keyAt(5, SDLK_LCTRL, true);     // start a game from the first item
    harness::keyAt(6, SDLK_LCTRL, false);    // delivered at the first frame of play
    harness::onFlip = [&] {
        const int f = int(harness::flips);
        harness::foldLogic(logic);
        if (log.empty() || log.back().state != GameState)
            log.push_back({harness::flips, GameState, level, lives});
        if (GameState == STATE_PLAYING && escapeAt < 0 && f >= log.back().flip + 10) {
            escapeAt = f;
            harness::keyAt(f, SDLK_ESCAPE, true);       // and held on
        }
        if (GameState == STATE_MENU && escapeAt >= 0 && releasedAt < 0 && f >= log.back().flip + 30) {
            releasedAt = f;
            harness::keyAt(f, SDLK_ESCAPE, false);      // a fresh press quits
            harness::keyAt(f, SDLK_ESCAPE, true);
        }
        if (GameState == STATE_QUIT) {
            quitFlips++;
            ticksAtQuitFlip = harness::tickReads;
        }
    };

    const int result = harness::runProgram(2000);

    EXPECT_EQ(result, 0);
    expectStoredRun(logic, 0x74c69aa6f586e230ull);
    const std::vector<int> expected = {STATE_MENU, STATE_NEW_GAME, STATE_LEVEL_START, STATE_PLAYING,
                                       STATE_MENU, STATE_QUIT};
    ASSERT_EQ(statesOf(log), expected) << testing::PrintToString(log);
    EXPECT_EQ(log[1].flip, 6) << "the action key acts in the frame it is delivered to";
    EXPECT_EQ(log[4].flip, escapeAt + 1) << "Escape leaves play at the next frame";
    EXPECT_EQ(log[5].flip, releasedAt + 1) << "the held Escape did not quit the menu";
    // The quit frame is drawn once, then waited for once (one clock read),
    // and everything is released.
    EXPECT_EQ(quitFlips, 1);
    EXPECT_EQ(harness::tickReads - ticksAtQuitFlip, 1);
    EXPECT_LT(harness::flips, 2000);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(Surf_Font, nullptr);
    EXPECT_EQ(Surf_Background, nullptr);
    // The intro tune at start-up and again after leaving play.
    ASSERT_GE(harness::musicLoads.size(), 3u);
    EXPECT_EQ(harness::musicLoads.front(), harness::introTune);
    EXPECT_EQ(harness::musicLoads.back(), harness::introTune);
    harness::onFlip = nullptr;
}

}  // namespace
