// The actors' per-frame cost: a full pool of particles moved and drawn, and
// five henchmen picking their way through a dense grid of track.
#include "particle.h"
#include "render.h"
#include "update.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The dummy display and a reveal mask, made once for every benchmark here;
// false, with the benchmark skipped, when they cannot be had.
bool openScreen(benchmark::State &state)
{
    static const bool open = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return false;
        Surf_Display = SDL_SetVideoMode(SCREEN_W, SCREEN_H, SCREEN_BPP, 0);
        Surf_Reveal = SDL_CreateRGBSurface(0, SCREEN_W, SCREEN_H, SCREEN_BPP, 0, 0, 0, 0);
        if (!Surf_Display || !Surf_Reveal)
            return false;
        Init_Game();
        return true;
    }();
    if (!open)
        state.SkipWithError("no dummy display");
    return open;
}

// A full pool spread over the screen in every direction, bright enough and
// slow enough that none retires within one update.
const std::vector<Particle> &fullPool()
{
    static const std::vector<Particle> pool = [] {
        std::vector<Particle> p(MAX_PARTICLES);
        for (int i = 0; i < MAX_PARTICLES; i++)
            p[i] = Particle{float(20 + i % 280), float(20 + (i / 280) * 5 % 200), (i * 37) % 360,
                            (i % 100) / 1000.0, 255, Uint8(i % 256), 128};
        return p;
    }();
    return pool;
}

void refill()
{
    const std::vector<Particle> &pool = fullPool();
    std::copy(pool.begin(), pool.end(), particles);
    active_particles = MAX_PARTICLES;
}

// A full pool every iteration: updated, drawn, or both.
void timeFullPool(benchmark::State &state, bool update, bool draw)
{
    if (!openScreen(state))
        return;
    refill();   // drawing alone leaves the pool as it is
    for (auto _ : state) {
        if (update) {
            state.PauseTiming();
            refill();
            state.ResumeTiming();
            UpdateParticles();
        }
        if (draw)
            DrawParticles(Surf_Display, 0, 0);
        benchmark::DoNotOptimize(particles[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * MAX_PARTICLES);
}

void BM_UpdateParticlesFullPool(benchmark::State &state) { timeFullPool(state, true, false); }
BENCHMARK(BM_UpdateParticlesFullPool);

void BM_DrawParticlesFullPool(benchmark::State &state) { timeFullPool(state, false, true); }
BENCHMARK(BM_DrawParticlesFullPool);

void BM_UpdateAndDrawParticlesFullPool(benchmark::State &state) { timeFullPool(state, true, true); }
BENCHMARK(BM_UpdateAndDrawParticlesFullPool);

// Track lines every 8 pixels both ways: a crossing every 8 steps and a
// choice at every pixel, the busiest track a level can hold.
void BM_UpdateHenchmenOnGrid(benchmark::State &state)
{
    if (!openScreen(state))
        return;
    SDL_FillRect(Surf_Reveal, nullptr, colour_hide);
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++)
            if (x % 8 == 0 || y % 8 == 0)
                put_pixel16(x, y, colour_track);
    playerx = -1;   // never met
    playery = -1;
    ActiveHench = 0;
    for (int i = 0; i < MAX_HENCHMEN; i++)
        henchmen[ActiveHench++] = Henchman{float(8 * (4 + 6 * i)), float(8 * (3 + 5 * i)), 0, 0};
    for (auto _ : state) {
        updateHenchmen();
        benchmark::DoNotOptimize(henchmen[0]);
    }
    if (ActiveHench != MAX_HENCHMEN)
        state.SkipWithError("a henchman was lost");
    state.SetItemsProcessed(state.iterations() * MAX_HENCHMEN);
}
BENCHMARK(BM_UpdateHenchmenOnGrid);

}  // namespace
