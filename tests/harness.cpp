#include "harness.h"

#include "input.h"
#include "main.h"
#include "opendata.h"
#include "particle.h"
#include "render.h"
#include "sound.h"
#include "update.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <gtest/gtest.h>

namespace harness {

static Uint32 ticks = 1000;
Uint32 workPerFlip = 0;
Uint32 longestDelay = 0;
long delayCalls = 0;
long tickReads = 0;
std::function<void(Uint32)> onDelay;
long flips = 0;
std::function<void()> onFlip;
long randCalls = 0;
std::vector<std::string> musicLoads;
std::function<void(const std::string &)> beforeMusicLoad;
long effectsPlayed = 0;
long effectLoads = 0;
Mix_Chunk *effectLog[effectLogSize];
Mix_Chunk *lastEffect = nullptr;
static Mix_Chunk standIns[NUM_SOUNDS];
thread_local int inLibrary = 0;

// Runs one of the library's calls with inLibrary raised.
template <typename Call>
static auto library(Call call)
{
    // The result is held back so that the count drops after the call has finished. A call
    // returning void cannot go through here, which is why the unlock wrapper does these steps by
    // hand.
    inLibrary++;
    auto result = call();
    inLibrary--;
    return result;
}

// One input event and the number of shown frames from which a poll may deliver it.
struct Scripted {
    long flip;
    SDL_Event event;
};
static std::deque<Scripted> script;
static std::deque<int> randFeed;

// Headless by default, also when a test program is run by hand.
static const bool headless = [] {
    // The last argument 0 keeps a driver the environment already names. This runs during static
    // initialisation, so the variables are set before a test can start SDL.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

void setClock(Uint32 ms) { ticks = ms; }
Uint32 now() { return ticks; }
void advance(Uint32 ms) { ticks += ms; }

void eventAt(int flip, const SDL_Event &event)
{
    // Keep the script sorted by frame, stable for equal frames.
    auto it = script.begin();
    // Passing over equal frames puts a new event behind those queued earlier: with events at 2, 5
    // and 7, a new one for 5 goes between 5 and 7. The poll looks at the front alone, so the order
    // must hold.
    while (it != script.end() && it->flip <= flip)
        ++it;
    script.insert(it, Scripted{flip, event});
}

SDL_Event keyEvent(SDLKey key, bool down)
{
    SDL_Event e;
    // Fields not set below, such as the modifiers and the scan code, are zero instead of stack
    // leftovers, so replays get identical events.
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event quitEvent()
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    return e;
}

void keyAt(int flip, SDLKey key, bool down) { eventAt(flip, keyEvent(key, down)); }

void quitAt(int flip) { eventAt(flip, quitEvent()); }

int pendingEvents() { return int(script.size()); }

void releaseAllKeys()
{
    for (int *flag : {&CFIRE, &CUP, &CDOWN, &CLEFT, &CRIGHT, &CQUIT, &CFILL})
        *flag = 0;
}

// A null surface gives the starting value, the same as a surface without pixels.
std::uint64_t hashSurface(SDL_Surface *surface)
{
    std::uint64_t h = 1469598103934665603ull;
    if (!surface)
        return h;
    SDL_LockSurface(surface);
    const Uint8 *row = static_cast<const Uint8 *>(surface->pixels);
    // Counts the visible bytes of a row, 640 for 320 pixels of 2 bytes. The pitch may be larger,
    // and padding with arbitrary contents must not reach the hash.
    const int bytes = surface->w * surface->format->BytesPerPixel;
    for (int y = 0; y < surface->h; y++, row += surface->pitch) {
        for (int i = 0; i < bytes; i++) {
            h ^= row[i];
            h *= 1099511628211ull;
        }
    }
    SDL_UnlockSurface(surface);
    return h;
}

std::uint64_t hashDisplay() { return hashSurface(Surf_Display); }

namespace {

// FNV-1a, fed value by value so that no padding byte takes part.
struct Digest {
    std::uint64_t h = 1469598103934665603ull;
    // Takes in the value's raw bytes, so its type counts as well as its number: the same 5 as an
    // int and as a 64-bit integer gives different digests. Feed it plain scalars, field by field.
    template <typename T>
    Digest &operator<<(const T &value)
    {
        const unsigned char *b = reinterpret_cast<const unsigned char *>(&value);
        for (size_t i = 0; i < sizeof value; i++) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
        return *this;
    }
};

std::uint64_t effectDigest = 0;     // which effects were asked for, in order

}  // namespace

std::uint64_t logicDigest()
{
    // The order and types of the values below are part of the result. Moving, adding or retyping
    // one changes stored digests even when the game behaves the same.
    Digest d;
    d << GameState << level << lives << numPixelFill << percent << dispPercent << stackPointer;
    d << playerx << playery << playerdx << playerdy << bossx << bossy << bossdx << bossdy;
    d << ActiveHench;
    // Stops at the active count, so stale entries beyond it cannot make two equal games differ;
    // the particles below are treated alike.
    for (int i = 0; i < ActiveHench; i++)
        d << henchmen[i].x << henchmen[i].y << henchmen[i].dx << henchmen[i].dy;
    d << active_particles;
    for (int i = 0; i < active_particles; i++) {
        const Particle &p = particles[i];
        d << p.x << p.y << p.angle << p.speed << p.r << p.g << p.b;
    }
    d << menu_index << menu_shake << menu_ofx << menu_ofy;
    d << CFIRE << CUP << CDOWN << CLEFT << CRIGHT << CQUIT << CFILL;
    // Hashed as 64 bits: long and size_t are 32 bits on 32-bit ARM.
    d << std::int64_t(effectsPlayed) << effectDigest << std::uint64_t(musicLoads.size());
    for (const std::string &tune : musicLoads)
        for (char c : tune)
            d << c;
    // Before the mask exists, its part is left out, so a digest can be taken during start-up too.
    if (Surf_Reveal && Surf_Reveal->pixels) {
        d << colour_hide << colour_reveal << colour_track;
        const Uint8 *row = static_cast<const Uint8 *>(Surf_Reveal->pixels);
        for (int y = 0; y < Surf_Reveal->h; y++, row += Surf_Reveal->pitch)
            for (int x = 0; x < Surf_Reveal->w; x++)
                d << reinterpret_cast<const Uint16 *>(row)[x];
    }
    return d.h;
}

namespace {

// Counts the tests started in this process.
struct TestCounter : testing::EmptyTestEventListener {
    int started = 0;
    void OnTestStart(const testing::TestInfo &) override { started++; }
};

// Registered during static initialisation, ahead of the first test, so no start is missed.
TestCounter *const testCounter = [] {
    auto *counter = new TestCounter;    // the listener list owns it
    testing::UnitTest::GetInstance()->listeners().Append(counter);
    return counter;
}();

}  // namespace

// The count is 0 in a suite's set-up before the first test, 1 during that test and 2 or more
// afterwards.
bool freshProcess() { return testCounter->started <= 1; }

// Multiplying before adding makes the order of the digests matter. Called from the flip hook with
// 8, it folds at flips 8, 16, 24 and so on; `every` must not be zero.
void foldLogic(std::uint64_t &trail, long every)
{
    if (flips % every == 0)
        trail = trail * 31 + logicDigest();
}

std::string saveDisplay(const std::string &name)
{
    std::string path = "failed-" + name + ".bmp";
    // Names of parameterised tests contain slashes, which would point into directories: "A/b"
    // becomes "failed-A_b.bmp".
    for (char &c : path)
        if (c == '/')
            c = '_';
    if (Surf_Display)
        SDL_SaveBMP(Surf_Display, path.c_str());
    return path;
}

Uint16 displayPixel(int x, int y)
{
    // The pitch is in bytes, so the row is found with a byte pointer before the 16-bit index is
    // applied. The coordinates are not checked.
    const Uint8 *row = static_cast<const Uint8 *>(Surf_Display->pixels) + y * Surf_Display->pitch;
    return reinterpret_cast<const Uint16 *>(row)[x];
}

Uint16 surfacePixel(SDL_Surface *surface, int x, int y)
{
    const Uint8 *row = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch;
    return reinterpret_cast<const Uint16 *>(row)[x];
}

long blits = 0;

namespace {

// The rows of a surface's pixels, copied out or in.
std::vector<Uint8> pixelsOf(SDL_Surface *surface)
{
    SDL_LockSurface(surface);
    const Uint8 *p = static_cast<const Uint8 *>(surface->pixels);
    std::vector<Uint8> copy(p, p + size_t(surface->pitch) * size_t(surface->h));
    SDL_UnlockSurface(surface);
    return copy;
}

void putPixels(SDL_Surface *surface, const std::vector<Uint8> &bytes)
{
    SDL_LockSurface(surface);
    std::memcpy(surface->pixels, bytes.data(), size_t(surface->pitch) * size_t(surface->h));
    SDL_UnlockSurface(surface);
}

}  // namespace

std::string drawsAlike(SDL_Surface *dest, const std::function<void()> &ours, const std::function<void()> &theirs,
                       long *oursBlits)
{
    const std::vector<Uint8> kept = pixelsOf(dest);
    // The same noise every time, made once.
    static std::vector<Uint8> noise;
    // A larger surface regrows the noise from the same seed, so its beginning stays the same. A
    // longer buffer also serves a smaller surface, because putPixels copies just what the surface
    // holds.
    if (noise.size() < kept.size()) {
        Uint32 seed = 2463534242u;
        noise.resize(kept.size());
        for (Uint8 &b : noise) {
            // A xorshift step: a non-zero seed never becomes zero, so the noise does not die out,
            // and it leaves the game's rand() sequence alone.
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            b = Uint8(seed >> 11);
        }
    }

    // Over noise, a pixel that one side draws and the other leaves alone almost surely shows up as
    // a difference; over a plain background it could match by luck.
    putPixels(dest, noise);
    const long before = blits;
    ours();
    if (oursBlits)
        *oursBlits = blits - before;
    const std::vector<Uint8> a = pixelsOf(dest);
    // The second drawing needs the same starting pixels, or the first one's output would shine
    // through where it draws nothing.
    putPixels(dest, noise);
    theirs();
    const std::vector<Uint8> b = pixelsOf(dest);
    putPixels(dest, kept);

    const int bpp = dest->format->BytesPerPixel;
    long differ = 0;
    std::string first;
    for (int y = 0; y < dest->h; y++) {
        const size_t row = size_t(y) * size_t(dest->pitch);
        // Compares the visible part of the row at once, without padding, and goes pixel by pixel
        // just for rows that differ.
        if (std::memcmp(&a[row], &b[row], size_t(dest->w * bpp)) == 0)
            continue;
        for (int x = 0; x < dest->w; x++) {
            const size_t at = row + size_t(x * bpp);
            if (std::memcmp(&a[at], &b[at], size_t(bpp)) == 0)
                continue;
            if (differ++ == 0) {
                // Zeroed first because a pixel may fill fewer than four bytes.
                Uint32 va = 0, vb = 0;
                std::memcpy(&va, &a[at], size_t(bpp));
                std::memcpy(&vb, &b[at], size_t(bpp));
                char text[96];
                std::snprintf(text, sizeof text, "at %d,%d: ours 0x%x, theirs 0x%x", x, y, va, vb);
                first = text;
            }
        }
    }
    return differ == 0 ? "" : first + " (" + std::to_string(differ) + " pixels differ)";
}

void blitTitle(SDL_Surface *dest)
{
    SDL_FillRect(dest, nullptr, SDL_MapRGB(dest->format, 0, 0, 0));
    DrawTiled(dest, Surf_MainScroll, 0, TITLE_BAND_Y, SCREEN_W, TITLE_BAND_H, int(menu_ofx), int(menu_ofy));
    Draw(dest, Surf_Logo, TITLE_LOGO_X, TITLE_LOGO_Y);
    if (Surf_Figure)
        Draw(dest, Surf_Figure, TITLE_FIGURE_RIGHT - Surf_Figure->w, TITLE_FIGURE_Y);
    for (int i = 0; i < NUM_LABELS; i++) {
        SDL_Rect from = {0, Sint16(LABEL_PITCH * i), LABEL_W, LABEL_H};
        // The selected label alone is moved sideways by the shake; the others stay in their
        // column.
        SDL_Rect to = {Sint16(TITLE_LABEL_X + (i == menu_index ? menu_shake : 0)),
                       Sint16(TITLE_LABEL_Y + TITLE_LABEL_STEP * i), 0, 0};
        SDL_UpperBlit(Surf_Text, &from, dest, &to);
    }
}

Uint16 displayColour(Uint8 r, Uint8 g, Uint8 b)
{
    return Uint16(SDL_MapRGB(Surf_Display->format, r, g, b));
}

void feedRand(std::initializer_list<int> values)
{
    for (int v : values)
        randFeed.push_back(v);
}

// Mind the braces: feedRand(3, 2) queues 3 twice, while feedRand({3, 2}) queues 3 and then 2.
void feedRand(int value, int times)
{
    for (int i = 0; i < times; i++)
        randFeed.push_back(value);
}

int fedRandLeft() { return int(randFeed.size()); }

void standInEffects()
{
    for (int i = 0; i < NUM_SOUNDS; i++)
        if (!soundEffects[i])
            soundEffects[i] = &standIns[i];
}

std::string effectsHeard()
{
    std::string heard;
    for (long n = 0; n < effectsPlayed && n < effectLogSize; n++) {
        std::string name = "?";
        for (int i = 0; i < NUM_SOUNDS; i++) {
            if (effectLog[n] && effectLog[n] == soundEffects[i]) {
                name = soundFiles[i];
                // Cuts a path down to its stem, as from "sound/pop.wav" to "pop". Without a slash,
                // rfind gives npos, and adding 1 wraps to 0, which keeps the whole name.
                name = name.substr(name.rfind('/') + 1);
                name = name.substr(0, name.rfind('.'));
            }
        }
        heard += (n ? "," : "") + name;
    }
    return heard;
}

DataDir::DataDir()
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "unveil-data-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer.
    if (!mkdtemp(pattern.data()))
        ADD_FAILURE() << "cannot make a temporary directory";
    dir = pattern;
    for (const char *sub : {"gfx", "sound"}) {
        fs::create_directories(fs::path(dir) / sub);
        std::error_code ec;
        // The link targets are absolute because a relative one would be looked up from the link's
        // own directory. With the error code, a missing source directory leaves an empty folder
        // instead of throwing.
        for (const auto &entry : fs::directory_iterator(fs::absolute(sub), ec))
            fs::create_symlink(entry.path(), fs::path(dir) / sub / entry.path().filename());
    }
}

DataDir::~DataDir()
{
    // Leaves the directory before deleting it, so the process does not stay in a directory that is
    // gone.
    if (!home.empty() && chdir(home.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << home;
    std::error_code ec;
    // Deletes the links themselves, not the files they point to; the error code keeps the
    // destructor from throwing.
    std::filesystem::remove_all(dir, ec);
}

void DataDir::remove(const std::string &file)
{
    std::filesystem::remove(std::filesystem::path(dir) / file);
}

void DataDir::write(const std::string &file, const std::string &bytes)
{
    // The link has to go first: opening it for writing would follow it and overwrite the real data
    // file.
    remove(file);
    std::ofstream out(std::filesystem::path(dir) / file, std::ios::binary);
    out << bytes;
}

void DataDir::enter()
{
    // Remembered on the first entry only, so entering twice still leads back to the original
    // directory.
    if (home.empty())
        home = std::filesystem::current_path().string();
    if (chdir(dir.c_str()) != 0)
        ADD_FAILURE() << "cannot enter " << dir;
}

void reset(Uint32 clock)
{
    ticks = clock;
    workPerFlip = 0;
    longestDelay = 0;
    delayCalls = 0;
    tickReads = 0;
    onDelay = nullptr;
    flips = 0;
    onFlip = nullptr;
    randCalls = 0;
    blits = 0;
    musicLoads.clear();
    beforeMusicLoad = nullptr;
    effectLoads = 0;
    effectsPlayed = 0;
    effectDigest = 0;
    lastEffect = nullptr;
    script.clear();
    randFeed.clear();
}

void openDisplay()
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    Surf_Display = SDL_SetVideoMode(320, 240, 16, 0);
    ASSERT_NE(Surf_Display, nullptr) << SDL_GetError();
}

void openMask()
{
    openDisplay();
    Surf_Reveal = SDL_CreateRGBSurface(0, 320, 240, 16, 0, 0, 0, 0);
    ASSERT_NE(Surf_Reveal, nullptr);
    SDL_SetColorKey(Surf_Reveal, SDL_SRCCOLORKEY, SDL_MapRGB(Surf_Reveal->format, 255, 255, 255));
    // Needs the mask surface in place, and must precede the fill, which uses the colour_hide it
    // sets.
    Init_Game();
    SDL_FillRect(Surf_Reveal, nullptr, colour_hide);
    stackPointer = 0;
}

void startGame()
{
    // A failed assertion leaves this function alone, not its caller, so callers must check for a
    // fatal failure themselves.
    ASSERT_EQ(Init(), 1) << "start-up failed; is the working directory build/?";
}

void close()
{
    for (int i = 0; i < NUM_SOUNDS; i++)
        if (soundEffects[i] == &standIns[i])
            soundEffects[i] = nullptr;
    if (Music)
        StopMusic();
    // Mix_QuerySpec returns how often the audio is open, 0 when it is closed, so tests that never
    // opened the mixer skip its clean-up.
    if (Mix_QuerySpec(nullptr, nullptr, nullptr))
        CleanUpSound();
    CleanUpVideo();
    SDL_Quit();
    // The display surface belongs to SDL and is gone after SDL_Quit; clearing the pointer lets
    // saveDisplay and hashDisplay see that there is none.
    Surf_Display = nullptr;
}

void closeSound()
{
    close();
    // A slot still holding a freed pointer would look filled to standInEffects.
    for (Mix_Chunk *&effect : soundEffects)
        effect = nullptr;
}

bool onSdl12Compat()
{
    const SDL_version *v = SDL_Linked_Version();
    return v->major == 1 && v->minor == 2 && v->patch >= 50;
}

void openPlayfield()
{
    reset();
    openMask();
    standInEffects();
    // Set after openMask, so these values override whatever Init_Game left.
    ActiveHench = 0;
    active_particles = 0;
    lives = 3;
    playerx = 300;
    playery = 200;
}

// put_pixel16 does not check bounds, so both corners must lie on the mask. From (10, 10) to (12,
// 11) paints 3 by 2 pixels; corners in reverse order paint nothing.
void paintMask(int x0, int y0, int x1, int y1, Uint16 colour)
{
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            put_pixel16(x, y, colour);
}

void startNewGame()
{
    reset();
    startGame();
    // Without this, a failed start-up would go on to set up a game on missing surfaces.
    if (testing::Test::HasFatalFailure())
        return;
    Init_Game();
}

void SoundTest::SetUp()
{
    reset();
    Music = nullptr;
}

void SoundTest::TearDown() { closeSound(); }

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The count includes the descriptor that the directory walk itself holds, so compare two results
// rather than relying on the absolute number.
int openDescriptors()
{
    int n = 0;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        n++;
    }
    return n;
}

// Low byte first: 0x1234 is stored as 0x34, 0x12. Higher bits are dropped.
void put16(std::string &bytes, unsigned v)
{
    bytes += char(v & 0xFF);
    bytes += char((v >> 8) & 0xFF);
}

void put32(std::string &bytes, std::uint32_t v)
{
    put16(bytes, v & 0xFFFF);
    put16(bytes, v >> 16);
}

std::string levelPictureFile(int n)
{
    char file[32];
    std::snprintf(file, sizeof file, PICTURE_LEVEL_PATTERN, n);
    return file;
}

std::string chunk(const std::string &id, const std::string &body)
{
    std::string s = id;
    // Counts the body alone, not the 8 bytes of id and length in front of it.
    put32(s, std::uint32_t(body.size()));
    return s + body;
}

std::string riffWave(const std::string &chunks)
{
    std::string s = "RIFF";
    // The RIFF length covers the 4 bytes of "WAVE" and the chunks: 24 bytes of chunks give 28, in
    // a file of 36 bytes.
    put32(s, std::uint32_t(4 + chunks.size()));
    return s + "WAVE" + chunks;
}

std::string fmtChunk(unsigned format, unsigned channels, std::uint32_t rate, unsigned align,
                     unsigned bits, const std::string &extra)
{
    std::string s;
    put16(s, format);
    put16(s, channels);
    put32(s, rate);
    // Bytes per second: a rate of 22050 with 2 bytes per frame gives 44100. `align` is taken as
    // given, not worked out from channels and bits, so a test can craft a header that contradicts
    // itself.
    put32(s, rate * align);
    put16(s, align);
    put16(s, bits);
    return chunk("fmt ", s + extra);
}

std::string bmp(int w, int h, int rows, Uint8 r, Uint8 g, Uint8 b)
{
    // BMP rows are padded to a multiple of 4 bytes: one pixel takes 3 bytes and gets 4, five take
    // 15 and get 16. A zero or negative width yields empty rows, though the header still declares
    // it.
    const int rowBytes = ((w > 0 ? w : 0) * 3 + 3) / 4 * 4;
    std::string pixels;
    // `rows` is independent of the declared height, so passing fewer makes a file that ends too
    // early.
    for (int y = 0; y < rows; y++) {
        std::string row;
        for (int x = 0; x < w; x++) {
            // BMP stores a pixel as blue, green, red.
            row += char(b);
            row += char(g);
            row += char(r);
        }
        row.resize(size_t(rowBytes), '\0');
        pixels += row;
    }
    std::string s = "BM";
    // 54 is the 14-byte file header plus the 40-byte info header; the pixels start right behind
    // them.
    put32(s, std::uint32_t(54 + pixels.size()));
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);
    put32(s, std::uint32_t(w));
    put32(s, std::uint32_t(h));
    put16(s, 1);
    put16(s, 24);
    put32(s, 0);
    put32(s, std::uint32_t(pixels.size()));
    put32(s, 2835);
    put32(s, 2835);
    put32(s, 0);
    put32(s, 0);
    return s + pixels;
}

