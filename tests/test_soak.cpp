// Soak: the whole program for at least 200,000 frames of seeded random play
// on the virtual clock. After every frame the game's invariants are checked,
// and the heap is watched: a running frame of the menu or of play must not
// allocate. On the way, the screens that passes of our own draw are compared
// with the library's blits. The frame count can be lowered with
// UNVEIL_SOAK_FRAMES (the valgrind run does).
#include "harness.h"

#include "input.h"
#include "main.h"
#include "particle.h"
#include "render.h"
#include "sound.h"
#include "update.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace harness;

// ---- The random player ----------------------------------------------------------

enum Key { UP, DOWN, LEFT, RIGHT, FIRE, SPACE, NUM_HELD_KEYS };
const SDLKey keySym[NUM_HELD_KEYS] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_LCTRL, SDLK_SPACE};
int *const keyFlag[NUM_HELD_KEYS] = {&CUP, &CDOWN, &CLEFT, &CRIGHT, &CFIRE, &CFILL};

struct Point {
    int x, y;
    bool operator==(const Point &o) const { return x == o.x && y == o.y; }
};

Uint16 maskAt(int x, int y)
{
    return static_cast<const Uint16 *>(Surf_Reveal->pixels)[y * SCREEN_W + x];
}

bool inMask(int x, int y) { return x >= 0 && x < SCREEN_W && y >= 0 && y < SCREEN_H; }

// Plays through key events only: it reads the screen state the way a player
// looks at the screen, and answers each frame with presses and releases that
// the program gets at its next poll.
struct RandomPlayer {
    std::mt19937 rng;
    // The plan: a trip along the track, then a line across the cover that
    // ends on the track again.
    static constexpr int kPath = 2400;
    Point path[kPath];
    int pathLength = 0;
    int progress = 0;           // index of the player's position on the path
    int lineStart = 0;          // where the trip along the track ends and the line begins
    int slideFrames = 0;        // frames left of sliding along the track
    Key slideKeys[2] = {LEFT, UP};
    int menuFrames = 0;
    int menuPatience = 0;
    // Scratch for judging a planned line.
    int searchA[MASK_AREA];
    int searchB[MASK_AREA];
    unsigned seen[MASK_AREA] = {};
    int queue[MASK_AREA];
    int distance[MASK_AREA];
    int cameFrom[MASK_AREA];
    unsigned stampCount = 0;

    explicit RandomPlayer(unsigned seed) : rng(seed) {}

    int roll(int n) { return int(rng() % unsigned(n)); }
    bool chance(int oneIn) { return roll(oneIn) == 0; }

    void send(Key k, bool down) { keyAt(int(flips), keySym[k], down); }
    void want(Key k, bool down)
    {
        if ((*keyFlag[k] != 0) != down)
            send(k, down);
    }
    void holdOnly(Key a, Key b, bool fire)
    {
        for (int k = UP; k <= RIGHT; k++)
            want(Key(k), k == a || k == b);
        want(FIRE, fire);
    }

    // Released a poll later: a press and release in one poll cancel out.
    void tapEscape()
    {
        keyAt(int(flips), SDLK_ESCAPE, true);
        keyAt(int(flips) + 1, SDLK_ESCAPE, false);
    }

    void noise()
    {
        int n = 1 + roll(24);
        // One draw per statement: the order in which a call's arguments are
        // evaluated is the compiler's choice, and GCC's differs between CPUs.
        for (int i = 0; i < n; i++) {
            const bool down = roll(2) == 0;
            send(Key(roll(NUM_HELD_KEYS)), down);
        }
    }

