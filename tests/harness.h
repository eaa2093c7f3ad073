// The test harness: headless SDL, a virtual clock, scripted input, a hook on
// every flip of the display, and a feed for rand(). The program's own calls
// to SDL_GetTicks, SDL_Delay, SDL_Flip, SDL_PollEvent and rand are rerouted
// here at link time (GNU ld --wrap), so no test sleeps and every run replays.
#pragma once

#include "sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// The state machine's entry point, renamed in the test builds of main.
int game_main(int argc, char **argv);

namespace harness {

// ---- Virtual clock ----------------------------------------------------------
void setClock(Uint32 ms);
Uint32 now();
void advance(Uint32 ms);
extern Uint32 workPerFlip;      // ms the clock moves at every flip: simulated work
extern Uint32 longestDelay;     // the longest SDL_Delay since reset()
extern long delayCalls;
extern std::function<void(Uint32 ms)> onDelay;
extern long tickReads;          // SDL_GetTicks calls by the program since reset()

// ---- Scripted input -----------------------------------------------------------
// An event is handed to the program at the first poll once `flip` frames
// have been shown; events due at the same poll keep their order.
SDL_Event keyEvent(SDLKey key, bool down);
SDL_Event quitEvent();
void keyAt(int flip, SDLKey key, bool down);
void quitAt(int flip);
void eventAt(int flip, const SDL_Event &event);
int pendingEvents();
// No key held: the seven flags the input handler sets, cleared.
void releaseAllKeys();

// ---- The display ----------------------------------------------------------------
extern long flips;
extern std::function<void()> onFlip;   // runs before each flip reaches SDL
std::uint64_t hashSurface(SDL_Surface *surface);
std::uint64_t hashDisplay();
// A digest of the game's logic: the state, the level, lives and counts, the
// mask, the positions of the player, the boss, the henchmen and particles,
// the menu, the held keys, and the effects and tunes asked for since
// reset(). No display pixels, so that both SDL flavours and every CPU agree;
// not `backy`, which follows the level picture's height, an artist's choice.
std::uint64_t logicDigest();
// At every `every`-th frame, folds logicDigest() into `trail`: a run's trail
// stands for all it did. Whole runs keep theirs stored in their tests; a
// change to the game's rules says so in its commit and brings the new values.
void foldLogic(std::uint64_t &trail, long every = 8);
// True while no test before this one has ended in this process (also in a
// suite's set-up before its first test): the game's private timers and the
// unseeded rand() are then as a new process has them, which stored digests
// assume. ctest gives every test a process of its own; a whole test program
// run by hand compares only the first.
bool freshProcess();
// Saves the display as a BMP under the test's name; returns the path.
std::string saveDisplay(const std::string &name);
// The 16-bit display pixel at (x, y), and the display colour of an RGB triple.
Uint16 displayPixel(int x, int y);
Uint16 displayColour(Uint8 r, Uint8 g, Uint8 b);
// The pixel at (x, y) of any 16-bit surface.
Uint16 surfacePixel(SDL_Surface *surface, int x, int y);
// SDL_UpperBlit calls since reset(), the program's and the test's alike.
extern long blits;
// The title screen's black fill and blits, but for the scroller, as the
// title's steps name them: what DrawTitle must match.
void blitTitle(SDL_Surface *dest);
// Draws with `ours` and then with `theirs`, each over the same noise on
// `dest`, and puts `dest` back as it was. Returns "" when every pixel
// agrees, else where the first one differs and how many do. `oursBlits`,
// when given, gets the SDL blits that `ours` made.
std::string drawsAlike(SDL_Surface *dest, const std::function<void()> &ours, const std::function<void()> &theirs,
                       long *oursBlits = nullptr);

// ---- rand() --------------------------------------------------------------------
// Values fed here are returned by the next calls of rand(), in order; once
// they run out, rand() returns the real, unseeded sequence again.
void feedRand(std::initializer_list<int> values);
void feedRand(int value, int times);
int fedRandLeft();
extern long randCalls;

// ---- Sound effects --------------------------------------------------------------
// Every Mix_PlayChannelTimed call is counted; the chunks of the first
// effectLogSize calls are kept in order. Without an audio device the game's
// effects are null, so a test that must tell them apart puts chunks of its own
// into soundEffects: they are recorded but never reach the closed mixer.
constexpr int effectLogSize = 256;
extern long effectsPlayed;
extern Mix_Chunk *effectLog[effectLogSize];
extern Mix_Chunk *lastEffect;
// Puts a stand-in chunk into every empty slot of soundEffects, so the log can
// tell the effects apart without a device; close() takes them out again.
void standInEffects();
// The effects played since reset(), named by file stem, in order: "pop,fill".
std::string effectsHeard();

// ---- The library's own work ----------------------------------------------------
// Above 0 on a thread while it runs inside the library's side of a call the
// game makes every frame (the flip, the event poll, blits and fills, surface
// locks, an effect's start). What
// the library allocates there is its own business (sdl12-compat's flip
// does); the heap watch tells it from the game's allocations by this.
extern thread_local int inLibrary;

// ---- Heap watch ---------------------------------------------------------------
// The test programs' malloc family counts the calls made while the watch is
// armed: on the thread that armed it (the game's) apart from the others
// (SDL's audio thread), and there, those inside the library's per-frame
// calls apart from the game's own.
namespace heap {
bool watched();     // false where a sanitizer or valgrind owns malloc
void arm();         // counts from here, on this thread
void disarm();
struct Counts {
    long game, library, otherThreads;
};
Counts counts();
// Call stacks of the first few game allocations since the last arm().
std::string describe();
}  // namespace heap

// ---- Music -----------------------------------------------------------------------
// The file of every tune the mixer was given since reset(), in order, whether
// or not it loaded (named as in musicFiles when it is one of them): the mixer
// cannot say which tune it holds. A file the game turns away before the mixer
// (or cannot open) is not among them.
extern std::vector<std::string> musicLoads;
// Runs with the tune's file just before the mixer is given it: after the
// game's own check of the file, so a test can change the file in between.
extern std::function<void(const std::string &tune)> beforeMusicLoad;
// Mix_LoadWAV_RW calls since reset(): the effect files that reached the mixer.
extern long effectLoads;

// ---- Files ------------------------------------------------------------------------
// A whole file's bytes, or "" when it cannot be read.
std::string readFile(const std::filesystem::path &path);
// The descriptors this process has open.
int openDescriptors();
// The file of level picture n, from the game's own pattern.
std::string levelPictureFile(int n);
// Little-endian words, for the files the tests craft.
void put16(std::string &bytes, unsigned v);
void put32(std::string &bytes, std::uint32_t v);
// A RIFF chunk: its id, its length, its body.
std::string chunk(const std::string &id, const std::string &body);
// A RIFF WAVE form around `chunks`.
std::string riffWave(const std::string &chunks);
// A WAVE "fmt " chunk; the byte rate follows from `rate` and `align`.
std::string fmtChunk(unsigned format, unsigned channels, std::uint32_t rate, unsigned align,
                     unsigned bits, const std::string &extra = "");
// A 24-bit BMP of the declared size, holding `rows` rows of one colour.
std::string bmp(int w, int h, int rows, Uint8 r, Uint8 g, Uint8 b);

// Small tunes of each kind the mixer plays, written here bit by bit.
// A four-channel ProTracker module titled `title` (20 bytes at most): one
// pattern that plays a short square wave on its first row.
std::string modFile(const std::string &title = "test tune");
// MPEG-1 layer III at 44100 Hz: `frames` silent mono frames, after an ID3v2
// tag when `tagged`.
std::string mp3File(int frames = 24, bool tagged = true);
// Ogg Vorbis: one logical stream of silence after another, chained, each of
// the given channels and rate.
struct VorbisStream {
    unsigned channels;
    std::uint32_t rate;
};
std::string oggVorbisFile(const std::vector<VorbisStream> &streams = {{2, 44100}});
// FLAC, 16-bit stereo at `rate` (as its stream information gives it): four
// frames of 256 silent samples.
std::string flacFile(std::uint32_t rate = 44100);
// AIFF: `frames` frames of a square wave, `bits` 8 or 16.
std::string aiffFile(unsigned channels, std::uint32_t rate, unsigned bits, int frames);
// A PCM WAV: `frames` frames of a square wave.
std::string wavFile(unsigned channels, std::uint32_t rate, unsigned bits, int frames);

// ---- Scratch data -----------------------------------------------------------------
// A fresh temporary directory whose gfx/ and sound/ hold symbolic links to
// the data files of the current directory (the build's), so that a test can
// remove or replace single files without touching the real ones. Deleted,
// and left if it was entered, when it goes out of scope.
class DataDir {
public:
    DataDir();
    ~DataDir();
    DataDir(const DataDir &) = delete;
    DataDir &operator=(const DataDir &) = delete;

