// Hostile data files, in process: crafted WAV effects that SDL 1.2's loader
// would crash on or read past, pictures whose size no blit can handle, level
// pictures smaller than the screen, and a FIFO, a device or a directory in
// place of a data file. Each file is written by the test itself.
#include "harness.h"

#include "main.h"
#include "render.h"
#include "sound.h"
#include "update.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- Bytes ------------------------------------------------------------------------

using harness::bmp;
using harness::chunk;
using harness::fmtChunk;
using harness::put16;
using harness::put32;
using harness::riffWave;

enum { PCM = 1, MS_ADPCM = 2, A_LAW = 6, IMA_ADPCM = 0x11 };

// A PCM effect: `frames` frames of a square wave.
std::string pcm(unsigned channels, std::uint32_t rate, unsigned bits, int frames)
{
    std::string data;
    for (int i = 0; i < frames * int(channels); i++) {
        const bool high = (i / 40) % 2;
        if (bits == 8)
            data += char(high ? 0xC0 : 0x40);
        else
            put16(data, high ? 0x2000 : 0xE000);
    }
    return riffWave(fmtChunk(PCM, channels, rate, channels * bits / 8, bits) + chunk("data", data));
}

// IMA ADPCM, mono: blocks of `align` bytes, `perBlock` samples each.
std::string ima(unsigned align, unsigned perBlock, int blocks = 2)
{
    std::string extra;
    put16(extra, 2);            // extension size
    put16(extra, perBlock);
    std::string data;
    for (int b = 0; b < blocks; b++) {
        std::string block(align, char(0x17));
        if (align >= 4) {
            block[0] = block[1] = 0;    // first sample
            block[2] = 10;              // step index
            block[3] = 0;
        }
        data += block;
    }
    return riffWave(fmtChunk(IMA_ADPCM, 1, 22050, align, 4, extra) + chunk("data", data));
}

// MS ADPCM, stereo, with the standard seven coefficient pairs (or `pairs`
// of them written), blocks whose predictors are `predictor`.
std::string msAdpcm(unsigned align, unsigned perBlock, int predictor = 0, int pairs = 7)
{
    const int coefficients[7][2] = {{256, 0},  {512, -256}, {0, 0},      {192, 64},
                                    {240, 0}, {460, -208}, {392, -232}};
    std::string extra;
    put16(extra, 4 + 4 * pairs);    // extension size
    put16(extra, perBlock);
    put16(extra, 7);
    for (int i = 0; i < pairs; i++) {
        put16(extra, unsigned(coefficients[i][0]) & 0xFFFF);
        put16(extra, unsigned(coefficients[i][1]) & 0xFFFF);
    }
    std::string data;
    for (int b = 0; b < 2; b++) {
        std::string block(align, char(0x21));
        if (align >= 14) {
            block[0] = block[1] = char(predictor);
            for (int i = 2; i < 14; i++)
                block[i] = 0;
            block[2] = block[4] = 16;   // deltas
        }
        data += block;
    }
    return riffWave(fmtChunk(MS_ADPCM, 2, 22050, align, 4, extra) + chunk("data", data));
}

// ---- Blocking ---------------------------------------------------------------------

// Runs `load` under watch; real loads take milliseconds. One still running
// after five seconds on the FIFO at `path` is taken to wait for a writer: a
// writer then comes and goes, so that it sees an empty file and returns. A
// load of anything still running after 20 s counts as blocked too, and one
// that has not returned within a minute ends the process as failed rather
// than leave it to the test's timeout. Says whether the load was blocked.
bool blockedOn(const std::string &path, bool fifo, const std::function<void()> &load)
{
    using std::chrono::seconds;
    std::mutex m;
    std::condition_variable cv;
    bool done = false, blocked = false;
    std::thread watch([&] {
        std::unique_lock<std::mutex> lock(m);
        const auto start = std::chrono::steady_clock::now();
        const auto finished = [&] { return done; };
        if (cv.wait_until(lock, start + seconds(fifo ? 5 : 20), finished))
            return;
        while (!done) {
            const auto waited = std::chrono::steady_clock::now() - start;
            if (fifo) {
                // Succeeds only while a reader has the FIFO open.
                const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    blocked = true;
                    close(fd);
                }
            }
            if (waited >= seconds(20))
                blocked = true;
            if (waited >= seconds(60)) {
                std::fprintf(stderr, "the load of %s has not returned after a minute\n", path.c_str());
                std::_Exit(1);
            }
            cv.wait_for(lock, std::chrono::milliseconds(100), finished);
        }
    });
    load();
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_all();
    watch.join();
    return blocked;
}

// ---- Fixture ------------------------------------------------------------------------

class Hostile : public harness::SoundTest {
protected:
    void TearDown() override
    {
        harness::SoundTest::TearDown();
        level = 0;
    }
};

// ---- Effects --------------------------------------------------------------------------

class HostileEffects : public Hostile {};

