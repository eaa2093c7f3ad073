#include "snd_tunes.h"

#include "snd_synth.h"

#include <functional>
#include <string>
#include <vector>

namespace snd {

namespace {

// One pattern of a tune: four bars over its chords. Empty strings leave a
// channel silent; `level` below 64 makes the whole pattern softer, above 64
// its voices louder (as far as each has room under the full volume).
struct Section {
    const char *chords;
    const char *lead;  // melody tokens
    const char *beat;  // drum steps
    const char *bass;  // bass rhythm over the chords
    const char *comp;  // the fourth channel, as the tune reads it
    int level;
};

// How a tune's fourth channel reads a section's `comp`.
using Comp = std::function<void(Pattern &, const Section &)>;

// What plays a tune's sections: its lead, bass and kit, and its fourth channel.
struct Band {
    Voice lead, bass;
    int drumCh;
    std::vector<Hit> kit;
    const char *bassLow;
    Comp comp;
};

// The kit every tune starts from: kick; snare, its ghost note at `ghost`
// volume and its roll; a closed hat and an open one unless `open` is Ins{};
// hats at `hatVolume` (0: their own).
std::vector<Hit> kit(Ins kick, Ins snare, int ghost, Ins hat, Ins open = {}, int hatVolume = 0)
{
    const int c3 = note("C-3");
    std::vector<Hit> k = {{'k', kick, c3, 0},     {'s', snare, c3, 0},
                          {'g', snare, c3, ghost}, {'r', snare, c3, 0},
                          {'h', hat, c3, hatVolume}};
    if (open.n)
        k.push_back({'o', open, c3, hatVolume});
    return k;
}

// Arpeggios of each section's chords on `v`, in the section's comp rhythm.
// Their slots hold the arpeggio, not a volume: a louder section plays them
// on `loud`, a louder copy of the voice, when there is one.
Comp arpsOn(Voice v, const char *lo, Ins loud = {})
{
    return [v, lo, loud](Pattern &p, const Section &x) {
        Voice on = v;
        if (x.level > 64 && loud.n)
            on.ins = loud;
        arps(p, on, x.chords, x.comp, lo);
    };
}

// Where a section's comp says "echo", channel `to` echoes channel `from`
// `rows` later on `echoIns`; elsewhere it plays `other`.
Comp echoOr(const Song &s, int from, int to, int rows, Ins echoIns, Comp other)
{
    return [&s, from, to, rows, echoIns, other](Pattern &p, const Section &x) {
        if (std::string(x.comp) == "echo")
            echo(s, p, from, to, rows, echoIns);
        else
            other(p, x);
    };
}

// A melody that must fill its pattern exactly.
void melody(Pattern &p, const Voice &v, const char *tokens)
{
    if (part(p, v, tokens) != PATTERN_ROWS)
        fail(std::string("melody does not fill 64 rows: ") + tokens);
}

// Writes the sections as patterns 0.., after the opening row's set-up, and
// plays each once in that order unless the tune orders them afresh.
void arrange(Song &s, const Band &b, const std::vector<Section> &secs, int tempo,
             const int pan[CHANNELS], int tempoCh, int speed = 6, int speedCh = -1)
{
    s.patterns.assign(secs.size(), Pattern{});
    s.order.clear();
    for (int i = 0; i < int(secs.size()); ++i)
        s.order.push_back(i);
    songStart(s.patterns[0], tempo, pan, tempoCh, speed, speedCh);
    for (size_t i = 0; i < secs.size(); ++i) {
        Pattern &p = s.patterns[i];
        const Section &x = secs[i];
        if (*x.lead)
            melody(p, b.lead, x.lead);
        if (*x.bass)
            bass(p, b.bass, x.chords, x.bass, b.bassLow);
        if (*x.beat)
            drums(p, b.drumCh, b.kit, x.beat);
        if (*x.comp)
            b.comp(p, x);
        // Louder sections swell the voices over a beat that keeps its level:
        // the drums already set the song's peaks.
        for (int c = 0; c < CHANNELS; ++c)
            if (x.level < 64 || (x.level > 64 && c != b.drumCh))
                setLevel(s, p, c, x.level);
    }
}

} // namespace

// E minor, 125 bpm, synth-pop. An intro on the arps, the hook and its answer
// with the lead echoing across the stereo, a lift and a climb, the hook
// dressed up, a hushed bridge on new chords, a build, the hook at full tilt
// and a tag whose snare roll lands on the top.
Song titleTune()
{
    Song s;
    s.title = "no mercy";
    enum { LEAD, DRUMS, BASS, COMP };
    const int pan[CHANNELS] = {0x70, 0x80, 0x88, 0xA0};
    Ins kickIns = s.add(kick("kick", 56, {48, 170, 0.025, 0.15, 0.25, 0.4}));
    Ins snareIns = s.add(snare("snare", 52, {185, 0.6, 0.55, 0.22, 0x5a4e4u}));
    Ins hatIns = s.add(hat("hat", 48, 0.05, 0.3, 0x4a7u));
    Ins openIns = s.add(hat("open hat", 44, 0.3, 0.3, 0x4a7u));
    Ins bassIns = s.add(sawBass("bass", 64, 40, 0.8));
    // A pulse whose width sweeps as it holds, rounded off so it sings.
    const Tone sweep = [](int k, double u) {
        return k > 12 ? 0.0 : pulseHarm(k, 0.4 - 0.2 * swell(u)) / (1 + (k / 8.0) * (k / 8.0));
    };
    Ins leadIns = s.add(evolving("lead", 32, 52, 12, 1.1, 64, sweep, 0.7));
    Ins echoIns = s.add(evolving("echo", 32, 40, 12, 1.1, 64, sweep, 0.7));
    Ins arpIns = s.add(shaped("arp", 16, 38, squareHarm, 7, 10, 1.6));
    Ins loudArpIns = s.add(shaped("arp loud", 16, 46, squareHarm, 7, 10, 1.6));

    Band b{{LEAD, leadIns},
           {BASS, bassIns},
           DRUMS,
           kit(kickIns, snareIns, 18, hatIns, openIns, 30),
           "E-1",
           echoOr(s, LEAD, COMP, 3, echoIns, arpsOn({COMP, arpIns}, "E-2", loudArpIns))};

    const char *hook = "E3/2 B2 E3 F#3 G3/4 F#3/2 E3 | D3/2 E3 C3/4 G2/4 ~C3/2 D3 |"
                       "D3/2 A2 D3 E3 F#3/4 E3/2 D3 | D#3/6 B2/2 F#3/4 D#3/4";
    const char *answer = "E3/2 B2 E3 F#3 G3/4 A3/2 B3 | G3/6 E3/2 C3/4 E3/4 |"
                         "F#3/4 D3/2 A3/2 F#3/4 E3/2 D3 | E3/12 -/4";
    const char *drive = "x.xox.xox.xox.xo";
    const char *groove = "k.h.s.hhk.k.s.h. k.h.s.hhk.k.s.h. k.h.s.hhk.k.s.h. k.h.s.hhk.k.s.ho";
    const char *busy = "k.h.s.hgk.k.s.hg k.h.s.hgk.k.s.hg k.h.s.hgk.k.s.hg k.h.s.hgk.kss.rr";
    const char *open = "k.o.s.hhk.k.s.o. k.o.s.hhk.k.s.o. k.o.s.hhk.k.s.o. k.o.s.hhk.k.srrr";
    std::vector<Section> secs = {
        {"Em C D B", "", "k.......h.......k.......h.......k.......h.......k...h...k.h.s.hh",
         drive, "x...x...x...x...", 64},
        {"Em C D B", hook, groove, drive, "echo", 58},
        {"Em C D Em", answer, groove, drive, "echo", 58},
        {"C D Em D", "G3/4 E3 G3 A3 | F#3/8 D3/4 A2/4 | B2/4 E3 G3 B3 | A3/6 G3/2 F#3/4 D3/4",
         groove, drive, "x...x...x...x...", 62},
        {"Am D G B", "E3/4 C3/2 E3/2 A3/4 G3/4 | F#3/6 E3/2 D3/4 A2/4 |"
                     "B2/2 D3 G3/4 F#3/2 G3/2 A3/4 | B3/8 F#3/4 D#3/4",
         groove, "x..xx.x.x..xx.xo", "x...x...x...x...", 64},
        {"Em C D B", "E3/2 B2 E3 F#3>3 G3/4 ~F#3/2 E3 | D3/2 E3 C3/4 G2/4 ~C3/2 D3 |"
                     "D3/2 A2 D3 E3>3 F#3/4 E3/2 D3 | D#3/6 B2/2 F#3/4 ~B3/4",
         busy, drive, "x.x.x.x.x.x.x.x.", 66},
        {"Em C D Em", "E3/2 B2 E3 F#3 G3/4 A3/2 ~B3 | G3/6 E3/2 C3/4 E3/4 |"
                      "F#3/4 D3/2 A3/2>3 F#3/4 E3/2 D3 | E3/12 -/4",
         busy, drive, "echo", 66},
        // The bridge: new chords, a pulse of hats, the lead down low.
        {"C G Am Em", "E2/8 G2/4 B2/4 | D3/8 B2/4 G2/4 | C3/6 B2/2 A2/4 E2/4 | B1/4 E2/4 G2/8",
         "....h.......h.h.", "x.......x.......", "echo", 40},
        {"C G D D", "G2/8 B2/4 D3/4 | G3/8 F#3/4 D3/4 | A2/8 D3/4 E3/4 | F#3/8 A3/8",
         "k.......h.......", "x.......x.......", "echo", 52},
        {"Em C D B", "B2/4 E3/4 F#3/4 G3/4 | A3/4 G3/4 F#3/4 E3/4 | D3/4 E3/4 F#3/4 A3/4 | B3/12 -/4",
         "k...h...k...h... k...h...k...h... k.h.k.h.k.h.k.h. k.s.k.s.sssrrrrr",
         "x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.x.x.", 64},
        {"Em C D B", hook, open, drive, "echo", 76},
        {"Em C D Em", answer, open, drive, "x.x.x.x.x.x.x.x.", 76},
        {"Em C D B", "-/32 | D3/4 E3/4 F#3/4 A3/4 | B3/8 A3/2 F#3/2 D#3/2 -/2",
         "k.......h....... k.......h....... k...h...k...h.h. k.s.k.s.sssrrrr.",
         "x...............x.......x.x.x.x.", "x...............", 64},
    };
    arrange(s, b, secs, 125, pan, LEAD);
    fitLoop(s);
    return s;
}

// D minor, 140 bpm, a driving synth track: hard kick and claps, a pumping
// octave bass under a detuned saw lead. A pickup; two verses whose tresillo
// theme climbs out of the low octave; a pre-chorus; a chorus up high; the
// verses again with the lead echoing, the chorus; a breakdown on the lead,
// its echo and a pulse of hats; a build; the chorus at full weight over
// sixteenth-note bass and an arpeggiated run-out that falls into the top.
Song beyondTune()
{
    Song s;
    s.title = "beyond";
    enum { BASS, DRUMS, LEAD, COMP };
    const int pan[CHANNELS] = {0x78, 0x88, 0x98, 0x60};
    Ins kickIns = s.add(kick("kick", 60, {45, 150, 0.018, 0.18, 0.12, 1.4}));
    Ins clapIns = s.add(clap("clap", 54, 0xc1a9u));
    Ins hatIns = s.add(hat("hat", 48, 0.04, 0.65, 0x3e11u));
    Ins openIns = s.add(hat("open hat", 44, 0.22, 0.65, 0x3e12u));
    Ins bassIns = s.add(sawBass("bass", 32, 36, 1.0));
    Ins leadIns = s.add(chorus("lead saw", 32, 60, sawHarm, 9, 0, 1.2));
    Ins echoIns = s.add(chorus("echo saw", 32, 34, sawHarm, 5, 0, 1.2));
    Ins pluckIns = s.add(shaped("pluck", 32, 36, sawHarm, 10, 24, 2.0));

    Band b{{LEAD, leadIns},
           {BASS, bassIns},
           DRUMS,
           kit(kickIns, clapIns, 20, hatIns, openIns),
           "D-1",
           echoOr(s, LEAD, COMP, 3, echoIns, arpsOn({COMP, pluckIns}, "D-2"))};

    const char *verse1 = "D2/3 A2/3 D3/2 F3/4 E3/2 D3/2 | Bb2/3 F2/3 Bb2/2 D3/4 C3/2 Bb2/2 |"
                         "C3/3 G2/3 C3/2 E3/4 F3/2 G3/2 | A3/6 E3/2 C#3/4 -/4";
    const char *verse2 = "D2/3 A2/3 D3/2 F3/4 A3/2 G3/2 | F3/3 D3/3 Bb2/2 D3/4 F3/2 D3/2 |"
                         "G2/3 Bb2/3 D3/2 G3/4 F3/2 E3/2 | E3/4 C#3/4 A2/4 -/4";
    const char *chorus1 = "D3/2 G3/2 Bb3/8 A3/2 G3/2 | A3/8 F3/4 D3/4 | D3/4 F3/4 Bb3/4 ~A3/4 |"
                          "A3/6 G3/2 E3/4 C#3/4";
    const char *chorus2 = "D3/2 G3/2 Bb3/8 A3/2 G3/2 | A3/8 F3/4 D3/2 E3/2>3 |"
                          "F3/4 G3/4 A3/4 ~C#3/4 | D3/8 A2/4 D2/4";
    const char *pump = "x.o.x.o.x.o.x.o.";
    const char *tresillo = "xxoxxxoxxxoxxxox";
    const char *floor = "k.h.s.hok.h.s.ho k.h.s.hok.h.s.ho k.h.s.hok.h.s.ho k.h.s.hok.hks.hs";
    const char *verseBeat = "k.h.s.hhk.h.s.hh k.h.s.hhk.h.s.hh k.h.s.hhk.h.s.hh k.h.s.hhk.s.srrr";
    std::vector<Section> secs = {
        {"Dm Bb C A", "-/48 | A2/4 C#3/4 E3/4 G3/4",
         "k...h...k...h... k...h...k...h... k...h...k...h.h. k.h.s.h.k.h.s.rr", pump,
         "x...............", 64},
        {"Dm Bb C A", verse1, verseBeat, tresillo, "x...x...x...x...", 62},
        {"Dm Bb Gm A", verse2, verseBeat, tresillo, "x...x...x...x...", 62},
        {"Bb C Dm A", "Bb3/4 A3/4 G3/4 F3/4 | G3/8 E3/8 | F3/4 E3/4 D3/4 C3/4 | C#3/12 -/4",
         "k.h.s.h.k.hks.h. k.h.s.h.k.hks.h. k.h.s.h.k.hks.h. k.h.s.h.k.s.sss.",
         "x..x..x.x..x..o.", "x...x...x...x...", 62},
        {"Gm Dm Bb A", chorus1, floor, pump, "x.x.x.x.x.x.x.x.", 64},
        {"Gm Dm A Dm", chorus2, floor, pump, "x.x.x.x.x.x.x.x.", 64},
        {"Dm Bb C A", verse1, verseBeat, "x.ox.ox.x.ox.oxo", "echo", 62},
        {"Dm Bb Gm A", verse2, verseBeat, "x.ox.ox.x.ox.oxo", "echo", 62},
        // The breakdown: new chords, the lead with its echo over a pulse.
        {"Bb F Gm A", "F3/12 ~G3/4 | A3/8 C3/4 F3/4 | D3/8 Bb2/4 G2/4 | A2/6 C#3/2 E3/8",
         "....h.......h...", "x.......x.......", "echo", 36},
        {"Bb F Gm A", "F3/8 G3/8 | A3/8 C3/8 | Bb2/8 D3/8 | E3/8 C#3/8",
         "k...............k...............k.......k.......k...k...k.k.k.k.", "x.......x.......",
         "echo", 52},
        {"Gm Dm Bb A", chorus1, floor, "xoxoxoxoxoxoxoxo", "echo", 80},
        {"Gm Dm A Dm", chorus2, floor, "xoxoxoxoxoxoxoxo", "echo", 80},
        {"Bb C A A", "F3/2. D3/2. Bb2/2. D3/2. F3/2. D3/2. Bb2/2. D3/2. |"
                     "G3/2. E3/2. C3/2. E3/2. G3/2. E3/2. C3/2. E3/2. |"
                     "A3/2. E3/2. C#3/2. E3/2. A3/2. E3/2. C#3/2. E3/2. | A3/12 -/4",
         "k.h.s.hhk.h.s.hh k.h.s.hhk.h.s.hh k.h.s.hhk.h.s.hh k.k.s.k.s.ssrrr.", tresillo,
         "x...............", 64},
    };
    arrange(s, b, secs, 140, pan, LEAD);
    s.order = {0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 8, 9, 10, 11, 12};
    fitLoop(s);
    return s;
}

// F major, 132 bpm with a shuffle (rows of 7 and 5 ticks): a plucked
// oom-pah bass, off-beat stabs and a staccato square tune that skips around
// the chord. Two peaks: the tune twice, a legato middle from the low octave,
// the tune again, a darker second middle that swells to the first peak, a
// breakdown on the walking bass and the hats, the tune at full tilt for the
// second and a turnaround on C.
Song spaceTune()
{
    Song s;
    s.title = "space debris";
    enum { DRUMS, BASS, LEAD, COMP };
    const int pan[CHANNELS] = {0x80, 0x88, 0xA0, 0x50};
    Ins kickIns = s.add(kick("kick", 58, {58, 210, 0.012, 0.09, 0.4, 0}));
    Ins snareIns = s.add(snare("snare", 54, {225, 0.4, 0.95, 0.15, 0x51a3u}));
    Ins hatIns = s.add(hat("hat", 48, 0.035, 0.1, 0x7711u));
    Ins openIns = s.add(hat("open hat", 34, 0.2, 0.1, 0x7712u));
    Ins bassIns = s.add(shaped("bass pluck", 64, 50, squareHarm, 9, 8, 1.8));
    // A plucked square whose edges soften while it holds, then sharpen again.
    const Tone square = [](int k, double u) {
        double cut = 8 - 5 * swell(u);
        return k > 9 ? 0.0 : squareHarm(k) / (1 + (k / cut) * (k / cut));
    };
    Ins leadIns = s.add(evolving("lead square", 32, 50, 10, 1.6, 64, square, 0.5));
    Ins stabIns = s.add(shaped("stab", 16, 40, squareHarm, 5, 6, 1.5));

    // Soft releases keep the bounce from going choppy.
    Band b{{LEAD, leadIns, -1, 0x23, 0x30, 0x08},
           {BASS, bassIns, -1, 0x42, 0x30, 0x06},
           DRUMS,
           kit(kickIns, snareIns, 16, hatIns, openIns),
           "F-1",
           arpsOn({COMP, stabIns, -1, 0x42, 0x30, 0x04}, "F-2")};

    const char *tune1 = "C3/2. F3/2. A3/2. F3/2. C3/2. F3/2. A3/4 |"
                        "G3/2. F3/2. E3/2. D3/2. E3/2. F3/2. D3/4 |"
                        "D3/2. F3/2. Bb3/2. A3/2. G3/2. F3/2. D3/4 |"
                        "E3/2. G3/2. C3/2. E3/2. G3/6 -/2";
    const char *tune2 = "C3/2. F3/2. A3/2. F3/2. C3/2. F3/2. C3/2. A2/2. |"
                        "D3/2. F3/2. A3/2. D3/2. F3/4 E3/4 |"
                        "F3/4 D3/2. F3/2. Bb3/4 A3/4 | G3/2. A3/2. G3/2. E3/2. F3/6 -/2";
    const char *oompah = "x.-.f.-.o.-.f.-.";
    const char *stabs = "..x-..x-..x-..x-";
    const char *beat = "k.h.s.h.k.h.s.o. k.h.s.h.k.kks.o. k.h.s.h.k.h.s.o. k.h.s.h.k.kks.ss";
    const char *busy = "k.hgs.hgk.hgs.o. k.hgs.hgk.kks.o. k.hgs.hgk.hgs.o. k.hgs.hgk.kksrrr";
    std::vector<Section> secs = {
        {"F Dm Bb C", "", "k.h.h.h.k.h.h.h. k.h.h.h.k.h.h.h. k.h.s.h.k.h.s.h. k.h.s.h.k.kks.ss",
         oompah, stabs, 64},
        {"F Dm Bb C", tune1, beat, oompah, stabs, 64},
        {"F F Dm Dm Bb Bb C F", tune2, beat, oompah, stabs, 64},
        // A legato middle from the low octave up.
        {"Bb C Am Dm", "F2/4 Bb2/4 D3/4 F3/4 | E3/6 D3/2 C3/4 G2/4 | C2/4 E2/4 A2/4 C3/4 |"
                       "D3/8 -/4 A2/2. C3/2.",
         "k.h...h.k.h...h. k.h...h.k.h.s.o. k.h...h.k.h...h. k.h...h.k.kks.ss", "x.-.x.-.f.-.x.-.",
         "x-..x-..x-..x-..", 64},
        {"Gm C F F", "G2/4 Bb2/4 D3/4 G3/4 | E3/4 G3/4 Bb3/4 A3/2 G3/2 |"
                     "F3/8 A3/2. G3/2. F3/2. C3/2. | F2/4 -/12",
         beat, "x.-.x.-.f.-.x.-.", "x-..x-..x-..x-..", 64},
        {"Dm Am Bb F", "A3/6 G3/2 F3/4 E3/4 | E3/6 D3/2>2 C3/8 | D3/4 F3/4 Bb3/4 ~A3/4 | A3/8 -/8",
         busy, "x.-.o.-.x.-.o.-.", stabs, 72},
        {"Gm C Am Dm", "Bb3/6 A3/2 G3/4 F3/4 | E3/4 G3/4 C3/8 | C3/4 E3/4 A3/4 ~G3/4 | F3/8 D3/8",
         busy, "x.-.o.-.x.-.o.-.", stabs, 72},
        // The breakdown: the bass walks, the tune hums along over the hats.
        {"Bb Am Gm C", "D3/8 F3/4 D3/4 | C3/8 A2/4 E3/4 | Bb2/8 ~D3/8 | E3/4 G3/4 C3/8",
         "....h.......h.h.", "x.-.f.-.x.-.f.-.", "", 34},
        {"Bb Am Gm C7", "F3/8 E3/8 | D3/8 C3/8 | Bb2/4 D3/4 G3/4 F3/4 | E3/8 G3/8",
         "k...h...k...h...", "x.-.f.-.o.-.f.-.", "", 52},
        {"F Dm Bb C", tune1, busy, "x.-.f.-.o.-.f.o.", "x-x-x-x-x-x-x-x-", 78},
        {"F F Dm Dm Bb Bb C F", tune2, busy, "x.-.f.-.o.-.f.o.", "x-x-x-x-x-x-x-x-", 78},
        {"Bb C Bb C", "D3/2. F3/2. Bb3/4 A3/2. G3/2. F3/4 | E3/2. G3/2. C3/4 D3/2. E3/2. G3/4 |"
                      "D3/2. F3/2. Bb3/4 A3/2. G3/2. F3/4 |"
                      "E3/2. F3/2. G3/2. A3/2. Bb3/2. A3/2. G3/4",
         "k.h.s.h.k.h.s.o. k.h.s.h.k.kks.o. k.h.s.h.k.h.s.o. k.k.s.k.srsrrrr.", oompah, stabs,
         64},
    };
    arrange(s, b, secs, 132, pan, LEAD, 7, COMP);
    for (Pattern &p : s.patterns)
        swing(p, 7, 5);
    s.order = {0, 1, 2, 3, 4, 1, 2, 5, 6, 7, 8, 9, 10, 11};
    fitLoop(s);
    return s;
}

// C minor with a Phrygian Db, 112 bpm, half-time drums. A growling bass
// carries it; a pad moves slowly, the lead leaps and wavers and, in the
// themes, echoes across the stereo. The groove from the first bar, two
// themes, a climb, a tom-rolling bridge, the first theme over heavier drums,
// a breakdown on the pad, the lead and a pulse of kick, a build, both
// themes an octave up at full weight, and a coda that sinks onto G.
Song enigmaTune()
{
    Song s;
    s.title = "enigma";
    enum { BASS, LEAD, DRUMS, COMP };
    const int pan[CHANNELS] = {0x80, 0x70, 0x88, 0x98};
    Ins kickIns = s.add(kick("kick", 54, {38, 115, 0.05, 0.3, 0.05, 0.2}));
    Ins snareIns = s.add(snare("snare", 46, {150, 0.8, 0.2, 0.38, 0xe1a7u}));
    Ins hatIns = s.add(hat("hat", 34, 0.06, 0.45, 0x9b3u));
    Ins tomIns = s.add(tom("tom", 54, 95));
    // Bright enough that its harmonics carry it on a small speaker.
    Ins bassIns = s.add(sawBass("bass growl", 64, 28, 1.0));
    // A reedy pulse that narrows and darkens as it holds, then opens again.
    const Tone reed = [](int k, double u) {
        double cut = 10 - 6 * swell(u);
        return k > 12 ? 0.0 : pulseHarm(k, 0.5 - 0.3 * swell(u)) / (1 + (k / cut) * (k / cut));
    };
    Ins leadIns = s.add(evolving("lead", 32, 54, 8, 1.3, 96, reed, 0.8));
    Ins echoIns = s.add(evolving("echo", 32, 40, 8, 1.3, 96, reed, 0.8));
    Ins padIns = s.add(chorus("pad", 64, 48, triangleHarm, 9, 24, 0.6));

    std::vector<Hit> drumKit = kit(kickIns, snareIns, 16, hatIns);
    // Toms high, mid and low for the fills.
    drumKit.insert(drumKit.end(), {{'t', tomIns, note("C-3"), 0},
                                   {'m', tomIns, note("G-2"), 0},
                                   {'l', tomIns, note("D-2"), 0}});
    const Voice pad{COMP, padIns, -1, 0};
    Band b{{LEAD, leadIns, -1, 0x43, 0x18},
           {BASS, bassIns},
           DRUMS,
           drumKit,
           "G-1",
           echoOr(s, LEAD, COMP, 4, echoIns,
                  [pad](Pattern &p, const Section &x) { melody(p, pad, x.comp); })};

    const char *theme1 = "C2/2 G2/2 C3/4 Eb3/4 D3/2 C3/2 | G2/8 -/2 G2/2 Ab2/2 Bb2/2 |"
                         "C3/4 Db3/4 F3/6 Eb3/2 | C3/4 G2/4 -/8";
    const char *theme2 = "Eb3/6 C3/2 Ab2/4 C3/4 | F3/4 Eb3/2 Db3/2 C3/8 |"
                         "B2/2 D3/2 G3/4 F3/2 D3/2 B2/4 | G2/4 D3/4 B2/4 -/4";
    const char *high1 = "C3/2 G3/2 Eb3/4 G3/4 F3/2 Eb3/2 | D3/8 -/2 G3/2 Ab3/2 Bb3/2 |"
                        "Ab3/4 F3/4 Db3/6 F3/2 | Eb3/4 C3/4 G3/8";
    const char *high2 = "C3/4 Eb3/2 Ab3/2 G3/4 Eb3/4 | F3/4 Ab3/2 G3/2 F3/8 |"
                        "D3/2 F3/2 B3/4 Ab3/2 G3/2 F3/4 | D3/4 B2/4 G2/8";
    const char *groove = "k..h..k.s..h.kh. k..h..k.s..h..hh";
    const char *heavy = "k..h..k.s..h.kh. k..h..k.s..h..hh k..h..k.s..h.kh. k..k..k.s.t.m.l.";
    const char *full = "k.hhk.k.s.hh.kh. k.hhk.k.s.hhk.hh k.hhk.k.s.hh.kh. k.k.k.k.s.t.m.l.";
    const char *walk = "x..x..o.x..x.f.o";
    const char *drive = "x.ox.oxox.ox.oxo";
    std::vector<Section> secs = {
        // The kick, the bass and the pad from the first bar; the lead's pickup.
        {"Cm Db Cm G", "-/56 | G2/4 B2/4",
         "k..h..k...h..kh. k..h..k...h...hh k..h..k.s..h.kh. k..h..k.s..h.rrr", walk,
         "Eb2/16 | F2/16 | Eb2/16 | D2/16", 64},
        {"Cm Cm Db Cm", theme1, groove, walk, "echo", 70},
        {"Ab Fm G G", theme2, groove, walk, "echo", 70},
        {"Cm Fm Ab G", "G3/4 Eb3/2 G3/2 C3/4 G3/4 | Ab3/6 G3/2 F3/4 C3/4 |"
                       "Eb3/4 F3/2 G3/2 Ab3/4 C3/4 | B2/4 D3/4 G3/8",
         heavy, walk, "G2/16 | Ab2/8 C3/8 | Eb2/16 | D2/8 B1/8", 64},
        {"Fm Db Eb G", "Ab3/8 ~G3/4 F3/4 | F3/6 Db3/2 Ab2/4 C3/4 | Eb3/6 D3/2 C3/4 Bb2/4 |"
                       "B2/6 D3/2 G2/8",
         "k..h..k.s..h.kh. k..h..k.s..h..hh k.......s....... k.......s.tt.mll", walk,
         "Ab2/16 | F2/16 | G2/16 | G2/8 F2/8", 64},
        {"Cm Cm Db Cm", theme1, heavy, drive, "echo", 68},
        // The breakdown: the pad, the lead down low, a pulse of kick.
        {"Fm Cm Db G", "C2/8 F2/8 | Eb2/4 G2/4 C3/8 | Db3/6 C3/2 Ab2/8 | G2/4 B2/4 D3/8",
         "k.......h.......k.......h.......", "x.......x.......",
         "Ab2/16 | G2/16 | F2/16 | D2/16", 36},
        {"Fm Cm Ab G", "F3/8 Eb3/8 | G3/12 -/4 | Ab3/8 ~G3/8 | D3/4 F3/4 B3/8",
         "k.......h....... k.......h....... k...h...k...h... k.s.k.s.s.s.rrrr",
         "x.......x.......", "C3/16 | Eb2/16 | Eb2/16 | D2/8 B1/8", 56},
        {"Cm Cm Db Cm", high1, full, drive, "Eb2/16 | G2/16 | F2/16 | G2/16", 75},
        {"Ab Fm G G", high2, full, drive, "Eb2/16 | F2/16 | D2/16 | B1/16", 75},
        {"Cm Db Cm G", "C3/8 Eb3/8 | Db3/6 C3/2 Ab2/8 | G2/4 Eb2/4 C2/8 | -/4 G2/4 B2/8",
         "k..h..k.s..h.kh. k..h..k.s..h..hh k.......s....... k.......s.tt.mll", walk,
         "Eb2/16 | F2/16 | Eb2/16 | D2/8 B1/8", 64},
    };
    arrange(s, b, secs, 112, pan, LEAD);
    fitLoop(s);
    return s;
}

// B minor, 180 bpm, all chip: a square lead in quick runs over fast
// arpeggios, a bouncing square bass and console drums. A rondo: the theme,
// a second theme, the theme echoing, a middle in D major that dips into the
// low octave, a breakdown on the lead and its echo, a build, the theme over
// sixteenth-note arpeggios for the climax, then winding down through the
// second theme to a break that rolls into the top.
Song stardustTune()
{
    Song s;
    s.title = "stardust";
    enum { LEAD, COMP, BASS, DRUMS };
    const int pan[CHANNELS] = {0x60, 0xA0, 0x78, 0x88};
    Ins kickIns = s.add(chipKick("kick chip", 56));
    Ins snareIns = s.add(chipNoise("chip snare", 50, 0.14, 3, 0x5eedu));
    Ins hatIns = s.add(chipNoise("chip hat", 30, 0.03, 1, 0x4a75u));
    Ins openIns = s.add(chipNoise("chip open hat", 26, 0.16, 1, 0x0be7u));
    Ins bassIns = s.add(shaped("bass square", 64, 35, squareHarm, 11, 8, 1.5));
    // The console's duty sweep: a bright square, narrowing and dulling, back
    // to square.
    const Tone duty = [](int k, double u) {
        double cut = 14 - 12 * swell(u);
        return k > 13 ? 0.0 : pulseHarm(k, 0.5 - 0.1 * swell(u)) / (1 + (k / cut) * (k / cut));
    };
    Ins leadIns = s.add(evolving("lead square", 32, 62, 6, 1.1, 64, duty, 0.6));
    Ins echoIns = s.add(evolving("echo square", 32, 24, 6, 1.1, 64, duty, 0.6));
    Ins arpIns = s.add(shaped("arp", 16, 26, squareHarm, 6, 4, 1.3));
    Ins loudArpIns = s.add(shaped("arp loud", 16, 40, squareHarm, 6, 4, 1.3));

    Band b{{LEAD, leadIns, -1, 0x53},
           {BASS, bassIns},
           DRUMS,
           kit(kickIns, snareIns, 18, hatIns, openIns),
           "F#1",
           echoOr(s, LEAD, COMP, 3, echoIns, arpsOn({COMP, arpIns}, "B-1", loudArpIns))};

    const char *theme1 = "F#3/2 B2 D3 F#3 B3/4 A3/2 F#3/2 | G3/2 D3 B2 D3 G3/4 F#3/2 E3/2 |"
                         "F#3/2 D3 A2 D3 F#3/4 E3/2 D3/2 | E3/2 C#3 A2 C#3 E3/4 A3/4";
    const char *theme2 = "B3/4 A3/2 F#3/2 D3/4 F#3/4 | G3/4 F#3/2 E3/2 D3/4 B2/4 |"
                         "A2/2 D3 F#3 A3 F#3 D3 A2 D3 | A#2/4 C#3/4 F#3/4 E3/4";
    const char *second1 = "G3/8 F#3/4 E3/4 | D3/8 B2/4 D3/4 | F#3/12 E3/2 D3/2 | C#3/8 A#2/4 C#3/4";
    const char *second2 = "G3/4 A3/4 B3/8 | A3/4 G3/4 F#3/4 E3/4 | D3/4 E3/4 F#3/4 A3/4 |"
                          "A#3/8 ~F#3/8";
    const char *bounce = "x.o.x.o.x.o.x.o.";
    const char *groove = "k.h.s.h.k.h.s.hh k.h.s.h.k.hks.hh";
    const char *drive = "k.h.s.h.k.h.s.hh k.h.s.h.k.hks.hh k.h.s.h.k.h.s.hh k.h.s.h.k.s.ssrr";
    const char *climax = "k.ohs.hok.ohs.hh k.ohs.hok.oks.hh k.ohs.hok.ohs.hh k.s.k.s.kss.rrrr";
    std::vector<Section> secs = {
        {"Bm G D A", "", "k.h.h.h.k.h.h.h. k.h.h.h.k.h.h.h. k.h.h.h.k.h.h.h. k.h.s.h.k.s.srrr",
         bounce, "x...............", 64},
        {"Bm G D A", theme1, groove, bounce, "x...............", 64},
        {"Bm G D F#", theme2, drive, bounce, "x.......x.......", 64},
        {"Em G Bm F#", second1, "k.h.s.h.k.h.s.hh", "x...o...x...o.o.", "x...x...x...x...", 64},
        {"Em A D F#", second2, "k.h.s.h.k.h.s.hh k.h.s.h.k.h.s.hh k.h.s.h.k.h.s.hh k.s.k.s.s.s.rrrr",
         "x...o...x...o.o.", "x...x...x...x...", 64},
        {"Bm G D A", theme1, groove, "x.ox.ox.x.ox.oxo", "echo", 64},
        {"Bm G D F#", theme2, drive, "x.ox.ox.x.ox.oxo", "echo", 64},
        // A middle in D major, the drums at half time, the lead down low and
        // climbing back.
        {"D A Bm G", "F#2/8 A2/8 | E2/8 C#2/8 | D2/6 F#2/2 ~B2/8 | B2/4 A2/4 G2/8",
         "k.......s....... k.......s.....h.", "x.......o.......", "x.x.x.x.x.x.x.x.", 62},
        {"G D Em F#", "B2/8 D3/8 | F#3/8 A3/8 | G3/4 F#3/4 E3/2 D3/2>2 E3/4 | C#3/8 A#2/8",
         "k.......s....... k.......s...s.ss", "x.......o.......", "x.x.x.x.x.x.x.x.", 64},
        // The breakdown: the lead and its echo over a thin bass and a pulse.
        {"Bm G Em F#", "F#3/12 ~G3/4 | D3/8 B2/4 D3/4 | E3/8 G3/8 | F#3/4 D3/4 C#3/8",
         "k.......h.......", "x...............", "echo", 38},
        {"Bm G Em F#", "B3/12 A3/4 | G3/8 D3/8 | E3/4 G3/4 B3/8 | A#3/8 F#3/8", "k...h...h...h...",
         "x.......x.......", "echo", 44},
        {"Bm G A F#", "F#2/4 B2/4 D3/4 F#3/4 | G2/4 B2/4 D3/4 G3/4 | A2/4 C#3/4 E3/4 A3/4 |"
                      "A#2/2 C#3 F#3 A#3 C#3 F#3 A#3 ~B3/2",
         "k...k...k...k... k...k...k...k... k.k.k.k.k.k.k.k. k.s.k.s.s.s.rrrr",
         "x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.x.x.", 56},
        {"Bm G D A", theme1, climax, bounce, "x.x.x.x.x.x.x.x.", 80},
        {"Bm G D F#", theme2, climax, bounce, "x.x.x.x.x.x.x.x.", 80},
        {"G A Bm Bm", "B3/4 A3/4 G3/4 F#3/2 G3/2 | A3/4 G3/4 F#3/4 E3/2 C#3/2 |"
                      "D3/2 F#3 B3/4 A3/2 F#3 D3 B2 | B2/12 -/4",
         climax, bounce, "x.x.x.x.x.x.x.x.", 80},
        {"Bm G Em F#", "-/48 | F#2/2. A#2/2. C#3/2. E3/2. F#3/2. E3/2. C#3/2. A#2/2.",
         "k.......k....... k.......k....... k...k...k...k... k.k.k.k.s.s.rrr.", bounce,
         "x...............", 64},
    };
    arrange(s, b, secs, 180, pan, LEAD);
    s.order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 3, 4, 15};
    fitLoop(s);
    return s;
}

