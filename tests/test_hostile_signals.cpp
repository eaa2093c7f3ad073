// Termination signals, in process on the virtual clock: SIGTERM, SIGINT or
// SIGHUP raised at a chosen frame of each state ends the whole program at
// that frame, through its clean-up and with 0, while the window's close
// button keeps meaning Escape (back to the menu from play).
#include "harness.h"

#include "input.h"
#include "main.h"
#include "render.h"
#include "sound.h"
#include "update.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace harness;

const char *stateName(int s)
{
    static const char *const names[] = {"init",      "menu",         "new game",
                                        "level start", "playing",    "level over",
                                        "game over", "game over wait", "quit"};
    return s >= 0 && s <= STATE_QUIT ? names[s] : "?";
}

class HostileSignals : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As a player's shell leaves them; a test runner may ignore some.
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            std::signal(sig, SIG_DFL);
        reset();
        releaseAllKeys();
        menu_index = 0;
    }
    void TearDown() override
    {
        terminationRequested = 0;
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            std::signal(sig, SIG_DFL);
        close();
        releaseAllKeys();
    }
};

TEST_F(HostileSignals, TerminationEndsTheProgramAtTheFrameInEveryState)
{
    constexpr int kCloseButton = 0;     // the window's quit request instead of a signal
    struct Case {
        int signal;
        int state;      // raised at the third frame shown in this state
    };
    std::vector<Case> cases;
    for (int state : {STATE_MENU, STATE_LEVEL_START, STATE_PLAYING, STATE_LEVEL_OVER,
                      STATE_GAME_OVER_WAIT})
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            cases.push_back({sig, state});
    cases.push_back({kCloseButton, STATE_PLAYING});

    for (const Case &c : cases) {
        const std::string name = std::string(c.signal ? strsignal(c.signal) : "close button") +
                                 " in " + stateName(c.state);
        SCOPED_TRACE(name);
        reset();
        int before = -1, framesInState = 0, playFrames = 0;
        long raisedAt = -1;
        std::vector<int> statesAfter;   // of the frames shown after it
        onFlip = [&] {
            const int s = GameState;
            if (raisedAt >= 0) {
                statesAfter.push_back(s);
                before = s;
                return;
            }
            if (s == STATE_MENU && before != STATE_MENU && c.state != STATE_MENU)
                keyAt(int(flips), SDLK_LCTRL, true);      // start a game
            if (s == STATE_PLAYING && ++playFrames == 3) {
                if (c.state == STATE_LEVEL_OVER) {
                    IncPercent(MASK_AREA * 51 / 100 + 100 - numPixelFill);
                    dispPercent = percent;
                } else if (c.state == STATE_GAME_OVER_WAIT) {
                    lives = 0;
                }
            }
            framesInState = s == before ? framesInState + 1 : 1;
            if (s == c.state && framesInState == 3) {
                raisedAt = flips;
                if (c.signal)
                    std::raise(c.signal);
                else
                    quitAt(int(flips));
            }
            before = s;
        };
        const int result = runProgram(3000);
        onFlip = nullptr;

        ASSERT_GE(raisedAt, 0) << "the state was never reached";
        EXPECT_EQ(result, 0);
        if (c.signal) {
            EXPECT_TRUE(statesAfter.empty())
                << statesAfter.size() << " frames after the signal, the first in "
                << stateName(statesAfter.front());
            // CleanUp ran: pictures freed, the mixer closed, SDL stopped.
            EXPECT_EQ(Surf_MainScroll, nullptr);
            EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
            EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
        } else {
            ASSERT_GT(statesAfter.size(), 100u) << "the close button ended the program";
            EXPECT_EQ(statesAfter[0], STATE_MENU) << "back to the menu, as with Escape";
        }
        terminationRequested = 0;
        close();    // the last tune, which the game's clean-up keeps
    }
}

// A signal ignored when the game starts (nohup ignores SIGHUP) stays
// ignored: neither the game nor SDL takes it over, and raising it changes
// nothing.
TEST_F(HostileSignals, SignalIgnoredAtStartStaysIgnored)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        reset();
        releaseAllKeys();   // the last run's close button
        std::signal(sig, SIG_IGN);
        constexpr long kRaisedAt = 5, kQuitAt = 40;
        struct sigaction during = {};
        long framesAfter = 0;
        onFlip = [&] {
            if (flips == kRaisedAt) {
                sigaction(sig, nullptr, &during);
                std::raise(sig);
                quitAt(int(kQuitAt));   // the window's close button, in the menu
            }
            if (flips > kRaisedAt)
                framesAfter++;
        };
        const int result = runProgram(3000);
        onFlip = nullptr;
        std::signal(sig, SIG_DFL);

        EXPECT_EQ(during.sa_handler, SIG_IGN);
        EXPECT_EQ(result, 0);
        EXPECT_GE(framesAfter, kQuitAt - kRaisedAt) << "the menu ran on until the close button";
        EXPECT_EQ(terminationRequested, 0);
        terminationRequested = 0;
        close();
    }
}

}  // namespace
