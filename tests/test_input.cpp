// Held-key flags: the seven bound keys, the window's quit request, and a
// frame's poll that drains the whole queue before anything reads the flags.
#include "harness.h"

#include "input.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The flags in a fixed order, for comparing all of them at once.
constexpr int NUM_FLAGS = 7;
using Flags = std::array<int, NUM_FLAGS>;
// The order here is a contract: the bindings table and the bare indexes in the tests below rely on
// it, so 0 is CFIRE, 5 is CQUIT and 6 is CFILL. Moving an entry means changing flagNames and those
// numbers too.
int *const flagVars[NUM_FLAGS] = {&CFIRE, &CUP, &CDOWN, &CLEFT, &CRIGHT, &CQUIT, &CFILL};
const char *const flagNames[NUM_FLAGS] = {"CFIRE", "CUP", "CDOWN", "CLEFT", "CRIGHT", "CQUIT", "CFILL"};

Flags readFlags()
{
    Flags f;
    for (int i = 0; i < NUM_FLAGS; i++)
        f[i] = *flagVars[i];
    return f;
}

// Writes the game's globals directly, without going through Events, so a test can start from any
// combination of flags.
void setFlags(const Flags &f)
{
    for (int i = 0; i < NUM_FLAGS; i++)
        *flagVars[i] = f[i];
}

// Gives text such as "CFIRE=1 CUP=0 ..." for failure messages, since a bare array would not say
// which flag differs.
std::string describe(const Flags &f)
{
    std::string s;
    for (int i = 0; i < NUM_FLAGS; i++)
        s += std::string(flagNames[i]) + "=" + std::to_string(f[i]) + " ";
    return s;
}

using harness::keyEvent;
using harness::quitEvent;

// The flags are globals and outlive a test, so they are cleared on both sides of each one.
class InputFlags : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::reset();
        setFlags(Flags{});
    }
    void TearDown() override { setFlags(Flags{}); }
};

struct Binding {
    SDLKey key;
    int flag;   // index into flagVars
};

const Binding bindings[] = {
    {SDLK_LCTRL, 0}, {SDLK_UP, 1}, {SDLK_DOWN, 2}, {SDLK_LEFT, 3},
    {SDLK_RIGHT, 4}, {SDLK_ESCAPE, 5}, {SDLK_SPACE, 6},
};

TEST_F(InputFlags, EachBoundKeySetsAndClearsOnlyItsOwnFlag)
{
    for (const Binding &b : bindings) {
        SCOPED_TRACE("key " + std::to_string(b.key));
        // Against a background of both values, so a stray write shows either way.
        for (int background : {0, 1}) {
            Flags before;
            before.fill(background);
            setFlags(before);

            SDL_Event down = keyEvent(b.key, true);
            Events(&down);
            // Carried over from the press to the release. With a background of 1 the press changes
            // nothing visible, and the release must then leave this one flag at 0 and the other
            // six at 1.
            Flags expected = before;
            expected[b.flag] = 1;
            EXPECT_EQ(readFlags(), expected) << describe(readFlags());

            SDL_Event up = keyEvent(b.key, false);
            Events(&up);
            expected[b.flag] = 0;
            EXPECT_EQ(readFlags(), expected) << describe(readFlags());
        }
    }
}

TEST_F(InputFlags, OnlyTheKeySymbolCounts)
{
    // Modifiers, scan code and character of the event play no part.
    SDL_Event down = keyEvent(SDLK_LCTRL, true);
    down.key.keysym.scancode = 99;
    down.key.keysym.mod = SDLMod(KMOD_LSHIFT | KMOD_CAPS);
    down.key.keysym.unicode = 'x';
    Events(&down);
    EXPECT_EQ(CFIRE, 1);

    SDL_Event up = keyEvent(SDLK_LCTRL, false);
    // The release carries a different modifier from the press, so the two need not match for the
    // flag to clear.
    up.key.keysym.mod = KMOD_LCTRL;
    Events(&up);
    EXPECT_EQ(CFIRE, 0);
}

TEST_F(InputFlags, IgnoredEventsChangeNoFlag)
{
    std::vector<std::pair<const char *, SDL_Event>> ignored;
    // Keys next to the bound ones and ordinary keys, pressed and released.
    for (SDLKey key : {SDLK_RCTRL, SDLK_LALT, SDLK_RETURN, SDLK_a, SDLK_KP8, SDLK_q, SDLK_F4}) {
        ignored.push_back({"key down", keyEvent(key, true)});
        ignored.push_back({"key up", keyEvent(key, false)});
    }
    SDL_Event e;
    // SDL_Event is a union reused for each kind of event below, so it is wiped each time to keep
    // fields of the last kind out of the next. The list holds copies, which the wipe does not
    // touch.
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = 10;
    ignored.push_back({"mouse motion", e});
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    ignored.push_back({"mouse button", e});
    std::memset(&e, 0, sizeof e);
    e.type = SDL_ACTIVEEVENT;
    e.active.type = SDL_ACTIVEEVENT;
    // A gain of 0 with the input focus state means the window lost the keyboard. Held flags must
    // survive even that.
    e.active.gain = 0;
    e.active.state = SDL_APPINPUTFOCUS;
    ignored.push_back({"focus lost", e});
    std::memset(&e, 0, sizeof e);
    e.type = SDL_VIDEOEXPOSE;
    ignored.push_back({"expose", e});
    std::memset(&e, 0, sizeof e);
    e.type = SDL_USEREVENT;
    ignored.push_back({"user event", e});

    // All clear exposes a stray set, all set exposes a stray clear, and the alternating pattern
    // exposes a value copied between neighbours.
    for (const Flags &background : {Flags{}, Flags{1, 1, 1, 1, 1, 1, 1}, Flags{1, 0, 1, 0, 1, 0, 1}}) {
        for (auto &[what, event] : ignored) {
            SCOPED_TRACE(what);
            setFlags(background);
            Events(&event);
            EXPECT_EQ(readFlags(), background) << describe(readFlags());
        }
    }
}

