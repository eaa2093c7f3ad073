// The generated music and effects: they load, they play, they loop cleanly,
// and the generator writes the same bytes every time.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kModules[] = {"vusk_-_no-mercy.mod", "beyond_music.mod", "spacedeb.mod",
                                "enigma.mod",          "stardstm.mod",     "elysium.mod"};

struct Effect {
    const char *file;
    double minMs, maxMs;
};
const Effect kEffects[] = {{"blip1.wav", 40, 70},
                           {"fill.wav", 400, 600},
                           {"pop.wav", 150, 250},
                           {"whirly.wav", 500, 800}};
void PrintTo(const Effect &e, std::ostream *os) { *os << e.file; }

constexpr int kRate = 22050;

std::vector<uint8_t> readFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The first `bytes` of a file that is still growing: the disk driver keeps
// writing while we read, so reading all of it could never catch up.
std::vector<uint8_t> readPrefix(const std::string &path, size_t bytes)
{
    std::vector<uint8_t> data(bytes);
    std::ifstream f(path, std::ios::binary);
    f.read(reinterpret_cast<char *>(data.data()), std::streamsize(bytes));
    data.resize(size_t(f.gcount()));
    return data;
}

std::string testName(const char *file)
{
    std::string s;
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
    double seconds = 0;      // until the last order ends
    bool channelUsed[4] = {}; // a note somewhere in the song
};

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
        sampleBytes += size_t(len) * 2;
    }
    int positions = b[950];
    int patterns = 1 + *std::max_element(b.begin() + 952, b.begin() + 1080);
    if (positions < 1 || positions > 128 ||
        b.size() != 1084 + size_t(patterns) * 1024 + sampleBytes)
        return info;

    // Row time is speed * 2.5 / tempo; Dxx and Bxx end a pattern early.
    int speed = 6, tempo = 125;
    for (int pos = 0; pos < positions; ++pos) {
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
            if (jump)
                break;
        }
    }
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

class TuneFile : public testing::TestWithParam<const char *> {
protected:
    std::string path() const { return std::string("sound/") + GetParam(); }
};

TEST_P(TuneFile, LoadsAsAFourChannelSongOfHalfAMinute)
{
    ModInfo info = parseMod(readFile(path()));
    ASSERT_TRUE(info.wellFormed) << path();
    EXPECT_GE(info.seconds, 30.0);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_TRUE(info.channelUsed[ch]) << "channel " << ch;

    Mixer mixer("dummy");
    ASSERT_TRUE(mixer.open()) << Mix_GetError();
    Mix_Music *music = Mix_LoadMUS(path().c_str());
    EXPECT_NE(music, nullptr) << Mix_GetError();
    Mix_FreeMusic(music);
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

// Renders through SDL's disk driver, past the end of the song: it must be
// loud enough without clipping, and SDL_mixer's restart must not leave a hole.
TEST_P(TuneFile, PlaysAndRestartsWithoutAGap)
{
    ModInfo info = parseMod(readFile(path()));
    ASSERT_TRUE(info.wellFormed);
    char dir[] = "/tmp/unveil_soundXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string raw = std::string(dir) + "/out.raw";
    // Enough for the whole song, one second of its restart, and the silence
    // before it started (known once the song is heard).
    const size_t frames = size_t((info.seconds + 1.5) * kRate);
    std::vector<double> mono;
    size_t start = 0;
    {
        Mixer mixer("disk", raw);
        ASSERT_TRUE(mixer.open()) << Mix_GetError();
        // The driver writes as fast as it can: held while the song loads, so
        // that the silence before it stays short however slow the machine.
        SDL_LockAudio();
        Mix_Music *music = Mix_LoadMUS(path().c_str());
        const int played = music ? Mix_PlayMusic(music, -1) : -1;
        SDL_UnlockAudio();
        ASSERT_NE(music, nullptr) << Mix_GetError();
        ASSERT_EQ(played, 0);
        auto waitFor = [&](size_t n) {
            struct stat st {};
            while (stat(raw.c_str(), &st) != 0 || size_t(st.st_size) < n * 4)
                sched_yield();
            mono = monoSamples(readPrefix(raw, n * 4));
        };
        waitFor(frames);
        start = firstSound(mono);
        if (start < mono.size())
            waitFor(start + frames);
        Mix_HaltMusic();
        Mix_FreeMusic(music);
    }
    std::filesystem::remove_all(dir);
    ASSERT_LT(start, mono.size()) << "not a sound";
    ASSERT_GE(mono.size(), start + frames);

    double peak = 0;
    for (size_t i = start; i < start + 3 * kRate; ++i)
        peak = std::max(peak, std::fabs(mono[i]));
    EXPECT_GT(rms(mono, start, 3 * kRate), 0.03);
    EXPECT_GT(peak, 0.15);
    EXPECT_LT(peak, 0.95);

    // The loudest sample of each 10 ms from half a second before the end to
    // a second after it: a hole would be silent.
    const size_t win = kRate / 100, end = start + size_t(info.seconds * kRate);
    double quietest = 1;
    for (size_t at = end - kRate / 2; at < end + kRate; at += win) {
        double loudest = 0;
        for (size_t i = at; i < at + win; ++i)
            loudest = std::max(loudest, std::fabs(mono[i]));
        quietest = std::min(quietest, loudest);
    }
    EXPECT_GT(quietest, 0.01) << "a hole where the song starts over";
}

INSTANTIATE_TEST_SUITE_P(Tunes, TuneFile, testing::ValuesIn(kModules),
                         [](const testing::TestParamInfo<const char *> &i) {
                             return testName(i.param);
                         });

class EffectFile : public testing::TestWithParam<Effect> {};

TEST_P(EffectFile, LoadsAsAShortCleanMonoSound)
{
    const Effect &e = GetParam();
    std::string path = std::string("sound/") + e.file;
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
    EXPECT_GT(peak, 10000);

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

TEST(SoundGenerator, WritesTheSameBytesEveryRun)
{
    std::string dirs[2];
    for (std::string &d : dirs) {
        char t[] = "/tmp/unveil_assetsXXXXXX";
        ASSERT_NE(mkdtemp(t), nullptr);
        d = t;
        ASSERT_EQ(std::system(("./make_assets " + d + " >/dev/null 2>&1").c_str()), 0);
    }
    std::vector<std::string> files(std::begin(kModules), std::end(kModules));
    for (const Effect &e : kEffects)
        files.push_back(e.file);
    for (const std::string &f : files) {
        std::vector<uint8_t> a = readFile(dirs[0] + "/sound/" + f);
        EXPECT_FALSE(a.empty()) << f;
        EXPECT_TRUE(a == readFile(dirs[1] + "/sound/" + f)) << f;
    }
    for (const std::string &d : dirs)
        std::filesystem::remove_all(d);
}

} // namespace
