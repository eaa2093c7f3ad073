// sound: a thin layer over SDL_mixer: one looping music track at a time and
// four effects loaded for the whole run.
#include "sound.h"

#include "opendata.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

Mix_Music *Music = nullptr;
Mix_Chunk *soundEffects[NUM_SOUNDS] = {};

// ---- Effect files ------------------------------------------------------------

// SDL 1.2's WAV loader trusts the header it reads: no channels or a rate of 0
// overrun its converter, an ADPCM block alignment of 0 divides by zero, and a
// file without samples is read past its end. So an effect is read whole into
// this buffer and reaches the mixer only once its header has been checked.
constexpr size_t MAX_EFFECT_BYTES = 4 << 20;
static Uint8 effectBytes[MAX_EFFECT_BYTES];

enum { WAVE_PCM = 1, WAVE_MS_ADPCM = 2, WAVE_IMA_ADPCM = 0x11 };

static unsigned le16(const Uint8 *p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
static Uint32 le32(const Uint8 *p) { return le16(p) | Uint32(le16(p + 2)) << 16; }

// The sample layout of a `fmt ` chunk, with the samples it describes. The
// rates keep SDL 1.2's converter within its ten steps for a device rate in
// the same range.
static bool samplesUsable(const Uint8 *fmt, Uint32 fmtLength, const Uint8 *data, Uint32 dataLength)
{
    const unsigned format = le16(fmt), channels = le16(fmt + 2);
    const Uint32 rate = le32(fmt + 4);
    const unsigned align = le16(fmt + 12), bits = le16(fmt + 14);
    if (channels < 1 || channels > 2 || rate < 4000 || rate > 192000 || dataLength < align)
        return false;
    switch (format) {
    case WAVE_PCM:
        return (bits == 8 || bits == 16) && align == channels * bits / 8;
    case WAVE_IMA_ADPCM: {
        // A block: 4 header bytes per channel, then 4 bytes per channel for
        // each 8 samples. The decoder writes whole groups of 8.
        if (bits != 4 || fmtLength < 20)
            return false;
        const unsigned perBlock = le16(fmt + 18);
        return perBlock >= 1 && (perBlock - 1) % 8 == 0 &&
               4 * channels * (1 + (perBlock - 1) / 8) <= align;
    }
    case WAVE_MS_ADPCM: {
        // A block: 7 header bytes per channel, then two samples a byte; the
        // seven coefficient pairs follow the block size in the header.
        if (bits != 4 || fmtLength < 22 + 7 * 4)
            return false;
        const unsigned perBlock = le16(fmt + 18);
        if (perBlock < 2 || (perBlock - 2) * channels % 2 != 0 ||
            7 * channels + (perBlock - 2) * channels / 2 > align)
            return false;
        // Each block picks its coefficient pair by index; SDL 1.2 does not check it.
        for (Uint32 at = 0; dataLength - at >= align; at += align)
            for (unsigned c = 0; c < channels; c++)
                if (data[at + c] >= 7)
                    return false;
        return true;
    }
    default:
        return false;
    }
}

// A RIFF WAVE with a sane `fmt ` chunk and a `data` chunk after it, every
// chunk inside the file. SDL 1.2 reads chunks back to back where SDL2 pads
// odd ones, so only even chunks may stand before the samples.
static bool EffectUsable(const Uint8 *bytes, size_t size)
{
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    const Uint8 *fmt = nullptr;
    Uint32 fmtLength = 0;
    size_t at = 12;
    while (size - at >= 8) {
        const Uint8 *id = bytes + at;
        const Uint32 length = le32(bytes + at + 4);
        at += 8;
        if (length > size - at)
            return false;
        if (std::memcmp(id, "data", 4) == 0)
            return fmt && samplesUsable(fmt, fmtLength, bytes + at, length);
        if (length % 2 != 0)
            return false;
        if (!fmt && std::memcmp(id, "fmt ", 4) == 0) {
            if (length < 16)
                return false;
            fmt = bytes + at;
            fmtLength = length;
        }
        at += length;
    }
    return false;
}

Mix_Chunk *LoadEffect(const char *path)
{
    off_t length = 0;
    const int fd = OpenDataFile(path, &length);
    if (fd < 0)
        return nullptr;
    const bool fits = length <= off_t(MAX_EFFECT_BYTES);
    size_t size = 0;
    while (fits && size < size_t(length)) {
        const ssize_t got = read(fd, effectBytes + size, size_t(length) - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        size += size_t(got);
    }
    close(fd);
    if (!fits || !EffectUsable(effectBytes, size))
        return nullptr;
    return Mix_LoadWAV_RW(SDL_RWFromConstMem(effectBytes, int(size)), 1);
}

// ---- The device, music and effects ---------------------------------------------

void QuitBeforeExit()
{
    // The audio device may be open: stop its thread before the exit handlers
    // unload the libraries it runs in. A text display gives the terminal back.
    SDL_Quit();
}

int InitSound()
{
    SDL_Init(SDL_INIT_AUDIO);
    if (Mix_OpenAudio(MIX_RATE, AUDIO_S16LSB, 2, MIX_CHUNK) != 0) {
        // SDL first, so that the message reaches a terminal given back by a
        // text display.
        QuitBeforeExit();
        std::puts("Unable to open audio!");
        std::exit(1);
    }
    for (int i = 0; i < NUM_SOUNDS; i++)
        soundEffects[i] = LoadEffect(soundFiles[i]);
    return 1;
}

void CleanUpSound()
{
    Mix_CloseAudio();
    for (int i = 0; i < NUM_SOUNDS; i++)
        Mix_FreeChunk(soundEffects[i]);
}

void StopMusic()
{
    Mix_HaltMusic();
    Mix_FreeMusic(Music);
    Music = nullptr;
}

static void loadAndLoop(const char *file)
{
    // The loader would wait for ever on a FIFO.
    if (SpecialFileAt(file)) {
        SDL_SetError("%s is not a regular file", file);
        Music = nullptr;
        return;
    }
    Music = Mix_LoadMUS(file);
    if (Music)
        Mix_PlayMusic(Music, -1);
}

void PlayIntroMusic()
{
    loadAndLoop(musicFiles[MUSIC_TITLE]);
    if (!Music) {
        std::puts("Couldn't load intro music");
        std::printf("%s", SDL_GetError());
        std::fflush(stdout);
    }
}

void PlayGameMusic()
{
    loadAndLoop(musicFiles[MUSIC_FIRST_PLAY + rand() % NUM_PLAY_MUSIC]);
}

void PlayGameOverMusic()
{
    loadAndLoop(musicFiles[MUSIC_LEVEL_OVER]);
}

static void playEffect(int index)
{
    Mix_PlayChannelTimed(-1, soundEffects[index], 0, -1);
}

void playBlip() { playEffect(SOUND_BLIP); }
void playFill() { playEffect(SOUND_FILL); }
void playPop() { playEffect(SOUND_POP); }
void playWhirly() { playEffect(SOUND_WHIRLY); }