TEST_F(HostileEffects, OnlyEffectsTheLoaderHandlesSafelyReachIt)
{
    const std::string good = pcm(2, 22050, 16, 300);
    std::string noData = riffWave(fmtChunk(PCM, 1, 22050, 2, 16));
    std::string longData = pcm(1, 22050, 16, 100);
    longData.resize(longData.size() - 10);
    std::string oddList = chunk("LIST", "INFO.") + '\0';
    struct Case {
        const char *name;
        std::string bytes;
        bool loads;
    };
    const Case cases[] = {
        // Sound files, for contrast.
        {"16-bit stereo PCM", good, true},
        {"8-bit mono PCM, an odd number of frames, after a LIST chunk",
         riffWave(chunk("LIST", "INFO") + pcm(1, 11025, 8, 301).substr(12)), true},
        {"PCM at 4000 Hz", pcm(1, 4000, 16, 100), true},
        {"PCM at 192000 Hz", pcm(2, 192000, 16, 1000), true},
        {"IMA ADPCM", ima(256, 505), true},
        {"MS ADPCM", msAdpcm(512, 500), true},
        // What SDL 1.2's converter overruns the stack on, or divides by zero in.
        {"no channels", riffWave(fmtChunk(PCM, 0, 22050, 0, 16) + chunk("data", "abcd")), false},
        {"a rate of 0", pcm(1, 0, 16, 100), false},
        {"a rate of 1 Hz, 8 bits", pcm(1, 1, 8, 100), false},
        {"IMA ADPCM, block alignment 0", ima(0, 505), false},
        {"MS ADPCM, block alignment 0", msAdpcm(0, 500), false},
        // What it reads or writes out of bounds on.
        {"no data chunk", noData, false},
        {"data chunk longer than the file", longData, false},
        {"IMA ADPCM, samples per block not whole groups of 8", ima(256, 10), false},
        {"IMA ADPCM, more samples per block than its bytes hold", ima(256, 513), false},
        {"MS ADPCM, no samples per block", msAdpcm(512, 0), false},
        {"MS ADPCM, coefficients missing", msAdpcm(512, 500, 0, 0), false},
        {"MS ADPCM, predictor beyond the seven", msAdpcm(512, 500, 200), false},
        // Layouts out of range, or read differently by the two loaders.
        {"three channels", pcm(3, 22050, 16, 100), false},
        {"a rate of 3999 Hz", pcm(1, 3999, 16, 100), false},
        {"a rate of 192001 Hz", pcm(1, 192001, 16, 100), false},
        {"12-bit PCM", riffWave(fmtChunk(PCM, 1, 22050, 2, 12) + chunk("data", "abcdef")), false},
        {"block alignment unlike the frame",
         riffWave(fmtChunk(PCM, 2, 22050, 3, 16) + chunk("data", std::string(300, 'x'))), false},
        {"A-law", riffWave(fmtChunk(A_LAW, 1, 8000, 1, 8) + chunk("data", std::string(300, 'x'))),
         false},
        {"fmt chunk cut short", riffWave(chunk("fmt ", std::string(14, '\1')) + chunk("data", "ab")),
         false},
        {"data before fmt", riffWave(chunk("data", "abcd") + fmtChunk(PCM, 1, 22050, 2, 16)), false},
        {"an odd chunk before the samples", riffWave(oddList + good.substr(12)), false},
        {"empty data chunk", riffWave(fmtChunk(PCM, 1, 22050, 2, 16) + chunk("data", "")), false},
        {"RIFF but not WAVE", std::string("RIFF\4\0\0\0AVI ", 12), false},
    };
    const int slot = 2;     // sound/pop.wav
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        harness::DataDir data;
        data.write(soundFiles[slot], c.bytes);
        data.enter();
        ASSERT_EQ(InitSound(), 1);
        EXPECT_EQ(soundEffects[slot] != nullptr, c.loads);
        for (int i = 0; i < NUM_SOUNDS; i++) {
            if (i != slot) {
                EXPECT_NE(soundEffects[i], nullptr) << soundFiles[i] << " is untouched";
            }
        }
        playPop();  // heard or not, the game plays on
        harness::closeSound();
    }
}

// ---- Pictures -------------------------------------------------------------------------

class HostilePictures : public Hostile {};

TEST_F(HostilePictures, SizesNoBlitCanHandleLoadAsNothing)
{
    harness::openDisplay();
    harness::DataDir data;
    struct Case {
        const char *name;
        int w, h, rows;
        bool loads;
    };
    const Case cases[] = {
        {"64 x 2", 64, 2, 2, true},
        {"64 x 2, stored top-down", 64, -2, 2, true},
        {"16383 x 1", 16383, 1, 1, true},
        {"1 x 16383", 1, 16383, 16383, true},
        {"height -2^31", 64, INT_MIN, 2, false},
        {"width 0", 0, 4, 4, false},
        {"height 0", 4, 0, 0, false},
        {"16384 x 1", 16384, 1, 1, false},
        {"1 x 16384", 1, 16384, 16384, false},
    };
    const std::string file = (fs::path(data.path()) / "crafted.bmp").string();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        data.write("crafted.bmp", bmp(c.w, c.h, c.rows, 200, 30, 30));
        SDL_Surface *loaded = Load(file.c_str());
        EXPECT_EQ(loaded != nullptr, c.loads);
        if (loaded) {
            EXPECT_EQ(loaded->w, c.w);
            EXPECT_EQ(loaded->h, c.h < 0 ? -c.h : c.h);
        }
        SDL_FreeSurface(loaded);
    }
}

