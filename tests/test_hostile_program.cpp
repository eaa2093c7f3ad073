// The real program in a hostile environment: no display or a dead one (SDL
// 1.2 would fall back to a text-mode game), crafted files it meets before its
// first frame, and termination signals. Each run goes in a scratch data
// directory; a run that does not end by itself within its time is killed.
#include "harness.h"

#include "render.h"
#include "sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;

namespace {

using harness::readFile;

// A 24-bit BMP, 64 wide, that declares a height of -2^31 over two rows.
std::string hugeHeightBmp() { return harness::bmp(64, INT_MIN, 2, 0x80, 0x80, 0x80); }

// A PCM WAV that declares no channels.
std::string channellessWav()
{
    return harness::riffWave(harness::fmtChunk(1, 0, 22050, 0, 16) + harness::chunk("data", "abcd"));
}

// ---- Running the game ----------------------------------------------------------

struct Env {
    std::vector<std::string> unset;     // names
    std::vector<std::string> set;       // "NAME=value"
};

// Where the game's standard descriptors lead.
enum Stdio {
    OUTPUT_FILES,   // dir/out.txt and dir/err.txt
    ALL_CLOSED,     // 0, 1 and 2 closed, as `game <&- >&- 2>&-` leaves them
    BROKEN_PIPE,    // standard output a pipe whose reader is gone (`game | true`)
};

// Starts ./game in `dir` with the test's environment changed by `env`, its
// output as `stdio` says, every signal at its default.
pid_t startGame(const std::string &dir, const Env &env, Stdio stdio = OUTPUT_FILES)
{
    const std::string game = fs::absolute("game").string();
    std::vector<std::string> vars;
    for (char **e = environ; *e; e++) {
        const std::string var = *e;
        const std::string name = var.substr(0, var.find('='));
        bool drop = false;
        for (const std::string &u : env.unset)
            drop |= name == u;
        for (const std::string &s : env.set)
            drop |= name == s.substr(0, s.find('='));
        if (!drop)
            vars.push_back(var);
    }
    vars.insert(vars.end(), env.set.begin(), env.set.end());
    std::vector<char *> envp;
    for (std::string &v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    int pipeEnds[2] = {-1, -1};
    if (stdio == BROKEN_PIPE && pipe(pipeEnds) != 0)
        return -1;

    const pid_t pid = fork();
    if (pid == 0) {
        for (int sig = 1; sig < NSIG; sig++)
            signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(dir.c_str()) != 0)
            _exit(126);
        if (stdio == BROKEN_PIPE && (dup2(pipeEnds[1], 1) < 0 || ::close(pipeEnds[0]) != 0))
            _exit(126);
        char *argv[] = {const_cast<char *>(game.c_str()), nullptr};
        if (stdio == ALL_CLOSED) {
            // Once closed, the descriptors cannot carry word of a failed exec.
            for (int fd = 0; fd <= 2; fd++)
                ::close(fd);
        }
        execve(game.c_str(), argv, envp.data());
        _exit(127);
    }
    if (stdio == BROKEN_PIPE) {
        ::close(pipeEnds[0]);   // the reader goes before the game writes
        ::close(pipeEnds[1]);
    }
    return pid;
}

constexpr int kStillRunning = -1;

// The exit status, 128 + the signal that ended it, or kStillRunning when it
// did not end within `seconds` (it is then killed).
int waitGame(pid_t pid, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int st = 0;
        if (waitpid(pid, &st, WNOHANG) == pid)
            return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            return kStillRunning;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Whether `sig` is in the running process's signal mask named `field`
// ("SigCgt": it has a handler of its own; "SigIgn": it is ignored).
bool signalIn(pid_t pid, const char *field, int sig)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(prefix.size()), nullptr, 16);
            return (mask >> (sig - 1)) & 1;
        }
    }
    return false;
}

// Whether the game itself (not the test's child before its exec, which has
// the test's handlers) has a handler of its own for `sig`.
bool catches(pid_t pid, int sig)
{
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return !error && exe == fs::absolute("game") && signalIn(pid, "SigCgt", sig);
}

// Waits, 20 s at most, until the game has its SIGTERM handler: past its
// first steps, before SDL starts.
bool startedUp(pid_t pid)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!catches(pid, SIGTERM) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return catches(pid, SIGTERM);
}

const Env headless{{}, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}};

// ---- Start-up ------------------------------------------------------------------------