    // What closing `line` would uncover: the smaller of the covered regions
    // on either side of its last step, as the capture keeps it. The two
    // regions are searched in turn, so the search ends with the smaller one;
    // meeting means one region, which uncovers nothing.
    int gain(const Point *line, int n)
    {
        const Uint16 *px = static_cast<const Uint16 *>(Surf_Reveal->pixels);
        const unsigned lineMark = ++stampCount;
        for (int i = 0; i < n; i++)
            seen[line[i].y * SCREEN_W + line[i].x] = lineMark;
        const Point end = line[n - 1], before = line[n - 2];
        const int dx = end.x - before.x, dy = end.y - before.y;
        const int ax = end.x - dx - dy, ay = end.y - dy - dx;
        const int bx = end.x - dx + dy, by = end.y - dy + dx;
        auto open = [&](int j) { return px[j] == colour_hide && seen[j] < lineMark; };
        if (!inMask(ax, ay) || !inMask(bx, by) || !open(ay * SCREEN_W + ax) || !open(by * SCREEN_W + bx))
            return 0;
        const unsigned markA = ++stampCount, markB = ++stampCount;
        int *qa = searchA, *qb = searchB;
        int headA = 0, tailA = 0, headB = 0, tailB = 0;
        qa[tailA++] = ay * SCREEN_W + ax;
        seen[qa[0]] = markA;
        qb[tailB++] = by * SCREEN_W + bx;
        seen[qb[0]] = markB;
        for (;;) {
            for (int side = 0; side < 2; side++) {
                int *q = side ? qb : qa;
                int &head = side ? headB : headA;
                int &tail = side ? tailB : tailA;
                const unsigned mine = side ? markB : markA, theirs = side ? markA : markB;
                if (head == tail)
                    return tail;
                const int i = q[head++];
                const int cx = i % SCREEN_W, cy = i / SCREEN_W;
                const int next[4] = {cx > 0 ? i - 1 : -1, cx < SCREEN_W - 1 ? i + 1 : -1,
                                     cy > 0 ? i - SCREEN_W : -1, cy < SCREEN_H - 1 ? i + SCREEN_W : -1};
                for (int j : next) {
                    if (j < 0)
                        continue;
                    if (seen[j] == theirs)
                        return 0;
                    if (seen[j] != mine && open(j)) {
                        seen[j] = mine;
                        q[tail++] = j;
                    }
                }
            }
        }
    }