TEST_F(HostilePictures, LevelPictureSmallerThanTheScreenIsDrawnOnThePlainOne)
{
    harness::openDisplay();
    struct Case {
        const char *name;
        int w, h;
        int heldW, heldH;   // the level picture the game holds
    };
    const Case cases[] = {
        {"320 x 240", 320, 240, 320, 240},
        {"320 x 480, for the level-over slide", 320, 480, 320, 480},
        {"400 x 240", 400, 240, 400, 240},
        {"319 x 240", 319, 240, 320, 240},
        {"320 x 239", 320, 239, 320, 240},
        {"400 x 200", 400, 200, 400, 240},
        {"1 x 1", 1, 1, 320, 240},
    };
    const Uint16 painted = harness::displayColour(200, 30, 30);
    const Uint16 plain = harness::displayColour(72, 80, 104);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        harness::DataDir data;
        data.write("gfx/background1.bmp", bmp(c.w, c.h, c.h, 200, 30, 30));
        data.enter();
        level = 0;
        Next_Level();
        ASSERT_NE(Surf_Background, nullptr);
        EXPECT_EQ(Surf_Background->w, c.heldW);
        EXPECT_EQ(Surf_Background->h, c.heldH);
        // The picture from the top-left corner, the plain one wherever it does not reach.
        int wrong = 0;
        for (int y = 0; y < Surf_Background->h; y++)
            for (int x = 0; x < Surf_Background->w; x++)
                wrong += harness::surfacePixel(Surf_Background, x, y) != (x < c.w && y < c.h ? painted : plain);
        EXPECT_EQ(wrong, 0);
        SDL_FreeSurface(Surf_Background);
        Surf_Background = nullptr;
    }
}

// ---- Files that are not files -------------------------------------------------------

class HostileFiles : public Hostile {};

enum Special { FIFO, DEVICE, DIRECTORY };
const char *const specialName[] = {"a FIFO", "a device", "a directory"};

void putSpecial(const harness::DataDir &data, const std::string &file, Special kind)
{
    const fs::path path = fs::path(data.path()) / file;
    fs::remove(path);
    switch (kind) {
    case FIFO:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
    case DEVICE:
        fs::create_symlink("/dev/zero", path);
        break;
    case DIRECTORY:
        fs::create_directory(path);
        break;
    }
}

TEST_F(HostileFiles, SpecialFilesCountAsMissingWithoutBlocking)
{
    enum Use { STARTUP_PICTURE, LEVEL_PICTURE, EFFECT, TITLE_MUSIC };
    struct Case {
        const char *name;
        Use use;
        const char *file;
    };
    const Case uses[] = {
        {"start-up picture", STARTUP_PICTURE, "gfx/logo.bmp"},
        {"level picture", LEVEL_PICTURE, "gfx/background1.bmp"},
        {"effect", EFFECT, "sound/fill.wav"},
        {"title music", TITLE_MUSIC, "sound/vusk_-_no-mercy.mod"},
    };
    for (const Case &c : uses) {
        for (Special kind : {FIFO, DEVICE, DIRECTORY}) {
            SCOPED_TRACE(std::string(specialName[kind]) + " as the " + c.name);
            harness::reset();
            harness::DataDir data;
            putSpecial(data, c.file, kind);
            data.enter();
            const std::string path = (fs::path(data.path()) / c.file).string();
            std::string out;
            bool blocked = false;
            auto run = [&](const std::function<void()> &load) { blocked = blockedOn(path, kind == FIFO, load); };
            switch (c.use) {
            case STARTUP_PICTURE: {
                harness::openDisplay();
                SDL_Surface *loaded = nullptr;
                run([&] { loaded = Load(c.file); });
                EXPECT_EQ(loaded, nullptr);
                SDL_FreeSurface(loaded);
                break;
            }
            case LEVEL_PICTURE:
                harness::openDisplay();
                level = 0;
                run([] { Next_Level(); });
                ASSERT_NE(Surf_Background, nullptr);
                EXPECT_EQ(harness::surfacePixel(Surf_Background, 0, 0),
                          harness::displayColour(72, 80, 104))
                    << "the plain picture";
                break;
            case EFFECT:
                run([] { InitSound(); });
                EXPECT_EQ(soundEffects[1], nullptr);
                EXPECT_NE(soundEffects[0], nullptr);
                break;
            case TITLE_MUSIC:
                ASSERT_EQ(InitSound(), 1);
                testing::internal::CaptureStdout();
                run([] { PlayIntroMusic(); });
                out = testing::internal::GetCapturedStdout();
                EXPECT_EQ(Music, nullptr);
                EXPECT_EQ(out.rfind("Couldn't load intro music\n", 0), 0u) << out;
                break;
            }
            EXPECT_FALSE(blocked) << (kind == FIFO ? "the game waited for a writer" : "the load hung");
            harness::closeSound();
        }
    }
}

}  // namespace
