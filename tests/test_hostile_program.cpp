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

// Starts ./game in `dir` with the test's environment changed by `env`, its
// output in dir/out.txt and dir/err.txt, every signal at its default.
pid_t startGame(const std::string &dir, const Env &env)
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
        char *argv[] = {const_cast<char *>(game.c_str()), nullptr};
        execve(game.c_str(), argv, envp.data());
        _exit(127);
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

// Whether the running process has a handler of its own for `sig`.
bool catches(pid_t pid, int sig)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (sig - 1)) & 1;
        }
    }
    return false;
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

}  // namespace