    // A random line from `s` of one to four straight runs at right angles,
    // the last one running on until it meets the track, into `out`; its
    // length, or 0 when it leaves the mask, crosses anything but cover or
    // never reaches the track.
    int randomLine(Point s, Point *out, int room)
    {
        static const int dirs[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
        int dir = roll(4);
        const int runs = 1 + roll(4);
        int n = 0;
        out[n++] = s;
        Point q = s;
        for (int run = 0; run < runs; run++) {
            const int length = run == runs - 1 ? SCREEN_W : 2 + roll(run == 0 ? 120 : 300);
            for (int i = 0; i < length; i++) {
                q = {q.x + dirs[dir][0], q.y + dirs[dir][1]};
                if (!inMask(q.x, q.y) || n >= room)
                    return 0;
                out[n++] = q;
                const Uint16 c = maskAt(q.x, q.y);
                if (c == colour_track)
                    return n >= 3 ? n : 0;
                if (c != colour_hide)
                    return 0;
            }
            dir = (dir + (roll(2) ? 1 : 3)) % 4;
        }
        return 0;
    }

    // Looks along the track within reach for a place to start a line, tries
    // random lines from there, and plans the trip and the line that uncover
    // most for the frames they take. False when nothing fits.
    bool plan(Point p)
    {
        // Breadth-first over the track from the player, up to 150 steps out.
        const unsigned stamp = ++stampCount;
        int head = 0, tail = 0;
        queue[tail++] = p.y * SCREEN_W + p.x;
        seen[queue[0]] = stamp;
        distance[queue[0]] = 0;
        while (head < tail) {
            const int i = queue[head++];
            if (distance[i] >= 150)
                continue;
            const int cx = i % SCREEN_W, cy = i / SCREEN_W;
            const int next[4] = {cx > 0 ? i - 1 : -1, cx < SCREEN_W - 1 ? i + 1 : -1, cy > 0 ? i - SCREEN_W : -1,
                                 cy < SCREEN_H - 1 ? i + SCREEN_W : -1};
            for (int j : next) {
                if (j >= 0 && seen[j] != stamp && maskAt(j % SCREEN_W, j / SCREEN_W) == colour_track) {
                    seen[j] = stamp;
                    distance[j] = distance[i] + 1;
                    cameFrom[j] = i;
                    queue[tail++] = j;
                }
            }
        }
        const int reachable = tail;

        double bestScore = 0.0;
        int bestStart = -1, bestLength = 0;
        static Point line[kPath];
        for (int attempt = 0; attempt < 200; attempt++) {
            const int start = attempt == 0 ? queue[0] : queue[roll(reachable)];
            const int n = randomLine({start % SCREEN_W, start / SCREEN_W}, line, kPath - 160);
            if (n == 0)
                continue;
            const int g = gain(line, n);
            const double score = double(g) / double(distance[start] + n + 30);
            if (g <= 0 || score <= bestScore)
                continue;
            bestScore = score;
            bestStart = start;
            bestLength = n;
            for (int i = 0; i < n; i++)
                path[kPath - 1 - i] = line[i];   // parked at the far end for now
        }
        if (bestStart < 0)
            return false;

        // The trip along the track, then the line.
        const int trip = distance[bestStart];
        for (int i = bestStart, k = trip; k >= 0; k--, i = k > 0 ? cameFrom[i] : queue[0])
            path[k] = {i % SCREEN_W, i / SCREEN_W};
        for (int i = 1; i < bestLength; i++)
            path[trip + i] = path[kPath - 1 - i];
        pathLength = trip + bestLength;
        lineStart = trip;
        progress = 0;
        return true;
    }

    Key towards(Point from, Point to)
    {
        return to.x < from.x ? LEFT : to.x > from.x ? RIGHT : to.y < from.y ? UP : DOWN;
    }

    void playFrame()
    {
        const Point p = {int(playerx), int(playery)};
        if (chance(pathLength > 0 ? 3000 : 300))
            noise();
        if (chance(25000)) {
            send(FIRE, false);
            tapEscape();
            return;
        }
        if (chance(40000)) {
            quitAt(int(flips));
            return;
        }

        if (pathLength > 0) {
            if (progress + 1 < pathLength && p == path[progress + 1])
                progress++;
            const bool drawing = progress >= lineStart;
            const bool done = progress == pathLength - 1 && stackPointer == 0;
            const bool lost = !(p == path[progress]) || (progress > lineStart && stackPointer == 0) ||
                              (!drawing && stackPointer > 0);
            if (done || lost || chance(4000)) {
                // Finished, knocked off course, or given up: let go and retreat.
                pathLength = 0;
                holdOnly(NUM_HELD_KEYS, NUM_HELD_KEYS, false);
                return;
            }
            const Key dir = towards(p, path[progress + 1]);
            holdOnly(dir, dir, drawing);
            return;
        }
        if (stackPointer > 0) {
            holdOnly(NUM_HELD_KEYS, NUM_HELD_KEYS, false);   // retreating
            return;
        }
        if (slideFrames > 0) {
            slideFrames--;
            holdOnly(slideKeys[0], slideKeys[1], false);
            return;
        }
        if (!chance(8) && plan(p)) {
            const Key dir = towards(p, path[1]);
            holdOnly(dir, dir, lineStart == 0);
            return;
        }
        slideFrames = 5 + roll(80);
        slideKeys[0] = Key(roll(4));
        slideKeys[1] = chance(3) ? Key(roll(4)) : slideKeys[0];
        holdOnly(slideKeys[0], slideKeys[1], false);
    }

    // Mostly starts the next game soon; sometimes wanders the items first,
    // presses the action key on the idle item, or ends the program.
    void menuFrame(bool entered)
    {
        pathLength = 0;
        slideFrames = 0;
        if (entered) {
            menuFrames = 0;
            menuPatience = chance(5) ? 20 + roll(100) : roll(10);
            if (chance(40)) {
                if (chance(2))
                    quitAt(int(flips));
                else
                    tapEscape();
                return;
            }
        }
        menuFrames++;
        if (chance(300))
            noise();
        if (menuFrames < menuPatience) {
            const bool fire = menu_index == 1 && chance(3);
            holdOnly(roll(2) ? DOWN : UP, NUM_HELD_KEYS, fire);
            return;
        }
        if (menu_index == 0)
            holdOnly(NUM_HELD_KEYS, NUM_HELD_KEYS, true);
        else
            holdOnly(menu_index == 1 ? UP : DOWN, NUM_HELD_KEYS, false);
    }
};

// ---- The soak ------------------------------------------------------------------

// The logic digest, folded every 1000 frames, as it stands at these frames.
// Any change to the game's rules, its random draws or the random player moves
// them: such a change says so in its commit and brings the new values.
struct Checkpoint {
    long frame;
    std::uint64_t digest;
};
constexpr Checkpoint kCheckpoints[] = {
    {20000, 0xe0c29078673facd4ull},
    {200000, 0xff43c52e2e8a220aull},
};

long soakFrames()
{
    const char *env = std::getenv("UNVEIL_SOAK_FRAMES");
    return env ? std::atol(env) : 200000;
}

bool isPhase(int s) { return s == STATE_LEVEL_START || s == STATE_LEVEL_OVER || s == STATE_GAME_OVER_WAIT; }

// One soak: the program run over and over with the random player until the
// frames are done. At every flip it counts what happened, checks the game's
// invariants, watches the heap and lets the player answer.
class SoakRun {
public:
    explicit SoakRun(long length) : target(length), owned(std::make_unique<RandomPlayer>(20240611u)) {}