namespace {

void put16be(std::string &bytes, unsigned v)
{
    bytes += char((v >> 8) & 0xFF);
    bytes += char(v & 0xFF);
}

void put32be(std::string &bytes, std::uint32_t v)
{
    put16be(bytes, v >> 16);
    put16be(bytes, v & 0xFFFF);
}

// Bits packed from the lowest of each byte up, as Vorbis packs them.
struct Bits {
    std::string bytes;
    int used = 8;
    void put(std::uint32_t value, int count)
    {
        for (int i = 0; i < count; i++) {
            if (used == 8) {
                bytes += '\0';
                used = 0;
            }
            if ((value >> i) & 1)
                bytes.back() = char(bytes.back() | (1 << used));
            used++;
        }
    }
};

std::uint32_t oggCrc(const std::string &page)
{
    std::uint32_t crc = 0;
    for (unsigned char c : page) {
        crc ^= std::uint32_t(c) << 24;
        for (int i = 0; i < 8; i++)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// An Ogg page of whole packets.
std::string oggPage(const std::vector<std::string> &packets, int flags, std::uint64_t granule, std::uint32_t serial,
                    std::uint32_t sequence)
{
    std::string lacing, body;
    for (const std::string &p : packets) {
        lacing += std::string(p.size() / 255, char(255));
        lacing += char(p.size() % 255);
        body += p;
    }
    std::string page = "OggS";
    page += '\0';
    page += char(flags);
    put32(page, std::uint32_t(granule));
    put32(page, std::uint32_t(granule >> 32));
    put32(page, serial);
    put32(page, sequence);
    put32(page, 0);     // the checksum, once the page is whole
    page += char(lacing.size());
    page += lacing + body;
    const std::uint32_t crc = oggCrc(page);
    for (int i = 0; i < 4; i++)
        page[22 + i] = char((crc >> (8 * i)) & 0xFF);
    return page;
}

// The smallest Vorbis set-up there is: one codebook of two entries, a floor
// of type 1 without partitions, a residue that codes nothing, one mapping and
// one mode of short blocks.
std::string vorbisSetup()
{
    Bits b;
    for (char c : std::string("\5vorbis"))
        b.put(std::uint8_t(c), 8);
    b.put(0, 8);                // one codebook
    b.put(0x564342, 24);
    b.put(1, 16);               // dimensions
    b.put(2, 24);               // entries
    b.put(0, 1);                // unordered
    b.put(0, 1);                // not sparse
    b.put(0, 5);                // two codewords of length 1
    b.put(0, 5);
    b.put(0, 4);                // no lookup
    b.put(0, 6);                // one time transform, of type 0
    b.put(0, 16);
    b.put(0, 6);                // one floor, of type 1
    b.put(1, 16);
    b.put(0, 5);                // no partitions
    b.put(0, 2);                // multiplier 1
    b.put(7, 4);                // range 128
    b.put(0, 6);                // one residue, of type 0
    b.put(0, 16);
    b.put(0, 24);               // begin
    b.put(0, 24);               // end
    b.put(0, 24);               // partitions of 1
    b.put(0, 6);                // one classification
    b.put(0, 8);                // its book
    b.put(0, 3);                // no cascade
    b.put(0, 1);
    b.put(0, 6);                // one mapping, of type 0
    b.put(0, 16);
    b.put(0, 1);                // one submap
    b.put(0, 1);                // no coupling
    b.put(0, 2);
    b.put(0, 8);                // its time, floor and residue
    b.put(0, 8);
    b.put(0, 8);
    b.put(0, 6);                // one mode: short blocks, mapping 0
    b.put(0, 1);
    b.put(0, 16);
    b.put(0, 16);
    b.put(0, 8);
    b.put(1, 1);                // framing
    return b.bytes;
}

}  // namespace

std::string modFile(const std::string &title)
{
    std::string s = title.substr(0, 20);
    s.resize(20, '\0');
    const int sampleWords = 32;
    for (int i = 0; i < 31; i++) {
        s += std::string(22, '\0');
        put16be(s, i == 0 ? sampleWords : 0);
        s += char(0);                       // finetune
        s += char(i == 0 ? 64 : 0);         // volume
        put16be(s, 0);                      // repeat start
        put16be(s, 1);                      // repeat length: no loop
    }
    s += char(1);           // song length
    s += char(127);
    s += std::string(128, '\0');    // order table: pattern 0
    s += "M.K.";
    std::string pattern(64 * 4 * 4, '\0');
    const unsigned period = 428;
    pattern[0] = char(period >> 8);     // instrument 1, high nibble 0
    pattern[1] = char(period & 0xFF);
    pattern[2] = char(0x10);            // instrument 1, low nibble; no effect
    s += pattern;
    for (int i = 0; i < sampleWords * 2; i++)
        s += char(i % 16 < 8 ? 0x40 : 0xC0);
    return s;
}

std::string mp3File(int frames, bool tagged)
{
    std::string s;
    if (tagged) {
        s = "ID3";
        s += char(3);
        s += std::string(2, '\0');      // revision, flags
        s += std::string(3, '\0');
        s += char(10);                  // ten bytes of tag, as a syncsafe size
        s += std::string(10, '\0');     // padding
    }
    // 128 kbit/s at 44100 Hz, mono, no checksum: 417 bytes a frame; side
    // information of zeros is silence.
    for (int i = 0; i < frames; i++) {
        std::string frame = "\xFF\xFB\x90\xC0";
        frame.resize(417, '\0');
        s += frame;
    }
    return s;
}

std::string oggVorbisFile(const std::vector<VorbisStream> &streams)
{
    std::string file;
    std::uint32_t serial = 0x554E5645;
    for (const VorbisStream &v : streams) {
        std::string id = "\1vorbis";
        put32(id, 0);               // version
        id += char(v.channels);
        put32(id, v.rate);
        put32(id, 0);               // bit rates: maximum, nominal, minimum
        put32(id, 0);
        put32(id, 0);
        id += char(0xB8);           // blocks of 256 and 2048
        id += char(1);              // framing
        std::string comments = "\3vorbis";
        const std::string vendor = "unveil tests";
        put32(comments, std::uint32_t(vendor.size()));
        comments += vendor;
        put32(comments, 0);
        comments += char(1);
        // Audio packets of one byte: no floor in any channel, so silence;
        // each after the first adds 128 samples.
        const int packets = 64;
        file += oggPage({id}, 2, 0, serial, 0);
        file += oggPage({comments, vorbisSetup()}, 0, 0, serial, 1);
        file += oggPage(std::vector<std::string>(packets, std::string(1, '\0')), 4, 128 * (packets - 1), serial, 2);
        serial++;
    }
    return file;
}

std::string flacFile(std::uint32_t rate)
{
    constexpr int FRAMES = 4, BLOCK = 256;
    std::string s = "fLaC";
    s += char(0x80);                // the last metadata block: stream information
    s += char(0);
    s += char(0);
    s += char(34);
    put16be(s, BLOCK);
    put16be(s, BLOCK);
    s += std::string(6, '\0');      // frame sizes unknown
    const std::uint64_t samples = std::uint64_t(FRAMES) * BLOCK;
    // 20 bits of rate, 3 of channels less one, 5 of bits less one, 36 of samples.
    const std::uint64_t packed =
        std::uint64_t(rate & 0xFFFFF) << 44 | std::uint64_t(1) << 41 | std::uint64_t(15) << 36 | samples;
    for (int i = 7; i >= 0; i--)
        s += char((packed >> (8 * i)) & 0xFF);
    s += std::string(16, '\0');     // no MD5
    for (int f = 0; f < FRAMES; f++) {
        // 256 samples at the rate of the stream information, two channels
        // of 16 bits, each a constant 0.
        std::string frame = "\xFF\xF8";
        frame += char(0x80);
        frame += char(0x18);
        frame += char(f);
        unsigned crc8 = 0;
        for (unsigned char c : frame) {
            crc8 ^= c;
            for (int i = 0; i < 8; i++)
                crc8 = crc8 & 0x80 ? ((crc8 << 1) ^ 0x07) & 0xFF : (crc8 << 1) & 0xFF;
        }
        frame += char(crc8);
        frame += std::string(6, '\0');  // two constant subframes
        unsigned crc16 = 0;
        for (unsigned char c : frame) {
            crc16 ^= unsigned(c) << 8;
            for (int i = 0; i < 8; i++)
                crc16 = crc16 & 0x8000 ? ((crc16 << 1) ^ 0x8005) & 0xFFFF : (crc16 << 1) & 0xFFFF;
        }
        put16be(frame, crc16);
        s += frame;
    }
    return s;
}

// A square wave, 40 samples a half: 8-bit samples signed as AIFF keeps them
// or offset by 128 as WAV does, 16-bit ones big-endian (AIFF) or little.
static std::string squareWave(unsigned channels, unsigned bits, int frames, bool aiff)
{
    std::string samples;
    for (int i = 0; i < frames * int(channels); i++) {
        const bool high = (i / 40) % 2;
        if (bits == 8)
            samples += char((high ? 0x40 : 0xC0) ^ (aiff ? 0 : 0x80));
        else if (aiff)
            put16be(samples, high ? 0x2000 : 0xE000);
        else
            put16(samples, high ? 0x2000 : 0xE000);
    }
    return samples;
}

std::string aiffFile(unsigned channels, std::uint32_t rate, unsigned bits, int frames)
{
    const std::string samples = squareWave(channels, bits, frames, true);
    std::string comm;
    put16be(comm, channels);
    put32be(comm, std::uint32_t(frames));
    put16be(comm, bits);
    // The rate as an 80-bit float: exponent, then the mantissa from its top bit.
    int exponent = 0;
    while (exponent < 31 && (rate >> (exponent + 1)) != 0)
        exponent++;
    put16be(comm, rate ? 16383 + unsigned(exponent) : 0);
    const std::uint64_t mantissa = std::uint64_t(rate) << (63 - exponent);
    for (int i = 7; i >= 0; i--)
        comm += char((mantissa >> (8 * i)) & 0xFF);
    std::string ssnd;
    put32be(ssnd, 0);               // offset
    put32be(ssnd, 0);               // block size
    ssnd += samples;
    std::string body = "AIFFCOMM";
    put32be(body, std::uint32_t(comm.size()));
    body += comm + "SSND";
    put32be(body, std::uint32_t(ssnd.size()));
    body += ssnd;
    std::string s = "FORM";
    put32be(s, std::uint32_t(body.size()));
    return s + body;
}

std::string wavFile(unsigned channels, std::uint32_t rate, unsigned bits, int frames)
{
    return riffWave(fmtChunk(1, channels, rate, channels * bits / 8, bits) +
                    chunk("data", squareWave(channels, bits, frames, false)));
}

// Goes through reset(), so hooks and scripts set earlier are lost; install them afterwards, as
// Tour::go does.
void freshClock() { reset(now() + 10000000); }

// Stamped with the current frame count, the event is already due, yet it queues behind others that
// are due too.
void press(SDLKey key) { keyAt(int(flips), key, true); }
void release(SDLKey key) { keyAt(int(flips), key, false); }

// `first` and `last` are both inclusive indexes: states 7, 7, 9 give the runs 7 from 0 to 1 and 9
// from 2 to 2.
std::vector<StateRun> runsOf(const std::vector<Shown> &frames)
{
    std::vector<StateRun> runs;
    for (size_t i = 0; i < frames.size(); i++) {
        if (runs.empty() || runs.back().state != frames[i].state)
            runs.push_back({frames[i].state, i, i});
        runs.back().last = i;
    }
    return runs;
}

std::vector<int> statesOf(const std::vector<StateRun> &runs)
{
    std::vector<int> states;
    for (const StateRun &r : runs)
        states.push_back(r.state);
    return states;
}

void Tour::go(const std::function<void(int state, int inRow)> &act)
{
    freshClock();
    releaseAllKeys();
    menu_index = 0;
    int inRow = 0;
    onFlip = [&] {
        const int state = GameState;
        // Looks at the previous frame before this one is appended; the first frame of a new state
        // counts as 1.
        inRow = (!frames.empty() && frames.back().state == state) ? inRow + 1 : 1;
        frames.push_back({state, now(), musicLoads.empty() ? "" : musicLoads.back(), Music});
        act(state, inRow);
    };
    result = runProgram(limit);
    // The hook refers to locals of this function, so it must not outlive the call.
    onFlip = nullptr;
    // The program leaves its last tune loaded for the process's exit; the
    // next run in this process would lose it.
    if (Music)
        StopMusic();
    // runProgram forces the quit at the limit, so a count that reached it means the script did not
    // end the run itself.
    EXPECT_LT(flips, limit) << "the tour never reached its end";
}

// With levelsWon = 2, level starts 1 and 2 are won, 3 is lost and 4 belongs to the second game,
// which Escape ends. Actions wait for the third frame of a state, and the counters move on the
// first, so they act once per visit.
Tour musicTour(int levelsWon)
{
    int menus = 0, levels = 0;
    Tour t;
    t.limit = 8000;
    t.go([&](int state, int inRow) {
        if (inRow == 1) {
            if (state == STATE_MENU)
                menus++;
            if (state == STATE_LEVEL_START)
                levels++;
            if (state == STATE_NEW_GAME)
                feedRand({menus == 1 ? 0 : 2});
            if (state == STATE_LEVEL_OVER)
                feedRand({3});
        }
        if (state == STATE_MENU && inRow == 3 && menus <= 2)
            press(SDLK_LCTRL);
        if (state == STATE_PLAYING && inRow == 1)
            release(SDLK_LCTRL);
        // 51 is just above WIN_PERCENT, the smallest whole value that wins.
        if (state == STATE_PLAYING && inRow == 3 && levels <= levelsWon)
            dispPercent = 51;
        if (state == STATE_PLAYING && inRow == 3 && levels == levelsWon + 1)
            lives = 0;
        if (state == STATE_PLAYING && inRow == 3 && levels == levelsWon + 2)
            press(SDLK_ESCAPE);
        if (state == STATE_MENU && inRow == 3 && menus == 3) {
            // Escape is still held from leaving the second game, so it is released first to make
            // the quit a new key press.
            release(SDLK_ESCAPE);
            press(SDLK_ESCAPE);
        }
    });
    return t;
}

void expectTunesByRun(const Tour &t, const std::vector<TuneAt> &expected)
{
    const std::vector<StateRun> runs = runsOf(t.frames);
    // Checked first, since the loop indexes both lists by the same number.
    ASSERT_EQ(runs.size(), expected.size());
    for (size_t i = 0; i < runs.size(); i++) {
        SCOPED_TRACE("run " + std::to_string(i));
        EXPECT_EQ(runs[i].state, expected[i].state);
        EXPECT_EQ(t.frames[runs[i].last].tune, expected[i].tune);
    }
}

int runProgram(long maxFlips)
{
    GameState = STATE_INIT;
    auto userHook = onFlip;
    // The test's hook runs first, so the forced quit has the last word on the state. It is
    // repeated at later flips in case the game moves on to another state. The limit is compared
    // with flips, which this function does not reset.
    onFlip = [userHook, maxFlips] {
        if (userHook)
            userHook();
        if (flips >= maxFlips)
            GameState = STATE_QUIT;
    };
    int result = game_main(0, nullptr);
    onFlip = userHook;
    return result;
}

// The tune file a stream reads, by the name the game gives it (the one of
// musicFiles its path ends in), else the path itself.
static std::string tuneOf(SDL_RWops *rw)
{
    const int fd = DescriptorOf(rw);
    if (fd < 0)
        return "";
    std::error_code error;
    std::string path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error).string();
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    for (const char *tune : musicFiles) {
        const std::string end = std::string("/") + tune;
        if (path.size() > end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0)
            return tune;
    }
    return path;
}

}  // namespace harness

