// The generated music and effects: they load, they play long enough for
// their role, they loop on the beat, the effects leave headroom when they
// coincide, and the generator writes the same bytes every time.
#include "datafiles.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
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
const Tune kTunes[] = {{musicFiles[0], 90, 10}, {musicFiles[1], 90, 10}, {musicFiles[2], 90, 10},
                       {musicFiles[3], 90, 10}, {musicFiles[4], 90, 10}, {musicFiles[5], 40, 5}};
void PrintTo(const Tune &t, std::ostream *os) { *os << t.file; }

struct Effect {
    const char *file;
    double minMs, maxMs;
    double peakDb; // of full scale
};
const Effect kEffects[] = {{soundFiles[SOUND_BLIP], 40, 70, -9},
                           {soundFiles[SOUND_FILL], 400, 600, -9},
                           {soundFiles[SOUND_POP], 150, 250, -9},
                           {soundFiles[SOUND_WHIRLY], 300, 400, -15}};
void PrintTo(const Effect &e, std::ostream *os) { *os << e.file; }

// Effects the game can start in the same frame: a closing line that destroys
// a henchman pops and fills at once; the boss's roll can land on either.
struct EffectPair {
    const char *a, *b;
};
const EffectPair kPairs[] = {{soundFiles[SOUND_POP], soundFiles[SOUND_FILL]},
                             {soundFiles[SOUND_WHIRLY], soundFiles[SOUND_BLIP]},
                             {soundFiles[SOUND_POP], soundFiles[SOUND_WHIRLY]}};
void PrintTo(const EffectPair &p, std::ostream *os) { *os << p.a << " + " << p.b; }

constexpr int kRate = 22050;
constexpr int kChunk = 1024; // the game's mixing chunk, in frames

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
                Mix_OpenAudio(kRate, AUDIO_S16LSB, 2, 1024) == 0;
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

// What a ProTracker module says about itself.
struct ModInfo {
    bool wellFormed = false;
    double seconds = 0;       // until the last order ends
    long playerSamples = 0;   // the same at kRate, as the player counts it
    int patterns = 0;
    std::vector<double> positionStart; // seconds; the song's end last
    bool channelUsed[4] = {}; // a note somewhere in the song
    std::vector<std::vector<uint8_t>> samples;
};

