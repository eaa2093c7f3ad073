// The cost of the flood fill and of two captures, per painted pixel,
// next to the floor (touch every mask pixel once) and a textbook
// four-neighbour fill with an explicit stack. Compare the "per_px" columns.
#include "render.h"
#include "update.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

// The reveal mask, made once for every benchmark here, wholly covered;
// false, with the benchmark skipped, when it cannot be had.
bool openMask(benchmark::State &state)
{
    static bool ready = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return false;
        Surf_Reveal = SDL_CreateRGBSurface(0, SCREEN_W, SCREEN_H, SCREEN_BPP, 0, 0, 0, 0);
        if (!Surf_Reveal)
            return false;
        Init_Game();
        return true;
    }();
    if (!ready) {
        state.SkipWithError("no mask");
        return false;
    }
    SDL_FillRect(Surf_Reveal, nullptr, colour_hide);
    return true;
}

void perPixel(benchmark::State &state, double paintedPerIteration)
{
    state.SetItemsProcessed(std::int64_t(state.iterations() * paintedPerIteration));
    // Seconds per painted pixel, shown in SI units (n = nanoseconds).
    state.counters["per_px"] = benchmark::Counter(
        paintedPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Alternates the colours so each pass paints the whole mask without a reset.
void BM_FillWholeMask_Scanline(benchmark::State &state)
{
    if (!openMask(state))
        return;
    Uint16 from = colour_hide, to = colour_reveal;
    for (auto _ : state) {
        const int painted = floodFillScanlineStack(17, 91, to, from);
        if (painted != MASK_AREA) {
            state.SkipWithError("the fill missed pixels");
            break;
        }
        std::swap(from, to);
    }
    perPixel(state, MASK_AREA);
}
BENCHMARK(BM_FillWholeMask_Scanline);

// The floor: read and write every mask pixel once.
void BM_FillWholeMask_Floor(benchmark::State &state)
{
    if (!openMask(state))
        return;
    Uint16 from = colour_hide, to = colour_reveal;
    for (auto _ : state) {
        Uint16 *p = static_cast<Uint16 *>(Surf_Reveal->pixels);
        benchmark::DoNotOptimize(p);
        for (int k = 0; k < MASK_AREA; k++)
            if (p[k] == from)
                p[k] = to;
        benchmark::ClobberMemory();
        std::swap(from, to);
    }
    perPixel(state, MASK_AREA);
}
BENCHMARK(BM_FillWholeMask_Floor);

// The textbook four-way stack fill: paint a pixel, push its four neighbours.
// Every pixel can be pushed once by each neighbour, plus the start.
int textbookStack[4 * MASK_AREA + 1];

int textbookFill(Uint16 *p, int x, int y, Uint16 to, Uint16 from)
{
    int top = 0, painted = 0;
    textbookStack[top++] = y * SCREEN_W + x;
    while (top > 0) {
        const int k = textbookStack[--top];
        if (p[k] != from)
            continue;
        p[k] = to;
        painted++;
        const int px = k % SCREEN_W;
        if (px > 0)
            textbookStack[top++] = k - 1;
        if (px < SCREEN_W - 1)
            textbookStack[top++] = k + 1;
        if (k >= SCREEN_W)
            textbookStack[top++] = k - SCREEN_W;
        if (k < MASK_AREA - SCREEN_W)
            textbookStack[top++] = k + SCREEN_W;
    }
    return painted;
}

void BM_FillWholeMask_Textbook(benchmark::State &state)
{
    if (!openMask(state))
        return;
    Uint16 from = colour_hide, to = colour_reveal;
    for (auto _ : state) {
        const int painted = textbookFill(static_cast<Uint16 *>(Surf_Reveal->pixels), 17, 91, to, from);
        if (painted != MASK_AREA) {
            state.SkipWithError("the fill missed pixels");
            break;
        }
        std::swap(from, to);
    }
    perPixel(state, MASK_AREA);
}
BENCHMARK(BM_FillWholeMask_Textbook);

// Captures by a line down a whole column of a covered screen, closed at the
// bottom: Fill uncovers side A (left of the line), then side B, and covers
// the larger again. Down the middle the two sides are near halves; along
// column 1, A is one column and B the rest, so the large side is painted
// twice: the costliest capture.
struct Capture {
    int column;
    int kept;       // the side left uncovered
    int painted;    // by the three fills
};
constexpr Capture HALVES = {160, 159 * 240, 160 * 240 + 159 * 240 + 160 * 240};
constexpr Capture EDGE = {1, 1 * 240, 1 * 240 + 318 * 240 + 318 * 240};

Uint16 lineMask[MASK_AREA];

void drawLine(const Capture &c)
{
    SDL_FillRect(Surf_Reveal, nullptr, colour_hide);
    for (int y = 0; y < SCREEN_H; y++)
        put_pixel16(c.column, y, colour_track);
    std::memcpy(lineMask, pixels, sizeof lineMask);
}

// Runs `fills` on a fresh copy of the line's mask at every iteration.
template <typename Fills>
void timeOnLine(benchmark::State &state, const Capture &c, Fills fills)
{
    if (!openMask(state))
        return;
    drawLine(c);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(pixels, lineMask, sizeof lineMask);
        numPixelFill = 0;
        state.ResumeTiming();
        fills();
    }
    perPixel(state, c.painted);
}

void BM_FillCapture(benchmark::State &state, const Capture &c)
{
    timeOnLine(state, c, [&] { Fill(c.column, 239, 0, 1); });
    if (numPixelFill != c.kept)
        state.SkipWithError("the capture kept the wrong side");
}
BENCHMARK_CAPTURE(BM_FillCapture, halves, HALVES);
BENCHMARK_CAPTURE(BM_FillCapture, edge, EDGE);

// The same three fills with the textbook fill, for comparison.
void BM_FillCapture_Textbook(benchmark::State &state, const Capture &c)
{
    timeOnLine(state, c, [&] {
        const int a = textbookFill(pixels, c.column - 1, 238, colour_reveal, colour_hide);
        const int b = textbookFill(pixels, c.column + 1, 238, colour_reveal, colour_hide);
        if (a < b)
            textbookFill(pixels, c.column + 1, 238, colour_hide, colour_reveal);
        else if (a != 0)
            textbookFill(pixels, c.column - 1, 238, colour_hide, colour_reveal);
        benchmark::DoNotOptimize(a + b);
    });
}
BENCHMARK_CAPTURE(BM_FillCapture_Textbook, halves, HALVES);
BENCHMARK_CAPTURE(BM_FillCapture_Textbook, edge, EDGE);

}  // namespace
