// The 32-bit tick count wraps after 49.7 days. With the virtual clock started
// shortly before the wrap, every timer of the game keeps its period and every
// timed phase its duration across it, and no frame waits longer than 16 ms.
#include "harness.h"

#include "input.h"
#include "main.h"
#include "render.h"
#include "update.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace harness;

constexpr Uint32 kBeforeWrap = 10000;                    // ms of clock left at the start
constexpr Uint32 kStart = Uint32(4294967296ull - kBeforeWrap);
constexpr Uint32 kStep = 16;                             // the frame step

// Ticks from the start of the run, so times on both sides of the wrap compare.
long sinceStart(Uint32 tick) { return long(Uint32(tick - kStart)); }

struct Flip {
    long at;        // ms since the start of the run
    int state;
    int menuIndex;
    int dispPercent;
    long randCalls;
    int bossCell;   // animation cell seen on the display in play, else -1
};

// The run's frames, recorded at every flip, and the moments a watched value
// changed.
struct Recording {
    std::vector<Flip> flips;
    void add(const Flip &f) { flips.push_back(f); }

    long longestGap() const
    {
        long gap = 0;
        for (size_t i = 1; i < flips.size(); i++)
            gap = std::max(gap, flips[i].at - flips[i - 1].at);
        return gap;
    }
};

// Every interval between successive events lies in (period, period + one
// frame step], and one of them holds the moment of the wrap.
void expectPeriodic(const std::vector<long> &events, long period, const char *what)
{
    ASSERT_GE(events.size(), 3u) << what;
    bool straddles = false;
    for (size_t i = 1; i < events.size(); i++) {
        const long gap = events[i] - events[i - 1];
        if (gap <= period || gap > period + long(kStep)) {
            ADD_FAILURE() << what << " " << i << " came " << gap << " ms after the one before, at "
                          << events[i] << " ms (the wrap is at " << kBeforeWrap << ")";
            return;
        }
        if (events[i - 1] < long(kBeforeWrap) && events[i] >= long(kBeforeWrap))
            straddles = true;
    }
    EXPECT_TRUE(straddles) << what << " never crossed the wrap";
}

// A boss picture whose sixteen cells are each one plain colour of its own, so
// the cell that DrawBoss blitted can be read back from the display.
Uint16 cellColour(int cell) { return displayColour(Uint8(8 + 15 * cell), 160, 96); }

void installCellBoss()
{
    SDL_Surface *boss = SDL_CreateRGBSurface(0, 4 * BOSS_FRAME_W, 4 * BOSS_FRAME_H, 16, 0, 0, 0, 0);
    ASSERT_NE(boss, nullptr);
    SDL_Surface *converted = SDL_DisplayFormat(boss);
    SDL_FreeSurface(boss);
    ASSERT_NE(converted, nullptr);
    for (int cell = 0; cell < 16; cell++) {
        SDL_Rect r = {Sint16((cell % 4) * BOSS_FRAME_W), Sint16((cell / 4) * BOSS_FRAME_H), BOSS_FRAME_W,
                      BOSS_FRAME_H};
        SDL_FillRect(converted, &r, cellColour(cell));
    }
    SDL_SetColorKey(converted, SDL_SRCCOLORKEY, SDL_MapRGB(converted->format, 0, 0, 0));
    SDL_FreeSurface(Surf_Boss);
    Surf_Boss = converted;
}

// The boss is drawn over everything but the two texts at the top; read its
// centre, or a pixel below the texts inside its frame.
int bossCellOnDisplay()
{
    int x = std::min(int(bossx), SCREEN_W - 1);
    int y = std::min(int(bossy), SCREEN_H - 1);
    if (y >= 16 && y < 40)
        y = 44;
    const Uint16 seen = displayPixel(x, y);
    for (int cell = 0; cell < 16; cell++)
        if (seen == cellColour(cell))
            return cell;
    return -1;
}