ModInfo parseMod(const std::vector<uint8_t> &b)
{
    ModInfo info;
    if (b.size() < 1084 || std::string(b.begin() + 1080, b.begin() + 1084) != "M.K.")
        return info;
    size_t sampleBytes = 0;
    std::vector<size_t> lengths;
    for (int i = 0; i < 31; ++i) {
        size_t h = 20 + size_t(i) * 30;
        int len = be16(b, h + 22), rep = be16(b, h + 26), replen = be16(b, h + 28);
        if (b[h + 25] > 64 || (replen > 1 && rep + replen > len))
            return info;
        sampleBytes += size_t(len) * 2;
        lengths.push_back(size_t(len) * 2);
    }
    int positions = b[950];
    int patterns = 1 + *std::max_element(b.begin() + 952, b.begin() + 1080);
    if (positions < 1 || positions > 128 ||
        b.size() != 1084 + size_t(patterns) * 1024 + sampleBytes)
        return info;
    info.patterns = patterns;
    size_t at = 1084 + size_t(patterns) * 1024;
    for (size_t len : lengths) {
        if (len)
            info.samples.emplace_back(b.begin() + long(at), b.begin() + long(at + len));
        at += len;
    }

    // Row time is speed * 2.5 / tempo, and the player takes whole samples
    // per tick; Dxx and Bxx end a pattern early.
    int speed = 6, tempo = 125;
    for (int pos = 0; pos < positions; ++pos) {
        info.positionStart.push_back(info.seconds);
        size_t pat = 1084 + size_t(b[952 + size_t(pos)]) * 1024;
        for (int row = 0; row < 64; ++row) {
            bool jump = false;
            for (int ch = 0; ch < 4; ++ch) {
                size_t c = pat + size_t(row * 4 + ch) * 4;
                int period = (b[c] & 0x0F) << 8 | b[c + 1];
                int fx = b[c + 2] & 0x0F, param = b[c + 3];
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
    info.wellFormed = true;
    return info;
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

// The device writes silence until the song starts.
size_t firstSound(const std::vector<double> &mono)
{
    size_t i = 0;
    while (i < mono.size() && std::fabs(mono[i]) < 1e-4)
        ++i;
    return i;
}

// A song rendered through SDL's disk driver, from the device's first chunk
// to a second and a half past the song's end.
struct Rendering {
    std::vector<double> mono;
    size_t start = 0;  // the song's first sound
    double peak = 0;   // of either side, over the song and its restart
};

// The mixer's output as it leaves the mixer, at the mixer's own rate: the
// disk driver's file holds the device's format, which SDL2 (under
// sdl12-compat) resamples to a rate of its own.
void keepMix(void *bytes, Uint8 *stream, int len)
{
    auto *kept = static_cast<std::vector<uint8_t> *>(bytes);
    kept->insert(kept->end(), stream, stream + len);
}

// Renders each tune once per run; the tests below all listen to the same take.
void render(const std::string &path, const ModInfo &info, const Rendering *&out)
{
    static std::map<std::string, Rendering> takes;
    auto found = takes.find(path);
    if (found != takes.end()) {
        out = &found->second;
        return;
    }
    char dir[] = "/tmp/unveil_soundXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string raw = std::string(dir) + "/out.raw";
    // Enough for the whole song, one second of its restart, and the silence
    // before it started (known once the song is heard).
    const size_t frames = size_t((info.seconds + 1.5) * kRate);
    Rendering r;
    {
        // Outlives the mixer, which writes into it until it is closed.
        std::vector<uint8_t> kept;
        kept.reserve((frames * 2 + size_t(kRate)) * 4);
        // The disk driver runs the mixer as fast as it can.
        Mixer mixer("disk", raw);
        ASSERT_TRUE(mixer.open()) << Mix_GetError();
        Mix_SetPostMix(keepMix, &kept);
        // Held while the song loads, so that the silence before it stays
        // short however slow the machine.
        SDL_LockAudio();
        Mix_Music *music = Mix_LoadMUS(path.c_str());
        const int played = music ? Mix_PlayMusic(music, -1) : -1;
        SDL_UnlockAudio();
        ASSERT_NE(music, nullptr) << Mix_GetError();
        ASSERT_EQ(played, 0);
        auto waitFor = [&](size_t n) {
            std::vector<uint8_t> bytes;
            while (bytes.empty()) {
                SDL_LockAudio();
                if (kept.size() >= n * 4)
                    bytes.assign(kept.begin(), kept.begin() + long(n * 4));
                SDL_UnlockAudio();
                sched_yield();
            }
            r.mono = monoSamples(bytes);
            r.peak = 0;
            for (size_t i = 0; i + 1 < bytes.size(); i += 2)
                r.peak = std::max(r.peak, std::fabs(int16_t(le16(bytes, i)) / 32768.0));
        };
        waitFor(frames);
        r.start = firstSound(r.mono);
        if (r.start < r.mono.size())
            waitFor(r.start + frames);
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        Mix_SetPostMix(nullptr, nullptr);
    }
    std::filesystem::remove_all(dir);
    ASSERT_LT(r.start, r.mono.size()) << "not a sound";
    ASSERT_GE(r.mono.size(), r.start + frames);
    out = &takes.emplace(path, std::move(r)).first->second;
}

class TuneFile : public testing::TestWithParam<Tune> {
protected:
    std::string path() const { return std::string(GetParam().file); }
    // The tune's facts and its take, for the tests that listen to it.
    void listen()
    {
        info = parseMod(readFile(path()));
        ASSERT_TRUE(info.wellFormed);
        render(path(), info, take);
    }
    ModInfo info;
    const Rendering *take = nullptr;
};

TEST_P(TuneFile, LoadsAsAFourChannelSongLongEnoughForItsRole)
{
    info = parseMod(readFile(path()));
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
    ASSERT_NO_FATAL_FAILURE(listen());
    const std::vector<double> &mono = take->mono;
    const size_t start = take->start, end = start + size_t(info.seconds * kRate);

    double peak = 0;
    for (size_t i = start; i < start + 3 * kRate; ++i)
        peak = std::max(peak, std::fabs(mono[i]));
    EXPECT_GT(rms(mono, start, 3 * kRate), 0.03);
    EXPECT_GT(peak, 0.15);
    // Either side, anywhere in the song: a hard-panned voice clips on its own.
    EXPECT_LT(take->peak, 0.95);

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
    ASSERT_NO_FATAL_FAILURE(listen());
    const std::vector<double> &mono = take->mono;
    // The song starts on a chunk; its first samples may be all but silent.
    const size_t start = take->start / kChunk * kChunk;
    const size_t end = start + size_t(info.playerSamples), len = kRate / 2;

    // Where the opening half second comes round again.
    double e0 = 0;
    for (size_t i = 0; i < len; ++i)
        e0 += mono[start + i] * mono[start + i];
    double best = -1;
    size_t restart = 0;
    for (size_t at = end - kChunk; at <= end + 2 * kChunk; ++at) {
        double c = 0, e = 0;
        for (size_t i = 0; i < len; ++i) {
            c += mono[start + i] * mono[at + i];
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

// Each order position's loudness: the main sections play well up (3 dB
// above where the first soundtrack sat), and the breakdown falls away.
TEST_P(TuneFile, BreakdownDipsSixDecibelsUnderTheMainSections)
{
    ASSERT_NO_FATAL_FAILURE(listen());
    std::vector<double> db;
    for (size_t p = 0; p + 1 < info.positionStart.size(); ++p) {
        size_t from = take->start + size_t(info.positionStart[p] * kRate);
        size_t to = take->start + size_t(info.positionStart[p + 1] * kRate);
        db.push_back(20 * std::log10(rms(take->mono, from, to - from)));
    }
    std::sort(db.begin(), db.end());
    double main = db[db.size() / 2], breakdown = db.front();
    EXPECT_GT(main, -19.0);
    EXPECT_GE(main - breakdown, 6.0) << "main " << main << " dB, breakdown " << breakdown;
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
        EXPECT_GE(mods.back().samples.size(), 6u) << t.file;
    }
    for (size_t i = 0; i < mods.size(); ++i)
        for (size_t j = i + 1; j < mods.size(); ++j)
            for (size_t a = 0; a < mods[i].samples.size(); ++a)
                for (size_t b = 0; b < mods[j].samples.size(); ++b)
                    EXPECT_FALSE(mods[i].samples[a] == mods[j].samples[b])
                        << kTunes[i].file << " sample " << a + 1 << " is " << kTunes[j].file
                        << " sample " << b + 1;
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