    void run()
    {
        reset();
        onFlip = [this] { atFlip(); };
        while (flips < target && failures == 0) {
            before1 = before2 = -1;
            maskLive = false;
            // A new run of the program starts with no key held, as a new process would.
            releaseAllKeys();
            const int result = runProgram(target);
            heap::disarm();
            runs++;
            // The game leaves its last tune loaded at exit, for the end of the
            // process to take; the next run in this process would lose it.
            if (Music)
                StopMusic();
            if (result != 0)
                fail("run " + std::to_string(runs) + " ended with " + std::to_string(result));
        }
        onFlip = nullptr;
        frames = flips;
    }

    void report() const
    {
        std::printf("soak: %ld frames in %ld runs; %ld games, %ld levels started, %ld won (%ld assisted), "
                    "%ld games lost, %ld quits to the menu, %ld lines closed; highest level %d, most levels "
                    "in one game %d; %ld frames with henchmen, at most %ld particles\n",
                    frames, runs, games, levelsStarted, levelsWon, assistedLevels, gamesLost, quitsToMenu,
                    linesClosed, highestLevelNumber, mostLevelsInOneGame, henchmenSeen, maxParticles);
        for (const auto &[frame, value] : digests)
            std::printf("soak: logic digest at frame %ld: 0x%016llxull\n", frame,
                        static_cast<unsigned long long>(value));
        std::printf("heap: %ld allocations in %ld running frames, %ld in state changes, %ld on other threads, "
                    "%ld by the library inside its per-frame calls%s\n",
                    steadyAllocations, steadyFrames, changeAllocations, otherThreadAllocations,
                    libraryAllocations, heap::watched() ? "" : " (not watched: the sanitizer or valgrind owns malloc)");
    }

    const long target;
    long frames = 0, runs = 0, games = 0, levelsStarted = 0, levelsWon = 0, gamesLost = 0;
    long quitsToMenu = 0, linesClosed = 0, henchmenSeen = 0, maxParticles = 0, assistedLevels = 0;
    int highestLevelNumber = 0, mostLevelsInOneGame = 0;
    long steadyFrames = 0, steadyAllocations = 0, changeAllocations = 0;
    long otherThreadAllocations = 0, libraryAllocations = 0;
    std::string steadyAllocationTraces;
    long failures = 0;
    std::string firstFailure;
    std::vector<std::pair<long, std::uint64_t>> digests;   // at each checkpoint reached
    // Runs at every flip, with the state shown, before the player answers.
    std::function<void(int state)> look;

private:
    void fail(const std::string &what)
    {
        if (failures++ == 0)
            firstFailure = "frame " + std::to_string(flips) + " state " + std::to_string(GameState) + ": " + what;
    }

    void atFlip()
    {
        heap::disarm();
        const int s = GameState;
        countAllocations(s);
        countWhatHappened(s);
        checkInvariants(s);
        checkMask();
        if (look)
            look(s);
        foldDigest();
        assist(s);
        answer(s);
        if (failures > 0)
            GameState = STATE_QUIT;
        before2 = before1;
        before1 = s;
        mark = heap::counts();
        heap::arm();
    }

