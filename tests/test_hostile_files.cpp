// Hostile data files, in process: crafted WAV effects that SDL 1.2's loader
// would crash on or read past, pictures whose size no blit can handle, level
// pictures smaller than the screen, tunes of every kind the mixer tells
// apart (some it would crash on, leak or hang over), and a FIFO, a device or
// a directory in place of a data file, also swapped in once the game has
// checked the file. Each file is written by the test itself.
#include "harness.h"

#include "input.h"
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
using harness::wavFile;

enum { PCM = 1, MS_ADPCM = 2, A_LAW = 6, IMA_ADPCM = 0x11 };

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

// What becomes of an effect file on one SDL flavour: turned away before the
// mixer, refused by the mixer's loader itself, or played.
enum Fate { TURNED_AWAY, LOADER_REFUSES, PLAYS };
const char *const fateName[] = {"turned away", "refused by the loader", "played"};

// A PCM file whose data chunk declares `declared` bytes over `frames` frames.
std::string declaredLength(std::uint32_t declared, int frames)
{
    std::string samples = wavFile(1, 22050, 16, frames).substr(44);
    std::string data = "data";
    put32(data, declared);
    return riffWave(fmtChunk(PCM, 1, 22050, 2, 16) + data + samples);
}

// WAVE_FORMAT_EXTENSIBLE around 16-bit stereo PCM.
std::string extensible()
{
    std::string extra;
    put16(extra, 22);           // extension size
    put16(extra, 16);           // valid bits
    put32(extra, 3);            // front left and right
    put16(extra, PCM);          // the sub-format's GUID
    for (int b : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
        extra += char(b);
    return riffWave(fmtChunk(0xFFFE, 2, 22050, 4, 16, extra) + wavFile(2, 22050, 16, 300).substr(36));
}

TEST_F(HostileEffects, OnlyWhatWouldHarmTheLoaderIsTurnedAway)
{
    const std::string good = wavFile(2, 22050, 16, 300);
    std::string noData = riffWave(fmtChunk(PCM, 1, 22050, 2, 16));
    std::string longData = wavFile(1, 22050, 16, 100);
    longData.resize(longData.size() - 10);
    std::string oddList = chunk("LIST", "INFO.") + '\0';
    struct Case {
        const char *name;
        std::string bytes;
        Fate classic, compat;
    };
    const Case cases[] = {
        // Sound files, for contrast.
        {"16-bit stereo PCM", good, PLAYS, PLAYS},
        {"8-bit mono PCM, an odd number of frames, after a LIST chunk",
         riffWave(chunk("LIST", "INFO") + wavFile(1, 11025, 8, 301).substr(12)), PLAYS, PLAYS},
        {"PCM at 4000 Hz", wavFile(1, 4000, 16, 100), PLAYS, PLAYS},
        {"PCM at 192000 Hz", wavFile(2, 192000, 16, 1000), PLAYS, PLAYS},
        {"IMA ADPCM", ima(256, 505), PLAYS, PLAYS},
        {"MS ADPCM", msAdpcm(512, 500), PLAYS, PLAYS},
        // Files the mixer plays well, whatever their oddities.
        {"over 4 MiB", wavFile(2, 22050, 16, (5 << 20) / 4), PLAYS, PLAYS},
        {"PCM at 3000 Hz", wavFile(1, 3000, 16, 100), PLAYS, PLAYS},
        {"PCM at 3999 Hz", wavFile(1, 3999, 16, 100), PLAYS, PLAYS},
        {"PCM at 192001 Hz", wavFile(1, 192001, 16, 100), PLAYS, PLAYS},
        {"four channels", wavFile(4, 22050, 16, 100), PLAYS, PLAYS},
        {"8-bit mono at 200 Hz: nine steps of classic SDL's converter", wavFile(1, 200, 8, 100), PLAYS, PLAYS},
        {"block alignment unlike the frame",
         riffWave(fmtChunk(PCM, 2, 22050, 3, 16) + chunk("data", std::string(300, 'x'))), PLAYS, LOADER_REFUSES},
        {"WAVE_FORMAT_EXTENSIBLE", extensible(), LOADER_REFUSES, PLAYS},
        {"A-law", riffWave(fmtChunk(A_LAW, 1, 8000, 1, 8) + chunk("data", std::string(300, 'x'))), LOADER_REFUSES,
         PLAYS},
        {"12-bit PCM", riffWave(fmtChunk(PCM, 1, 22050, 2, 12) + chunk("data", "abcdef")), LOADER_REFUSES,
         LOADER_REFUSES},
        {"empty data chunk", riffWave(fmtChunk(PCM, 1, 22050, 2, 16) + chunk("data", "")), LOADER_REFUSES, PLAYS},
        // Classic SDL reads chunks back to back, SDL2 pads an odd one: past
        // it, classic SDL finds no samples in the file.
        {"an odd chunk before the samples", riffWave(oddList + good.substr(12)), TURNED_AWAY, PLAYS},
        // Samples cut short: classic SDL allocates all it was promised (up
        // to 4 GiB) only to refuse them; SDL2 plays what is there.
        {"data chunk longer than the file", longData, TURNED_AWAY, PLAYS},
        // A 32-bit SDL2 (armhf) refuses a length that large itself.
        {"data length 0xFFFFFFFF", declaredLength(0xFFFFFFFF, 300), TURNED_AWAY,
         sizeof(void *) == 8 ? PLAYS : LOADER_REFUSES},
        // What classic SDL's converter overruns its steps on, or divides by
        // zero in; SDL2 resamples anything above 0 Hz.
        {"no channels", riffWave(fmtChunk(PCM, 0, 22050, 0, 16) + chunk("data", "abcd")), TURNED_AWAY,
         TURNED_AWAY},
        {"a rate of 0", wavFile(1, 0, 16, 100), TURNED_AWAY, TURNED_AWAY},
        {"a rate of 1 Hz, 8 bits", wavFile(1, 1, 8, 100), TURNED_AWAY, PLAYS},
        {"8-bit mono at 150 Hz: ten converter steps", wavFile(1, 150, 8, 100), TURNED_AWAY, PLAYS},
        // The mixer's conversion buffer, sized as an int, wraps round.
        {"16 MiB of 8-bit mono at 250 Hz", wavFile(1, 250, 8, 16 << 20), TURNED_AWAY, TURNED_AWAY},
        // The mixer keeps whole frames with a mask that holds only for
        // frames of a power of two bytes; others it copies past its buffer.
        {"three channels", wavFile(3, 22050, 16, 100), TURNED_AWAY, TURNED_AWAY},
        // Classic SDL's ADPCM decoders divide by zero, or read or write out
        // of bounds; SDL2's check the layout themselves.
        {"IMA ADPCM, block alignment 0", ima(0, 505), TURNED_AWAY, LOADER_REFUSES},
        {"MS ADPCM, block alignment 0", msAdpcm(0, 500), TURNED_AWAY, LOADER_REFUSES},
        {"IMA ADPCM, samples per block not whole groups of 8", ima(256, 10), TURNED_AWAY, PLAYS},
        {"IMA ADPCM, more samples per block than its bytes hold", ima(256, 513), TURNED_AWAY, LOADER_REFUSES},
        {"MS ADPCM, no samples per block", msAdpcm(512, 0), TURNED_AWAY, PLAYS},
        {"MS ADPCM, coefficients missing", msAdpcm(512, 500, 0, 0), TURNED_AWAY, LOADER_REFUSES},
        {"MS ADPCM, predictor beyond the seven", msAdpcm(512, 500, 200), TURNED_AWAY, LOADER_REFUSES},
        // No samples in the file, or no layout before them: classic SDL
        // reads past the end.
        {"no data chunk", noData, TURNED_AWAY, TURNED_AWAY},
        {"data before fmt", riffWave(chunk("data", "abcd") + fmtChunk(PCM, 1, 22050, 2, 16)), TURNED_AWAY,
         TURNED_AWAY},
        {"fmt chunk cut short", riffWave(chunk("fmt ", std::string(14, '\1')) + chunk("data", "ab")), TURNED_AWAY,
         TURNED_AWAY},
        {"RIFF but not WAVE", std::string("RIFF\4\0\0\0AVI ", 12), TURNED_AWAY, TURNED_AWAY},
    };
    const bool compat = harness::onSdl12Compat();
    const int slot = 2;     // sound/pop.wav
    for (const Case &c : cases) {
        const Fate expected = compat ? c.compat : c.classic;
        SCOPED_TRACE(std::string(c.name) + ", to be " + fateName[expected]);
        harness::DataDir data;
        data.write(soundFiles[slot], c.bytes);
        data.enter();
        harness::reset();
        ASSERT_EQ(InitSound(), 1);
        EXPECT_EQ(harness::effectLoads, expected == TURNED_AWAY ? NUM_SOUNDS - 1 : NUM_SOUNDS)
            << "effect files that reached the mixer";
        EXPECT_EQ(soundEffects[slot] != nullptr, expected == PLAYS);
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

// Pictures of more pixels than load within about a second: the 24-bit
// files are sparse, all their rows there, so that only the size can turn one
// away.
TEST_F(HostilePictures, MorePixelsThanLoadInASecondAreRefusedUnread)
{
    harness::openDisplay();
    harness::DataDir data;
    struct Case {
        const char *name;
        int w, h;
        bool os2;       // the old 12-byte header, 16-bit sides
        bool loads;
    };
    const Case cases[] = {
        {"320 x 16383: the screen's width, the tallest side", SCREEN_W, MAX_PICTURE_SIDE, false, true},
        {"16383 x 320", MAX_PICTURE_SIDE, SCREEN_W, false, true},
        {"2560 x 2048", 2560, 2048, false, true},
        {"4096 x 2048: the most pixels", 4096, 2048, false, true},
        {"4097 x 2048", 4097, 2048, false, false},
        {"2048 x 4097", 2048, 4097, false, false},
        {"513 x 16383", 513, MAX_PICTURE_SIDE, false, false},
        {"5000 x 5000", 5000, 5000, false, false},
        {"16383 x 16383", MAX_PICTURE_SIDE, MAX_PICTURE_SIDE, false, false},
        {"16383 x -16383, stored top-down", MAX_PICTURE_SIDE, -MAX_PICTURE_SIDE, false, false},
        {"OS/2 header, 65535 x 65535", 65535, 65535, true, false},
        {"OS/2 header, 64 x 2", 64, 2, true, true},
    };
    const fs::path file = fs::path(data.path()) / "crafted.bmp";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = bmp(c.w, c.h, 0, 0, 0, 0);
        if (c.os2) {
            // BITMAPCOREHEADER: size 12, 16-bit width and height, planes, depth.
            std::string core;
            put32(core, 12);
            put16(core, unsigned(c.w));
            put16(core, unsigned(c.h));
            put16(core, 1);
            put16(core, 24);
            bytes = bytes.substr(0, 14) + core;
            bytes[10] = char(26);   // the pixels follow the two headers
        }
        data.write("crafted.bmp", bytes);
        const std::uintmax_t rowBytes = (std::uintmax_t(c.w) * 3 + 3) / 4 * 4;
        fs::resize_file(file, bytes.size() + rowBytes * std::uintmax_t(c.h < 0 ? -c.h : c.h));
        SDL_Surface *loaded = Load(file.c_str());
        EXPECT_EQ(loaded != nullptr, c.loads);
        if (loaded) {
            EXPECT_EQ(loaded->w, c.w);
        }
        SDL_FreeSurface(loaded);
    }
}

// A 2560 x 2048 level picture loads whole and shows: its top-left corner in
// play, every pixel where it belongs.
TEST_F(HostilePictures, LevelPictureOf2560By2048LoadsAndShows)
{
    harness::openMask();
    constexpr int W = 2560, H = 2048;
    // Colours a 16-bit screen keeps exactly, different across the picture.
    const auto colour = [](int x, int y) { return Rgb8{Uint8(x % 32 * 8), Uint8(y % 64 * 4), Uint8(x / 32 % 32 * 8)}; };
    std::string bytes = bmp(W, H, 0, 0, 0, 0);
    bytes.reserve(bytes.size() + size_t(W) * 3 * H);
    for (int row = 0; row < H; row++) {
        const int y = H - 1 - row;  // stored bottom-up
        for (int x = 0; x < W; x++) {
            const Rgb8 c = colour(x, y);
            bytes += char(c.b);
            bytes += char(c.g);
            bytes += char(c.r);
        }
    }
    harness::DataDir data;
    data.write(harness::levelPictureFile(1), bytes);
    data.enter();
    level = 0;
    Next_Level();
    ASSERT_NE(Surf_Background, nullptr);
    ASSERT_EQ(Surf_Background->w, W);
    ASSERT_EQ(Surf_Background->h, H);
    int wrong = 0;
    for (int y = 0; y < H; y += 7)
        for (int x = 0; x < W; x += 5) {
            const Rgb8 c = colour(x, y);
            wrong += harness::surfacePixel(Surf_Background, x, y) != harness::displayColour(c.r, c.g, c.b);
        }
    EXPECT_EQ(wrong, 0) << "pixels of the held picture unlike the file's";
    SDL_FillRect(Surf_Reveal, nullptr, colour_reveal);
    DrawRevealed(Surf_Display, Surf_Background, Surf_Reveal);
    wrong = 0;
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++) {
            const Rgb8 c = colour(x, y);
            wrong += harness::displayPixel(x, y) != harness::displayColour(c.r, c.g, c.b);
        }
    EXPECT_EQ(wrong, 0) << "pixels shown unlike the picture's corner";
    SDL_FreeSurface(Surf_Background);
    Surf_Background = nullptr;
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

// ---- Tunes ------------------------------------------------------------------------------

class HostileTunes : public Hostile {};

// A standard MIDI file: its header and one empty track.
std::string midiFile()
{
    std::string s = "MThd";
    for (int b : {0, 0, 0, 6, 0, 0, 0, 1, 0, 96})
        s += char(b);
    s += "MTrk";
    for (int b : {0, 0, 0, 4, 0, 0xFF, 0x2F, 0})
        s += char(b);
    return s;
}


// A RIFF chunk that declares `length` bytes, with `body` after it.
std::string chunkDeclaring(const std::string &id, std::uint32_t length, const std::string &body)
{
    std::string s = id;
    put32(s, length);
    return s + body;
}

// Every kind of tune the mixer plays safely plays, by the player of its
// kind; a module plays as one whatever its title; turned away are MIDI, a
// file too short to tell, MP3, and streams whose layout the mixer's readers
// or its converter would go wrong on.
TEST_F(HostileTunes, OnlyMidiAndWhatWouldHarmTheMixerAreTurnedAway)
{
    using harness::aiffFile;
    using harness::flacFile;
    using harness::modFile;
    using harness::mp3File;
    using harness::oggVorbisFile;
    const std::string shortWav = wavFile(1, 22050, 16, 100);
    const std::string goodAiff = aiffFile(2, 22050, 16, 300);
    const std::string riffTitle = "RIFF....WAVEtitle";
    // PCM's fields but the last, the sample size.
    const std::string cutFormat = chunk("fmt ", fmtChunk(PCM, 2, 22050, 4, 16).substr(8, 14));
    struct Case {
        const char *name;
        std::string bytes;
        Fate classic, compat;
        Mix_MusicType kind;     // of the tune that plays
    };
    const Case cases[] = {
        {"a module", modFile(), PLAYS, PLAYS, MUS_MOD},
        // The mixer would take these for MP3, Ogg, MIDI and WAV by their titles.
        {"a module titled ID3", modFile("ID3 tune"), PLAYS, PLAYS, MUS_MOD},
        {"a module titled OggS", modFile("OggS tune"), PLAYS, PLAYS, MUS_MOD},
        {"a module titled MThd", modFile("MThd tune"), PLAYS, PLAYS, MUS_MOD},
        {"a module titled as a WAV file", modFile(riffTitle), PLAYS, PLAYS, MUS_MOD},
        {"Ogg Vorbis, stereo at 44100 Hz", oggVorbisFile(), PLAYS, PLAYS, MUS_OGG},
        {"Ogg Vorbis, mono at 8000 Hz", oggVorbisFile({{1, 8000}}), PLAYS, PLAYS, MUS_OGG},
        {"Ogg Vorbis, two streams chained", oggVorbisFile({{2, 44100}, {1, 22050}}), PLAYS, PLAYS, MUS_OGG},
        {"FLAC, 16-bit stereo", flacFile(), PLAYS, PLAYS, MUS_FLAC},
        {"WAV, 16-bit stereo", wavFile(2, 22050, 16, 300), PLAYS, PLAYS, MUS_WAV},
        {"WAV, 8-bit mono at 11025 Hz", wavFile(1, 11025, 8, 300), PLAYS, PLAYS, MUS_WAV},
        {"WAV, 8-bit mono at 200 Hz: nine steps of classic SDL's converter", wavFile(1, 200, 8, 100), PLAYS, PLAYS,
         MUS_WAV},
        {"WAV after a LIST chunk", riffWave(chunk("LIST", "INFO") + shortWav.substr(12)), PLAYS, PLAYS, MUS_WAV},
        {"AIFF, 16-bit stereo", goodAiff, PLAYS, PLAYS, MUS_WAV},
        {"AIFF, 8-bit mono at 11025 Hz", aiffFile(1, 11025, 8, 300), PLAYS, PLAYS, MUS_WAV},
        // What the mixer refuses itself, cleanly.
        {"text", "this is not a tracker module at all\n", LOADER_REFUSES, LOADER_REFUSES, MUS_NONE},
        {"an Ogg page header alone", "OggS" + std::string(60, '\0'), LOADER_REFUSES, LOADER_REFUSES, MUS_NONE},
        {"WAV of IMA ADPCM", ima(256, 505), LOADER_REFUSES, LOADER_REFUSES, MUS_NONE},
        {"WAV of 24-bit samples", wavFile(2, 22050, 24, 100), LOADER_REFUSES, LOADER_REFUSES, MUS_NONE},
        {"AIFF of 12-bit samples", aiffFile(2, 22050, 12, 100), LOADER_REFUSES, LOADER_REFUSES, MUS_NONE},
        {"AIFF with a chunk of length 0 first", goodAiff.substr(0, 12) + "JUNK" + std::string(4, '\0') +
         goodAiff.substr(12), LOADER_REFUSES, LOADER_REFUSES, MUS_NONE},
        // Turned away: MIDI's synthesizer leaks; a file too short to tell.
        {"MIDI", midiFile(), TURNED_AWAY, TURNED_AWAY, MUS_NONE},
        {"eleven bytes", modFile().substr(0, 11), TURNED_AWAY, TURNED_AWAY, MUS_NONE},
        // The mixer's WAV reader frees twice a chunk where the format should
        // be, reads a short format past its copy, plays what lies past the
        // file as samples, and looks for samples for ever.
        {"WAV with a chunk of its own before the format",
         riffWave(chunk("JUNK", "abcd") + shortWav.substr(12)), TURNED_AWAY, TURNED_AWAY, MUS_NONE},
        {"WAV after an odd LIST chunk, padded (the mixer reads chunks back to back)",
         riffWave(chunk("LIST", "INFO.") + '\0' + shortWav.substr(12)), TURNED_AWAY, TURNED_AWAY, MUS_NONE},
        {"WAV, PCM format cut short of its sample size", riffWave(cutFormat + chunk("data", "abcd")), TURNED_AWAY,
         TURNED_AWAY, MUS_NONE},
        {"WAV without samples", riffWave(fmtChunk(PCM, 2, 22050, 4, 16)), TURNED_AWAY, TURNED_AWAY, MUS_NONE},
        {"WAV, samples cut short", shortWav.substr(0, shortWav.size() - 10), TURNED_AWAY, TURNED_AWAY, MUS_NONE},
        {"WAV, a LIST chunk longer than the file", riffWave(chunkDeclaring("LIST", 0xFFFFFF00, "INFO")),
         TURNED_AWAY, TURNED_AWAY, MUS_NONE},
        {"AIFF without its sound", goodAiff.substr(0, 12 + 8 + 18), TURNED_AWAY, TURNED_AWAY, MUS_NONE},
        // Samples no converter takes: no channels (or 256, kept in 8 bits as
        // 0), a rate of 0.
        {"WAV, no channels", riffWave(fmtChunk(PCM, 0, 22050, 0, 16) + chunk("data", "abcd")), TURNED_AWAY,
         TURNED_AWAY, MUS_NONE},
        {"WAV, 256 channels", riffWave(fmtChunk(PCM, 256, 22050, 512, 16) + chunk("data", std::string(1024, 'x'))),
         TURNED_AWAY, TURNED_AWAY, MUS_NONE},
        {"WAV, a rate of 0", wavFile(1, 0, 16, 100), TURNED_AWAY, TURNED_AWAY, MUS_NONE},
        {"AIFF, no channels", aiffFile(0, 22050, 16, 100), TURNED_AWAY, TURNED_AWAY, MUS_NONE},
        {"FLAC, a rate of 0", flacFile(0), TURNED_AWAY, TURNED_AWAY, MUS_NONE},
        // Rates that overrun classic SDL's converter; SDL2 resamples them.
        {"WAV, 8-bit mono at 150 Hz: ten converter steps", wavFile(1, 150, 8, 100), TURNED_AWAY, PLAYS, MUS_WAV},
        {"AIFF at 1 Hz", aiffFile(2, 1, 16, 100), TURNED_AWAY, PLAYS, MUS_WAV},
        // The Ogg and FLAC readers convert into a buffer that grows with
        // the ratio of the rates: at 1 Hz over SDL2, 350 MiB.
        {"Ogg Vorbis at 1 Hz", oggVorbisFile({{2, 1}}), TURNED_AWAY, TURNED_AWAY, MUS_NONE},
        {"Ogg Vorbis, a stream at 1 Hz chained after a good one", oggVorbisFile({{2, 44100}, {2, 1}}), TURNED_AWAY,
         TURNED_AWAY, MUS_NONE},
        {"Ogg Vorbis, a stream at 1 Hz after bytes of no page",
         oggVorbisFile() + std::string(5000, 'x') + oggVorbisFile({{2, 1}}), TURNED_AWAY, TURNED_AWAY, MUS_NONE},
        {"FLAC at 1 Hz", flacFile(1), TURNED_AWAY, TURNED_AWAY, MUS_NONE},
        // SDL2 makes no converter at all for 100 MHz, and the Ogg reader then
        // copies each piece into a buffer of no bytes. FLAC's rates stop short.
        {"Ogg Vorbis at 100 MHz", oggVorbisFile({{2, 100000000}}), TURNED_AWAY, TURNED_AWAY, MUS_NONE},
        {"FLAC at 1 MHz", flacFile(1000000), PLAYS, PLAYS, MUS_FLAC},
        // The MP3 player converts each frame in place in a buffer of 8 KiB,
        // which a frame at 44100 Hz overruns over SDL2.
        {"MP3 after an ID3 tag", mp3File(), TURNED_AWAY, TURNED_AWAY, MUS_NONE},
        {"MP3 frames alone", mp3File(24, false), TURNED_AWAY, TURNED_AWAY, MUS_NONE},
    };
    const bool compat = harness::onSdl12Compat();
    harness::DataDir data;
    data.enter();
    ASSERT_EQ(InitSound(), 1);
    const char *const tune = musicFiles[MUSIC_LEVEL_OVER];
    for (const Case &c : cases) {
        const Fate expected = compat ? c.compat : c.classic;
        SCOPED_TRACE(std::string(c.name) + ", to be " + fateName[expected]);
        data.write(tune, c.bytes);
        harness::musicLoads.clear();
        const int descriptors = harness::openDescriptors();
        testing::internal::CaptureStderr();
        PlayGameOverMusic();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(harness::musicLoads.size(), expected == TURNED_AWAY ? 0u : 1u) << "loads that reached the mixer";
        EXPECT_EQ(Music != nullptr, expected == PLAYS) << SDL_GetError();
        if (Music) {
            EXPECT_EQ(Mix_GetMusicType(Music), c.kind) << "the player it went to";
            EXPECT_EQ(Mix_PlayingMusic(), 1);
        }
        EXPECT_EQ(err, "");
        StopMusic();
        EXPECT_EQ(harness::openDescriptors(), descriptors) << "descriptors open before and after";
    }
}

// Thirty games started from the menu and left with Escape, every tune file a
// file the mixer must not be given: the title tune fails 31 times, a play
// tune 30 times, and not one reaches the mixer, keeps a descriptor or writes
// to standard error.
TEST_F(HostileTunes, ThirtyGamesOverTunesThatAreNotModulesLoseNothing)
{
    constexpr int kGames = 30;
    struct Case {
        const char *name;
        std::string bytes;
    };
    const Case cases[] = {
        {"five bytes", "M.K.\n"},
        {"eleven bytes", std::string(11, '\0')},
        {"a MIDI file", midiFile()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        harness::DataDir data;
        for (const char *tune : musicFiles)
            data.write(tune, c.bytes);
        data.enter();
        harness::reset();
        harness::releaseAllKeys();
        menu_index = 0;
        int games = 0, playFrames = 0, before = -1, atFirstMenu = -1, atLastMenu = -1;
        harness::onFlip = [&] {
            const int s = GameState;
            const long flip = harness::flips;
            if (s == STATE_MENU && before != STATE_MENU) {
                if (atFirstMenu < 0) {
                    atFirstMenu = harness::openDescriptors();
                    harness::keyAt(int(flip), SDLK_LCTRL, true);    // held: a new game at each return
                }
                if (games == kGames) {
                    atLastMenu = harness::openDescriptors();
                    harness::keyAt(int(flip), SDLK_LCTRL, false);
                    harness::keyAt(int(flip) + 1, SDLK_ESCAPE, true);
                }
            }
            if (s == STATE_LEVEL_START && before != s)
                games++;
            playFrames = s == STATE_PLAYING ? playFrames + 1 : 0;
            if (playFrames == 5) {
                harness::keyAt(int(flip), SDLK_ESCAPE, true);
                harness::keyAt(int(flip) + 1, SDLK_ESCAPE, false);
            }
            before = s;
        };
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int result = harness::runProgram(10000);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        harness::onFlip = nullptr;

        EXPECT_EQ(result, 0);
        EXPECT_EQ(games, kGames);
        EXPECT_EQ(atLastMenu, atFirstMenu) << "descriptors open at the first menu and after the last game";
        EXPECT_TRUE(harness::musicLoads.empty()) << harness::musicLoads.size() << " loads reached the mixer";
        size_t complaints = 0;
        for (size_t at = out.find("Couldn't load intro music\n"); at != std::string::npos;
             at = out.find("Couldn't load intro music\n", at + 1))
            complaints++;
        EXPECT_EQ(complaints, size_t(kGames + 1));
        EXPECT_NE(out.find(std::string(musicFiles[MUSIC_TITLE]) + " is "), std::string::npos) << out.substr(0, 200);
        EXPECT_EQ(err, "");
        harness::close();
    }
}

// Each tune swapped for a FIFO once the game has checked it, before the
// mixer loads it: the load must read the file that was checked, never wait
// for a writer of the FIFO (which blocks the game for ever, SIGTERM or not).
TEST_F(HostileTunes, TuneSwappedForAFifoAfterItsCheckLoadsTheFileChecked)
{
    struct Player {
        const char *name;
        void (*play)();
        const char *file;
        int draw;   // fed to rand() first
    };
    const Player players[] = {
        {"title", PlayIntroMusic, musicFiles[MUSIC_TITLE], -1},
        {"game", PlayGameMusic, musicFiles[MUSIC_FIRST_PLAY + 2], 2},
        {"calm", PlayGameOverMusic, musicFiles[MUSIC_LEVEL_OVER], -1},
    };
    harness::DataDir data;
    data.enter();
    ASSERT_EQ(InitSound(), 1);
    for (const Player &p : players) {
        SCOPED_TRACE(std::string(p.name) + " tune");
        const fs::path path = fs::path(data.path()) / p.file;
        int swaps = 0;
        harness::beforeMusicLoad = [&](const std::string &) {
            fs::remove(path);
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            swaps++;
        };
        if (p.draw >= 0)
            harness::feedRand({p.draw});
        testing::internal::CaptureStdout();
        const bool blocked = blockedOn(path.string(), true, p.play);
        const std::string out = testing::internal::GetCapturedStdout();
        harness::beforeMusicLoad = nullptr;
        EXPECT_EQ(swaps, 1);
        EXPECT_FALSE(blocked) << "the load waited for a writer of the FIFO";
        EXPECT_NE(Music, nullptr) << "the tune checked was not loaded: " << out;
        EXPECT_EQ(Mix_PlayingMusic(), 1);
        EXPECT_EQ(out, "");
        StopMusic();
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
