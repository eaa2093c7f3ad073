// main: start-up, the state machine over GameState, frame pacing, shut-down.
//
// Built twice: the first build changes the tune at every level and plays the
// calm tune over each level-over show; with UNVEIL_ONE_TUNE_PER_GAME one tune,
// chosen when the game starts, plays through all of its levels.
#include "main.h"

#include "input.h"
#include "render.h"
#include "sound.h"
#include "ticks.h"
#include "update.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#ifndef UNVEIL_ENTRY
#define UNVEIL_ENTRY main
#endif

int GameState = STATE_INIT;
int FRAMES_PER_SECOND = 60;
volatile sig_atomic_t terminationRequested = 0;

static void RequestTermination(int) { terminationRequested = 1; }

// A termination signal (kill, a logout, a service manager, Ctrl+C) ends the
// program as quitting from the menu does. Installed before SDL starts: SDL
// 1.2 and SDL2 alike take only signals still at their default, so they never
// turn one into the window's quit request, which means Escape. A signal that
// was ignored when the game started (nohup) stays ignored.
static void CatchTermination()
{
    struct sigaction action = {};
    action.sa_handler = RequestTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int sig : signals) {
        struct sigaction old = {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            sigaction(sig, &action, nullptr);
    }
}

// Descriptors 0 to 2 open before anything else opens a file: started with
// one closed (`game >&-`), the first file or socket opened would take its
// number, and a message meant for standard output would be written into it;
// into the X connection, it leaves SDL waiting for an answer for ever.
static void OpenStandardDescriptors()
{
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDWR) < 0)
            return;     // open takes the lowest free number: this one
}

// A driver variable set but empty names no driver, as SDL2 reads it;
// classic SDL would look for a driver of that empty name and find none.
static void ForgetEmptyDriverChoices()
{
    const char *const names[] = {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER"};
    for (const char *name : names) {
        const char *value = std::getenv(name);
        if (value && !*value)
            unsetenv(name);
    }
}

// The process made safe before SDL starts: its standard descriptors open, a
// message into a closed pipe a failed write rather than death by SIGPIPE,
// the audio stopped however the process ends, the termination signals
// caught, no empty driver choice left for SDL.
static void PrepareProcess()
{
    OpenStandardDescriptors();
    ForgetEmptyDriverChoices();
    std::signal(SIGPIPE, SIG_IGN);
    static bool audioStopsAtExit = false;   // once, though the tests start the loop again and again
    if (!audioStopsAtExit)
        audioStopsAtExit = std::atexit(StopAudio) == 0;
    CatchTermination();
}

int Init()
{
    if (!InitVideo())
        return 0;
    if (!InitSound())
        return 0;
    if (!InitGfx())
        return 0;
    return 1;
}

void CleanUp()
{
    CleanUpVideo();
    CleanUpSound();
    SDL_Quit();
}

void waitframe()
{
    static Uint32 next_tick = 0;
    const Uint32 step = 1000 / FRAMES_PER_SECOND;

    Uint32 now = SDL_GetTicks();
    if (tickPending(next_tick, now, step))
        SDL_Delay(next_tick - now);
    // Counted from the tick read on entry, not from the end of the sleep.
    next_tick = now + step;
}

// One timed screen: the update (if any), the render and the wait, for the
// given number of milliseconds; no input is polled. A termination signal
// ends it at the next frame.
static void runPhase(Uint32 duration, void (*phaseUpdate)(), void (*phaseRender)())
{
    Uint32 end = SDL_GetTicks() + duration;
    while (!terminationRequested && tickPending(end, SDL_GetTicks(), duration)) {
        if (phaseUpdate)
            phaseUpdate();
        phaseRender();
        waitframe();
    }
}

int UNVEIL_ENTRY(int, char **)
{
    while (GameState != STATE_QUIT) {
        switch (GameState) {
        case STATE_INIT:
            PrepareProcess();
            if (!Init()) {
                QuitBeforeExit();
                return -1;
            }
            PlayIntroMusic();
            GameState = STATE_MENU;
            break;

        case STATE_MENU:
            GetInput();
            UpdateMenu();
            RenderMenu();
            waitframe();
            break;

        case STATE_NEW_GAME:
#ifdef UNVEIL_ONE_TUNE_PER_GAME
            StopMusic();
            PlayGameMusic();
#endif
            Init_Game();
            GameState = STATE_LEVEL_START;
            break;

        case STATE_LEVEL_START:
#ifndef UNVEIL_ONE_TUNE_PER_GAME
            StopMusic();
            PlayGameMusic();
#endif
            Next_Level();
            runPhase(LEVEL_START_MS, UpdateStart, RenderStart);
            GameState = STATE_PLAYING;
            break;

        case STATE_PLAYING:
            GetInput();
            update();
            Render();
            waitframe();
            break;

        case STATE_LEVEL_OVER:
#ifndef UNVEIL_ONE_TUNE_PER_GAME
            StopMusic();
            PlayGameOverMusic();
#endif
            runPhase(LEVEL_OVER_MS, updateLevelOver, RenderLevelOver);
            GameState = STATE_LEVEL_START;
            break;

        case STATE_GAME_OVER:
            StopMusic();
            PlayGameOverMusic();
            GameState = STATE_GAME_OVER_WAIT;
            break;

        case STATE_GAME_OVER_WAIT:
            runPhase(GAME_OVER_MS, nullptr, RenderGameOver);
            GameState = STATE_MENU;
            break;

        default:
            // Only the states above are ever stored; anything else ends the run.
            GameState = STATE_QUIT;
            break;
        }
        if (terminationRequested)
            GameState = STATE_QUIT;
    }
    CleanUp();
    return 0;
}
