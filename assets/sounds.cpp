// The game's sounds: six tracker modules and four effects, all synthesized.
#include "assets.h"
#include "datafiles.h"
#include "snd_synth.h"
#include "snd_tunes.h"

#include <cmath>
#include <string>
#include <vector>

namespace {


// Effects are made at the mixer's own rate, so it plays them unconverted.
constexpr double RATE = double(MIX_RATE);

void put32le(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void put16le(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Mono 16-bit PCM at the mixer's rate, scaled so the loudest sample sits at `peak`.
std::vector<uint8_t> wav(const std::vector<double> &x, double peak)
{
    double top = 1e-9;
    for (double v : x)
        top = std::fmax(top, std::fabs(v));
    uint32_t bytes = uint32_t(x.size() * 2);
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put32le(out, 36 + bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32le(out, 16);
    put16le(out, 1); // PCM
    put16le(out, 1); // mono
    put32le(out, uint32_t(RATE));
    put32le(out, uint32_t(RATE * 2));
    put16le(out, 2);
    put16le(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32le(out, bytes);
    for (double v : x)
        put16le(out, uint16_t(int16_t(std::lround(v / top * peak * 32767.0))));
    return out;
}

// Raised-cosine ramps at both ends so an effect never starts or stops with a
// step.
void fadeEnds(std::vector<double> &x, double inMs, double outMs)
{
    size_t in = size_t(RATE * inMs / 1000), out = size_t(RATE * outMs / 1000);
    for (size_t i = 0; i < in && i < x.size(); ++i)
        x[i] *= 0.5 - 0.5 * std::cos(PI * double(i) / double(in));
    for (size_t i = 0; i < out && i < x.size(); ++i)
        x[x.size() - 1 - i] *= 0.5 - 0.5 * std::cos(PI * double(i) / double(out));
}

// A menu tick: a quick step up a fifth, mostly sine.
std::vector<double> blip()
{
    std::vector<double> x;
    double ph = 0;
    for (int i = 0; i < int(0.055 * RATE); ++i) {
        double t = i / RATE;
        double f = t < 0.018 ? 1046.5 : 1568.0;
        x.push_back((std::sin(ph) + 0.15 * std::sin(3 * ph)) * std::exp(-t / 0.035));
        ph += 2 * PI * f / RATE;
    }
    fadeEnds(x, 2, 8);
    return x;
}

// Filling an area: a pentatonic run up two octaves over a rising sweep,
// ringing out on the top note.
std::vector<double> fill()
{
    const double steps[] = {523.3, 587.3, 659.3, 784.0, 880.0, 1046.5,
                            1174.7, 1318.5, 1568.0, 1760.0, 2093.0};
    const int nsteps = int(sizeof steps / sizeof steps[0]);
    const double stepLen = 0.036, total = 0.56;
    std::vector<double> x;
    double ph = 0, sweepPh = 0;
    for (int i = 0; i < int(total * RATE); ++i) {
        double t = i / RATE;
        int k = std::min(int(t / stepLen), nsteps - 1);
        double since = t - k * stepLen;
        double env = 0.65 + 0.35 * std::exp(-since / 0.02) * std::fmin(1.0, since / 0.002);
        if (k == nsteps - 1)
            env *= std::exp(-since / 0.09);
        // It swells over its first notes, which leaves room for the pop of a
        // henchman caught on the same line, or a whirly started with it.
        double swell = std::fmin(1.0, t / 0.3);
        env *= 0.1 + 0.9 * swell * swell;
        double sq = std::sin(ph) + std::sin(3 * ph) / 5 + std::sin(5 * ph) / 14;
        double sweepF = 300 * std::pow(2.0, 2.2 * std::fmin(t / (stepLen * nsteps), 1.0));
        double after = std::fmax(0.0, t - stepLen * nsteps);
        double sweep = 0.3 * std::sin(sweepPh) * std::exp(-after / 0.05);
        x.push_back(env * sq + sweep);
        ph += 2 * PI * steps[k] / RATE;
        sweepPh += 2 * PI * sweepF / RATE;
    }
    fadeEnds(x, 2, 30);
    return x;
}

// A henchman bursting, and the only sound of a lost life: a bright "pip"
// falling from 2.6 kHz towards 900 Hz, where the music leaves room for it,
// over a crack of noise and a low thump that falls from 180 Hz to 70 Hz, the
// body of the burst.
std::vector<double> pop()
{
    std::vector<double> x;
    Rng rng(0x9095u);
    double ph = 0, thumpPh = 0, y1 = 0, y2 = 0;
    // A two-pole resonance at 2.8 kHz shapes the crack.
    const double r = 0.93, theta = 2 * PI * 2800 / RATE;
    for (int i = 0; i < int(0.2 * RATE); ++i) {
        double t = i / RATE;
        double f = 900 + 1700 * std::exp(-t / 0.03);
        // Held for its first 35 ms: loud in its band for its peak.
        double env = t < 0.035 ? 1.0 : std::exp(-(t - 0.035) / 0.035);
        double pip = (std::sin(ph) + 0.3 * std::sin(2 * ph)) * env;
        double y = rng.signedUni() + 2 * r * std::cos(theta) * y1 - r * r * y2;
        y2 = y1;
        y1 = y;
        double crack = 0.1 * y * std::exp(-t / 0.012);
        // It swells over 4 ms, after the pip's onset, so the two peaks
        // do not stack.
        double thump = 0.8 * std::sin(thumpPh) * std::exp(-t / 0.05) * std::fmin(1.0, t / 0.004);
        x.push_back(pip + crack + thump);
        ph += 2 * PI * f / RATE;
        thumpPh += 2 * PI * (70 + 110 * std::exp(-t / 0.025)) / RATE;
    }
    fadeEnds(x, 1, 25);
    return x;
}

// Back to the mixer's rate from four times it, through a windowed-sinc
// low-pass at 10 kHz: what a driven tone adds above that would fold back as
// whistles.
std::vector<double> fromFourTimes(const std::vector<double> &hi)
{
    const int taps = 96;
    std::vector<double> h(taps + 1);
    double sum = 0;
    for (int k = 0; k <= taps; ++k) {
        double m = k - taps / 2.0, cut = 10000 / (4 * RATE);
        double sinc = m == 0 ? 2 * cut : std::sin(2 * PI * cut * m) / (PI * m);
        h[size_t(k)] = sinc * (0.42 - 0.5 * std::cos(2 * PI * k / taps) + 0.08 * std::cos(4 * PI * k / taps));
        sum += h[size_t(k)];
    }
    std::vector<double> out;
    for (size_t i = 0; i < hi.size(); i += 4) {
        double v = 0;
        for (int k = 0; k <= taps; ++k) {
            long at = long(i) + k - taps / 2;
            if (at >= 0 && at < long(hi.size()))
                v += h[size_t(k)] * hi[size_t(at)];
        }
        out.push_back(v / sum);
    }
    return out;
}

// The boss letting a henchman go, a danger: a driven, metallic whine (its
// tone with partials at 1.41 and 3.41 times it, as struck metal has) that
// falls from 3.4 kHz to 1.3 kHz, wobbling in level as it goes, where the
// fill rises. It stays above every lead's highest note and never holds a
// pitch, so it cannot pass for one. It swells in after a pop's peak and is
// past its loudest before a fill started with it swells up.
std::vector<double> whirly()
{
    std::vector<double> hi;
    const double len = 0.30, rate = 4 * RATE;
    double ph = 0, modPh = 0;
    for (int i = 0; i < int(len * rate); ++i) {
        double t = i / rate;
        double f = 3400 * std::pow(1300.0 / 3400.0, t / len);
        double wobble = 0.84 + 0.16 * std::cos(2 * PI * 16 * t);
        double rise = t < 0.08 ? 0.5 - 0.5 * std::cos(PI * t / 0.08) : 1.0;
        double env = rise * (t < 0.115 ? 1.0 : std::exp(-(t - 0.115) / 0.045));
        // Driven towards a square: loud for its peak, and harsh.
        hi.push_back(std::tanh(4.0 * std::sin(ph + 1.0 * std::sin(modPh))) * wobble * env);
        ph += 2 * PI * f / rate;
        modPh += 2 * PI * 2.41 * f / rate;
    }
    std::vector<double> x = fromFourTimes(hi);
    fadeEnds(x, 2, 40);
    return x;
}

} // namespace

bool writeSounds(const char *outDir)
{
    const std::string dir = std::string(outDir) + "/";
    // Each tune in its part's place in the game's table.
    snd::Song (*tunes[NUM_MUSIC])() = {};
    tunes[MUSIC_TITLE] = snd::titleTune;
    snd::Song (*const playTunes[NUM_PLAY_MUSIC])() = {snd::beyondTune, snd::spaceTune, snd::enigmaTune,
                                                      snd::stardustTune};
    for (int i = 0; i < NUM_PLAY_MUSIC; i++)
        tunes[MUSIC_FIRST_PLAY + i] = playTunes[i];
    tunes[MUSIC_LEVEL_OVER] = snd::elysiumTune;
    bool ok = true;
    for (int i = 0; i < NUM_MUSIC; i++) {
        snd::Song song = tunes[i]();
        // The game loops each tune; a short loop grates within a level.
        if (snd::playSeconds(song) < 40)
            snd::fail(std::string(musicFiles[i]) + " is shorter than 40 seconds");
        ok = writeFile(dir + musicFiles[i], snd::encodeMod(song)) && ok;
    }
    // Each effect's peak, dB under full scale: low enough that effects
    // starting together (a pop and a fill on one closing line, a whirly with
    // either) add up without clipping over the music. Whirly, a danger, is
    // as loud as the music; the fill swells, so it takes a dB less.
    struct Effect {
        int index;
        std::vector<double> (*make)();
        double peakDb;
    };
    const Effect effects[] = {{SOUND_BLIP, blip, -9},
                              {SOUND_FILL, fill, -10},
                              {SOUND_POP, pop, -9},
                              {SOUND_WHIRLY, whirly, -9}};
    for (const Effect &e : effects)
        ok = writeFile(dir + soundFiles[e.index], wav(e.make(), std::pow(10.0, e.peakDb / 20))) && ok;
    return ok;
}
