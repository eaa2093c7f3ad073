// Start-up and its failures: the real program's exit status and messages
// when a picture or a device is missing, how far the pictures get in
// process, and picture files of the wrong depth or broken altogether.
#include "harness.h"

#include "main.h"
#include "render.h"
#include "sound.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using harness::readFile;


// ---- The real program ---------------------------------------------------------------

struct Outcome {
    int status;
    std::string out, err;
};

// Runs ./game in `data` with the given environment. A run that reached the
// menu would never end by itself; `timeout` turns that into status 124.
Outcome runGame(const harness::DataDir &data, const std::string &env)
{
    const fs::path game = fs::absolute("game");
    EXPECT_TRUE(fs::exists(game)) << "the game is built next to the tests";
    const std::string cmd = "cd '" + data.path() + "' && env " + env + " timeout 20 '" +
                            game.string() + "' >out.txt 2>err.txt";
    const int rc = std::system(cmd.c_str());
    Outcome o;
    o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    o.out = readFile(fs::path(data.path()) / "out.txt");
    o.err = readFile(fs::path(data.path()) / "err.txt");
    return o;
}

const std::string headless = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy";

// The audio device is open when a picture fails, so its thread is running
// as the program ends: on sdl12-compat that once crashed one run in five,
// hence several runs of each.
TEST(GameProgram, AnyMissingPictureEndsItSilentlyWithStatus255)
{
    constexpr int kRuns = 5;
    for (const PictureFile &file : STARTUP_PICTURES) {
        const char *picture = file.path;
        harness::DataDir data;
        data.remove(picture);
        for (int run = 1; run <= kRuns; run++) {
            SCOPED_TRACE(std::string(picture) + " missing, run " + std::to_string(run));
            const Outcome o = runGame(data, headless);
            ASSERT_EQ(o.status, 255) << "above 128: ended by signal " << o.status - 128;
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(o.err, "");
        }
    }
}

TEST(GameProgram, FailedStartUpEndsWithItsCausesStatusAndMessage)
{
    struct Case {
        const char *name;
        const char *removed;    // or null
        const char *junk;       // a picture replaced by text, or null
        std::string env;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {"logo not a picture", nullptr, PICTURE_LOGO.path, headless, 255, ""},
        {"no display", nullptr, nullptr, "SDL_VIDEODRIVER=nosuchdriver SDL_AUDIODRIVER=dummy", 255,
         ""},
        {"no audio device", nullptr, nullptr, "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=nosuchdriver",
         1, "Unable to open audio!\n"},
        // The audio device is opened before any picture is loaded...
        {"no audio device, no logo", PICTURE_LOGO.path, nullptr,
         "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=nosuchdriver", 1, "Unable to open audio!\n"},
        // ...and after the display.
        {"neither display nor audio", nullptr, nullptr,
         "SDL_VIDEODRIVER=nosuchdriver SDL_AUDIODRIVER=nosuchdriver", 255, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        harness::DataDir data;
        if (c.removed)
            data.remove(c.removed);
        if (c.junk)
            data.write(c.junk, "not a picture\n");
        const Outcome o = runGame(data, c.env);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, "");
    }
}

// ---- In process -----------------------------------------------------------------

class StartUp : public ::testing::Test {
protected:
    void SetUp() override { harness::reset(); }
    void TearDown() override
    {
        harness::close();
        for (Mix_Chunk *&effect : soundEffects)
            effect = nullptr;
        GameState = STATE_INIT;
    }
};