    // The frame since the last flip ran no state change (no picture or tune
    // loaded) when it was a menu or play pass, other than the play pass that
    // quits to the menu and restarts the intro tune, or a later frame of a
    // timed phase. Such a frame must not allocate.
    void countAllocations(int s)
    {
        const heap::Counts now = heap::counts();
        const long allocations = now.game - mark.game;
        const bool steady = before1 == STATE_MENU || (before1 == STATE_PLAYING && s != STATE_MENU) ||
                            (isPhase(s) && before1 == s && before2 == s);
        if (steady) {
            steadyFrames++;
            steadyAllocations += allocations;
            if (allocations > 0 && steadyAllocationTraces.empty())
                steadyAllocationTraces =
                    "state " + std::to_string(before1) + " -> " + std::to_string(s) + "\n" + heap::describe();
        } else {
            changeAllocations += allocations;
        }
        otherThreadAllocations += now.otherThreads - mark.otherThreads;
        libraryAllocations += now.library - mark.library;
    }

    void countWhatHappened(int s)
    {
        if (s == STATE_NEW_GAME && before1 != s) {
            games++;
            levelsThisGame = 0;
        }
        if (s == STATE_LEVEL_START && before1 != s) {
            levelsStarted++;
            levelsThisGame++;
            if (levelsThisGame > mostLevelsInOneGame)
                mostLevelsInOneGame = levelsThisGame;
            maskLive = true;
        }
        if (s == STATE_LEVEL_OVER && before1 != s)
            levelsWon++;
        if (s == STATE_GAME_OVER && before1 != s)
            gamesLost++;
        if (s == STATE_MENU && before1 == STATE_PLAYING)
            quitsToMenu++;
        if (s == STATE_PLAYING && before1 == STATE_PLAYING && numPixelFill > lastFill)
            linesClosed++;
        lastFill = numPixelFill;
        if (active_particles > maxParticles)
            maxParticles = active_particles;
        if (ActiveHench > 0)
            henchmenSeen++;
        if ((s == STATE_PLAYING || s == STATE_LEVEL_START) && level > highestLevelNumber)
            highestLevelNumber = level;
    }

    void checkInvariants(int s)
    {
        if (ActiveHench < 0 || ActiveHench > MAX_HENCHMEN)
            fail("ActiveHench " + std::to_string(ActiveHench));
        if (active_particles < 0 || active_particles > MAX_PARTICLES)
            fail("active_particles " + std::to_string(active_particles));
        if (stackPointer < 0 || stackPointer > STACK_SIZE - 1)
            fail("stackPointer " + std::to_string(stackPointer));
        if (lives < 0 || lives > START_LIVES)
            fail("lives " + std::to_string(lives));
        if (dispPercent > percent)
            fail("dispPercent " + std::to_string(dispPercent) + " above percent " + std::to_string(percent));
        if ((s == STATE_PLAYING || s == STATE_LEVEL_START) && (level < 1 || level > NUM_LEVELS))
            fail("level " + std::to_string(level));
        if (s == STATE_PLAYING) {
            const int x = int(playerx), y = int(playery);
            if (float(x) != playerx || float(y) != playery || !inMask(x, y))
                fail("player at " + std::to_string(playerx) + "," + std::to_string(playery));
            else if (stackPointer == 0 && maskAt(x, y) != colour_track)
                fail("player off the track at " + std::to_string(x) + "," + std::to_string(y));
        }
    }

    // Every mask pixel holds one of the three colours: four rows a frame,
    // the whole mask every 1000 frames.
    void checkMask()
    {
        if (!maskLive)
            return;
        const int from = flips % 1000 == 0 ? 0 : int(flips % 60) * 4;
        const int rows = flips % 1000 == 0 ? SCREEN_H : 4;
        for (int i = from * SCREEN_W, end = (from + rows) * SCREEN_W; i < end; i++) {
            const Uint16 c = maskAt(i % SCREEN_W, i / SCREEN_W);
            if (c != colour_hide && c != colour_reveal && c != colour_track) {
                fail("mask pixel " + std::to_string(i % SCREEN_W) + "," + std::to_string(i / SCREEN_W) +
                     " holds " + std::to_string(c));
                return;
            }
        }
    }

    void foldDigest()
    {
        foldLogic(digest, 1000);
        for (const Checkpoint &c : kCheckpoints)
            if (flips == c.frame)
                digests.push_back({c.frame, digest});
    }

