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
void waitframe();