TEST_F(StartUp, PicturesStopAtTheFirstMissingOne)
{
    // The nine surfaces in the order they are made; the mask is made, not loaded.
    SDL_Surface **const made[] = {&Surf_MainScroll, &Surf_Font, &Surf_Figure, &Surf_Player,
                                  &Surf_Logo,       &Surf_Text, &Surf_Reveal, &Surf_Boss,
                                  &Surf_Henchman};
    const char *const names[] = {"backdrop", "font", "figure", "player", "logo",
                                 "labels",   "mask", "boss",   "henchman"};
    struct Case {
        const char *missing;    // null: nothing missing
        int madeBefore;         // surfaces that exist afterwards
    };
    const Case cases[] = {
        {PICTURE_MAINSCROLL.path, 0}, {PICTURE_FONT.path, 1}, {PICTURE_FIGURE.path, 2},
        {PICTURE_PLAYER.path, 3},     {PICTURE_LOGO.path, 4}, {PICTURE_TEXT.path, 5},
        {PICTURE_BOSS.path, 7},       {PICTURE_HENCHMAN.path, 8}, {nullptr, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.missing ? c.missing : "nothing missing");
        harness::DataDir data;
        if (c.missing)
            data.remove(c.missing);
        data.enter();
        ASSERT_EQ(InitVideo(), 1);
        EXPECT_EQ(InitGfx(), c.missing ? 0 : 1);
        for (int i = 0; i < 9; i++) {
            SCOPED_TRACE(names[i]);
            if (i < c.madeBefore) {
                ASSERT_NE(*made[i], nullptr);
                EXPECT_EQ((*made[i])->format->BitsPerPixel, 16);
            } else {
                EXPECT_EQ(*made[i], nullptr);
            }
        }
        EXPECT_EQ(Surf_Temp, nullptr) << "no scratch picture left over";
        harness::close();
    }
}

TEST_F(StartUp, FailedStartUpStopsSdlAndReturnsMinusOneWithoutCleanUp)
{
    struct Case {
        const char *name;
        const char *missing;
        const char *videoDriver;
        bool audioOpened;
    };
    const Case cases[] = {
        {"logo missing", PICTURE_LOGO.path, "dummy", true},
        {"no display", nullptr, "nosuchdriver", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        harness::reset();
        harness::DataDir data;
        if (c.missing)
            data.remove(c.missing);
        data.enter();
        setenv("SDL_VIDEODRIVER", c.videoDriver, 1);
        GameState = STATE_INIT;

        testing::internal::CaptureStdout();
        const int result = game_main(0, nullptr);
        const std::string out = testing::internal::GetCapturedStdout();
        setenv("SDL_VIDEODRIVER", "dummy", 1);

        EXPECT_EQ(result, -1);
        EXPECT_EQ(out, "");
        EXPECT_EQ(harness::flips, 0);
        EXPECT_TRUE(harness::musicLoads.empty()) << "no music after a failed start";
        // SDL itself is stopped (its audio thread with it), but CleanUp, which
        // would have freed the pictures and closed the mixer, did not run.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
        EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr) != 0, c.audioOpened);
        if (c.audioOpened) {
            EXPECT_NE(Surf_MainScroll, nullptr);
            EXPECT_NE(Surf_Player, nullptr);
        }
        harness::close();
    }
}

// ---- Picture files --------------------------------------------------------------

// A small picture saved by SDL at the depth the surface has: 8 bits with a
// palette, otherwise 24. Its pixels are the colours of `paint`, in rows.
struct Painted {
    int w, h;
    std::vector<SDL_Color> paint;   // w * h colours
};

Painted testPicture()
{
    const SDL_Color palette[] = {{255, 0, 0, 0}, {10, 200, 30, 0}, {255, 255, 255, 0},
                                 {0, 0, 0, 0},   {90, 60, 250, 0}};
    Painted p{7, 5, {}};
    for (int i = 0; i < p.w * p.h; i++)
        p.paint.push_back(palette[(i * 3 + i / 7) % 5]);
    return p;
}

std::string bmpBytes(const Painted &p, int depth, const fs::path &scratch)
{
    SDL_Surface *s = SDL_CreateRGBSurface(0, p.w, p.h, depth, 0, 0, 0, 0);
    EXPECT_NE(s, nullptr);
    if (!s)
        return "";
    if (depth == 8) {
        std::vector<SDL_Color> colours;
        for (const SDL_Color &c : p.paint) {
            bool known = false;
            for (const SDL_Color &k : colours)
                known |= k.r == c.r && k.g == c.g && k.b == c.b;
            if (!known)
                colours.push_back(c);
        }
        SDL_SetColors(s, colours.data(), 0, int(colours.size()));
    }
    for (int y = 0; y < p.h; y++) {
        for (int x = 0; x < p.w; x++) {
            const SDL_Color &c = p.paint[y * p.w + x];
            SDL_Rect dot = {Sint16(x), Sint16(y), 1, 1};
            SDL_FillRect(s, &dot, SDL_MapRGB(s->format, c.r, c.g, c.b));
        }
    }
    SDL_SaveBMP(s, scratch.c_str());
    SDL_FreeSurface(s);
    return readFile(scratch);
}