// Runs the program from kStart with `script` called at every flip (after the
// frame is recorded); returns main's result.
int runAcrossTheWrap(Recording &rec, const std::function<void(const Flip &)> &script, long maxFlips = 6000)
{
    reset(kStart);
    // No key held and the first item selected, as in a new process.
    releaseAllKeys();
    menu_index = 0;
    onFlip = [&] {
        Flip f = {sinceStart(now()), GameState, menu_index, dispPercent, randCalls, -1};
        if (flips == 1)
            installCellBoss();
        if (GameState == STATE_PLAYING)
            f.bossCell = bossCellOnDisplay();
        rec.add(f);
        script(f);
    };
    const int result = runProgram(maxFlips);
    onFlip = nullptr;
    return result;
}

// Escape pressed, released, pressed again: out of play, then out of the menu.
void leaveProgram()
{
    keyAt(int(flips), SDLK_ESCAPE, true);
    keyAt(int(flips) + 1, SDLK_ESCAPE, false);
    keyAt(int(flips) + 2, SDLK_ESCAPE, true);
}

TEST(TickWrap, MenuSelectionAndScrollSpeedsKeepTheirPeriods)
{
    Recording rec;
    bool leaving = false;
    const int result = runAcrossTheWrap(rec, [&](const Flip &f) {
        if (flips == 1)
            keyAt(1, SDLK_DOWN, true);      // held for the whole run
        if (f.at > long(kBeforeWrap) + 8000 && !leaving) {
            leaving = true;
            leaveProgram();
        }
    });
    ASSERT_EQ(result, 0);

    std::vector<long> moves, newSpeeds;
    for (size_t i = 1; i < rec.flips.size(); i++) {
        const Flip &a = rec.flips[i - 1], &b = rec.flips[i];
        if (b.state != STATE_MENU || a.state != STATE_MENU)
            continue;
        if (b.menuIndex != a.menuIndex)
            moves.push_back(b.at);
        // A menu frame draws one number for the jitter, and two more when it
        // picks new scroll speeds.
        if (b.randCalls - a.randCalls == 3)
            newSpeeds.push_back(b.at);
    }
    expectPeriodic(moves, MENU_KEY_DELAY_MS, "selection move");
    expectPeriodic(newSpeeds, SCROLL_SPEED_MS, "new scroll speeds");
    EXPECT_LE(longestDelay, kStep);
    EXPECT_LE(rec.longestGap(), long(kStep));
}

TEST(TickWrap, PercentageStepAndBossAnimationKeepTheirPeriods)
{
    Recording rec;
    bool lifted = false, leaving = false;
    const int result = runAcrossTheWrap(rec, [&](const Flip &f) {
        if (flips == 1)
            keyAt(1, SDLK_LCTRL, true);     // start a game
        if (f.state == STATE_PLAYING && !lifted) {
            // As if half the picture were uncovered at once: 50 % does not win,
            // so the shown percentage climbs for 50 steps, across the wrap.
            lifted = true;
            keyAt(int(flips), SDLK_LCTRL, false);
            IncPercent(MASK_AREA / 2 - numPixelFill);
        }
        if (f.at > long(kBeforeWrap) + 5000 && !leaving) {
            leaving = true;
            leaveProgram();
        }
    });
    ASSERT_EQ(result, 0);
    ASSERT_TRUE(lifted);

    std::vector<long> steps, cells;
    int lastCell = -1;
    bool inOrder = true;
    for (size_t i = 1; i < rec.flips.size(); i++) {
        const Flip &a = rec.flips[i - 1], &b = rec.flips[i];
        if (a.state != STATE_PLAYING || b.state != STATE_PLAYING)
            continue;
        if (b.dispPercent != a.dispPercent)
            steps.push_back(b.at);
        ASSERT_GE(b.bossCell, 0) << "boss cell unreadable at " << b.at;
        if (b.bossCell != a.bossCell && a.bossCell >= 0) {
            cells.push_back(b.at);
            inOrder = inOrder && b.bossCell == (a.bossCell + 1) % 16;
        }
        lastCell = b.bossCell;
    }
    EXPECT_EQ(percent, 50);
    EXPECT_EQ(steps.size(), 50u);
    expectPeriodic(steps, PERCENT_STEP_MS, "percentage step");
    expectPeriodic(cells, 50, "boss animation");
    EXPECT_TRUE(inOrder) << "the boss cells did not follow one another";
    EXPECT_GE(lastCell, 0);
    EXPECT_LE(longestDelay, kStep);
    EXPECT_LE(rec.longestGap(), long(kStep));
}

