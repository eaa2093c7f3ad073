// datacheck: what a data file must be before a library's loader sees it.
// The loaders trust what a file says of itself; these checks turn away only
// what would make one crash, read outside the file, leak or choke, and leave
// everything else to the loader, which refuses the rest cleanly.
#pragma once

#include "opendata.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

// ---- Reading ------------------------------------------------------------------------

// `size` bytes of the file at `at`, whole, or false.
inline bool ReadAt(int fd, off_t at, void *into, size_t size)
{
    Uint8 *to = static_cast<Uint8 *>(into);
    while (size > 0) {
        const ssize_t got = pread(fd, to, size, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        at += got;
        size -= size_t(got);
    }
    return true;
}

inline unsigned LittleEndian16(const Uint8 *p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
inline Uint32 LittleEndian32(const Uint8 *p) { return LittleEndian16(p) | Uint32(LittleEndian16(p + 2)) << 16; }

// sdl12-compat reports 1.2.50 and up; the classic library ended at 1.2.15.
// Its WAV loader is SDL2's, which checks what it reads; classic SDL's does not.
inline bool OverSdl2() { return SDL_Linked_Version()->patch >= 50; }

// ---- Effects (WAV) --------------------------------------------------------------------

enum { WAVE_PCM = 1, WAVE_MS_ADPCM = 2, WAVE_IMA_ADPCM = 0x11 };

// The chunks of a RIFF WAVE file that its loader reads: the first `fmt `
// chunk (the bytes its check needs) and the `data` chunk after it.
struct WaveChunks {
    Uint8 fmt[50];      // the fields, and MS ADPCM's seven coefficient pairs
    Uint32 fmtLength;
    off_t dataAt;       // where the samples start
    Uint32 dataLength;  // as the file declares it
};

// Walks the chunks as the loader does: SDL2 pads a chunk of odd length to
// an even one, classic SDL reads them back to back. False without a `fmt `
// chunk of 16 bytes or more followed by a `data` chunk whose header lies in
// the file, or when a chunk before the samples runs past the file's end.
inline bool FindWaveChunks(int fd, off_t size, bool padded, WaveChunks &wave)
{
    Uint8 head[12];
    if (size < 12 || !ReadAt(fd, 0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    bool haveFmt = false;
    for (off_t at = 12; size - at >= 8;) {
        Uint8 chunk[8];
        if (!ReadAt(fd, at, chunk, 8))
            return false;
        const Uint32 length = LittleEndian32(chunk + 4);
        at += 8;
        if (std::memcmp(chunk, "data", 4) == 0) {
            wave.dataAt = at;
            wave.dataLength = length;
            return haveFmt;
        }
        if (length > size - at)
            return false;
        if (!haveFmt && std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16)
                return false;
            haveFmt = true;
            wave.fmtLength = length;
            std::memset(wave.fmt, 0, sizeof wave.fmt);
            if (!ReadAt(fd, at, wave.fmt, length < sizeof wave.fmt ? length : sizeof wave.fmt))
                return false;
        }
        at += length + (padded ? length % 2 : 0);
    }
    return false;
}

// Classic SDL's ADPCM decoders take the block layout on trust: a block
// alignment of 0 divides by zero, a layout whose samples do not fit its
// blocks is decoded past both buffers, a missing coefficient is read past
// the format chunk and a predictor beyond the seven past its table.
inline bool ClassicAdpcmUsable(int fd, const WaveChunks &wave)
{
    const Uint8 *fmt = wave.fmt;
    const unsigned format = LittleEndian16(fmt), channels = LittleEndian16(fmt + 2);
    const unsigned align = LittleEndian16(fmt + 12), bits = LittleEndian16(fmt + 14);
    if (channels > 2 || bits != 4)
        return false;
    if (format == WAVE_IMA_ADPCM) {
        // A block: 4 header bytes per channel, then 4 bytes per channel for
        // each 8 samples. The decoder writes whole groups of 8.
        if (wave.fmtLength < 20)
            return false;
        const unsigned perBlock = LittleEndian16(fmt + 18);
        return perBlock >= 1 && (perBlock - 1) % 8 == 0 &&
               4 * channels * (1 + (perBlock - 1) / 8) <= align;
    }
    // MS ADPCM. A block: 7 header bytes per channel, then two samples a
    // byte; the seven coefficient pairs follow the block size in the header.
    if (wave.fmtLength < 22 + 7 * 4)
        return false;
    const unsigned perBlock = LittleEndian16(fmt + 18);
    if (perBlock < 2 || (perBlock - 2) * channels % 2 != 0 ||
        7 * channels + (perBlock - 2) * channels / 2 > align)
        return false;
    // Each block picks its coefficient pair by index, first thing in the
    // block; read in pieces, so that a large file is never held whole.
    Uint8 piece[16384];
    off_t pieceAt = 0;
    size_t pieceLength = 0;
    for (Uint32 block = 0; wave.dataLength - block >= align; block += align) {
        const off_t at = wave.dataAt + block;
        if (at < pieceAt || at + channels > pieceAt + off_t(pieceLength)) {
            pieceAt = at;
            pieceLength = wave.dataLength - block < sizeof piece ? wave.dataLength - block : sizeof piece;
            if (!ReadAt(fd, pieceAt, piece, pieceLength))
                return false;
        }
        for (unsigned c = 0; c < channels; c++)
            if (piece[at - pieceAt + c] >= 7)
                return false;
    }
    return true;
}

// The steps of classic SDL's converter from the given samples to the
// device's 16-bit stereo at `deviceRate`: a change of sign and one of width
// for 8-bit samples, one for mono to stereo, one for each halving of a
// channel count, and one for each doubling or halving of the rate (the
// remainder is left unconverted). It has room for nine; more overwrite its
// own step counter, and a rate of 0 doubles for ever.
constexpr int CLASSIC_CONVERTER_STEPS = 9;
inline int ClassicConverterSteps(Uint16 format, unsigned channels, Uint32 rate, Uint32 deviceRate)
{
    int steps = format == AUDIO_U8 ? 2 : 0;
    if (channels == 1) {
        steps++;
        channels = 2;
    }
    for (; channels % 2 == 0 && channels / 2 >= 2; channels /= 2)
        steps++;
    if (rate / 100 != deviceRate / 100) {
        const Uint32 high = rate > deviceRate ? rate : deviceRate;
        // Doubled in 32 bits, as the library does.
        for (Uint32 low = rate > deviceRate ? deviceRate : rate; (low * 2) / 100 <= high / 100; low *= 2)
            if (++steps > CLASSIC_CONVERTER_STEPS)
                break;
    }
    return steps;
}

// Whether the WAV file open on `fd`, of `size` bytes, may go to the mixer
// open now. Anything that its loader and converter take without harm does,
// played or refused; not so what crashes them or reads outside the file.
inline bool EffectUsable(int fd, off_t size)
{
    int deviceRate = 0, deviceChannels = 0;
    Uint16 deviceFormat = 0;
    if (!Mix_QuerySpec(&deviceRate, &deviceFormat, &deviceChannels))
        return false;
    const bool sdl2 = OverSdl2();
    WaveChunks wave;
    if (!FindWaveChunks(fd, size, sdl2, wave))
        return false;
    const Uint8 *fmt = wave.fmt;
    const unsigned format = LittleEndian16(fmt), channels = LittleEndian16(fmt + 2);
    const Uint32 rate = LittleEndian32(fmt + 4);
    const unsigned bits = LittleEndian16(fmt + 14);
    // The mixer keeps whole frames with a bit mask: a frame whose bytes are
    // not a power of two (three channels) is copied past its buffer. The
    // libraries keep the channel count in 8 bits.
    if (channels == 0 || channels > 255 || (channels & (channels - 1)) != 0 || rate == 0)
        return false;
    const Uint32 inFile = Uint32(size - wave.dataAt);
    const Uint32 available = wave.dataLength < inFile ? wave.dataLength : inFile;
    const bool adpcm = format == WAVE_MS_ADPCM || format == WAVE_IMA_ADPCM;
    const Uint16 samples = format == WAVE_PCM && bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    if (!sdl2) {
        // Classic SDL allocates the declared length and refuses the file
        // when it is not all there: up to 4 GiB for nothing.
        if (wave.dataLength > inFile)
            return false;
        if (adpcm && !ClassicAdpcmUsable(fd, wave))
            return false;
        if (ClassicConverterSteps(samples, channels, rate, Uint32(deviceRate)) > CLASSIC_CONVERTER_STEPS)
            return false;
    }
    // The mixer sizes its conversion buffer as an int: the decoded samples
    // (at most four bytes for each byte of ADPCM or of a format SDL2
    // widens) times the converter's growth must fit in one.
    SDL_AudioCVT cvt;
    std::memset(&cvt, 0, sizeof cvt);
    if (SDL_BuildAudioCVT(&cvt, samples, Uint8(channels), int(rate > INT_MAX ? INT_MAX : rate), deviceFormat,
                          Uint8(deviceChannels), deviceRate) < 0)
        return true;    // the mixer refuses it
    const std::int64_t decoded = std::int64_t(available) * (format == WAVE_PCM ? 1 : 4);
    return decoded * (cvt.len_mult > 1 ? cvt.len_mult : 1) <= INT_MAX;
}

// ---- Tunes (tracker modules) ----------------------------------------------------------

// Why a tune file cannot go to the mixer (for SDL_GetError), or null when it
// may. The mixer tells a file's kind by its first 12 bytes and sends what is
// not a sound file of another kind to its tracker-module player: a shorter
// file leaves its stream open (a descriptor lost at each load), and the other
// kinds are not the game's (a MIDI file starts a synthesizer that leaks and
// floods standard error). A path where nothing stands is left to the mixer.
inline const char *TuneRefusal(const char *path)
{
    if (SpecialFileAt(path))
        return "not a regular file";
    const int fd = OpenDataFile(path);
    if (fd < 0)
        return nullptr;
    Uint8 magic[12];
    const bool whole = ReadAt(fd, 0, magic, sizeof magic);
    close(fd);
    if (!whole)
        return "too short to be a tracker module";
    const auto is = [&](const char *id) { return std::memcmp(magic, id, std::strlen(id)) == 0; };
    // What the mixer takes for sound other than a module: WAV, AIFF, Ogg
    // Vorbis, FLAC, MIDI, and MP3 by its tag or its frame header.
    const bool mp3Frame = magic[0] == 0xFF && (magic[1] & 0xF0) == 0xF0 && (magic[2] & 0xF0) != 0 &&
                          (magic[2] & 0xF0) != 0xF0 && (magic[2] & 0x0C) != 0x0C && (magic[1] & 0x06) != 0;
    if ((is("RIFF") && std::memcmp(magic + 8, "WAVE", 4) == 0) || is("FORM") || is("OggS") || is("fLaC") ||
        is("MThd") || is("ID3") || mp3Frame)
        return "not a tracker module";
    return nullptr;
}

// ---- Pictures (BMP) -------------------------------------------------------------------

// Whether the BMP picture on `file` has no more pixels than `maxPixels`, read
// from its header before the loader allocates and reads them all; the
// stream is left where it was. A header that cannot be read is left to the
// loader to refuse.
inline bool PictureSizeUsable(SDL_RWops *file, std::int64_t maxPixels)
{
    if (!file)
        return true;
    const int start = SDL_RWtell(file);
    Uint8 head[26];
    const bool read = SDL_RWread(file, head, sizeof head, 1) == 1;
    SDL_RWseek(file, start, RW_SEEK_SET);
    if (!read || head[0] != 'B' || head[1] != 'M')
        return true;
    std::int64_t w, h;
    if (LittleEndian32(head + 14) == 12) {     // the old OS/2 header: 16-bit sides
        w = LittleEndian16(head + 18);
        h = LittleEndian16(head + 20);
    } else {
        w = std::int32_t(LittleEndian32(head + 18));
        h = std::int32_t(LittleEndian32(head + 22));
    }
    if (w < 0)
        w = -w;
    if (h < 0)
        h = -h;     // stored top-down
    return w * h <= maxPixels;
}