Uint16 pixel16(SDL_Surface *s, int x, int y)
{
    const Uint8 *row = static_cast<const Uint8 *>(s->pixels) + y * s->pitch;
    return reinterpret_cast<const Uint16 *>(row)[x];
}

TEST_F(StartUp, PicturesOfAnyDepthLoadIntoTheDisplayFormat)
{
    harness::openDisplay();
    harness::DataDir data;
    const Painted p = testPicture();
    for (int depth : {8, 24}) {
        SCOPED_TRACE(std::to_string(depth) + " bits");
        const fs::path file = fs::path(data.path()) / ("picture" + std::to_string(depth) + ".bmp");
        const std::string bytes = bmpBytes(p, depth, file);
        ASSERT_GT(bytes.size(), 30u);
        ASSERT_EQ(int(Uint8(bytes[28])), depth) << "the file holds the depth under test";

        SDL_Surface *loaded = Load(file.c_str());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->w, p.w);
        EXPECT_EQ(loaded->h, p.h);
        EXPECT_EQ(loaded->format->BitsPerPixel, 16);
        EXPECT_EQ(loaded->format->Rmask, Surf_Display->format->Rmask);
        EXPECT_EQ(loaded->format->Gmask, Surf_Display->format->Gmask);
        EXPECT_EQ(loaded->format->Bmask, Surf_Display->format->Bmask);
        SDL_LockSurface(loaded);
        for (int y = 0; y < p.h; y++) {
            for (int x = 0; x < p.w; x++) {
                const SDL_Color &c = p.paint[y * p.w + x];
                EXPECT_EQ(pixel16(loaded, x, y), harness::displayColour(c.r, c.g, c.b))
                    << "at " << x << "," << y;
            }
        }
        SDL_UnlockSurface(loaded);
        SDL_FreeSurface(loaded);
    }
}

TEST_F(StartUp, BrokenPictureFilesLoadAsNothing)
{
    harness::openDisplay();
    harness::DataDir data;
    const std::string good = bmpBytes(testPicture(), 24, fs::path(data.path()) / "good.bmp");
    ASSERT_GT(good.size(), 54u);
    const size_t rowBytes = (good.size() - 54) / 5;   // five rows after the headers

    struct Case {
        const char *name;
        bool present;
        std::string bytes;
    };
    const Case cases[] = {
        {"missing", false, ""},
        {"empty", true, ""},
        {"signature only", true, "BM"},
        {"file header only", true, good.substr(0, 14)},
        {"headers without pixels", true, good.substr(0, 54)},
        {"last row missing", true, good.substr(0, good.size() - rowBytes)},
        {"one byte short", true, good.substr(0, good.size() - 1)},
        {"text", true, "this is not a picture\n"},
        {"a PNG", true, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = fs::path(data.path()) / "broken.bmp";
        fs::remove(file);
        if (c.present) {
            std::ofstream(file, std::ios::binary) << c.bytes;
        }
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        SDL_Surface *loaded = Load(file.c_str());
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, nullptr);
        EXPECT_EQ(out + err, "") << "no message";
        SDL_FreeSurface(loaded);
    }
    // The good one, for contrast.
    SDL_Surface *loaded = Load((fs::path(data.path()) / "good.bmp").c_str());
    EXPECT_NE(loaded, nullptr);
    SDL_FreeSurface(loaded);
}

}  // namespace

// ---- The library ------------------------------------------------------------------

// make test names the SDL 1.2 that each of its passes puts under the game; a
// library path that did not take effect would test one library twice.
TEST(Platform, RunsOnTheSdlItsPassNames)
{
    const char *expected = std::getenv("UNVEIL_EXPECT_SDL");
    if (!expected)
        GTEST_SKIP() << "UNVEIL_EXPECT_SDL is set by make test's passes only";
    const SDL_version *v = SDL_Linked_Version();
    EXPECT_STREQ(harness::onSdl12Compat() ? "sdl12-compat" : "classic", expected)
        << "linked SDL " << int(v->major) << "." << int(v->minor) << "." << int(v->patch);
}