// ---- Timed phases ------------------------------------------------------------------

struct PhaseCase {
    const char *name;
    int state;              // the state the phase's frames are shown in
    Uint32 duration;
    long triggerAt;         // ms since the start at which the test sets it off
};

void PrintTo(const PhaseCase &c, std::ostream *os) { *os << c.name; }

class TickWrapPhase : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(TickWrapPhase, LastsItsDuration)
{
    const PhaseCase c = GetParam();
    Recording rec;
    bool triggered = false, leaving = false;
    const int result = runAcrossTheWrap(rec, [&](const Flip &f) {
        if (f.at < c.triggerAt) {
            if (c.state != STATE_LEVEL_START && flips == 1)
                keyAt(1, SDLK_LCTRL, true);
            return;
        }
        if (!triggered) {
            triggered = true;
            if (c.state == STATE_LEVEL_START) {
                keyAt(int(flips), SDLK_LCTRL, true);
            } else if (c.state == STATE_LEVEL_OVER) {
                // As if a capture had just won the level and the shown
                // percentage had caught up.
                IncPercent(MASK_AREA * 51 / 100 + 100 - numPixelFill);
                dispPercent = percent;
            } else {
                lives = 0;          // as if the last life had just been lost
            }
        }
        if (f.at > c.triggerAt + long(c.duration) + 1500 && !leaving) {
            leaving = true;
            keyAt(int(flips), SDLK_LCTRL, false);
            leaveProgram();
        }
    });
    ASSERT_EQ(result, 0);
    ASSERT_TRUE(triggered);

    // The phase's frames: flips in its state, but for the play frame that
    // stored the state before the phase began.
    long first = -1, last = -1, after = -1;
    int frames = 0;
    for (size_t i = 0; i < rec.flips.size(); i++) {
        const Flip &f = rec.flips[i];
        const bool storedByPlay = i > 0 && rec.flips[i - 1].state == STATE_PLAYING;
        if (f.state == c.state && !(storedByPlay && c.state == STATE_LEVEL_OVER && first < 0)) {
            if (first < 0)
                first = f.at;
            last = f.at;
            frames++;
        } else if (first >= 0) {
            after = f.at;
            break;
        }
    }
    ASSERT_GE(first, 0) << "the phase never ran";
    ASSERT_GE(after, 0) << "the phase never ended";
    EXPECT_LT(first, long(kBeforeWrap)) << "the phase began after the wrap";
    EXPECT_GT(last, long(kBeforeWrap)) << "the phase ended before the wrap";
    EXPECT_LT(last - first, long(c.duration));
    EXPECT_GE(after - first, long(c.duration));
    EXPECT_LE(after - first, long(c.duration + kStep));
    EXPECT_GE(frames, int(c.duration / kStep));
    EXPECT_LE(longestDelay, kStep);
    EXPECT_LE(rec.longestGap(), long(kStep));
}

INSTANTIATE_TEST_SUITE_P(
    Phases, TickWrapPhase,
    ::testing::Values(PhaseCase{"LevelStart", STATE_LEVEL_START, LEVEL_START_MS, long(kBeforeWrap) - 500},
                      PhaseCase{"LevelOver", STATE_LEVEL_OVER, LEVEL_OVER_MS, long(kBeforeWrap) - 2500},
                      PhaseCase{"GameOver", STATE_GAME_OVER_WAIT, GAME_OVER_MS, long(kBeforeWrap) - 1000}),
    [](const ::testing::TestParamInfo<PhaseCase> &p) { return std::string(p.param.name); });

}  // namespace