// E-flat major, 100 bpm: a soft flute over ringing broken chords, a round
// bass and brushed drums. The game plays only its first seconds after a
// level (five) or a lost game (two), so the first two bars are a phrase of
// their own: a rise to the fourth and down onto the tonic by 3.6 s, held to
// the end of bar two, and the tonic chord still ringing where the show cuts
// it. Then a gentle song: two phrases, a quieter middle down low and, the
// fullest of all, a last phrase that climbs to the top of the flute and
// turns on B-flat back to the start.
Song elysiumTune()
{
    Song s;
    s.title = "elysium";
    enum { LEAD, COMP, BASS, DRUMS };
    const int pan[CHANNELS] = {0x70, 0x98, 0x80, 0x88};
    Ins kickIns = s.add(kick("kick soft", 40, {52, 95, 0.04, 0.22, 0, 0}));
    Ins brushIns = s.add(brush("brush", 34, 0.3, 0xb705u));
    Ins hatIns = s.add(hat("soft hat", 26, 0.09, 0.2, 0x5afeu));
    Ins bassIns = s.add(shaped("bass round", 64, 50, triangleHarm, 9, 6, 0.3));
    // A flute that breathes: its upper partials come and go as it holds.
    const Tone breath = [](int k, double u) {
        const double base[4] = {1.0, 0.14, 0.05, 0.0}, more[4] = {0.0, 0.22, 0.15, 0.07};
        return k > 4 ? 0.0 : base[k - 1] + more[k - 1] * swell(u);
    };
    Ins fluteIns = s.add(evolving("lead flute", 32, 52, 10, 0.0, 64, breath));
    Ins bellIns = s.add(bell("bell", 32, 36));

    const std::vector<int> shape = {0, 2, 3, 4, 5, 4, 3, 2};
    Band b{{LEAD, fluteIns, -1, 0x32},
           {BASS, bassIns},
           DRUMS,
           kit(kickIns, brushIns, 20, hatIns),
           "Eb1",
           [&](Pattern &p, const Section &x) {
               broken(p, Voice{COMP, bellIns}, x.chords, x.comp, "Eb1", shape);
           }};

    const char *brushes = "k...h...s...h.h. k...h.......h...";
    std::vector<Section> secs = {
        {"Eb Ab Bb Eb Eb Ab Bb Bb",
         "Bb2/2 Eb3/2 G3/4 | Ab3/4 G3/2 F3/2 | F3/2 G3/2 D3/4 | Eb3/8 |"
         "-/4 G2/4 C3/4 Eb3/4 | D3/6 C3/2 Bb2/8",
         "k.......s....... k.......s....... k...h...s...h.h. k...h.......h...", "x.......f.......",
         "x.x.x.x.x.x.x.x.", 64},
        {"Eb Cm Ab Bb", "-/4 G2/4 Bb2/4 Eb3/4 | D3/8 C3/4 G2/4 | Ab2/6 Bb2/2 C3/4 Eb3/4 | D3/12 -/4",
         brushes, "x.......f.......", "x.x.x.x.x.x.x.x.", 60},
        {"Eb Gm Ab Bb", "G3/6 F3/2 Eb3/4 Bb2/4 | D3/8 Bb2/4 G2/4 | C3/6 Bb2/2>2 Ab2/4 C3/4 |"
                        "Bb2/12 -/4",
         brushes, "x.......f...x...", "x.x.x.x.x.x.x.x.", 64},
        // The quiet middle: the flute down low, the bells slower, a hat.
        {"Cm Gm Ab Eb", "C3/8 Bb2/4 G2/4 | D2/8 F2/4 Bb2/4 | C2/4 Eb2/4 Ab2/8 | G2/4 Bb2/4 Eb2/8",
         "....h.......h...", "x.......x.......", "x...x...x...x...", 36},
        // The last phrase rises to the top of the flute, over fuller bells.
        {"Ab Bb Eb Bb", "Ab3/6 G3/2 F3/4 Eb3/4 | F3/4 Bb3/4 D3/4 Bb2/4 | Eb3/4 G3/4 Bb3/4 F3/4 |"
                        "D3/8 F3/4 -/4",
         brushes, "x.......f.......", "x.x.x.x.x.x.x.x.", 78},
    };
    arrange(s, b, secs, 100, pan, LEAD);
    fitLoop(s);
    return s;
}
} // namespace snd
