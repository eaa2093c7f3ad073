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
inline unsigned BigEndian16(const Uint8 *p) { return unsigned(p[0]) << 8 | unsigned(p[1]); }
inline Uint32 BigEndian32(const Uint8 *p) { return Uint32(BigEndian16(p)) << 16 | BigEndian16(p + 2); }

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
// device's signed 16-bit little-endian stereo at `deviceRate`: one for each
// change of byte order, sign and width, one for mono to stereo, one for each
// halving of a channel count, and one for each doubling or halving of the
// rate (the remainder is left unconverted). It has room for nine; more
// overwrite its own step counter, and a rate of 0 doubles for ever.
constexpr int CLASSIC_CONVERTER_STEPS = 9;
inline int ClassicConverterSteps(Uint16 format, unsigned channels, Uint32 rate, Uint32 deviceRate)
{
    constexpr Uint16 DEVICE = AUDIO_S16LSB;
    int steps = 0;
    if ((format & 0x1000) != (DEVICE & 0x1000) && (format & 0xFF) == 16)
        steps++;
    if ((format & 0x8000) != (DEVICE & 0x8000))
        steps++;
    if ((format & 0xFF) != (DEVICE & 0xFF))
        steps++;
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

// ---- Tunes -----------------------------------------------------------------------------

// A tracker module's mark, where the mixer does not look: it tells a file's
// kind by the first bytes, which hold a module's title, so a title that
// begins "ID3" (or "OggS", "MThd") would send the module to another player.
inline bool TrackerModule(int fd, off_t size)
{
    Uint8 mark[4];
    // ProTracker and its kin, after the title and 31 instruments.
    if (size >= 1084 && ReadAt(fd, 1080, mark, 4)) {
        const auto is = [&](const char *id, int from = 0) {
            return std::memcmp(mark + from, id, std::strlen(id)) == 0;
        };
        const auto digit = [&](int i) { return mark[i] >= '0' && mark[i] <= '9'; };
        if (is("M.K.") || is("M!K!") || is("FLT4") || is("FLT8") || is("EXO4") || is("EXO8") || is("OKTA") ||
            is("CD81") || (digit(0) && is("CHN", 1)) || (digit(0) && digit(1) && (is("CH", 2) || is("CN", 2))))
            return true;
    }
    // Scream Tracker 3, after the title.
    return size >= 48 && ReadAt(fd, 44, mark, 4) && std::memcmp(mark, "SCRM", 4) == 0;
}

// Whether streamed samples of this kind may reach the mixer's converter:
// channels that it keeps in 8 bits, a rate above 0 that an int holds, and
// on classic SDL no more steps than its converter has room for. Some of the
// mixer's readers convert `piece` bytes at a time in a buffer of `piece`
// times the converter's growth: that must not be 0 (SDL2 gives 0 for a
// conversion it cannot make) nor, at a rate of a few hertz, hundreds of
// megabytes.
constexpr Uint32 MAX_CONVERSION_BUFFER = 1 << 20;
inline bool StreamSamplesUsable(Uint16 format, Uint32 channels, Uint32 rate, Uint32 piece)
{
    int deviceRate = 0, deviceChannels = 0;
    Uint16 deviceFormat = 0;
    if (channels == 0 || channels > 255 || rate == 0 || rate > INT_MAX ||
        !Mix_QuerySpec(&deviceRate, &deviceFormat, &deviceChannels))
        return false;
    if (!OverSdl2() && ClassicConverterSteps(format, channels, rate, Uint32(deviceRate)) > CLASSIC_CONVERTER_STEPS)
        return false;
    if (piece == 0)
        return true;
    SDL_AudioCVT cvt;
    std::memset(&cvt, 0, sizeof cvt);
    return SDL_BuildAudioCVT(&cvt, format, Uint8(channels), int(rate), deviceFormat, Uint8(deviceChannels),
                             deviceRate) >= 0 &&
           cvt.len_mult >= 1 && std::int64_t(piece) * cvt.len_mult <= MAX_CONVERSION_BUFFER;
}

// The mixer reads WAV music itself: chunks back to back, any LIST or fact
// chunks, the format, then on to the samples. It frees twice a chunk
// that stands where the format should, reads a format chunk shorter than
// its fields past its copy, mixes what lies past the end of the file as
// samples, and looks for samples past the end for ever.
inline const char *WaveTuneRefusal(int fd, off_t size)
{
    Uint8 chunk[8];
    off_t at = 12;
    Uint32 length = 0;
    for (;; at += length) {
        if (size - at < 8 || !ReadAt(fd, at, chunk, 8))
            return "a WAV file cut short before its format";
        length = LittleEndian32(chunk + 4);
        at += 8;
        if (length > size - at)
            return "a WAV file whose chunks run past its end";
        if (std::memcmp(chunk, "fmt ", 4) == 0)
            break;
        if (std::memcmp(chunk, "LIST", 4) != 0 && std::memcmp(chunk, "fact", 4) != 0)
            return "a WAV file whose format does not come first";
    }
    Uint8 fmt[16];
    if (length < sizeof fmt || !ReadAt(fd, at, fmt, sizeof fmt))
        return "a WAV file whose format is cut short";
    const unsigned bits = LittleEndian16(fmt + 14);
    if (LittleEndian16(fmt) != WAVE_PCM || (bits != 8 && bits != 16))
        return nullptr;         // the mixer refuses it
    // Its buffer follows the converter's ratio, and it mixes unconverted
    // what no converter takes.
    if (!StreamSamplesUsable(bits == 8 ? AUDIO_U8 : AUDIO_S16LSB, LittleEndian16(fmt + 2), LittleEndian32(fmt + 4), 0))
        return "a WAV file of samples the mixer cannot convert";
    for (at += length;; at += length) {
        if (size - at < 8 || !ReadAt(fd, at, chunk, 8))
            return "a WAV file without samples";
        length = LittleEndian32(chunk + 4);
        at += 8;
        if (length > INT_MAX)
            return nullptr;     // the mixer refuses it
        if (std::memcmp(chunk, "data", 4) == 0)
            return length > size - at ? "a WAV file whose samples run past its end" : nullptr;
    }
}

// An AIFF rate (80-bit floating point) as the mixer reads it.
inline Uint32 AiffRate(const Uint8 *b)
{
    if (b[0] & 0x80)
        return 0;
    if (b[0] <= 0x3F)
        return 1;
    if (b[0] > 0x40)
        return 0x4000000;
    if (b[0] == 0x40 && b[1] > 0x1C)
        return 800000000;
    return (Uint32(b[2]) << 23 | Uint32(b[3]) << 15 | Uint32(b[4]) << 7 | Uint32(b[5]) >> 1) >> (29 - b[1]);
}

// The mixer's AIFF reader looks from chunk to chunk for the sound and its
// format, stopping at a chunk of length 0: past the end of the file it
// reads garbage, and may go on for ever.
inline const char *AiffTuneRefusal(int fd, off_t size)
{
    Uint8 head[12];
    if (!ReadAt(fd, 0, head, 12) || std::memcmp(head + 8, "AIFF", 4) != 0)
        return nullptr;         // the mixer refuses it
    bool haveSound = false, haveFormat = false;
    unsigned channels = 0, bits = 0;
    Uint32 rate = 0;
    for (off_t at = 12; !haveSound || !haveFormat;) {
        Uint8 chunk[8 + 18];
        if (size - at < 8 || !ReadAt(fd, at, chunk, 8))
            return "an AIFF file cut short";
        const Uint32 length = BigEndian32(chunk + 4);
        if (length == 0)
            break;
        if (std::memcmp(chunk, "SSND", 4) == 0) {
            if (size - at < 16)
                return "an AIFF file cut short";
            haveSound = true;
        } else if (std::memcmp(chunk, "COMM", 4) == 0) {
            if (size - at < off_t(sizeof chunk) || !ReadAt(fd, at + 8, chunk + 8, 18))
                return "an AIFF file cut short";
            channels = BigEndian16(chunk + 8);
            bits = BigEndian16(chunk + 14);
            rate = AiffRate(chunk + 16);
            haveFormat = true;
        }
        at += 8 + off_t(length);
    }
    if (!haveSound || !haveFormat || (bits != 8 && bits != 16))
        return nullptr;         // the mixer refuses it
    if (!StreamSamplesUsable(bits == 8 ? AUDIO_S8 : AUDIO_S16MSB, channels, rate, 0))
        return "an AIFF file of samples the mixer cannot convert";
    return nullptr;
}

// Each logical stream of an Ogg file begins on a page marked first, whose
// first packet gives a Vorbis stream's channels and rate. The mixer makes a
// converter for every stream it comes to, chained ones too, and the pages
// may lie anywhere: the whole file is searched for them. It converts 4096
// bytes at a time.
constexpr Uint32 OGG_PIECE = 4096;
inline const char *OggTuneRefusal(int fd, off_t size)
{
    Uint8 piece[16384];
    for (off_t at = 0; size - at >= 4;) {
        const size_t n = size - at < off_t(sizeof piece) ? size_t(size - at) : sizeof piece;
        if (!ReadAt(fd, at, piece, n))
            return "an unreadable Ogg file";
        for (size_t i = 0; i + 4 <= n; i++) {
            if (std::memcmp(piece + i, "OggS", 4) != 0)
                continue;
            const off_t page = at + off_t(i);
            Uint8 head[27], id[16];
            if (size - page < 27 || !ReadAt(fd, page, head, 27) || !(head[5] & 2))
                continue;
            const off_t packet = page + 27 + head[26];
            if (size - packet < 16 || !ReadAt(fd, packet, id, 16) || std::memcmp(id, "\x01vorbis", 7) != 0)
                continue;
            if (!StreamSamplesUsable(AUDIO_S16LSB, id[11], LittleEndian32(id + 12), OGG_PIECE))
                return "an Ogg Vorbis stream of samples the mixer cannot convert";
        }
        at += n > 3 ? off_t(n - 3) : off_t(n);  // a mark across two pieces is found in the second
    }
    return nullptr;
}

// The mixer plays FLAC's 16-bit stereo, converted from the rate of the
// stream information (a later block of it overrides an earlier one), 8192
// bytes at a time.
constexpr Uint32 FLAC_PIECE = 8192;
inline const char *FlacTuneRefusal(int fd, off_t size)
{
    for (off_t at = 4; size - at >= 4;) {
        Uint8 block[4 + 14];
        if (!ReadAt(fd, at, block, 4))
            break;
        const Uint32 length = Uint32(block[1]) << 16 | Uint32(block[2]) << 8 | block[3];
        if ((block[0] & 0x7F) == 0 && length >= 34 && size - at >= off_t(sizeof block) &&
            ReadAt(fd, at + 4, block + 4, 14)) {
            const Uint8 *info = block + 4;
            const Uint32 rate = Uint32(info[10]) << 12 | Uint32(info[11]) << 4 | info[12] >> 4;
            const unsigned channels = ((info[12] >> 1) & 7) + 1;
            const unsigned bits = ((info[12] & 1) << 4 | info[13] >> 4) + 1;
            if (channels == 2 && bits == 16 && !StreamSamplesUsable(AUDIO_S16LSB, channels, rate, FLAC_PIECE))
                return "a FLAC stream of samples the mixer cannot convert";
        }
        if (block[0] & 0x80)
            break;          // the last block
        at += 4 + off_t(length);
    }
    return nullptr;
}

// Why the tune file open on `fd`, of `size` bytes, cannot go to the mixer
// (for SDL_GetError), or null when it may; `kind` is then how the mixer is
// to take it. The mixer plays tracker modules, WAV, AIFF, Ogg Vorbis, FLAC
// and MP3, and tells which by the first 12 bytes. Turned away are a file too
// short to tell, MIDI (its synthesizer leaks at every load and floods
// standard error), MP3 (below), and streams whose layout its readers or
// the converter would go wrong on.
inline const char *TuneRefusal(int fd, off_t size, Mix_MusicType &kind)
{
    kind = MUS_NONE;
    Uint8 magic[12];
    if (size < off_t(sizeof magic) || !ReadAt(fd, 0, magic, sizeof magic))
        return "too short to be a tune";
    if (TrackerModule(fd, size)) {
        kind = MUS_MOD;
        return nullptr;
    }
    const auto is = [&](const char *id) { return std::memcmp(magic, id, 4) == 0; };
    if (is("MThd"))
        return "a MIDI file, which the game does not play";
    if (is("RIFF") && std::memcmp(magic + 8, "WAVE", 4) == 0)
        return WaveTuneRefusal(fd, size);
    if (is("FORM"))
        return AiffTuneRefusal(fd, size);
    if (is("OggS"))
        return OggTuneRefusal(fd, size);
    if (is("fLaC"))
        return FlacTuneRefusal(fd, size);
    // The mixer's MP3 player converts each frame in place in a buffer of
    // 8 KiB: over SDL2 a frame at 44100 Hz grows to some 13.5 KiB there, and
    // on classic SDL one of a file whose frames change rate part-way
    // overruns it too. Which frames its decoder locks onto cannot be told
    // short of decoding as it does, so no MP3 goes to it.
    const bool mp3Frame = magic[0] == 0xFF && (magic[1] & 0xF0) == 0xF0 && (magic[2] & 0xF0) != 0 &&
                          (magic[2] & 0xF0) != 0xF0 && (magic[2] & 0x0C) != 0x0C && (magic[1] & 0x06) != 0;
    if (std::memcmp(magic, "ID3", 3) == 0 || mp3Frame)
        return "an MP3 file, which the mixer's MP3 player cannot play safely";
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
