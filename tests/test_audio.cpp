// The sound module over a dummy audio device: which file each tune comes
// from, what a missing or broken file does, and how the effects play. The
// sounds here are small files the tests write themselves, so the checks do
// not depend on the generated data.
#include "harness.h"

#include "datacheck.h"
#include "sound.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// ---- Small sound files -------------------------------------------------------------

using harness::put16;
using harness::put32;

// A PCM WAV in the device's own format (22050 Hz, 16 bits, stereo), so its
// chunk keeps `frames` * 4 bytes after loading.
std::string wavFile(int frames)
{
    std::string data;
    for (int i = 0; i < frames; i++) {
        const unsigned v = (i / 25) % 2 ? 0x2000 : 0xE000;   // a square wave
        put16(data, v);
        put16(data, v);
    }
    std::string s = "RIFF";
    put32(s, unsigned(36 + data.size()));
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);            // PCM
    put16(s, 2);            // channels
    put32(s, 22050);
    put32(s, 22050 * 4);    // bytes per second
    put16(s, 4);            // block align
    put16(s, 16);           // bits
    s += "data";
    put32(s, unsigned(data.size()));
    return s + data;
}

using harness::modFile;
using harness::calmTune;
using harness::introTune;


class Audio : public harness::SoundTest {
protected:
    // Opens the device and loads the effects from the current directory.
    void open()
    {
        ASSERT_EQ(InitSound(), 1);
        ASSERT_NE(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    }
};

// ---- Music ---------------------------------------------------------------------

TEST_F(Audio, GameTuneIsRandModFourPlusOne)
{
    open();
    struct Case {
        int draw;
        const char *file;
    };
    const Case cases[] = {
        {0, "sound/beyond_music.mod"}, {1, "sound/spacedeb.mod"}, {2, "sound/enigma.mod"},
        {3, "sound/stardstm.mod"},     {4, "sound/beyond_music.mod"}, {7, "sound/stardstm.mod"},
        {RAND_MAX, "sound/stardstm.mod"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("rand() = " + std::to_string(c.draw));
        harness::musicLoads.clear();
        harness::randCalls = 0;
        harness::feedRand({c.draw});
        PlayGameMusic();
        EXPECT_EQ(harness::randCalls, 1) << "one draw per tune";
        EXPECT_EQ(harness::musicLoads, std::vector<std::string>{c.file});
        StopMusic();
        EXPECT_EQ(Music, nullptr);
    }
}

TEST_F(Audio, TitleAndCalmTunesDrawNothing)
{
    open();
    PlayIntroMusic();
    StopMusic();
    PlayGameOverMusic();
    StopMusic();
    EXPECT_EQ(harness::musicLoads, (std::vector<std::string>{introTune, calmTune}));
    EXPECT_EQ(harness::randCalls, 0);
}

// Each tune file in each state of repair, through the player that loads it:
// a good tune loops quietly in the background; a bad one leaves silence,
// and only the title tune says so.
TEST_F(Audio, TuneFilesGoodAndBad)
{
    harness::DataDir data;
    data.enter();
    open();

    struct Content {
        const char *name;
        bool present;
        std::string bytes;
        bool reachesMixer;
        bool plays;
    };
    const std::string mod = modFile();
    const Content contents[] = {
        {"a good module", true, mod, true, true},
        {"a WAV file", true, wavFile(100), true, true},
        {"an Ogg Vorbis file", true, harness::oggVorbisFile(), true, true},
        {"not a module", true, "this is not a tracker module at all\n", true, false},
        {"cut after its header", true, mod.substr(0, 600), true, false},
        {"an Ogg page header and nothing more", true, "OggS" + std::string(60, '\0'), true, false},
        // Nothing the mixer could read; MIDI, whose synthesizer leaks; MP3,
        // whose player overruns its buffer.
        {"missing", false, "", false, false},
        {"empty", true, "", false, false},
        {"its first eleven bytes", true, mod.substr(0, 11), false, false},
        {"a MIDI file", true, std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14), false, false},
        {"an MP3 file", true, harness::mp3File(), false, false},
    };
    struct Player {
        const char *name;
        void (*play)();
        const char *file;
        int draw;   // fed to rand() first
        bool complains;
    };
    const Player players[] = {
        {"title", PlayIntroMusic, introTune, -1, true},
        {"game", PlayGameMusic, "sound/spacedeb.mod", 1, false},
        {"calm", PlayGameOverMusic, calmTune, -1, false},
    };

    for (const Player &p : players) {
        for (const Content &c : contents) {
            SCOPED_TRACE(std::string(p.name) + " tune, " + c.name);
            if (c.present)
                data.write(p.file, c.bytes);
            else
                data.remove(p.file);
            if (p.draw >= 0)
                harness::feedRand({p.draw});
            harness::musicLoads.clear();
            const int descriptors = harness::openDescriptors();

            testing::internal::CaptureStdout();
            p.play();
            const std::string error = SDL_GetError();
            const std::string out = testing::internal::GetCapturedStdout();

            EXPECT_EQ(harness::musicLoads,
                      c.reachesMixer ? std::vector<std::string>{p.file} : std::vector<std::string>{});
            if (c.plays) {
                EXPECT_NE(Music, nullptr);
                EXPECT_EQ(Mix_PlayingMusic(), 1);
                EXPECT_EQ(out, "");
            } else {
                EXPECT_EQ(Music, nullptr);
                EXPECT_EQ(Mix_PlayingMusic(), 0);
                if (p.complains) {
                    EXPECT_FALSE(error.empty());
                    // The error text follows the line, with no line break of its own.
                    EXPECT_EQ(out, "Couldn't load intro music\n" + error);
                } else {
                    EXPECT_EQ(out, "");
                }
            }
            StopMusic();
            EXPECT_EQ(Music, nullptr);
            EXPECT_EQ(Mix_PlayingMusic(), 0);
            EXPECT_EQ(harness::openDescriptors(), descriptors) << "descriptors open before and after";
        }
    }
}

TEST_F(Audio, MissingTitleTuneComplainsEveryTimeAndStopIsHarmless)
{
    harness::DataDir data;
    data.remove(introTune);
    data.enter();
    open();
    for (int time = 1; time <= 2; time++) {
        SCOPED_TRACE("time " + std::to_string(time));
        testing::internal::CaptureStdout();
        PlayIntroMusic();
        const std::string error = SDL_GetError();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(error.find("vusk_-_no-mercy.mod"), std::string::npos) << error;
        EXPECT_EQ(out, "Couldn't load intro music\n" + error);
        EXPECT_EQ(Music, nullptr);
        // The menu's music calls go on in silence.
        StopMusic();
        StopMusic();
        EXPECT_EQ(Music, nullptr);
        EXPECT_EQ(Mix_PlayingMusic(), 0);
    }
}

// ---- Effects --------------------------------------------------------------------

void (*const players[NUM_SOUNDS])() = {playBlip, playFill, playPop, playWhirly};

// Lengths that tell the four effects apart once loaded.
int framesOf(int effect) { return 100 * (effect + 1); }

// Channels now playing. The mixer runs on its own thread; holding the audio
// lock keeps it from finishing a chunk while the test looks.
struct Frozen {
    Frozen() { SDL_LockAudio(); }
    ~Frozen() { SDL_UnlockAudio(); }
};

TEST_F(Audio, DeviceFormatAndEffectsFromTheirOwnFiles)
{
    harness::DataDir data;
    for (int i = 0; i < NUM_SOUNDS; i++)
        data.write(soundFiles[i], wavFile(framesOf(i)));
    data.enter();
    open();

    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    EXPECT_EQ(frequency, 22050);
    EXPECT_EQ(format, AUDIO_S16LSB);
    EXPECT_EQ(channels, 2);

    for (int i = 0; i < NUM_SOUNDS; i++) {
        SCOPED_TRACE(soundFiles[i]);
        ASSERT_NE(soundEffects[i], nullptr);
        EXPECT_EQ(soundEffects[i]->alen, Uint32(framesOf(i) * 4));
    }

    // Each player starts its own effect, once, on a channel of its own; all
    // four play together.
    Frozen frozen;
    for (int i = 0; i < NUM_SOUNDS; i++) {
        SCOPED_TRACE(soundFiles[i]);
        players[i]();
        EXPECT_EQ(harness::lastEffect, soundEffects[i]);
        EXPECT_EQ(Mix_Playing(-1), i + 1);
        EXPECT_EQ(Mix_GetChunk(i), soundEffects[i]) << "the first free channel";
    }
}

TEST_F(Audio, EffectsShareTheMixersEightChannels)
{
    harness::DataDir data;
    data.write(soundFiles[0], wavFile(2000));
    data.enter();
    open();
    Frozen frozen;
    for (int i = 0; i < 10; i++)
        playBlip();
    EXPECT_EQ(harness::effectsPlayed, 10);
    EXPECT_EQ(Mix_Playing(-1), 8) << "the two beyond the free channels are not heard";
}

TEST_F(Audio, BadEffectFileLeavesOnlyThatEffectSilent)
{
    const std::string good = wavFile(300);
    std::string wrongForm = good;
    wrongForm.replace(8, 4, "AVI ");
    // A truncated sample body is a matter of the library's taste: classic
    // SDL refuses it, SDL2's loader plays what is there. Either is sound as
    // long as the other effects are untouched and the game plays on.
    struct Bad {
        const char *name;
        bool present;
        std::string bytes;
        bool mayLoad;
    };
    const Bad bads[] = {
        {"missing", false, "", false},
        {"empty", true, "", false},
        {"not a sound", true, "this is not a sound file\n", false},
        {"cut inside its header", true, good.substr(0, 20), false},
        {"samples cut short", true, good.substr(0, good.size() / 2), true},
        {"not a WAVE form", true, wrongForm, false},
    };
    int slot = 0;
    for (const Bad &b : bads) {
        // A different effect each time, so each slot meets a bad file.
        slot = (slot + 1) % NUM_SOUNDS;
        SCOPED_TRACE(std::string(soundFiles[slot]) + " " + b.name);
        harness::DataDir data;
        for (int i = 0; i < NUM_SOUNDS; i++)
            data.write(soundFiles[i], good);
        if (b.present)
            data.write(soundFiles[slot], b.bytes);
        else
            data.remove(soundFiles[slot]);
        data.enter();
        open();
        for (int i = 0; i < NUM_SOUNDS; i++) {
            if (i != slot || !b.mayLoad) {
                EXPECT_EQ(soundEffects[i] == nullptr, i == slot) << "effect " << i;
            }
        }
        const int audible = soundEffects[slot] ? NUM_SOUNDS : NUM_SOUNDS - 1;
        {
            Frozen frozen;
            for (auto play : players)
                play();
            EXPECT_EQ(Mix_Playing(-1), audible);
        }
        harness::closeSound();
    }
}

// The effect and tune checks count classic SDL's converter steps
// themselves, since too many make the library overwrite its own state.
// Wherever the count is within the library's room, the library must build
// exactly that many, from each kind of sample a file may hold.
TEST_F(Audio, ClassicConverterStepsAreTheLibrarysOwn)
{
    if (harness::onSdl12Compat())
        GTEST_SKIP() << "SDL2 converts in one step whatever the rates";
    open();
    int deviceRate = 0;
    Mix_QuerySpec(&deviceRate, nullptr, nullptr);
    const Uint32 rates[] = {1,     2,     99,    100,    150,    199,    200,     250,     1000,
                            2756,  3000,  3999,  4000,   8000,   11025,  22049,   22050,   22099,
                            22100, 44100, 48000, 192000, 705600, 1411199, 1411200, 2822400, 4000000000u};
    int within = 0, beyond = 0;
    for (Uint16 format : {Uint16(AUDIO_U8), Uint16(AUDIO_S8), Uint16(AUDIO_S16LSB), Uint16(AUDIO_S16MSB)}) {
        for (unsigned channels : {1u, 2u, 4u, 8u, 16u}) {
            for (Uint32 rate : rates) {
                SCOPED_TRACE("format " + std::to_string(format) + ", " + std::to_string(channels) + " channels, " +
                             std::to_string(rate) + " Hz");
                const int steps = ClassicConverterSteps(format, channels, rate, Uint32(deviceRate));
                if (steps > CLASSIC_CONVERTER_STEPS) {
                    beyond++;
                    continue;
                }
                within++;
                SDL_AudioCVT cvt;
                std::memset(&cvt, 0, sizeof cvt);
                ASSERT_GE(SDL_BuildAudioCVT(&cvt, format, Uint8(channels), int(rate), AUDIO_S16LSB, 2, deviceRate), 0);
                EXPECT_EQ(cvt.filter_index, steps);
            }
        }
    }
    // Both sides of the room are tried.
    EXPECT_GT(within, 0);
    EXPECT_GT(beyond, 0);
}

}  // namespace