    // The random player seldom uncovers half a level before the henchmen
    // take its lives, so in every other level, once real captures reach
    // 25 %, the soak counts enough further pixels as uncovered (through
    // IncPercent, so the count and `percent` agree) to make 51 %; the game's
    // own quarter-second step then carries `dispPercent` up and ends the level.
    void assist(int s)
    {
        if (s == STATE_PLAYING && levelsStarted % 2 == 0 && percent >= 25 && percent <= WIN_PERCENT) {
            IncPercent(MASK_AREA * (WIN_PERCENT + 1) / 100 + 100 - numPixelFill);
            lastFill = numPixelFill;    // not a line
            assistedLevels++;
        }
    }

    // The player's answer, and some simulated work for the next frame.
    void answer(int s)
    {
        RandomPlayer &player = *owned;
        if (s == STATE_PLAYING)
            player.playFrame();
        else if (s == STATE_MENU)
            player.menuFrame(before1 != STATE_MENU);
        else if (player.chance(400))
            player.noise();
        workPerFlip = workRng() % 4 == 0 ? workRng() % 24 : 0;
    }

    std::unique_ptr<RandomPlayer> owned;   // too big for the stack
    std::mt19937 workRng{7u};
    int before1 = -1, before2 = -1;        // the state at the last two flips
    bool maskLive = false;                 // a level was set up in this run
    int levelsThisGame = 0;
    int lastFill = 0;
    heap::Counts mark = {0, 0, 0};
    std::uint64_t digest = 0;
};

// The screens drawn by passes of our own, each against the library's blits
// for the same frame, over the soak's own masks, pictures and menus.
struct ScreenComparison {
    long screens = 0, bosses = 0, windows = 0, titles = 0, blitted = 0;
    std::string firstDifference;

    // Every tenth frame of a level, the level picture and the mask composed
    // in one pass, and a frame of the boss where the boss is; every frame of
    // the level-over show, the window of our own; every title frame, the
    // title but for its scroller.
    void look(int s)
    {
        std::string difference;
        long made = 0;
        if (s == STATE_PLAYING && flips % 10 == 0) {
            const int f = int(flips / 10 % BOSS_FRAMES);
            SDL_Rect from = {Sint16(f % BOSS_COLUMNS * BOSS_FRAME_W), Sint16(f / BOSS_COLUMNS * BOSS_FRAME_H),
                             BOSS_FRAME_W, BOSS_FRAME_H};
            const int x = int(bossx) - BOSS_FRAME_W / 2, y = int(bossy) - BOSS_FRAME_H / 2;
            note(s, drawsAlike(
                        Surf_Display, [&] { DrawRegion(Surf_Display, Surf_Boss, &from, x, y); },
                        [&] {
                            SDL_Rect to = {Sint16(x), Sint16(y), 0, 0};
                            SDL_UpperBlit(Surf_Boss, &from, Surf_Display, &to);
                        },
                        &made));
            bosses++;
            blitted += made;
        }
        if (s == STATE_MENU) {
            difference = drawsAlike(
                Surf_Display, [] { DrawTitle(Surf_Display); }, [] { blitTitle(Surf_Display); }, &made);
            titles++;
        } else if (!Surf_Background || !Surf_Reveal) {
            return;
        } else if ((s == STATE_PLAYING || s == STATE_LEVEL_START) && flips % 10 == 0) {
            difference = drawsAlike(
                Surf_Display, [] { DrawRevealed(Surf_Display, Surf_Background, Surf_Reveal); },
                [] {
                    SDL_UpperBlit(Surf_Background, nullptr, Surf_Display, nullptr);
                    SDL_UpperBlit(Surf_Reveal, nullptr, Surf_Display, nullptr);
                },
                &made);
            screens++;
        } else if (s == STATE_LEVEL_OVER) {
            const int top = int(backy);
            difference = drawsAlike(
                Surf_Display, [top] { DrawPictureWindow(Surf_Display, Surf_Background, top); },
                [top] {
                    SDL_Rect window = {0, Sint16(top), SCREEN_W, SCREEN_H};
                    SDL_Rect to = {0, 0, 0, 0};
                    SDL_UpperBlit(Surf_Background, &window, Surf_Display, &to);
                },
                &made);
            windows++;
        }
        blitted += made;
        note(s, difference);
    }

