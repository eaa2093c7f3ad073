// The cost of whole frames, side by side: a menu frame, a typical frame of
// play, two frames in which a line closes (down the middle, and along an
// edge: the costliest capture), and the floor a frame of play cannot go
// under (moving the two full-screen 16-bit surfaces). Each play frame starts
// from the same saved scene, restored outside the timing.
//
// For instruction counts, UNVEIL_BENCH_ITERATIONS fixes the iterations and
// bench/callgrind_frames.sh collects only inside the *Frame() functions.
#include "input.h"
#include "particle.h"
#include "render.h"
#include "update.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The data lives beside the build's programs: use it when not run from there.
bool findData()
{
    if (access("gfx/boss.bmp", R_OK) == 0)
        return true;
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return false;
    exe[n] = '\0';
    std::string dir(exe);
    dir = dir.substr(0, dir.rfind('/'));       // build/bench
    dir = dir.substr(0, dir.rfind('/'));       // build
    return chdir(dir.c_str()) == 0 && access("gfx/boss.bmp", R_OK) == 0;
}

bool openGame()
{
    static const bool ready = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (!findData() || !InitVideo() || !InitGfx())
            return false;
        Init_Game();
        Next_Level();       // the first level picture
        return Surf_Background != nullptr;
    }();
    // Another benchmark may have put a mask of its own in place.
    if (ready) {
        SDL_SetColorKey(Surf_Reveal, SDL_SRCCOLORKEY, SDL_MapRGB(Surf_Reveal->format, 255, 255, 255));
        Init_Game();
    }
    return ready;
}

void fixedIterations(benchmark::internal::Benchmark *b)
{
    if (const char *n = std::getenv("UNVEIL_BENCH_ITERATIONS"))
        b->Iterations(std::atol(n));
    b->Unit(benchmark::kMicrosecond);
}

// ---- A saved scene of play -----------------------------------------------------

struct Scene {
    Uint16 mask[MASK_AREA];
    int stack[1024];
    int stackPointer;
    float playerx, playery, bossx, bossy, bossdx, bossdy;
    Henchman henchmen[MAX_HENCHMEN];
    int activeHench;
    Particle particles[MAX_PARTICLES];
    int activeParticles;
    int numPixelFill, percent, dispPercent, lives;
    int fire, down;
};

void save(Scene &s)
{
    std::memcpy(s.mask, pixels, sizeof s.mask);
    s.stackPointer = stackPointer;
    std::memcpy(s.stack, stack, sizeof(int) * size_t(stackPointer + 1));
    s.playerx = playerx;
    s.playery = playery;
    s.bossx = bossx;
    s.bossy = bossy;
    s.bossdx = bossdx;
    s.bossdy = bossdy;
    std::memcpy(s.henchmen, henchmen, sizeof s.henchmen);
    s.activeHench = ActiveHench;
    std::memcpy(s.particles, particles, sizeof(Particle) * size_t(active_particles));
    s.activeParticles = active_particles;
    s.numPixelFill = numPixelFill;
    s.percent = percent;
    s.dispPercent = dispPercent;
    s.lives = lives;
    s.fire = CFIRE;
    s.down = CDOWN;
}

void restore(const Scene &s)
{
    std::memcpy(pixels, s.mask, sizeof s.mask);
    stackPointer = s.stackPointer;
    std::memcpy(stack, s.stack, sizeof(int) * size_t(s.stackPointer + 1));
    playerx = s.playerx;
    playery = s.playery;
    bossx = s.bossx;
    bossy = s.bossy;
    bossdx = s.bossdx;
    bossdy = s.bossdy;
    std::memcpy(henchmen, s.henchmen, sizeof s.henchmen);
    ActiveHench = s.activeHench;
    std::memcpy(particles, s.particles, sizeof(Particle) * size_t(s.activeParticles));
    active_particles = s.activeParticles;
    numPixelFill = s.numPixelFill;
    percent = s.percent;
    dispPercent = s.dispPercent;
    lives = s.lives;
    CFIRE = s.fire;
    CDOWN = s.down;
    CUP = CLEFT = CRIGHT = CQUIT = 0;
}

