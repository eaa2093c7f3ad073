// The generated music and effects: they load, they play long enough for
// their role, they loop on the beat, each tune builds, rests and peaks, sits
// level between left and right, pans as both module players read it, lets
// the kick and hat sound together and leaves no channel droning, its melody
// ranges and its lead's tone moves; the effects cut through the music (the
// boss's whirly as loud as it, and falling), pop thumps, and they leave
// headroom when they coincide with the music; and the generator writes the
// same bytes every time.
#include "datafiles.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace {

// The title and play tunes loop for minutes on end; the level-over tune is
// heard for seconds, or for longer while a player waits on the game over.
struct Tune {
    const char *file;
    double minSeconds;
    int minPatterns;
};
constexpr int P = MUSIC_FIRST_PLAY;
const Tune kTunes[] = {{musicFiles[MUSIC_TITLE], 90, 10}, {musicFiles[P], 90, 10},     {musicFiles[P + 1], 90, 10},
                       {musicFiles[P + 2], 90, 10},        {musicFiles[P + 3], 90, 10}, {musicFiles[MUSIC_LEVEL_OVER], 40, 5}};
static_assert(NUM_PLAY_MUSIC == 4, "one row each for the play tunes above and below");
void PrintTo(const Tune &t, std::ostream *os) { *os << t.file; }
// The tunes of a level, under the effects of play.
const char *const kPlayTunes[] = {musicFiles[P], musicFiles[P + 1], musicFiles[P + 2], musicFiles[P + 3]};

struct Effect {
    const char *file;
    double minMs, maxMs;
    double peakDb; // of full scale
};
const Effect kEffects[] = {{soundFiles[SOUND_BLIP], 40, 70, -9},
                           {soundFiles[SOUND_FILL], 400, 600, -10},
                           {soundFiles[SOUND_POP], 150, 250, -9},
                           {soundFiles[SOUND_WHIRLY], 300, 400, -9}};
void PrintTo(const Effect &e, std::ostream *os) { *os << e.file; }

// Effects the game can start in the same frame: a closing line that destroys
// a henchman pops and fills at once; the boss's roll can land on either.
struct EffectPair {
    const char *a, *b;
};
const EffectPair kPairs[] = {{soundFiles[SOUND_POP], soundFiles[SOUND_FILL]},
                             {soundFiles[SOUND_WHIRLY], soundFiles[SOUND_BLIP]},
                             {soundFiles[SOUND_POP], soundFiles[SOUND_WHIRLY]},
                             {soundFiles[SOUND_FILL], soundFiles[SOUND_WHIRLY]}};
void PrintTo(const EffectPair &p, std::ostream *os) { *os << p.a << " + " << p.b; }

constexpr int kRate = MIX_RATE;
constexpr int kChunk = MIX_CHUNK;
// ProTracker's clock: a note of period p plays its sample at kClock / p bytes a second.
constexpr double kClock = 3546895.0;
constexpr double kPi = 3.14159265358979323846;

std::vector<uint8_t> readFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The file's stem: "sound/pop.wav" names its tests "pop".
std::string testName(const char *file)
{
    std::string s;
    if (const char *slash = std::strrchr(file, '/'))
        file = slash + 1;
    for (const char *c = file; *c && *c != '.'; ++c)
        s += std::isalnum(uint8_t(*c)) ? *c : '_';
    return s;
}

double db(double amplitude) { return 20 * std::log10(std::max(amplitude, 1e-9)); }