TEST(HostileProgram, StartsOnlyWhereItCanBePlayed)
{
    enum Change { NONE, FIFO, HUGE_HEIGHT, NO_CHANNELS };
    struct Case {
        const char *name;
        Env env;
        Change change;
        const char *file;           // changed, or null
        const char *removed;        // or null
        int status;                 // when it ends by itself
        const char *out;
    };
    const bool compat = harness::onSdl12Compat();
    // Without XDG_RUNTIME_DIR, which a login session sets, libwayland says so
    // when SDL2 looks for a Wayland display: the library's line, not the game's.
    const std::string wayland = "error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n";
    const Case cases[] = {
        // SDL 1.2 would draw the game in text, into the terminal, for ever;
        // SDL2 would run it on an invisible screen.
        {"no DISPLAY, no driver named", {{"DISPLAY", "SDL_VIDEODRIVER"}, {"SDL_AUDIODRIVER=dummy"}},
         NONE, nullptr, nullptr, 255, ""},
        {"no DISPLAY, no XDG_RUNTIME_DIR",
         {{"DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"}, {"SDL_AUDIODRIVER=dummy"}}, NONE,
         nullptr, nullptr, 255, ""},
        {"a dead DISPLAY", {{"SDL_VIDEODRIVER"}, {"DISPLAY=:65123", "SDL_AUDIODRIVER=dummy"}}, NONE,
         nullptr, nullptr, 255, ""},
        {"no display and no audio device",
         {{"DISPLAY", "SDL_VIDEODRIVER"}, {"SDL_AUDIODRIVER=nosuchdriver"}}, NONE, nullptr, nullptr,
         255, ""},
        // A text display the player asks for is theirs (SDL2 has none).
        {"text display named, no audio device",
         {{"DISPLAY"},
          {"SDL_VIDEODRIVER=caca", "CACA_DRIVER=null", "SDL_AUDIODRIVER=nosuchdriver"}},
         NONE, nullptr, nullptr, compat ? 255 : 1, compat ? "" : "Unable to open audio!\n"},
        // Files met before the first frame.
        {"a FIFO as the first picture", headless, FIFO, "gfx/mainscroll.bmp", nullptr, 255, ""},
        {"a FIFO as an effect", headless, FIFO, "sound/fill.wav", "gfx/henchman.bmp", 255, ""},
        {"menu labels of height -2^31", headless, HUGE_HEIGHT, "gfx/text.bmp", nullptr, 255, ""},
        {"boss of height -2^31", headless, HUGE_HEIGHT, "gfx/boss.bmp", nullptr, 255, ""},
        {"an effect with no channels", headless, NO_CHANNELS, "sound/pop.wav", "gfx/henchman.bmp",
         255, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        harness::DataDir data;
        if (c.removed)
            data.remove(c.removed);
        switch (c.change) {
        case NONE:
            break;
        case FIFO:
            data.remove(c.file);
            ASSERT_EQ(mkfifo((fs::path(data.path()) / c.file).c_str(), 0600), 0);
            break;
        case HUGE_HEIGHT:
            data.write(c.file, hugeHeightBmp());
            break;
        case NO_CHANNELS:
            data.write(c.file, channellessWav());
            break;
        }
        Env env = c.env;
        bool noRuntimeDir = false;
        for (const std::string &name : env.unset)
            noRuntimeDir |= name == "XDG_RUNTIME_DIR";
        if (!noRuntimeDir)
            env.set.push_back("XDG_RUNTIME_DIR=" + data.path());
        const auto started = std::chrono::steady_clock::now();
        const int status = waitGame(startGame(data.path(), env), 20);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(status, c.status) << (status == kStillRunning ? "still running after 20 s"
                                        : status > 128 ? "ended by a signal"
                                                       : "")
                                    << " (" << seconds << " s)";
        const std::string out = readFile(fs::path(data.path()) / "out.txt");
        EXPECT_EQ(out.substr(0, 200), c.out) << out.size() << " bytes on standard output";
        const std::string err = readFile(fs::path(data.path()) / "err.txt");
        if (!(noRuntimeDir && compat && err == wayland)) {
            EXPECT_EQ(err, "");
        }
    }
}

// An SDL_AUDIODRIVER set but empty names no driver: SDL picks one as when it
// is unset. Classic SDL would look for a driver of that empty name, find
// none, and the game would end with "Unable to open audio!". ALSA's null
// device (AUDIODEV) stands in for a sound card; the title tune is missing,
// so that the game's message says the audio is open.
TEST(HostileProgram, EmptyAudioDriverVariableMeansNoneChosen)
{
    const Env cases[] = {
        {{"SDL_AUDIODRIVER"}, {"SDL_VIDEODRIVER=dummy", "AUDIODEV=null"}},
        {{}, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=", "AUDIODEV=null"}},
    };
    for (const Env &env : cases) {
        SCOPED_TRACE(env.unset.empty() ? "SDL_AUDIODRIVER empty" : "SDL_AUDIODRIVER unset");
        harness::DataDir data;
        data.remove(musicFiles[MUSIC_TITLE]);
        const pid_t pid = startGame(data.path(), env);
        ASSERT_GT(pid, 0);
        const fs::path out = fs::path(data.path()) / "out.txt";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int st = 0;
        bool ended = false;
        while (readFile(out).find("Couldn't load intro music") == std::string::npos &&
               std::chrono::steady_clock::now() < end && !(ended = waitpid(pid, &st, WNOHANG) == pid))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(ended) << "it ended at start with " << (WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st))
                            << ": " << readFile(out);
        EXPECT_NE(readFile(out).find("Couldn't load intro music"), std::string::npos) << "no word within 20 s";
        kill(pid, SIGTERM);
        EXPECT_EQ(waitGame(pid, 10), 0);
    }
}

// ---- Its standard descriptors ------------------------------------------------------

// Started with descriptors 0 to 2 closed, the game opens them on /dev/null
// before anything else: otherwise the first file or socket it opens takes
// the place of standard output (the X connection, into which the message of
// a missing title tune would go).
TEST(HostileProgram, ClosedStandardDescriptorsAreOpenedOnDevNull)
{
    harness::DataDir data;
    data.remove(musicFiles[MUSIC_TITLE]);
    const pid_t pid = startGame(data.path(), headless, ALL_CLOSED);
    ASSERT_TRUE(startedUp(pid)) << "no SIGTERM handler within 20 s";
    for (int fd = 0; fd <= 2; fd++) {
        std::error_code error;
        const fs::path target = fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error);
        EXPECT_EQ(target, "/dev/null") << "descriptor " << fd << (error ? " is closed" : "");
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(waitGame(pid, 10), 0);
}

// Standard output into a pipe whose reader is gone: a message makes a write
// fail, not SIGPIPE end the game (141).
TEST(HostileProgram, MessageIntoABrokenPipeEndsNothing)
{
    struct Case {
        const char *name;
        Env env;
        bool titleTune;
        int status;         // -1: running until SIGTERM, then 0
    };
    const Case cases[] = {
        {"the title tune missing", headless, false, -1},
        {"no audio device", {{}, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=nosuchdriver"}}, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        harness::DataDir data;
        if (!c.titleTune)
            data.remove(musicFiles[MUSIC_TITLE]);
        const pid_t pid = startGame(data.path(), c.env, BROKEN_PIPE);
        ASSERT_GT(pid, 0);
        if (c.status >= 0) {
            EXPECT_EQ(waitGame(pid, 20), c.status);
            continue;
        }
        ASSERT_TRUE(startedUp(pid)) << "no SIGTERM handler within 20 s";
        EXPECT_TRUE(signalIn(pid, "SigIgn", SIGPIPE)) << "SIGPIPE is not ignored";
        kill(pid, SIGTERM);
        EXPECT_EQ(waitGame(pid, 10), 0);
    }
}

// ---- Termination signals --------------------------------------------------------

TEST(HostileProgram, TerminationSignalEndsItWithZero)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        harness::DataDir data;
        const pid_t pid = startGame(data.path(), headless);
        // Sent once the game has its handler: before that the signal's
        // default would end it, as it ends any program.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!catches(pid, sig) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(catches(pid, sig)) << "no handler within 20 s";
        kill(pid, sig);
        const auto sent = std::chrono::steady_clock::now();
        const int status = waitGame(pid, 10);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        EXPECT_EQ(status, 0) << (status == kStillRunning ? "still running 10 s after the signal"
                                                         : "")
                             << " (" << seconds << " s)";
        EXPECT_EQ(readFile(fs::path(data.path()) / "out.txt"), "");
        EXPECT_EQ(readFile(fs::path(data.path()) / "err.txt"), "");
    }
}

// ---- Ending itself ----------------------------------------------------------------

// Runs at exit: SDL must be down by then, so that its audio thread and a text
// display do not outlive the program's last word.
void requireSdlStopped()
{
    if (SDL_WasInit(SDL_INIT_EVERYTHING) != 0)
        _exit(3);
}

TEST(HostileProgram, NoAudioDeviceStopsSdlBeforeTheProgramEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
            if (InitVideo() != 1)
                _exit(4);
            std::atexit(requireSdlStopped);
            InitSound();
            _exit(5);
        },
        testing::ExitedWithCode(1), "");
}

// Runs at exit, after the game's own exit handlers: the audio must be
// stopped by then, so that its thread does not call into libraries the exit
// unloads (on sdl12-compat, a crash).
void requireAudioStopped()
{
    if (Mix_QuerySpec(nullptr, nullptr, nullptr) != 0 || SDL_WasInit(SDL_INIT_AUDIO) != 0)
        _exit(3);
}

// Xlib calls exit(1) from inside a display call when the X server goes
// away; here the flip does, in the menu.
TEST(HostileProgram, ExitFromInsideAFrameStopsTheAudioAndKeepsItsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(requireAudioStopped);
            harness::reset();
            harness::onFlip = [] {
                if (harness::flips == 3) {
                    if (Mix_QuerySpec(nullptr, nullptr, nullptr) == 0)
                        _exit(4);   // no audio to stop: the test would prove nothing
                    std::exit(1);
                }
            };
            harness::runProgram(100);
            _exit(5);
        },
        testing::ExitedWithCode(1), "");
}

}  // namespace
