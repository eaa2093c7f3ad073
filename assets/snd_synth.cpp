/*
 * Renders instruments as float waveforms and turns them into 8-bit samples. Pitched sounds are
 * built cycle by cycle or computed over one long stretch, while drums hand a per-sample formula to
 * drum(), which runs it at a fixed rate. Both routes end in finish(), which normalizes, so gains
 * inside a generator set only the balance within a sound and `volume` carries its loudness. Filter
 * memory, phase and noise state live in locals that the drum lambdas capture by reference, so
 * samples must be computed once each, in ascending order.
 */
#include "snd_synth.h"

#include <cmath>
#include <functional>

namespace snd {

namespace {

// One cycle of n bytes as a sum of sine-phase harmonics: it starts and ends
// at zero, so cycles and loops join without a click.
void addCycle(std::vector<float> &out, int n, float gain,
              const std::function<double(int)> &amp)
{
    for (int i = 0; i < n; ++i) {
        double v = 0;
        // Harmonics start at 1, as amplitude functions divide by k, and stop below half the
        // cycle's length, past which they would alias: n = 32 allows up to 15.
        for (int k = 1; k < n / 2; ++k) {
            double a = amp(k);
            if (a != 0)
                v += a * std::sin(2 * PI * k * i / n);
        }
        out.push_back(float(v * gain));
    }
}

// The largest magnitude in x, kept above zero so it can be divided by.
float peakOf(const std::vector<float> &x)
{
    float peak = 1e-6f;
    for (float v : x)
        peak = std::fmax(peak, std::fabs(v));
    return peak;
}

Sample finish(const char *name, std::vector<float> x, int volume, int loopStart = 0,
              int loopLen = 0)
{
    // Sample data must have an even length: 0.16 s of drum gives 2651 values, padded to 2652.
    if (x.size() % 2)
        x.push_back(0);
    const float peak = peakOf(x);
    Sample s;
    s.name = name;
    s.volume = volume;
    s.loopStart = loopStart;
    s.loopLen = loopLen;
    // The peak lands on 120, inside int8_t's range, whatever level the generator used: with a peak
    // of 2.0, a value of -1.0 becomes -60.
    for (float v : x)
        s.data.push_back(int8_t(std::lround(v / peak * 120.0f)));
    return s;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Fades the last n bytes of a one-shot to silence.
void fadeTail(std::vector<float> &x, size_t n)
{
    // The last sample is multiplied by 0 and the factor grows towards 1 going backwards. A sound
    // shorter than n is faded from its first sample on.
    for (size_t i = 0; i < n && i < x.size(); ++i)
        x[x.size() - 1 - i] *= float(double(i) / double(n));
}

size_t ms(double rate, double millis) { return size_t(rate * millis / 1000.0); }

// Soft clipping: denser and louder at the same peak; 0 leaves it clean.
void saturate(std::vector<float> &x, double drive)
{
    if (drive <= 0)
        return;
    const float top = peakOf(x);
    // Dividing by the peak makes the effect independent of the input level. With drive 0.8 the
    // peak becomes tanh(1.8) = 0.95 and half the peak tanh(0.9) = 0.72, which finish() scales to
    // 120 and 91 instead of 120 and 60.
    for (float &v : x)
        v = float(std::tanh(v / top * (1 + drive)));
}

// A one-shot drum of `seconds` at C-3, sample i (at t seconds) from
// at(i, t), its last `tailMs` faded out.
template <class At>
Sample drum(const char *name, int volume, double seconds, double tailMs, At at)
{
    std::vector<float> x;
    for (int i = 0; i < int(seconds * DRUM_RATE); ++i)
        x.push_back(float(at(i, i / DRUM_RATE)));
    fadeTail(x, ms(DRUM_RATE, tailMs));
    return finish(name, x, volume);
}

} // namespace

double swell(double u) { return (1 - std::cos(2 * PI * u)) / 2; }

Sample evolving(const char *name, int n, int volume, int attack, double start, int cycles,
                const Tone &tone, double drive)
{
    std::vector<float> x;
    for (int c = 0; c < attack; ++c) {
        // t stops short of 1, so the loop supplies the first cycle at full level. With start 1.6
        // and 10 attack cycles, the level is 1.6 at c = 0 and 1.26 at c = 5.
        double t = double(c) / attack;
        // Swells start from silence along a sine, plucks decay exponentially.
        double level = start < 1 ? lerp(start, 1.0, std::sin(PI / 2 * t)) : std::pow(start, 1 - t);
        // The attack uses the tone at u = 0, the one the loop opens with, so the timbre does not
        // jump between them.
        addCycle(x, n, float(level), [&](int k) { return tone(k, 0); });
    }
    for (int c = 0; c < cycles; ++c) {
        // u holds still within a cycle and ends at (cycles - 1) / cycles; wrapping to the loop's
        // start takes the step to u = 1.
        double u = double(c) / cycles;
        addCycle(x, n, 1.0f, [&](int k) { return tone(k, u); });
    }
    saturate(x, drive);
    return finish(name, x, volume, attack * n, cycles * n);
}

double sawHarm(int k) { return 1.0 / k; }
// At duty 0.5 the even harmonics vanish and the odd ones have sizes 1, 1/3, 1/5, with alternating
// signs.
double pulseHarm(int k, double duty) { return std::sin(PI * k * duty) / k; }
double squareHarm(int k) { return k % 2 ? 1.0 / k : 0.0; }
double triangleHarm(int k) { return k % 2 ? 1.0 / (k * k) : 0.0; }

Sample shaped(const char *name, int n, int volume, Harmonics amp, int maxHarm, int attack,
              double start)
{
    // A tone that does not move: a loop of one cycle.
    return evolving(name, n, volume, attack, start, 1,
                    [=](int k, double) { return k > maxHarm ? 0.0 : amp(k); });
}

Sample chorus(const char *name, int n, int volume, Harmonics amp, int maxHarm, int attack,
              double drive)
{
    const int loop = 128 * n;
    // Each voice fits whole cycles into the loop, so the sum repeats exactly after `loop` bytes
    // from any starting point. The fundamentals add up to three voices' worth at i = 0, but to one
    // half way round, where the outer two oppose the middle one.
    const int cycles[3] = {127, 128, 129};
    const int start = attack * n;
    std::vector<float> x;
    for (int i = 0; i < start + loop; ++i) {
        double v = 0;
        for (int c : cycles)
            for (int k = 1; k <= maxHarm && k < n / 2; ++k)
                v += amp(k) * std::sin(2 * PI * k * c * i / loop);
        // With attack 0, start is 0 and the dividing branch is not reached.
        double env = i < start ? std::sin(PI / 2 * i / start) : 1.0;
        x.push_back(float(v * env));
    }
    saturate(x, drive);
    return finish(name, x, volume, start, loop);
}

Sample sawBass(const char *name, int n, int volume, double drive)
{
    std::vector<float> x;
    const int attack = 20;
    const double open = 20, closed = 7;
    auto saw = [&](double cutoff) {
        // The cutoff is captured by value because the returned function outlives this call. A
        // harmonic at the cutoff is halved, one at twice the cutoff falls to 1/17.
        return [=](int k) { return 1 / (1 + std::pow(k / cutoff, 4)) / k; };
    };
    for (int c = 0; c < attack; ++c) {
        double t = double(c) / attack;
        addCycle(x, n, float(lerp(1.0, 0.75, t)), saw(open * std::pow(closed / open, t)));
    }
    // These two equal cycles are the loop, so their number must match the 2 * n passed to
    // finish().
    addCycle(x, n, 0.75f, saw(closed));
    addCycle(x, n, 0.75f, saw(closed));
    saturate(x, drive);
    return finish(name, x, volume, attack * n, 2 * n);
}

Sample bell(const char *name, int n, int volume)
{
    std::vector<float> x;
    const int cycles = 300;
    for (int i = 0; i < cycles * n; ++i) {
        double t = double(i) / n; // in cycles
        double ph = 2 * PI * i / n;
        // Decay is counted in cycles, so higher notes ring for less time. The upper partials die
        // first; the fundamental is down to about 0.04 after 300 cycles, and the fade removes the
        // rest.
        double v = std::exp(-t / 90) * std::sin(ph) + 0.35 * std::exp(-t / 30) * std::sin(2 * ph) +
                   0.15 * std::exp(-t / 12) * std::sin(3 * ph) +
                   0.06 * std::exp(-t / 6) * std::sin(5 * ph);
        x.push_back(float(v));
    }
    fadeTail(x, size_t(16 * n));
    return finish(name, x, volume);
}

Sample kick(const char *name, int volume, const KickShape &k)
{
    Rng rng(0x4b1c4u);
    double ph = 0;
    return drum(name, volume, std::fmin(0.5, 5 * k.decay + 0.05), 15, [&](int i, double t) {
        double f = k.lowHz + (k.highHz - k.lowHz) * std::exp(-t / k.sweep);
        double v = std::sin(ph);
        // Dividing by tanh(1 + drive) keeps a full swing at 1, and shaping before the decay keeps
        // the distortion even as the drum fades.
        if (k.drive > 0)
            v = std::tanh(v * (1 + k.drive)) / std::tanh(1 + k.drive);
        v *= std::exp(-t / k.decay);
        // The phase is accumulated because f changes with each sample; sin(2 * PI * f * t) would
        // bend the pitch wrongly.
        ph += 2 * PI * f / DRUM_RATE;
        if (i > 4 && t < 0.004)
            v += k.click * rng.signedUni() * (1 - t / 0.004);
        return v;
    });
}

Sample snare(const char *name, int volume, const SnareShape &s)
{
    Rng rng(s.seed);
    double lp = 0, ph1 = 0, ph2 = 0, prev = 0;
    return drum(name, volume, s.length, 20, [&](int i, double t) {
        double w = rng.signedUni();
        // A one-pole low-pass whose coefficient runs from 0.25 (dull) to 0.75 (bright).
        lp += (0.25 + 0.5 * s.bright) * (w - lp);
        double fizz = w - prev;
        prev = w;
        double noise = (lp + 0.6 * s.bright * fizz) * std::exp(-t / (s.length * 0.28));
        double body = (std::sin(ph1) + 0.5 * std::sin(ph2)) * std::exp(-t / 0.035);
        ph1 += 2 * PI * s.toneHz / DRUM_RATE;
        ph2 += 2 * PI * s.toneHz * 1.74 / DRUM_RATE;
        // Ramps up over six samples from silence, so the noise does not open with a jump.
        double attack = std::fmin(1.0, i / 6.0);
        return (0.9 * noise + s.body * body) * attack;
    });
}

Sample hat(const char *name, int volume, double length, double metal, uint32_t seed)
{
    // The six detuned squares of the classic analog hat.
    static const double partials[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    Rng rng(seed);
    double prev = 0, prevMix = 0;
    return drum(name, volume, length, 8, [&](int i, double t) {
        double w = rng.signedUni();
        double hp = w - prev; // the bright, metallic half of the noise
        prev = w;
        double sq = 0;
        for (double f : partials)
            sq += std::fmod(t * f * 8.0, 1.0) < 0.5 ? 1 : -1;
        double mix = (1 - metal) * hp + metal * sq / 6;
        // Subtracting part of the previous mix thins the lows: a steady level keeps 0.3 of its
        // size, the fastest alternation grows to 1.7.
        double edge = mix - 0.7 * prevMix;
        prevMix = mix;
        double attack = std::fmin(1.0, i / 4.0);
        return edge * std::exp(-t / (length * 0.3)) * attack;
    });
}

// The envelope restarts at 0, 10 and 20 ms, each burst falling to about 0.04, then jumps back to 1
// at 30 ms for a slower tail.
Sample clap(const char *name, int volume, uint32_t seed)
{
    Rng rng(seed);
    double bp = 0, lp = 0;
    return drum(name, volume, 0.25, 20, [&](int, double t) {
        double w = rng.signedUni();
        lp += 0.45 * (w - lp);
        bp = lp - bp * 0.3;
        // Three hands a hair apart, then the room.
        double env = t < 0.03 ? std::exp(-std::fmod(t, 0.01) / 0.003) : std::exp(-(t - 0.03) / 0.06);
        return bp * env;
    });
}

Sample tom(const char *name, int volume, double hz)
{
    double ph = 0;
    return drum(name, volume, 0.36, 15, [&](int, double t) {
        // The pitch starts at 1.6 times hz and settles on it: for 95 Hz, 152 at first and about
        // 116 after 50 ms.
        double f = hz + hz * 0.6 * std::exp(-t / 0.05);
        double v = std::sin(ph) * std::exp(-t / 0.12);
        ph += 2 * PI * f / DRUM_RATE;
        return v;
    });
}

Sample brush(const char *name, int volume, double length, uint32_t seed)
{
    Rng rng(seed);
    double lp = 0, prev = 0;
    return drum(name, volume, length, 20, [&](int, double t) {
        double w = rng.signedUni();
        lp += 0.5 * (w - lp);
        double hp = lp - prev;
        prev = lp;
        double env = std::sin(PI / 2 * std::fmin(1.0, t / 0.025)) * std::exp(-t / (length * 0.35));
        return (0.7 * hp + 0.3 * lp) * env;
    });
}

Sample chipKick(const char *name, int volume)
{
    double ph = 0;
    return drum(name, volume, 0.16, 10, [&](int, double t) {
        double f = 55 + 400 * std::exp(-t / 0.018);
        double v = (std::fmod(ph, 1.0) < 0.5 ? 1 : -1) * std::exp(-t / 0.06);
        // Here the phase counts cycles, not radians, so the square's test takes it modulo 1 and no
        // 2 * PI appears.
        ph += f / DRUM_RATE;
        return v;
    });
}

Sample chipNoise(const char *name, int volume, double length, int hold, uint32_t seed)
{
    Rng rng(seed);
    float held = 0;
    return drum(name, volume, length, 6, [&](int i, double t) {
        // hold must be at least 1. Sample 0 always draws a value; with hold 3 a new one comes
        // about 5525 times a second.
        if (i % hold == 0)
            held = rng.next() & 0x10000 ? 1.0f : -1.0f;
        return held * float(std::exp(-t / (length * 0.3)));
    });
}

} // namespace snd