    const std::string &path() const { return dir; }
    void remove(const std::string &file);                           // "gfx/logo.bmp"
    void write(const std::string &file, const std::string &bytes);  // replaces a link
    void enter();                                                   // becomes the working directory

private:
    std::string dir;
    std::string home;   // the working directory to go back to, once entered
};

// ---- Set-up ------------------------------------------------------------------
// Clears every script, hook, counter and feed; the clock goes to `clock`.
void reset(Uint32 clock = 1000);
// Opens the 320 x 240 x 16 display with the dummy driver.
void openDisplay();
// A display plus a reveal mask and the game's colours (as a new game sets
// them), the whole mask covered. For the playfield tests.
void openMask();
// Everything InitVideo / InitSound / InitGfx would do, through them.
void startGame();
// Frees what the above created and quits SDL.
void close();
// close(), and the effects CleanUpSound freed forgotten, for the next
// InitSound of the sound tests.
void closeSound();
// True on sdl12-compat, which reports 1.2.50 and up; the classic library
// ended at 1.2.15.
bool onSdl12Compat();

// Runs the whole program from STATE_INIT until it returns or `maxFlips`
// frames have been shown (then the state is forced to quit at the next
// chance). Returns main's result.
int runProgram(long maxFlips);

// Paints the mask's rectangle from (x0, y0) to (x1, y1), both corners
// included, in one colour, pixel by pixel.
void paintMask(int x0, int y0, int x1, int y1, Uint16 colour);

// The playfield tests' start: a covered mask, stand-in effects, no
// henchmen, no particles, three lives, and the player at (300, 200), on
// covered ground away from everything.
void openPlayfield();

// Everything start-up does, then a new game's set-up.
void startNewGame();

// For the tests of the sound module: no tune loaded at the start; at the end
// everything closed, and the effects CleanUpSound freed forgotten.
class SoundTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// ---- Tours of the whole program -----------------------------------------------
// waitframe's deadline outlives a test when several run in one process; a
// jump far ahead leaves any old deadline behind, like a long pause would.
void freshClock();
// A key pressed or released at the next poll.
void press(SDLKey key);
void release(SDLKey key);

struct Shown {
    int state;          // GameState when the frame reached the display
    Uint32 tick;
    std::string tune;   // the last music file asked for by then
    Mix_Music *music;   // the tune loaded then
};

// Frames in a row that showed one state.
struct StateRun {
    int state;
    size_t first, last;
};
std::vector<StateRun> runsOf(const std::vector<Shown> &frames);
std::vector<int> statesOf(const std::vector<StateRun> &runs);

// Runs the program from its start with no work per frame and logs every
// frame. `act` runs in the flip hook with the state just shown and how many
// frames in a row showed it, to script keys or force the game along.
struct Tour {
    std::vector<Shown> frames;
    int result = 0;
    long limit = 6000;
    void go(const std::function<void(int state, int inRow)> &act);
};

// Two games: the first wins `levelsWon` levels and is lost in the next, the
// second is left with Escape, then the program quits. rand() is fed where a
// game tune may be drawn: 0 (track 1) as the first game starts, 2 (track 3)
// as the second does, and 3 (track 4) at every level-over show.
Tour musicTour(int levelsWon);

// The tunes by their parts in the game.
inline const char *const introTune = musicFiles[MUSIC_TITLE];
inline const char *const calmTune = musicFiles[MUSIC_LEVEL_OVER];

// Each run of equal states in a tour, and the tune the last frame of that
// run had asked for.
struct TuneAt {
    int state;
    const char *tune;
};
void expectTunesByRun(const Tour &t, const std::vector<TuneAt> &expected);

}  // namespace harness