TEST_F(InputFlags, WindowCloseSetsQuitUntilEscapeIsReleased)
{
    const Flags held{1, 1, 1, 1, 1, 0, 1};
    setFlags(held);
    SDL_Event close = quitEvent();
    Events(&close);
    Flags expected = held;
    expected[5] = 1;
    EXPECT_EQ(readFlags(), expected) << "a quit request touches no other flag";

    // Only a release of Escape clears it again.
    for (SDLKey other : {SDLK_LCTRL, SDLK_SPACE, SDLK_q}) {
        // Releasing Ctrl or Space rightly clears its own flag, so only CQUIT is compared here.
        SDL_Event up = keyEvent(other, false);
        Events(&up);
        EXPECT_EQ(CQUIT, 1) << "key " << other;
    }
    // A quit request has no release event of its own, so this one clears the flag although Escape
    // was never pressed.
    SDL_Event escUp = keyEvent(SDLK_ESCAPE, false);
    Events(&escUp);
    EXPECT_EQ(CQUIT, 0);
}

// One poll of a frame against a queue of events; the flags must show the
// state after the last event.
struct PollCase {
    const char *name;
    Flags before;
    std::vector<SDL_Event> queue;
    Flags after;
};

TEST_F(InputFlags, OnePollLeavesTheStateAfterTheLastEvent)
{
    const Flags none{};
    Flags fireHeld{};
    fireHeld[0] = 1;
    Flags upHeld{};
    upHeld[1] = 1;
    Flags quitSet{};
    quitSet[5] = 1;
    // Result of the interleaved case: Down sets 2, Up sets 1, Left sets 3, then Down's release
    // clears 2, leaving 1 and 3.
    Flags upAndLeft{};
    upAndLeft[1] = 1;
    upAndLeft[3] = 1;

    // Order decides the result. A close request and an Escape release leave CQUIT at 1 if the
    // request comes last, and at 0 if the release does.
    const PollCase cases[] = {
        {"press and release in one poll is lost", none,
         {keyEvent(SDLK_LCTRL, true), keyEvent(SDLK_LCTRL, false)}, none},
        {"release and press again stays held", fireHeld,
         {keyEvent(SDLK_LCTRL, false), keyEvent(SDLK_LCTRL, true)}, fireHeld},
        {"release of a key never pressed", none, {keyEvent(SDLK_UP, false)}, none},
        {"keys interleaved", none,
         {keyEvent(SDLK_DOWN, true), keyEvent(SDLK_UP, true), keyEvent(SDLK_LEFT, true),
          keyEvent(SDLK_DOWN, false)},
         upAndLeft},
        {"close request after Escape was released", none,
         {keyEvent(SDLK_ESCAPE, true), keyEvent(SDLK_ESCAPE, false), quitEvent()}, quitSet},
        {"Escape released after a close request", none,
         {quitEvent(), keyEvent(SDLK_ESCAPE, false)}, none},
        {"held key pressed again", upHeld, {keyEvent(SDLK_UP, true), keyEvent(SDLK_UP, true)}, upHeld},
    };
    for (const PollCase &c : cases) {
        SCOPED_TRACE(c.name);
        harness::reset();
        setFlags(c.before);
        for (const SDL_Event &e : c.queue)
            harness::eventAt(0, e);
        GetInput();
        // The flags alone can't prove this: when Up is held and pressed twice more, they look
        // right even if the poll stops after one event.
        EXPECT_EQ(harness::pendingEvents(), 0) << "a poll drains the whole queue";
        EXPECT_EQ(readFlags(), c.after) << describe(readFlags());
    }
}

TEST_F(InputFlags, PollDrainsSdlsOwnQueue)
{
    harness::openDisplay();
    // Anything the window system queued before is not part of this test.
    SDL_Event stale;
    // These events are thrown away without reaching Events, so they leave the flags alone.
    while (SDL_PollEvent(&stale)) {
    }
    // Space is released after the quit request, so a poll that stopped at the request would leave
    // CFILL at 1 and fail the comparison.
    SDL_Event events[] = {keyEvent(SDLK_RIGHT, true), keyEvent(SDLK_SPACE, true), quitEvent(),
                          keyEvent(SDLK_SPACE, false)};
    for (SDL_Event &e : events)
        ASSERT_EQ(SDL_PushEvent(&e), 0) << SDL_GetError();

    GetInput();

    Flags expected{};
    expected[4] = 1;    // CRIGHT
    expected[5] = 1;    // CQUIT
    EXPECT_EQ(readFlags(), expected) << describe(readFlags());
    SDL_Event left;
    // Peeking removes nothing and returns -1 on an error, so 0 means the queue was really looked
    // at and found empty.
    EXPECT_EQ(SDL_PeepEvents(&left, 1, SDL_PEEKEVENT, SDL_ALLEVENTS), 0) << "the queue is empty";
    harness::close();
}

}  // namespace