using namespace harness;

extern "C" {

Uint32 __real_SDL_GetTicks(void);
int __real_SDL_Flip(SDL_Surface *screen);
int __real_SDL_PollEvent(SDL_Event *event);
int __real_rand(void);
int __real_Mix_PlayChannelTimed(int channel, Mix_Chunk *chunk, int loops, int limitMs);
Mix_Music *__real_Mix_LoadMUSType_RW(SDL_RWops *rw, Mix_MusicType type, int freesrc);
Mix_Chunk *__real_Mix_LoadWAV_RW(SDL_RWops *src, int freesrc);
int __real_SDL_UpperBlit(SDL_Surface *src, SDL_Rect *from, SDL_Surface *dst, SDL_Rect *to);
int __real_SDL_FillRect(SDL_Surface *dst, SDL_Rect *rect, Uint32 colour);
SDL_bool __real_SDL_SetClipRect(SDL_Surface *surface, const SDL_Rect *rect);
int __real_SDL_LockSurface(SDL_Surface *surface);
void __real_SDL_UnlockSurface(SDL_Surface *surface);

// Drawing passes straight through; only the library's own allocations are
// told apart (sdl12-compat makes blit maps lazily, inside the blit).
int __wrap_SDL_UpperBlit(SDL_Surface *src, SDL_Rect *from, SDL_Surface *dst, SDL_Rect *to)
{
    blits++;
    return library([&] { return __real_SDL_UpperBlit(src, from, dst, to); });
}

int __wrap_SDL_FillRect(SDL_Surface *dst, SDL_Rect *rect, Uint32 colour)
{
    return library([&] { return __real_SDL_FillRect(dst, rect, colour); });
}

SDL_bool __wrap_SDL_SetClipRect(SDL_Surface *surface, const SDL_Rect *rect)
{
    return library([&] { return __real_SDL_SetClipRect(surface, rect); });
}

int __wrap_SDL_LockSurface(SDL_Surface *surface)
{
    return library([&] { return __real_SDL_LockSurface(surface); });
}

void __wrap_SDL_UnlockSurface(SDL_Surface *surface)
{
    inLibrary++;
    __real_SDL_UnlockSurface(surface);
    inLibrary--;
}

// Reading does not move the clock, so a loop that waits by reading alone would never end; time
// passes through delays, flips and the clock setters.
Uint32 __wrap_SDL_GetTicks(void)
{
    tickReads++;
    return ticks;
}

void __wrap_SDL_Delay(Uint32 ms)
{
    if (ms > longestDelay)
        longestDelay = ms;
    delayCalls++;
    ticks += ms;
    // Runs after the clock has moved, so the hook sees the time at the end of the delay.
    if (onDelay)
        onDelay(ms);
}

int __wrap_SDL_Flip(SDL_Surface *screen)
{
    // Counted before the hook runs, so the first frame is seen there as flip 1 and a key pressed
    // there is due at the next poll.
    flips++;
    ticks += workPerFlip;
    if (onFlip)
        onFlip();
    return library([&] { return __real_SDL_Flip(screen); });
}

int __wrap_SDL_PollEvent(SDL_Event *event)
{
    if (!script.empty() && script.front().flip <= flips) {
        // As in SDL, polling with null reports a waiting event but leaves it queued.
        if (event) {
            *event = script.front().event;
            script.pop_front();
        }
        return 1;
    }
    return library([&] { return __real_SDL_PollEvent(event); });
}

int __wrap_Mix_PlayChannelTimed(int channel, Mix_Chunk *chunk, int loops, int limitMs)
{
    if (effectsPlayed < effectLogSize)
        effectLog[effectsPlayed] = chunk;
    effectsPlayed++;
    lastEffect = chunk;
    int slot = -1;
    for (int i = 0; i < NUM_SOUNDS; i++)
        if (chunk && chunk == soundEffects[i])
            slot = i;
    // Uses the slot's index, not the chunk's address, so equal runs agree across processes. An
    // unknown chunk adds 1 and slot 0 adds 2, so even an unknown effect changes the digest.
    effectDigest = effectDigest * 31 + std::uint64_t(slot + 2);
    // A closed mixer has no channel to play on, and it would divide by its
    // zero channel count when checking a chunk it did not make.
    if (!Mix_QuerySpec(nullptr, nullptr, nullptr))
        return -1;
    return library([&] { return __real_Mix_PlayChannelTimed(channel, chunk, loops, limitMs); });
}

Mix_Music *__wrap_Mix_LoadMUSType_RW(SDL_RWops *rw, Mix_MusicType type, int freesrc)
{
    musicLoads.push_back(tuneOf(rw));
    if (beforeMusicLoad)
        beforeMusicLoad(musicLoads.back());
    return __real_Mix_LoadMUSType_RW(rw, type, freesrc);
}

Mix_Chunk *__wrap_Mix_LoadWAV_RW(SDL_RWops *src, int freesrc)
{
    effectLoads++;
    return __real_Mix_LoadWAV_RW(src, freesrc);
}

int __wrap_rand(void)
{
    // Counts fed and real values alike.
    randCalls++;
    if (!randFeed.empty()) {
        int v = randFeed.front();
        randFeed.pop_front();
        return v;
    }
    return __real_rand();
}

// The game closes the audio with its last tune still loaded (its clean-up
// order), and libmikmod then loses that tune's sample buffers, some 36 KB at
// every exit. LeakSanitizer would fail every whole-program test for it; a
// tune that is really lost still shows as its leaked Mix_Music.
const char *__lsan_default_suppressions() { return "leak:MikMod_calloc\n"; }

}  // extern "C"
