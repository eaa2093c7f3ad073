// main: the state machine that runs start-up, the title menu, play and the
// timed screens, the frame pacing, and shut-down.
#pragma once

#include <SDL.h>

#include <csignal>

enum {
    STATE_INIT = 0,
    STATE_MENU = 1,
    STATE_NEW_GAME = 2,
    STATE_LEVEL_START = 3,
    STATE_PLAYING = 4,
    STATE_LEVEL_OVER = 5,
    STATE_GAME_OVER = 6,
    STATE_GAME_OVER_WAIT = 7,
    STATE_QUIT = 8
};

constexpr Uint32 LEVEL_START_MS = 1000;
constexpr Uint32 LEVEL_OVER_MS = 5000;
constexpr Uint32 GAME_OVER_MS = 2000;

extern int GameState;
extern int FRAMES_PER_SECOND;
// Set by SIGTERM, SIGINT and SIGHUP; the loop then quits at its next pass.
extern volatile sig_atomic_t terminationRequested;

int Init();
void CleanUp();
// Stops SDL when the program ends itself during start-up.
void QuitBeforeExit();
void waitframe();

// The tick count wraps after 49.7 days, so a plain "deadline < now" could
// stall a timer for that long. No deadline is ever armed more than `period`
// ahead of the current tick, so one that lies farther ahead has in fact
// passed. Both agree with the plain comparisons whenever nothing wraps.
inline bool tickExpired(Uint32 deadline, Uint32 now, Uint32 period)
{
    return Uint32(deadline - now) > period;     // deadline < now
}

inline bool tickPending(Uint32 deadline, Uint32 now, Uint32 period)
{
    Uint32 left = deadline - now;               // now < deadline
    return left != 0 && left <= period;
}