Scene typical, line;

void uncover(int x, int y, int w, int h)
{
    SDL_Rect inside = {Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
    SDL_FillRect(Surf_Reveal, &inside, colour_reveal);
    numPixelFill += w * h;
}

// Mid-level: the start rectangle and one bump above it uncovered (about a
// third of the screen), three henchmen on the track, their red bursts in
// flight, the player standing on a corner, the boss crossing the cover.
void buildTypical()
{
    SDL_FillRect(Surf_Reveal, nullptr, colour_hide);
    SDL_Rect border = {80, 60, 160, 120};
    SDL_FillRect(Surf_Reveal, &border, colour_track);
    SDL_Rect bump = {120, 20, 81, 41};
    SDL_FillRect(Surf_Reveal, &bump, colour_track);
    numPixelFill = 0;
    uncover(81, 61, 158, 118);
    uncover(121, 21, 79, 40);
    IncPercent(0);
    dispPercent = percent - 3;
    stackPointer = 0;
    playerx = 80.0f;
    playery = 60.0f;
    bossx = 40.0f;
    bossy = 200.0f;
    bossdx = 1.5f;
    bossdy = 0.5f;
    lives = 3;
    ActiveHench = 0;
    active_particles = 0;
    addHenchman(239, 100);
    addHenchman(80, 150);
    addHenchman(160, 179);
    for (int i = 0; i < 30; i++)
        UpdateParticles();
    CFIRE = CDOWN = 0;
    save(typical);
}

// A line drawn straight down column `column` of a covered screen, from a
// track pixel at the top, one step from the track along the bottom row, so
// that the step closes it, while 10000 particles fly and five henchmen run.
void buildLineScene(int column)
{
    SDL_FillRect(Surf_Reveal, nullptr, colour_hide);
    SDL_Rect bottom = {0, SCREEN_H - 1, SCREEN_W, 1};
    SDL_FillRect(Surf_Reveal, &bottom, colour_track);
    numPixelFill = 0;
    IncPercent(0);
    dispPercent = percent;
    stackPointer = 0;
    for (int y = 0; y < SCREEN_H - 2; y++) {
        put_pixel16(column, y, colour_track);
        push(column, y);
    }
    put_pixel16(column, SCREEN_H - 2, colour_track);
    playerx = float(column);
    playery = float(SCREEN_H - 2);
    CFIRE = CDOWN = 1;
    bossx = 60.0f;
    bossy = 60.0f;
    bossdx = 1.5f;
    bossdy = 2.5f;
    lives = 3;
    ActiveHench = 0;
    for (int x : {20, 60, 100, 220, 280}) {
        Henchman h = {float(x), float(SCREEN_H - 1), 1.0f, 0.0f};
        henchmen[ActiveHench++] = h;
    }
    Uint32 seed = 99u;
    for (int i = 0; i < MAX_PARTICLES; i++) {
        seed = seed * 1664525u + 1013904223u;
        Particle &p = particles[i];
        p.x = float(20 + (seed >> 8) % 280);
        p.y = float(20 + (seed >> 16) % 200);
        p.angle = int((seed >> 4) % 360);
        p.speed = double((seed >> 12) % 2000) / 1000.0;
        p.r = p.g = p.b = 150;
    }
    active_particles = MAX_PARTICLES;
    save(line);
}

// ---- The frames: kept apart (noipa), so callgrind can collect inside each alone --------------

__attribute__((noipa)) void menuFrame()
{
    UpdateMenu();
    RenderMenu();
}

__attribute__((noipa)) void typicalFrame()
{
    update();
    Render();
}

__attribute__((noipa)) void halvesFrame()
{
    update();
    Render();
}

__attribute__((noipa)) void edgeFrame()
{
    update();
    Render();
}

__attribute__((noipa)) void levelOverFrame()
{
    updateLevelOver();
    RenderLevelOver();
}

// The two full-screen surfaces a frame of play must move, as plain copies.
__attribute__((noipa)) void floorFrame()
{
    for (SDL_Surface *from : {Surf_Background, Surf_Reveal}) {
        const Uint8 *src = static_cast<const Uint8 *>(from->pixels);
        Uint8 *dst = static_cast<Uint8 *>(Surf_Display->pixels);
        for (int y = 0; y < SCREEN_H; y++)
            std::memcpy(dst + y * Surf_Display->pitch, src + y * from->pitch, SCREEN_W * 2);
    }
    benchmark::ClobberMemory();
}

void BM_MenuFrame(benchmark::State &state)
{
    if (!openGame()) {
        state.SkipWithError("the game could not start (is its data in gfx/?)");
        return;
    }
    for (auto _ : state)
        menuFrame();
}
BENCHMARK(BM_MenuFrame)->Apply(fixedIterations);

void BM_PlayFrame_Typical(benchmark::State &state)
{
    if (!openGame()) {
        state.SkipWithError("the game could not start (is its data in gfx/?)");
        return;
    }
    buildTypical();
    for (auto _ : state) {
        state.PauseTiming();
        restore(typical);
        state.ResumeTiming();
        typicalFrame();
    }
    state.counters["particles"] = active_particles;
    state.counters["henchmen"] = ActiveHench;
}
BENCHMARK(BM_PlayFrame_Typical)->Apply(fixedIterations);

// A frame of the line down `column` closing; `kept` is the share the capture
// must keep.
void playLineScene(benchmark::State &state, int column, void (*frame)(), int keptPercent)
{
    if (!openGame()) {
        state.SkipWithError("the game could not start (is its data in gfx/?)");
        return;
    }
    buildLineScene(column);
    for (auto _ : state) {
        state.PauseTiming();
        restore(line);
        state.ResumeTiming();
        frame();
    }
    if (stackPointer != 0 || percent != keptPercent)
        state.SkipWithError("the line did not close into the expected capture");
    state.counters["particles"] = line.activeParticles;
    state.counters["percent"] = percent;
}

// Down the middle: the capture uncovers both halves (160 and 159 columns of
// 239 rows) and covers the larger again, some 115,000 pixels painted. It
// keeps 159 columns of 239 rows and its own 239 pixels: 49 %.
void BM_PlayFrame_Halves(benchmark::State &state) { playLineScene(state, 160, halvesFrame, 49); }
BENCHMARK(BM_PlayFrame_Halves)->Apply(fixedIterations);

// Along column 1, the costliest capture: column 0 (239 pixels) is uncovered,
// then the other 318 columns (76,002); the tiny side stays and the large one
// is covered again: 152,243 pixels painted. The three fills paint the whole
// cover once and its larger side again; here that comes close to twice the
// cover. It keeps column 0 and its own 239 pixels: 0 %.
void BM_PlayFrame_Edge(benchmark::State &state) { playLineScene(state, 1, edgeFrame, 0); }
BENCHMARK(BM_PlayFrame_Edge)->Apply(fixedIterations);

// The show slides its window down the level picture and back.
void BM_LevelOverFrame(benchmark::State &state)
{
    if (!openGame()) {
        state.SkipWithError("the game could not start (is its data in gfx/?)");
        return;
    }
    backy = 0.0f;
    for (auto _ : state)
        levelOverFrame();
}
BENCHMARK(BM_LevelOverFrame)->Apply(fixedIterations);

void BM_PlayFrame_Floor(benchmark::State &state)
{
    if (!openGame()) {
        state.SkipWithError("the game could not start (is its data in gfx/?)");
        return;
    }
    for (auto _ : state)
        floorFrame();
}
BENCHMARK(BM_PlayFrame_Floor)->Apply(fixedIterations);

}  // namespace