    void note(int s, const std::string &difference)
    {
        if (!difference.empty() && firstDifference.empty())
            firstDifference = "frame " + std::to_string(flips) + " state " + std::to_string(s) + ": " + difference;
    }
};

// The soak's frames are replayed once for the whole suite, looking at every
// screen as they go; each test checks its part of that one replay. ctest
// runs the suite as a single test (tests/CMakeLists.txt), so the replay is
// made once per pass.
class Soak : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fresh = harness::freshProcess();
        run = std::make_unique<SoakRun>(soakFrames());
        compared = std::make_unique<ScreenComparison>();
        run->look = [](int s) { compared->look(s); };
        run->run();
        run->report();
        std::printf("soak screens: %ld play screens, %ld boss frames, %ld show windows and %ld title screens "
                    "compared\n",
                    compared->screens, compared->bosses, compared->windows, compared->titles);
    }
    static void TearDownTestSuite()
    {
        run.reset();
        compared.reset();
    }

    // The same play as ever, on every SDL and every CPU.
    static void expectStoredDigests()
    {
        if (!fresh)
            return;
        size_t reached = 0;
        for (const Checkpoint &c : kCheckpoints) {
            if (run->frames < c.frame)
                continue;
            ASSERT_LT(reached, run->digests.size());
            EXPECT_EQ(run->digests[reached].second, c.digest) << "logic digest at frame " << c.frame;
            reached++;
        }
        EXPECT_GT(reached, 0u) << "the soak was shorter than the first checkpoint";
    }

    static std::unique_ptr<SoakRun> run;
    static std::unique_ptr<ScreenComparison> compared;
    static bool fresh;      // the replay began as a new process begins
};

std::unique_ptr<SoakRun> Soak::run;
std::unique_ptr<ScreenComparison> Soak::compared;
bool Soak::fresh = false;

TEST_F(Soak, RandomPlayKeepsInvariantsAndFramesDoNotAllocate)
{
    const SoakRun &soak = *run;
    EXPECT_EQ(soak.failures, 0) << soak.firstFailure;
    EXPECT_GE(soak.frames, soak.target);
    EXPECT_EQ(soak.steadyAllocations, 0) << soak.steadyAllocationTraces;
    if (heap::watched()) {
        EXPECT_GT(soak.changeAllocations, 0) << "the heap watch saw no loads at all";
    }
    // The random player reaches deep enough to be worth its time.
    if (soak.target >= 200000) {
        EXPECT_GE(soak.games, 20);
        EXPECT_GE(soak.levelsWon, 10);
        EXPECT_EQ(soak.highestLevelNumber, NUM_LEVELS);
        EXPECT_GE(soak.linesClosed, 300);
        EXPECT_GE(soak.quitsToMenu, 3);
        EXPECT_GE(soak.runs, 2);
    }
    // The replay looked at every screen on the way: the stored digests also
    // show that looking changes nothing the game does.
    expectStoredDigests();
}

TEST_F(Soak, ScreensOfOurOwnAreTheBlitsPixelForPixel)
{
    const SoakRun &soak = *run;
    EXPECT_EQ(soak.failures, 0) << soak.firstFailure;
    EXPECT_EQ(compared->firstDifference, "");
    EXPECT_EQ(compared->blitted, 0) << "the game's own surfaces took the blits";
    EXPECT_GE(compared->screens, soak.frames / 20);
    EXPECT_GE(compared->bosses, soak.frames / 40);
    EXPECT_GE(compared->windows, soak.levelsWon * 100);
    EXPECT_GE(compared->titles, soak.games * 2) << "too few title frames to compare";
}

// The watch itself: an allocation of the game's own is counted as one even
// between two of the library's calls, one inside such a call is not.
TEST(HeapWatch, TellsTheGameFromTheLibrary)
{
    if (!heap::watched())
        GTEST_SKIP() << "the sanitizer or valgrind owns malloc";
    void *(*volatile allocate)(size_t) = std::malloc;   // not folded away
    const heap::Counts before = heap::counts();

    heap::arm();
    void *own = allocate(64);
    inLibrary++;
    void *theirs = allocate(64);
    inLibrary--;
    heap::disarm();
    std::free(own);
    std::free(theirs);

    const heap::Counts after = heap::counts();
    EXPECT_EQ(after.game - before.game, 1);
    EXPECT_EQ(after.library - before.library, 1);
}

}  // namespace
