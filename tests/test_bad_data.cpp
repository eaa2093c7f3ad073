// Broken data files: each case copies the game's data into a fresh directory,
// breaks one file there (empty, cut in half, garbage, or a picture of 1 x 1
// pixels) and runs the whole program from that directory. A start-up picture
// that cannot be read ends the program cleanly with -1; anything else (sounds,
// level pictures, pictures of the wrong size) leaves a game that plays on and
// quits with 0.
#include "harness.h"

#include "input.h"
#include "main.h"
#include "render.h"
#include "sound.h"
#include "update.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace harness;

enum Damage { EMPTY, HALF, GARBAGE, ONE_PIXEL };
const char *const damageName[] = {"Empty", "Half", "Garbage", "OnePixel"};

struct BadCase {
    std::string file;
    Damage damage;
    int expected;       // main's result
    int levels;         // levels to play through before leaving
    int tune;           // music index the game tunes are steered to, or -1
};

std::vector<BadCase> allCases()
{
    std::vector<BadCase> cases;
    for (Damage d : {EMPTY, HALF, GARBAGE, ONE_PIXEL}) {
        for (const PictureFile &f : STARTUP_PICTURES)
            cases.push_back({f.path, d, d == ONE_PIXEL ? 0 : -1, 1, -1});
        for (int level = 1; level <= NUM_LEVELS; level++)
            cases.push_back({levelPictureFile(level), d, 0, level, -1});
        if (d == ONE_PIXEL)
            continue;
        // Two levels: a game tune, the level-over tune and a new game tune.
        for (int i = 0; i < NUM_MUSIC; i++) {
            const bool playTune = i >= MUSIC_FIRST_PLAY && i < MUSIC_FIRST_PLAY + NUM_PLAY_MUSIC;
            cases.push_back({musicFiles[i], d, 0, 2, playTune ? i : -1});
        }
        for (const char *f : soundFiles)
            cases.push_back({f, d, 0, 1, -1});
    }
    return cases;
}

std::string caseName(const BadCase &c)
{
    std::string name = std::string(damageName[c.damage]) + "_" + c.file;
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

void PrintTo(const BadCase &c, std::ostream *os) { *os << damageName[c.damage] << " " << c.file; }

void damage(const fs::path &file, Damage how)
{
    const auto size = fs::file_size(file);
    switch (how) {
    case EMPTY:
        fs::resize_file(file, 0);
        break;
    case HALF:
        fs::resize_file(file, size / 2);
        break;
    case GARBAGE: {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        std::uint32_t x = 12345u;
        for (std::uintmax_t i = 0; i < size; i++) {
            x = x * 1664525u + 1013904223u;
            out.put(char(x >> 24));
        }
        break;
    }
    case ONE_PIXEL: {
        SDL_Surface *tiny = SDL_CreateRGBSurface(0, 1, 1, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
        ASSERT_NE(tiny, nullptr);
        SDL_FillRect(tiny, nullptr, 0x808080);
        ASSERT_EQ(SDL_SaveBMP(tiny, file.c_str()), 0) << SDL_GetError();
        SDL_FreeSurface(tiny);
        break;
    }
    }
}

class BadData : public ::testing::TestWithParam<BadCase> {
protected:
    fs::path home, scratch;

    void SetUp() override
    {
        home = fs::current_path();
        ASSERT_TRUE(fs::exists(home / "gfx") && fs::exists(home / "sound"))
            << "run from the build directory, where the game's data is";
        scratch = fs::temp_directory_path() / ("unveil-bad-" + std::to_string(getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        fs::copy(home / "gfx", scratch / "gfx", fs::copy_options::recursive);
        fs::copy(home / "sound", scratch / "sound", fs::copy_options::recursive);
        ASSERT_EQ(chdir(scratch.c_str()), 0);
    }

    void TearDown() override
    {
        if (chdir(home.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << home;
        fs::remove_all(scratch);
    }
};

TEST_P(BadData, FailsCleanlyOrPlaysOn)
{
    const BadCase c = GetParam();
    ASSERT_TRUE(fs::exists(c.file));
    damage(c.file, c.damage);

    reset();
    releaseAllKeys();
    menu_index = 0;
    int levelsSeen = 0, playFrames = 0, lineClosedAt = -1;
    bool leaving = false;
    int before = -1;
    onFlip = [&] {
        const int s = GameState;
        if (s == STATE_MENU && before != STATE_MENU && !leaving)
            keyAt(int(flips), SDLK_LCTRL, true);        // start a game
        if ((s == STATE_NEW_GAME || s == STATE_LEVEL_OVER) && before != s && c.tune >= 0)
            feedRand({c.tune - MUSIC_FIRST_PLAY});      // the next level's tune
        if (s == STATE_LEVEL_START && before != s)
            levelsSeen++;
        if (s == STATE_PLAYING) {
            playFrames++;
            if (before != STATE_PLAYING) {
                // From the start corner one step right lands on the track:
                // a line of one point closes at once, with the fill sound.
                keyAt(int(flips), SDLK_RIGHT, true);
                lineClosedAt = -1;
            } else if (lineClosedAt < 0) {
                lineClosedAt = int(flips);
                keyAt(int(flips), SDLK_LCTRL, false);
                keyAt(int(flips), SDLK_RIGHT, false);
                keyAt(int(flips), SDLK_DOWN, true);     // then slide along the track
            } else if (int(flips) == lineClosedAt + 150) {
                if (levelsSeen < c.levels) {
                    // As if the level had been won: on to the next picture.
                    IncPercent(MASK_AREA * 51 / 100 + 100 - numPixelFill);
                    dispPercent = percent;
                } else if (!leaving) {
                    leaving = true;
                    keyAt(int(flips), SDLK_DOWN, false);
                    keyAt(int(flips), SDLK_ESCAPE, true);
                    keyAt(int(flips) + 1, SDLK_ESCAPE, false);
                    keyAt(int(flips) + 2, SDLK_ESCAPE, true);
                }
            }
        }
        before = s;
    };
    const int result = runProgram(8000);
    onFlip = nullptr;
    if (result != 0)
        close();    // start-up stopped half-way and left SDL open

    EXPECT_EQ(result, c.expected);
    if (c.expected == 0) {
        EXPECT_TRUE(leaving) << "the program ended before the game was left";
        EXPECT_EQ(levelsSeen, c.levels);
        EXPECT_GE(playFrames, 150 * c.levels);
        EXPECT_GT(effectsPlayed, 0);
    } else {
        EXPECT_EQ(flips, 0) << "a frame was shown without all the start-up pictures";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLoadedFile, BadData, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<BadCase> &p) { return caseName(p.param); });

}  // namespace