// Opens the mixer on an SDL audio driver for one test, then puts the
// environment back the way the other tests expect it.
class Mixer {
public:
    explicit Mixer(const char *driver, const std::string &diskFile = "")
    {
        const char *old = std::getenv("SDL_AUDIODRIVER");
        oldDriver_ = old ? old : "";
        setenv("SDL_AUDIODRIVER", driver, 1);
        if (!diskFile.empty()) {
            setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
            setenv("SDL_DISKAUDIODELAY", "0", 1);
        }
        open_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
                Mix_OpenAudio(kRate, AUDIO_S16LSB, 2, kChunk) == 0;
    }
    ~Mixer()
    {
        if (open_)
            Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (oldDriver_.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", oldDriver_.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
    bool open() const { return open_; }

private:
    bool open_ = false;
    std::string oldDriver_;
};

int be16(const std::vector<uint8_t> &b, size_t at) { return b[at] << 8 | b[at + 1]; }
int le16(const std::vector<uint8_t> &b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t le32(const std::vector<uint8_t> &b, size_t at)
{
    return uint32_t(le16(b, at)) | uint32_t(le16(b, at + 2)) << 16;
}

// ---- What a module says about itself ------------------------------------------------

struct SampleInfo {
    std::string name;
    std::vector<int8_t> data;
    size_t loopStart = 0, loopLen = 0; // bytes; no loop: 0
};

// A note struck (or slid to) on a channel.
struct NoteOn {
    double seconds;
    int ch;
    int ins;    // the channel's instrument, 1..31
    int period;
    bool slide; // a tone portamento's target
};

struct ModInfo {
    bool wellFormed = false;
    double seconds = 0;       // until the last order ends
    long playerSamples = 0;   // the same at kRate, as the player counts it
    int patterns = 0;
    std::vector<double> positionStart; // seconds; the song's end last
    std::vector<long> positionSample;  // the same at kRate, as the player counts it
    bool channelUsed[4] = {}; // a note somewhere in the song
    std::vector<SampleInfo> samples; // instrument n is samples[n - 1]
    std::vector<NoteOn> notes;       // in playing order
};

// Instrument names open with their part in the tune: "lead", "bass", "kick"...
bool plays(const ModInfo &m, int ins, const char *part)
{
    if (ins < 1 || size_t(ins) > m.samples.size())
        return false;
    const std::string &name = m.samples[size_t(ins) - 1].name;
    const size_t n = std::strlen(part);
    return name.compare(0, n, part) == 0 && (name.size() == n || name[n] == ' ');
}

// The channel that strikes the most notes of that part, or -1.
int channelOf(const ModInfo &m, const char *part)
{
    int count[4] = {};
    for (const NoteOn &n : m.notes)
        count[n.ch] += !n.slide && plays(m, n.ins, part);
    const int best = int(std::max_element(count, count + 4) - count);
    return count[best] ? best : -1;
}

ModInfo parseMod(const std::vector<uint8_t> &b)
{
    ModInfo info;
    if (b.size() < 1084 || std::string(b.begin() + 1080, b.begin() + 1084) != "M.K.")
        return info;
    size_t sampleBytes = 0;
    for (int i = 0; i < 31; ++i) {
        size_t h = 20 + size_t(i) * 30;
        int len = be16(b, h + 22), rep = be16(b, h + 26), replen = be16(b, h + 28);
        if (b[h + 25] > 64 || (replen > 1 && rep + replen > len))
            return info;
        SampleInfo s;
        s.name.assign(b.begin() + long(h), b.begin() + long(h + 22));
        s.name.resize(std::strlen(s.name.c_str()));
        s.data.resize(size_t(len) * 2);
        if (replen > 1) {
            s.loopStart = size_t(rep) * 2;
            s.loopLen = size_t(replen) * 2;
        }
        sampleBytes += s.data.size();
        info.samples.push_back(s);
    }
    int positions = b[950];
    int patterns = 1 + *std::max_element(b.begin() + 952, b.begin() + 1080);
    if (positions < 1 || positions > 128 ||
        b.size() != 1084 + size_t(patterns) * 1024 + sampleBytes)
        return info;
    info.patterns = patterns;
    size_t at = 1084 + size_t(patterns) * 1024;
    for (SampleInfo &s : info.samples) {
        for (int8_t &v : s.data)
            v = int8_t(b[at++]);
    }

    // Row time is speed * 2.5 / tempo, and the player takes whole samples
    // per tick; Dxx and Bxx end a pattern early.
    int speed = 6, tempo = 125;
    int ins[4] = {};
    for (int pos = 0; pos < positions; ++pos) {
        info.positionStart.push_back(info.seconds);
        info.positionSample.push_back(info.playerSamples);
        size_t pat = 1084 + size_t(b[952 + size_t(pos)]) * 1024;
        for (int row = 0; row < 64; ++row) {
            bool jump = false;
            for (int ch = 0; ch < 4; ++ch) {
                size_t c = pat + size_t(row * 4 + ch) * 4;
                int period = (b[c] & 0x0F) << 8 | b[c + 1];
                int fx = b[c + 2] & 0x0F, param = b[c + 3];
                int sample = (b[c] & 0xF0) | b[c + 2] >> 4;
                if (sample)
                    ins[ch] = sample;
                if (period)
                    info.notes.push_back({info.seconds, ch, ins[ch], period, fx == 0x3 || fx == 0x5});
                info.channelUsed[ch] = info.channelUsed[ch] || period != 0;
                if (fx == 0xF && param)
                    (param < 0x20 ? speed : tempo) = param;
                jump = jump || fx == 0xB || fx == 0xD;
            }
            info.seconds += speed * 2.5 / tempo;
            info.playerSamples += long(speed) * (kRate * 5L / (tempo * 2L));
            if (jump)
                break;
        }
    }
    info.positionStart.push_back(info.seconds);
    info.positionSample.push_back(info.playerSamples);
    info.wellFormed = true;
    return info;
}

// The module with every channel but `ch` silenced: their notes and effects
// go, the tempo, speed and jumps stay. With a `part`, the notes of other
// instruments on `ch` (the kick on a bass channel) become silent cuts, as
// short as the cut they make in the part.
std::vector<uint8_t> soloed(std::vector<uint8_t> b, const ModInfo &info, int ch,
                            const char *part = nullptr)
{
    for (int p = 0; p < info.patterns; ++p)
        for (int row = 0; row < 64; ++row)
            for (int c = 0; c < 4; ++c) {
                uint8_t *cell = &b[1084 + size_t(p) * 1024 + size_t(row * 4 + c) * 4];
                if (c == ch) {
                    const int ins = (cell[0] & 0xF0) | cell[2] >> 4;
                    if (part && ins && !plays(info, ins, part)) {
                        cell[0] = cell[1] = 0;
                        cell[2] = 0xC;
                        cell[3] = 0;
                    }
                    continue;
                }
                int fx = cell[2] & 0x0F;
                bool global = fx == 0xF || fx == 0xB || fx == 0xD || (fx == 0xE && cell[3] >> 4 == 0xE);
                cell[0] = cell[1] = 0;
                cell[2] = global ? uint8_t(fx) : 0;
                cell[3] = global ? cell[3] : 0;
            }
    return b;
}

// The length in bytes of one cycle of a pitched sample: the shift at which
// its loop repeats best, or the shortest fraction of it that repeats as well
// (a shift of two cycles matches as well as one).
size_t cycleOf(const SampleInfo &s)
{
    auto x = [&](size_t i) { return double(s.data[s.loopStart + i % s.loopLen]); };
    double e = 0;
    for (size_t i = 0; i < s.loopLen; ++i)
        e += x(i) * x(i);
    // A loop of one cycle repeats at its own length.
    std::vector<double> r(std::min<size_t>(s.loopLen, 1024) + 1, 0.0);
    size_t best = 0;
    for (size_t shift = 8; shift < r.size(); ++shift) {
        for (size_t i = 0; i < s.loopLen; ++i)
            r[shift] += x(i) * x(i + shift);
        r[shift] /= e;
        if (!best || r[shift] > r[best])
            best = shift;
    }
    for (size_t parts = best / 8; parts > 1; --parts)
        if (best % parts == 0 && r[best / parts] > r[best] - 0.05)
            return best / parts;
    return best;
}

// ---- Spectra -------------------------------------------------------------------------

void fft(std::vector<std::complex<double>> &a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2 * kPi / double(len);
        const std::complex<double> w(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk(1);
            for (size_t k = 0; k < len / 2; ++k) {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

constexpr size_t kFrame = 2048;

// The RMS level in dB of x[from, from + n) between loHz and hiHz: Hann
// frames a quarter apart, whose squared windows add up to 1.5 everywhere,
// each bin's energy by Parseval's rule. Outside the stretch counts as silence.
double bandDb(const std::vector<double> &x, size_t from, size_t n, double loHz, double hiHz)
{
    const size_t hop = kFrame / 4;
    const size_t lo = size_t(std::ceil(loHz * kFrame / kRate));
    const size_t hi = std::min(kFrame / 2 - 1, size_t(hiHz * kFrame / kRate));
    std::vector<double> w(kFrame);
    for (size_t i = 0; i < kFrame; ++i)
        w[i] = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / kFrame);
    double energy = 0;
    std::vector<std::complex<double>> a(kFrame);
    for (long start = long(from) - long(kFrame) + long(hop); start < long(from + n);
         start += long(hop)) {
        for (size_t i = 0; i < kFrame; ++i) {
            long at = start + long(i);
            bool inside = at >= long(from) && at < long(from + n) && size_t(at) < x.size();
            a[i] = inside ? x[size_t(at)] * w[i] : 0.0;
        }
        fft(a);
        for (size_t k = lo; k <= hi; ++k)
            energy += 2 * std::norm(a[k]) / kFrame;
    }
    return 10 * std::log10(std::max(energy / 1.5 / double(n), 1e-18));
}

// The strongest frequency of each 10 ms of x, where it sounds within 20 dB
// of its loudest: the pitch a listener follows.
std::vector<double> dominantHz(const std::vector<double> &x)
{
    const size_t n = 1024, hop = kRate / 100;
    std::vector<double> level, hz;
    std::vector<std::complex<double>> a(n);
    for (size_t start = 0; start + n <= x.size(); start += hop) {
        for (size_t i = 0; i < n; ++i)
            a[i] = x[start + i] * (0.5 - 0.5 * std::cos(2 * kPi * double(i) / n));
        fft(a);
        size_t k = 1;
        for (size_t j = 2; j < n / 2 - 1; ++j)
            if (std::norm(a[j]) > std::norm(a[k]))
                k = j;
        // Between bins, from the parabola through the peak's log magnitudes.
        double l = std::log(std::abs(a[k - 1]) + 1e-12), c = std::log(std::abs(a[k]) + 1e-12),
               r = std::log(std::abs(a[k + 1]) + 1e-12);
        double off = (l - r) / (2 * (l - 2 * c + r));
        level.push_back(std::norm(a[k]));
        hz.push_back((double(k) + off) * kRate / n);
    }
    const double top = *std::max_element(level.begin(), level.end());
    std::vector<double> heard;
    for (size_t i = 0; i < hz.size(); ++i)
        if (level[i] > top / 100)
            heard.push_back(hz[i]);
    return heard;
}

double rms(const std::vector<double> &x, size_t from, size_t n)
{
    double s = 0;
    for (size_t i = from; i < from + n; ++i)
        s += x[i] * x[i];
    return std::sqrt(s / double(n));
}

std::vector<double> monoSamples(const std::vector<uint8_t> &s16stereo)
{
    std::vector<double> mono;
    for (size_t i = 0; i + 3 < s16stereo.size(); i += 4)
        mono.push_back((int16_t(le16(s16stereo, i)) + int16_t(le16(s16stereo, i + 2))) / 65536.0);
    return mono;
}

// The first sample that sounds.
size_t firstSound(const std::vector<double> &mono)
{
    size_t i = 0;
    while (i < mono.size() && std::fabs(mono[i]) < 1e-4)
        ++i;
    return i;
}

// ---- Songs as the mixer plays them ---------------------------------------------------

// A song as the mixer played it, from its first sample to a second and a
// half past its end.
struct Rendering {
    std::vector<double> mono;
    std::vector<float> left, right;
    double high = 0, low = 0; // the extremes of either side
    double peak() const { return std::max(high, -low); }
};

Rendering fromMix(const std::vector<uint8_t> &s16stereo)
{
    Rendering r;
    r.mono = monoSamples(s16stereo);
    for (size_t i = 0; i + 1 < s16stereo.size(); i += 2) {
        const double v = int16_t(le16(s16stereo, i)) / 32768.0;
        (i % 4 ? r.right : r.left).push_back(float(v));
        r.high = std::max(r.high, v);
        r.low = std::min(r.low, v);
    }
    return r;
}

// The mixer's output as it leaves the mixer, at the mixer's own rate: the
// disk driver's file holds the device's format, which SDL2 (under
// sdl12-compat) resamples to a rate of its own.
void keepMix(void *bytes, Uint8 *stream, int len)
{
    auto *kept = static_cast<std::vector<uint8_t> *>(bytes);
    kept->insert(kept->end(), stream, stream + len);
}

// The first `frames` frames the mixer plays of the module, through SDL's
// disk driver, which runs it as fast as it can.
void mix(const std::vector<uint8_t> &mod, size_t frames, std::vector<uint8_t> &out)
{
    char dir[] = "/tmp/unveil_soundXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string raw = std::string(dir) + "/out.raw", file = std::string(dir) + "/song.mod";
    {
        std::ofstream f(file, std::ios::binary);
        f.write(reinterpret_cast<const char *>(mod.data()), std::streamsize(mod.size()));
    }
    {
        // Outlives the mixer, which writes into it until it is closed.
        std::vector<uint8_t> kept;
        kept.reserve((frames * 2 + size_t(kRate)) * 4);
        Mixer mixer("disk", raw);
        ASSERT_TRUE(mixer.open()) << Mix_GetError();
        Mix_SetPostMix(keepMix, &kept);
        // Held while the song loads, so that the song starts with the
        // mixer's next chunk, right after what it has kept so far.
        SDL_LockAudio();
        Mix_Music *music = Mix_LoadMUS(file.c_str());
        const int played = music ? Mix_PlayMusic(music, -1) : -1;
        const size_t start = kept.size();
        SDL_UnlockAudio();
        ASSERT_NE(music, nullptr) << Mix_GetError();
        ASSERT_EQ(played, 0);
        while (out.empty()) {
            SDL_LockAudio();
            if (kept.size() >= start + frames * 4)
                out.assign(kept.begin() + long(start), kept.begin() + long(start + frames * 4));
            SDL_UnlockAudio();
            sched_yield();
        }
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        Mix_SetPostMix(nullptr, nullptr);
    }
    std::filesystem::remove_all(dir);
}

// Renders the module's bytes once per run under `key`; the tests all listen
// to the same take.
void render(const std::string &key, const std::vector<uint8_t> &mod, double seconds,
            const Rendering *&out)
{
    static std::map<std::string, Rendering> takes;
    auto found = takes.find(key);
    if (found != takes.end()) {
        out = &found->second;
        return;
    }
    // Enough for the whole song and a second and a half of its restart.
    std::vector<uint8_t> bytes;
    ASSERT_NO_FATAL_FAILURE(mix(mod, size_t((seconds + 1.5) * kRate), bytes));
    out = &takes.emplace(key, fromMix(bytes)).first->second;
}

// A tune's facts and the takes of it the tests listen to.
struct Listening {
    std::string path;
    std::vector<uint8_t> bytes;
    ModInfo info;
    const Rendering *whole = nullptr;

    void read(const std::string &file)
    {
        path = file;
        bytes = readFile(path);
        info = parseMod(bytes);
        ASSERT_TRUE(info.wellFormed) << path;
    }
    // The whole song.
    void open(const std::string &file)
    {
        ASSERT_NO_FATAL_FAILURE(read(file));
        ASSERT_NO_FATAL_FAILURE(render(path, bytes, info.seconds, whole));
        ASSERT_LT(firstSound(whole->mono), size_t(kChunk)) << "silent at its start";
    }
    // One part alone, on its channel.
    void solo(const char *part, const Rendering *&out)
    {
        const int ch = channelOf(info, part);
        ASSERT_GE(ch, 0) << "no " << part;
        render(path + " " + part, soloed(bytes, info, ch, part), info.seconds, out);
    }
    // Where a time of the song sounds in its take.
    size_t at(double seconds) const { return size_t(seconds * kRate); }
    // Each order position's RMS level in dB, in playing order.
    std::vector<double> positionDb() const
    {
        std::vector<double> out;
        for (size_t p = 0; p + 1 < info.positionStart.size(); ++p) {
            size_t from = at(info.positionStart[p]), to = at(info.positionStart[p + 1]);
            out.push_back(db(rms(whole->mono, from, to - from)));
        }
        return out;
    }
};

// ---- Effects as the mixer holds them --------------------------------------------------

// An effect as it plays: mono, at the device's rate, from -1 to 1.
std::vector<double> effectSamples(const char *file)
{
    std::vector<uint8_t> b = readFile(file);
    std::vector<double> x;
    for (size_t i = 44; i + 1 < b.size(); i += 2)
        x.push_back(int16_t(le16(b, i)) / 32768.0);
    return x;
}

// The extremes of a pair started on the same sample: the mixer adds them.
struct Extremes {
    double high = 0, low = 0;
};
Extremes together(const std::vector<double> &a, const std::vector<double> &b)
{
    Extremes e;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        double v = (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
        e.high = std::max(e.high, v);
        e.low = std::min(e.low, v);
    }
    return e;
}

// ---- The tunes -------------------------------------------------------------------------

class TuneFile : public testing::TestWithParam<Tune> {
protected:
    std::string path() const { return std::string(GetParam().file); }
    Listening tune;
};

TEST_P(TuneFile, LoadsAsAFourChannelSongLongEnoughForItsRole)
{
    ModInfo info = parseMod(readFile(path()));
    ASSERT_TRUE(info.wellFormed) << path();
    EXPECT_GE(info.seconds, GetParam().minSeconds);
    EXPECT_GE(info.patterns, GetParam().minPatterns);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_TRUE(info.channelUsed[ch]) << "channel " << ch;

    Mixer mixer("dummy");
    ASSERT_TRUE(mixer.open()) << Mix_GetError();
    Mix_Music *music = Mix_LoadMUS(path().c_str());
    EXPECT_NE(music, nullptr) << Mix_GetError();
    Mix_FreeMusic(music);
}

// It must be loud enough without clipping, and SDL_mixer's restart must not
// leave a hole.
TEST_P(TuneFile, PlaysAndRestartsWithoutAGap)
{
    ASSERT_NO_FATAL_FAILURE(tune.open(path()));
    const std::vector<double> &mono = tune.whole->mono;
    const size_t end = size_t(tune.info.seconds * kRate);

    double peak = 0;
    for (size_t i = 0; i < 3 * kRate; ++i)
        peak = std::max(peak, std::fabs(mono[i]));
    EXPECT_GT(rms(mono, 0, 3 * kRate), 0.03);
    EXPECT_GT(peak, 0.15);
    // Either side, anywhere in the song: a hard-panned voice clips on its own.
    EXPECT_LT(tune.whole->peak(), 0.95);

    // The loudest sample of each 10 ms from half a second before the end to
    // a second after it: a hole would be silent.
    const size_t win = kRate / 100;
    double quietest = 1;
    for (size_t at = end - kRate / 2; at < end + kRate; at += win) {
        double loudest = 0;
        for (size_t i = at; i < at + win; ++i)
            loudest = std::max(loudest, std::fabs(mono[i]));
        quietest = std::min(quietest, loudest);
    }
    EXPECT_GT(quietest, 0.01) << "a hole where the song starts over";
}

// SDL_mixer starts a finished song again only at its next chunk: a song that
// ends well before a chunk boundary restarts late and stumbles on the beat.
TEST_P(TuneFile, RestartsWithin25MsOfItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(tune.open(path()));
    const std::vector<double> &mono = tune.whole->mono;
    const size_t end = size_t(tune.info.playerSamples), len = kRate / 2;

    // Where the opening half second comes round again.
    double e0 = 0;
    for (size_t i = 0; i < len; ++i)
        e0 += mono[i] * mono[i];
    double best = -1;
    size_t restart = 0;
    for (size_t at = end - kChunk; at <= end + 2 * kChunk; ++at) {
        double c = 0, e = 0;
        for (size_t i = 0; i < len; ++i) {
            c += mono[i] * mono[at + i];
            e += mono[at + i] * mono[at + i];
        }
        double n = c / std::sqrt(e0 * e + 1e-12);
        if (n > best) {
            best = n;
            restart = at;
        }
    }
    EXPECT_GT(best, 0.95) << "the opening is not heard again after the end";
    double lateMs = (double(restart) - double(end)) * 1000.0 / kRate;
    EXPECT_GE(lateMs, 0.0);
    EXPECT_LE(lateMs, 25.0);
}

// Each order position's loudness. The main sections (the median position)
// play well up, the quietest rests 4 to 6 dB under them (deeper reads as the
// music cutting out), and the loudest rises over them.
TEST_P(TuneFile, RestsAndPeaksAroundItsMainSections)
{
    ASSERT_NO_FATAL_FAILURE(tune.open(path()));
    std::vector<double> curve = tune.positionDb(), sorted = curve;
    std::sort(sorted.begin(), sorted.end());
    const double main = sorted[sorted.size() / 2], rest = sorted.front(), peak = sorted.back();
    std::string shown;
    for (double v : curve)
        shown += " " + std::to_string(int(std::lround(v)));
    EXPECT_GT(main, -19.0);
    EXPECT_GE(main - rest, 4.0) << "position dB:" << shown;
    EXPECT_LE(main - rest, 6.0) << "position dB:" << shown;
    EXPECT_GE(peak - main, 1.5) << "position dB:" << shown;
    std::printf("%s: main %.1f dB, rest %.1f dB under it, peak %.1f dB over it;%s\n",
                path().c_str(), main, main - rest, peak - main, shown.c_str());
}

// Rendered in stereo, the song's left and right sides are within 1.5 dB of
// each other: the pans spread the voices, they do not tip the song.
TEST_P(TuneFile, LeftAndRightWithinOneAndAHalfDb)
{
    ASSERT_NO_FATAL_FAILURE(tune.open(path()));
    const size_t n = tune.at(tune.info.seconds);
    ASSERT_LE(n, tune.whole->left.size());
    double l = 0, r = 0;
    for (size_t i = 0; i < n; ++i) {
        l += double(tune.whole->left[i]) * tune.whole->left[i];
        r += double(tune.whole->right[i]) * tune.whole->right[i];
    }
    const double side = 10 * std::log10(l / r);
    EXPECT_LE(std::fabs(side), 1.5) << "left over right, dB";
    std::printf("%s: left %+.1f dB over right\n", path().c_str(), side);
}

// A channel the song leaves out of a section is silent there, past its
// first 20 ms: a looped note left from before would hold through it as a
// drone.
TEST_P(TuneFile, ChannelsRestWhereTheyHaveNoNotes)
{
    ASSERT_NO_FATAL_FAILURE(tune.read(path()));
    const ModInfo &info = tune.info;
    const size_t positions = info.positionStart.size() - 1;
    for (int ch = 0; ch < 4; ++ch) {
        std::vector<bool> played(positions, false);
        for (const NoteOn &n : info.notes)
            for (size_t p = 0; p < positions; ++p)
                if (n.ch == ch && n.seconds >= info.positionStart[p] && n.seconds < info.positionStart[p + 1])
                    played[p] = true;
        if (std::find(played.begin(), played.end(), false) == played.end())
            continue;
        std::vector<uint8_t> take;
        ASSERT_NO_FATAL_FAILURE(mix(soloed(tune.bytes, info, ch), size_t(info.playerSamples), take));
        const std::vector<double> mono = monoSamples(take);
        for (size_t p = 0; p < positions; ++p) {
            if (played[p])
                continue;
            const size_t from = size_t(info.positionSample[p]) + kRate / 50;
            const size_t to = std::min(size_t(info.positionSample[p + 1]), mono.size());
            ASSERT_LT(from, to);
            EXPECT_LT(db(rms(mono, from, to - from)), -60.0) << "channel " << ch << ", position " << p;
        }
    }
}

// libmikmod and libmodplug read 8xx on scales of their own (0-FF and 0-80),
// but E8x alike: each channel pans with E8x on the song's first row, and no
// cell uses 8xx.
TEST_P(TuneFile, PansTheWayBothPlayersReadThem)
{
    const std::vector<uint8_t> b = readFile(path());
    ModInfo info = parseMod(b);
    ASSERT_TRUE(info.wellFormed);
    const size_t first = 1084 + size_t(b[952]) * 1024;
    for (int ch = 0; ch < 4; ++ch) {
        bool panned = false;
        for (int row = 0; row < 2; ++row) {
            const size_t c = first + size_t(row * 4 + ch) * 4;
            panned = panned || ((b[c + 2] & 0x0F) == 0xE && b[c + 3] >> 4 == 0x8);
        }
        EXPECT_TRUE(panned) << "channel " << ch;
    }
    int eights = 0;
    for (size_t c = 1084; c < 1084 + size_t(info.patterns) * 1024; c += 4)
        eights += (b[c + 2] & 0x0F) == 0x8;
    EXPECT_EQ(eights, 0) << "cells with 8xx";
}

// The kick and the hats play on channels of their own, so a hat can sound
// on the kick's beat: rows where both strike.
TEST_P(TuneFile, KickAndHatStrikeTogether)
{
    ModInfo info = parseMod(readFile(path()));
    ASSERT_TRUE(info.wellFormed);
    auto isHat = [&](int ins) {
        if (ins < 1 || size_t(ins) > info.samples.size())
            return false;
        const std::string &name = info.samples[size_t(ins) - 1].name;
        return name.size() >= 3 && name.compare(name.size() - 3, 3, "hat") == 0;
    };
    std::map<double, int> struck; // bit 1: a kick, bit 2: a hat
    for (const NoteOn &n : info.notes)
        if (!n.slide)
            struck[n.seconds] |= (plays(info, n.ins, "kick") ? 1 : 0) | (isHat(n.ins) ? 2 : 0);
    int together = 0;
    for (const auto &row : struck)
        together += row.second == 3;
    EXPECT_GE(together, 4);
    std::printf("%s: kick and hat together on %d rows\n", path().c_str(), together);
}

// The lead's notes, slides included, span more than two octaves: a melody
// that keeps to one or two sounds the same from section to section.
TEST_P(TuneFile, MelodySpansMoreThanTwoOctaves)
{
    ModInfo info = parseMod(readFile(path()));
    ASSERT_TRUE(info.wellFormed);
    int lo = 0, hi = 0;
    for (const NoteOn &n : info.notes)
        if (plays(info, n.ins, "lead")) {
            lo = lo ? std::max(lo, n.period) : n.period; // a longer period sounds lower
            hi = hi ? std::min(hi, n.period) : n.period;
        }
    ASSERT_GT(lo, 0) << "no lead";
    const double semitones = 12 * std::log2(double(lo) / hi);
    EXPECT_GT(semitones, 24.5);
    std::printf("%s: the lead spans %.0f semitones\n", path().c_str(), semitones);
}

// The lead's looped tone changes as it holds: a loop of one repeated cycle
// sounds the same from a note's start to its end. Brightness, the RMS of the
// sample-to-sample steps over the RMS of the values, of each eighth of the loop.
TEST_P(TuneFile, LeadToneMovesAsItHolds)
{
    ModInfo info = parseMod(readFile(path()));
    ASSERT_TRUE(info.wellFormed);
    int leads = 0;
    for (int ins = 1; ins <= int(info.samples.size()); ++ins) {
        if (!plays(info, ins, "lead"))
            continue;
        ++leads;
        const SampleInfo &s = info.samples[size_t(ins) - 1];
        SCOPED_TRACE(s.name);
        ASSERT_GE(s.loopLen, 1024u);
        const size_t cycle = cycleOf(s), part = s.loopLen / 8;
        ASSERT_GT(cycle, 0u);
        EXPECT_GE(s.loopLen / cycle, 16u) << "cycles in the loop";
        double lo = 1e9, hi = 0;
        for (size_t k = 0; k < 8; ++k) {
            double e = 0, d = 0;
            for (size_t i = 0; i < part; ++i) {
                size_t at = s.loopStart + k * part + i;
                double v = s.data[at], next = s.data[s.loopStart + (at + 1 - s.loopStart) % s.loopLen];
                e += v * v;
                d += (next - v) * (next - v);
            }
            lo = std::min(lo, std::sqrt(d / e));
            hi = std::max(hi, std::sqrt(d / e));
        }
        EXPECT_GE(hi / lo, 1.15);
        std::printf("%s: %s loops %zu bytes, %zu cycles of %zu; brightness moves by %.2f\n",
                    path().c_str(), s.name.c_str(), s.loopLen, s.loopLen / cycle, cycle, hi / lo);
    }
    EXPECT_GT(leads, 0);
}

// The music under a pair of effects: wherever in the song the pair starts,
// no side passes full scale. The worst place puts the pair's extreme on the
// music's extreme of the same sign.
TEST_P(TuneFile, TakesAnyPairOfEffectsWithoutClipping)
{
    ASSERT_NO_FATAL_FAILURE(tune.open(path()));
    double worst = 0;
    std::string which;
    for (const EffectPair &p : kPairs) {
        Extremes e = together(effectSamples(p.a), effectSamples(p.b));
        double sum = std::max(tune.whole->high + e.high, -(tune.whole->low + e.low));
        if (sum > worst) {
            worst = sum;
            which = std::string(p.a) + " + " + p.b;
        }
    }
    EXPECT_LT(worst, 1.0) << which;
    std::printf("%s: peak %.1f dBFS; with %s %.1f dBFS\n", path().c_str(), db(tune.whole->peak()),
                which.c_str(), db(worst));
}

INSTANTIATE_TEST_SUITE_P(Tunes, TuneFile, testing::ValuesIn(kTunes),
                         [](const testing::TestParamInfo<Tune> &i) {
                             return testName(i.param.file);
                         });

// Every tune has its own kit and voices: no sample is the same bytes as one
// of another tune.
TEST(TuneFiles, NoTwoTunesShareASample)
{
    std::vector<ModInfo> mods;
    for (const Tune &t : kTunes) {
        mods.push_back(parseMod(readFile(t.file)));
        ASSERT_TRUE(mods.back().wellFormed) << t.file;
        size_t used = 0;
        for (const SampleInfo &s : mods.back().samples)
            used += !s.data.empty();
        EXPECT_GE(used, 6u) << t.file;
    }
    for (size_t i = 0; i < mods.size(); ++i)
        for (size_t j = i + 1; j < mods.size(); ++j)
            for (const SampleInfo &a : mods[i].samples)
                for (const SampleInfo &b : mods[j].samples)
                    EXPECT_FALSE(!a.data.empty() && a.data == b.data)
                        << kTunes[i].file << " " << a.name << " is " << kTunes[j].file << " "
                        << b.name;
}

// ---- The play tunes under the effects --------------------------------------------------

class PlayTune : public testing::TestWithParam<const char *> {
protected:
    Listening tune;
};

// A level starts its tune afresh: the kick and the bass are both going
// within four seconds.
TEST_P(PlayTune, GroovesWithinFourSeconds)
{
    ModInfo info = parseMod(readFile(GetParam()));
    ASSERT_TRUE(info.wellFormed);
    double kick = -1, bass = -1;
    for (const NoteOn &n : info.notes) {
        if (kick < 0 && !n.slide && plays(info, n.ins, "kick"))
            kick = n.seconds;
        if (bass < 0 && !n.slide && plays(info, n.ins, "bass"))
            bass = n.seconds;
    }
    ASSERT_GE(kick, 0) << "no kick";
    ASSERT_GE(bass, 0) << "no bass";
    EXPECT_LE(std::max(kick, bass), 4.0) << "kick at " << kick << " s, bass at " << bass << " s";
    std::printf("%s: kick from %.2f s, bass from %.2f s\n", GetParam(), kick, bass);
}

// Soloed over the whole song: the lead plays over the bass, and the bass
// keeps a good share of its energy between 100 and 300 Hz, where a
// handheld's small speaker still sounds.
TEST_P(PlayTune, LeadOverBassAndBassOnASmallSpeaker)
{
    ASSERT_NO_FATAL_FAILURE(tune.read(GetParam()));
    const Rendering *lead = nullptr, *bass = nullptr;
    ASSERT_NO_FATAL_FAILURE(tune.solo("lead", lead));
    ASSERT_NO_FATAL_FAILURE(tune.solo("bass", bass));
    const size_t n = size_t(tune.info.seconds * kRate);
    const double leadDb = db(rms(lead->mono, 0, n));
    const double bassDb = db(rms(bass->mono, 0, n));
    const double bandShare = bandDb(bass->mono, 0, n, 100, 300) - bassDb;
    EXPECT_GE(leadDb - bassDb, 1.0) << "lead " << leadDb << " dB, bass " << bassDb << " dB";
    EXPECT_GE(bandShare, -6.0) << "the bass's 100-300 Hz band against all of it";
    std::printf("%s: lead %.1f dB, bass %.1f dB, its 100-300 Hz band %.1f dB under it\n",
                GetParam(), leadDb, bassDb, -bandShare);
}

// Pop is the only sound of a lost life: over the tune's loudest position in
// the 1-4 kHz band, its first tenth of a second is louder still.
TEST_P(PlayTune, PopCutsThroughInItsBand)
{
    ASSERT_NO_FATAL_FAILURE(tune.open(GetParam()));
    const std::vector<double> pop = effectSamples(soundFiles[SOUND_POP]);
    ASSERT_GT(pop.size(), size_t(kRate / 10));
    const double popDb = bandDb(pop, 0, kRate / 10, 1000, 4000);
    double loudest = -200;
    const std::vector<double> &starts = tune.info.positionStart;
    for (size_t p = 0; p + 1 < starts.size(); ++p) {
        size_t from = tune.at(starts[p]), to = tune.at(starts[p + 1]);
        loudest = std::max(loudest, bandDb(tune.whole->mono, from, to - from, 1000, 4000));
    }
    EXPECT_GE(popDb - loudest, 3.0) << "pop " << popDb << " dB, the tune " << loudest << " dB";
    std::printf("%s: in 1-4 kHz pop %.1f dB, the tune's loudest position %.1f dB\n", GetParam(),
                popDb, loudest);
}

INSTANTIATE_TEST_SUITE_P(Tunes, PlayTune, testing::ValuesIn(kPlayTunes),
                         [](const testing::TestParamInfo<const char *> &i) {
                             return testName(i.param);
                         });

// Whirly comes every few seconds of play: it must not pass for a note of the
// melody. It sits above the highest note any play tune's lead reaches, and
// it glides, a semitone or more every 30 ms, never holding a pitch.
TEST(Whirly, GlidesAboveEveryLead)
{
    double top = 0;
    std::string topTune;
    for (const char *file : kPlayTunes) {
        ModInfo info = parseMod(readFile(file));
        ASSERT_TRUE(info.wellFormed) << file;
        std::map<int, size_t> cycles;
        for (const NoteOn &n : info.notes) {
            if (!plays(info, n.ins, "lead"))
                continue;
            if (!cycles.count(n.ins))
                cycles[n.ins] = cycleOf(info.samples[size_t(n.ins) - 1]);
            ASSERT_GT(cycles[n.ins], 0u) << file;
            double hz = kClock / n.period / double(cycles[n.ins]);
            if (hz > top) {
                top = hz;
                topTune = file;
            }
        }
    }
    ASSERT_GT(top, 0);
    const std::vector<double> hz = dominantHz(effectSamples(soundFiles[SOUND_WHIRLY]));
    ASSERT_GT(hz.size(), 10u);
    const double lowest = *std::min_element(hz.begin(), hz.end());
    EXPECT_GT(lowest, top * std::pow(2.0, 2 / 12.0)) << "the highest lead note is in " << topTune;
    double slowest = 1e9;
    for (size_t i = 0; i + 3 < hz.size(); ++i)
        slowest = std::min(slowest, std::fabs(12 * std::log2(hz[i + 3] / hz[i])));
    EXPECT_GE(slowest, 1.0) << "semitones in 30 ms";
    std::printf("whirly: from %.0f Hz, the leads' top %.0f Hz (%s); it moves %.2f semitones in 30 ms at "
                "the least\n",
                lowest, top, topTune.c_str(), slowest);
}

// Whirly is a danger, and must be heard over the music: its RMS over its
// length is no more than 6 dB under the median play tune's over the song.
TEST(Whirly, HeardOverThePlayTunes)
{
    std::vector<double> tunes;
    for (const char *file : kPlayTunes) {
        Listening tune;
        ASSERT_NO_FATAL_FAILURE(tune.open(file));
        tunes.push_back(db(rms(tune.whole->mono, 0, tune.at(tune.info.seconds))));
    }
    std::sort(tunes.begin(), tunes.end());
    const double median = (tunes[1] + tunes[2]) / 2;
    const std::vector<double> w = effectSamples(soundFiles[SOUND_WHIRLY]);
    ASSERT_FALSE(w.empty());
    const double whirly = db(rms(w, 0, w.size()));
    EXPECT_GE(whirly, median - 6.0);
    std::printf("whirly: %.1f dB, the median play tune %.1f dB\n", whirly, median);
}

// The reward rises and the danger does not: over its last quarter the fill's
// pitch is higher than over its first, whirly's lower by a fourth or more.
TEST(Whirly, FallsWhereTheFillRises)
{
    auto change = [](const char *file) {
        const std::vector<double> hz = dominantHz(effectSamples(file));
        const size_t q = hz.size() / 4;
        double first = 0, last = 0;
        for (size_t i = 0; i < q; ++i) {
            first += std::log2(hz[i]);
            last += std::log2(hz[hz.size() - 1 - i]);
        }
        return q ? 12 * (last - first) / double(q) : 0.0;
    };
    const double fill = change(soundFiles[SOUND_FILL]), whirly = change(soundFiles[SOUND_WHIRLY]);
    EXPECT_GT(fill, 0.0);
    EXPECT_LE(whirly, -5.0);
    std::printf("semitones from first to last quarter: fill %+.1f, whirly %+.1f\n", fill, whirly);
}

// ---- The effects -----------------------------------------------------------------------

// A henchman bursts with body: over pop's first tenth of a second its low
// thump (40-200 Hz) is no more than 10 dB under its pip (1-4 kHz).
TEST(Pop, ThumpsUnderItsPip)
{
    const std::vector<double> pop = effectSamples(soundFiles[SOUND_POP]);
    ASSERT_GT(pop.size(), size_t(kRate / 10));
    const double low = bandDb(pop, 0, kRate / 10, 40, 200);
    const double pip = bandDb(pop, 0, kRate / 10, 1000, 4000);
    EXPECT_GE(low - pip, -10.0);
    std::printf("pop: thump %.1f dB, pip %.1f dB\n", low, pip);
}

class EffectFile : public testing::TestWithParam<Effect> {};

TEST_P(EffectFile, LoadsAsAShortCleanMonoSound)
{
    const Effect &e = GetParam();
    std::string path = e.file;
    std::vector<uint8_t> b = readFile(path);
    ASSERT_GE(b.size(), 44u) << path;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le16(b, 20), 1);       // PCM
    EXPECT_EQ(le16(b, 22), 1);       // mono
    EXPECT_EQ(le32(b, 24), 22050u);
    EXPECT_EQ(le16(b, 34), 16);
    ASSERT_EQ(le32(b, 40), b.size() - 44);
    double ms = (b.size() - 44) / 2 / 22.05;
    EXPECT_GE(ms, e.minMs);
    EXPECT_LE(ms, e.maxMs);
    // Faded in and out: no step at either end, yet a healthy level between.
    int first = int16_t(le16(b, 44)), last = int16_t(le16(b, b.size() - 2)), peak = 0;
    for (size_t i = 44; i + 1 < b.size(); i += 2)
        peak = std::max(peak, std::abs(int(int16_t(le16(b, i)))));
    EXPECT_LT(std::abs(first), 300);
    EXPECT_LT(std::abs(last), 300);
    EXPECT_NEAR(20 * std::log10(peak / 32768.0), e.peakDb, 1.0);

    Mixer mixer("dummy");
    ASSERT_TRUE(mixer.open()) << Mix_GetError();
    Mix_Chunk *chunk = Mix_LoadWAV(path.c_str());
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    // Converted to the device's 16-bit stereo at the same rate.
    EXPECT_NEAR(chunk->alen / 4 / 22.05, ms, 1.0);
    Mix_FreeChunk(chunk);
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectFile, testing::ValuesIn(kEffects),
                         [](const testing::TestParamInfo<Effect> &i) {
                             return testName(i.param.file);
                         });

class EffectsTogether : public testing::TestWithParam<EffectPair> {};

// Started in the same frame, the two play from the same sample of the same
// chunk; SDL_mixer adds them at full volume and clips the sum.
TEST_P(EffectsTogether, MixWithoutClipping)
{
    Mixer mixer("dummy");
    ASSERT_TRUE(mixer.open()) << Mix_GetError();
    Mix_Chunk *a = Mix_LoadWAV(GetParam().a);
    Mix_Chunk *b = Mix_LoadWAV(GetParam().b);
    ASSERT_NE(a, nullptr) << Mix_GetError();
    ASSERT_NE(b, nullptr) << Mix_GetError();
    auto at = [](const Mix_Chunk *c, size_t i) {
        return i + 1 < c->alen ? int(int16_t(c->abuf[i] | c->abuf[i + 1] << 8)) : 0;
    };
    int peak = 0;
    for (size_t i = 0; i < std::max(a->alen, b->alen); i += 2)
        peak = std::max(peak, std::abs(at(a, i) + at(b, i)));
    Mix_FreeChunk(a);
    Mix_FreeChunk(b);
    EXPECT_LT(20 * std::log10(peak / 32768.0), -1.0) << "peak " << peak;
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectsTogether, testing::ValuesIn(kPairs),
                         [](const testing::TestParamInfo<EffectPair> &i) {
                             return testName(i.param.a) + "_and_" + testName(i.param.b);
                         });

TEST(SoundGenerator, WritesTheSameBytesEveryRun)
{
    std::string dirs[2];
    for (std::string &d : dirs) {
        char t[] = "/tmp/unveil_assetsXXXXXX";
        ASSERT_NE(mkdtemp(t), nullptr);
        d = t;
        ASSERT_EQ(std::system(("./make_assets " + d + " >/dev/null 2>&1").c_str()), 0);
    }
    std::vector<std::string> files;
    for (const Tune &t : kTunes)
        files.push_back(t.file);
    for (const Effect &e : kEffects)
        files.push_back(e.file);
    for (const std::string &f : files) {
        std::vector<uint8_t> a = readFile(dirs[0] + "/" + f);
        EXPECT_FALSE(a.empty()) << f;
        EXPECT_TRUE(a == readFile(dirs[1] + "/" + f)) << f;
    }
    for (const std::string &d : dirs)
        std::filesystem::remove_all(d);
}

} // namespace
