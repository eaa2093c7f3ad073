#include "snd_tunes.h"

#include "snd_synth.h"

#include <cctype>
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
    const char *lead; // melody tokens
    // Drum steps. The kick ('k') plays on the bass channel, so the rest of
    // the kit can sound with it on the drum channel: under a 'k' the band's
    // own step, under a capital that letter (S: kick and snare, O: kick and
    // open hat, H: kick and hat).
    const char *beat;
    const char *bass; // bass rhythm over the chords
    const char *comp; // the fourth channel, as the tune reads it
    int level;
    int shift = 0; // semitones up for every voice: a key change
    int speed = 0; // ticks a row, when not the tune's own: 12 halves the time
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
    char underKick = 'h'; // what the drum channel plays under a plain kick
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

// Where a section's comp is written in notes (lengths and all), the tune's
// counter-melody plays them on `v`; elsewhere `other` reads it.
Comp counterOr(Voice v, Comp other)
{
    return [v, other](Pattern &p, const Section &x) {
        if (std::string(x.comp).find('/') != std::string::npos)
            melody(p, v, x.comp);
        else
            other(p, x);
    };
}

bool isDrum(const Band &b, int ins)
{
    for (const Hit &h : b.kit)
        if (h.ins.n == ins)
            return true;
    return false;
}

// Every voice of channel ch `shift` semitones up; the drums stay.
void transpose(const Band &b, Pattern &p, int ch, int shift)
{
    for (auto &row : p.cell) {
        Cell &c = row[ch];
        if (c.note && !isDrum(b, c.ins))
            c.note = uint8_t(c.note + shift);
        if (c.note > 36)
            fail("a key change takes a note past B-3");
    }
}

// The kick on the bass channel: it cuts the bass, and a bass note it fell
// on, or one it cut while held, sounds again on the next free row, so the
// bass ducks under the kick the way a pumping mix does.
void kickOnBass(Pattern &p, const Pattern &bassOnly, int ch, const std::string &kicks,
                const Hit &kick)
{
    Cell held{};
    bool sounding = false, owed = false;
    auto put = [&](int r, const Cell &from) {
        Cell &c = p.cell[r][ch];
        c.note = from.note;
        c.ins = from.ins;
        if (c.fx == 0 && c.param == 0) {
            c.fx = from.fx;
            c.param = from.param;
        }
    };
    for (int r = 0; r < PATTERN_ROWS; ++r) {
        const Cell &b = bassOnly.cell[r][ch];
        const bool struck = b.ins != 0, released = b.fx == 0xA && !b.note;
        if (struck) {
            held = b;
            sounding = true;
        } else if (released) {
            sounding = false;
        }
        if (kicks[size_t(r) % kicks.size()] == 'k') {
            Cell k{uint8_t(kick.note), uint8_t(kick.ins.n), 0, 0};
            if (kick.volume > 0)
                k = Cell{k.note, k.ins, 0xC, uint8_t(kick.volume)};
            put(r, k);
            owed = sounding;
        } else if (struck || released || !owed) {
            put(r, b);
            owed = false;
        } else {
            // Struck again at the level it had.
            put(r, Cell{held.note, held.ins, uint8_t(held.fx == 0xC ? 0xC : 0),
                        uint8_t(held.fx == 0xC ? held.param : 0)});
            owed = false;
        }
    }
}

// Splits a section's beat into the kick's steps and the drum channel's.
void lanes(const Band &b, const char *beat, std::string &kicks, std::string &kit)
{
    for (const char *c = beat; *c; ++c) {
        if (*c == ' ' || *c == '|')
            continue;
        const bool kicked = *c == 'k' || std::isupper(uint8_t(*c));
        kicks += kicked ? 'k' : '.';
        kit += *c == 'k' ? b.underKick : char(std::tolower(uint8_t(*c)));
    }
    if (kicks.empty() || PATTERN_ROWS % kicks.size() != 0)
        fail(std::string("steps must divide 64 rows: ") + beat);
}

// The pattern's speed, in a free slot of its first row, the drum channel's
// first (a note there keeps its own volume).
void rowSpeed(Pattern &p, int speed, int drumCh)
{
    for (int k = 0; k < CHANNELS; ++k) {
        Cell &c = p.cell[0][(drumCh + k) % CHANNELS];
        if (c.fx == 0 && c.param == 0) {
            c.fx = 0xF;
            c.param = uint8_t(speed);
            return;
        }
    }
    fail("no slot for a speed on the first row");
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
    std::vector<int> drumIns;
    const Hit *kickHit = nullptr;
    for (const Hit &h : b.kit) {
        drumIns.push_back(h.ins.n);
        if (h.key == 'k')
            kickHit = &h;
    }
    const int bassCh = b.bass.ch;
    // With a section at a speed of its own, every pattern after the first
    // names its speed, whichever comes before it in the order.
    bool slowed = false;
    for (const Section &x : secs)
        slowed = slowed || x.speed;
    if (slowed && secs[0].speed)
        fail("the opening of " + s.title + " plays at the tune's own speed");
    for (size_t i = 0; i < secs.size(); ++i) {
        Pattern &p = s.patterns[i];
        const Section &x = secs[i];
        if (*x.lead)
            melody(p, b.lead, x.lead);
        if (*x.comp)
            b.comp(p, x);
        Pattern bassOnly{};
        if (*x.bass)
            bass(bassOnly, b.bass, x.chords, x.bass, b.bassLow);
        if (x.shift) {
            for (int c = 0; c < CHANNELS; ++c)
                if (c != b.drumCh && c != bassCh)
                    transpose(b, p, c, x.shift);
            transpose(b, bassOnly, bassCh, x.shift);
        }
        std::string kicks;
        if (*x.beat) {
            std::string kitSteps;
            lanes(b, x.beat, kicks, kitSteps);
            drums(p, b.drumCh, b.kit, kitSteps.c_str());
        } else {
            kicks = ".";
        }
        if (!kickHit)
            fail("a band without a kick in " + s.title);
        kickOnBass(p, bassOnly, bassCh, kicks, *kickHit);
        if (i > 0 && slowed)
            rowSpeed(p, x.speed ? x.speed : speed, b.drumCh);
        // A channel the section leaves out is hushed at once: a looped
        // note from before would otherwise hold through it as a drone.
        for (int c = 0; c < CHANNELS; ++c) {
            bool silent = true;
            for (const auto &row : p.cell)
                silent = silent && !row[c].note;
            Cell &top = p.cell[0][c];
            if (silent && top.fx == 0 && top.param == 0)
                top.fx = 0xC;
        }
        // Louder sections swell the voices over a beat that keeps its level:
        // the drums already set the song's peaks.
        for (int c = 0; c < CHANNELS; ++c)
            if (x.level < 64)
                setLevel(s, p, c, x.level);
            else if (x.level > 64 && c != b.drumCh)
                setLevel(s, p, c, x.level, drumIns);
    }
}

} // namespace

// E minor, 125 bpm, synth-pop. It opens on its hook: rising sixths in a
// 3+3+2 rhythm over a falling counter-line that sighs a step at a time. Then
// a hushed verse on new chords and a climb, the hook again with its echo, a
// bridge, the hook a whole tone up for the last time and a tag that falls
// back to E minor for the top.
Song titleTune()
{
    Song s;
    s.title = "no mercy";
    enum { LEAD, DRUMS, BASS, COMP };
    const int pan[CHANNELS] = {4, 10, 7, 11};
    Ins kickIns = s.add(kick("kick", 56, {48, 170, 0.025, 0.15, 0.25, 0.4}));
    Ins snareIns = s.add(snare("snare", 62, {185, 0.6, 0.55, 0.22, 0x5a4e4u}));
    Ins hatIns = s.add(hat("hat", 40, 0.05, 0.3, 0x4a7u));
    Ins openIns = s.add(hat("open hat", 40, 0.3, 0.3, 0x4a7u));
    Ins bassIns = s.add(sawBass("bass", 64, 40, 0.8));
    // A pulse whose width sweeps as it holds, rounded off so it sings. Its
    // cycles of 24 bytes sound a fourth over the note's name, so the last
    // hook can climb a whole tone within ProTracker's three octaves.
    const Tone sweep = [](int k, double u) {
        return k > 11 ? 0.0 : pulseHarm(k, 0.4 - 0.2 * swell(u)) / (1 + (k / 8.0) * (k / 8.0));
    };
    Ins leadIns = s.add(evolving("lead", 24, 52, 12, 1.1, 64, sweep, 0.7));
    Ins echoIns = s.add(evolving("echo", 24, 40, 12, 1.1, 64, sweep, 0.7));
    Ins counterIns = s.add(shaped("counter", 32, 38, triangleHarm, 7, 16, 0.4));
    Ins arpIns = s.add(shaped("arp", 16, 38, squareHarm, 7, 10, 1.6));
    Ins loudArpIns = s.add(shaped("arp loud", 16, 46, squareHarm, 7, 10, 1.6));

    Band b{{LEAD, leadIns, -1, 0x42, 0x30, 0x0F, -5},
           {BASS, bassIns},
           DRUMS,
           kit(kickIns, snareIns, 18, hatIns, openIns, 30),
           "E-1",
           echoOr(s, LEAD, COMP, 3, echoIns,
                  counterOr({COMP, counterIns}, arpsOn({COMP, arpIns}, "E-2", loudArpIns)))};

    const char *hook = "B2/3 G3/3 F#3/2 E3/3 D3/3 E3/2 | C3/3 A3/3 G3/2 E3/3 D3/3 E3/2 |"
                       "D3/3 B3/3 A3/2 F#3/3 E3/3 F#3/2 | D#3/3 F#3/3 B3/2 A3/4 F#3/4";
    const char *answer = "B2/3 G3/3 F#3/2 E3/3 D3/3 E3/2 | C3/3 A3/3 G3/2 E3/3 G3/3 A3/2 |"
                         "B3/3 A3/3 F#3/2 D3/3 E3/3 F#3/2 | E3/12 -/4";
    const char *sigh = "B2/6 A2/2 G2/8 | G2/6 F#2/2 E2/8 | F#2/6 E2/2 D2/8 | D#2/8 F#2/8";
    const char *drive = "x.xox.xox.xox.xo";
    const char *groove = "k.h.s.hhk.k.s.h. k.h.s.hhk.k.s.h. k.h.s.hhk.k.s.h. k.h.s.hhk.k.s.ho";
    const char *busy = "k.h.s.hgk.k.s.hg k.h.s.hgk.k.s.hg k.h.s.hgk.k.s.hg k.h.s.hgk.kss.rr";
    const char *open = "O.h.s.hhk.k.s.o. k.o.s.hhk.k.s.o. O.h.s.hhk.k.s.o. k.o.s.hhk.k.srrr";
    const char *hushed = "k...h...g...h... k...h...g...h.h. k...h...g...h... k...h...g.g.h.hh";
    std::vector<Section> secs = {
        {"Em C D B", hook, groove, drive, sigh, 64},
        {"Em C D Em", answer, groove, drive, "echo", 64},
        // The verse, hushed, down low.
        {"Am Em C D", "E2/4 A2/2 C3/2 B2/4 A2/4 | G2/6 B2/2 E2/8 | E2/2 G2/2 C3/4 B2/2 A2/2 G2/4 |"
                      "F#2/6 A2/2 D3/8",
         hushed, "x.......x...x...", "x...x...x...x...", 34},
        {"Am Em C D", "E2/4 A2/2 C3/2 E3/4 D3/4 | B2/6 G2/2 E2/8 | E2/2 G2/2 C3/4 E3/2 D3/2 C3/4 |"
                      "B2/8 A2/4 F#2/4",
         hushed, "x.......x.x.x...", "echo", 40},
        {"Am D G B", "E3/4 C3/2 E3/2 A3/4 G3/4 | F#3/6 E3/2 D3/4 A2/4 |"
                     "B2/2 D3 G3/4 F#3/2 G3/2 A3/4 | B3/8 F#3/4 D#3/4",
         groove, "x..xx.x.x..xx.xo", "x.x.x.x.x.x.x.x.", 62},
        {"Em C D B", hook, busy, drive, sigh, 66},
        {"Em C D Em", answer, busy, drive, "echo", 66},
        // The bridge: new chords, the lead down low, the counter-line falling
        // a whole note at a time.
        {"C G Am Em", "E2/8 G2/4 B2/4 | D3/8 B2/4 G2/4 | C3/6 B2/2 A2/4 E2/4 | B1/4 E2/4 G2/8",
         "k...h.h.s...h.h. k...h.h.s...h.h. k...h.h.s...h.h. k...h.h.s.h.s.hh",
         "x.......x.......", "E3/16 | D3/16 | C3/16 | B2/16", 54},
        {"C G D D", "G2/8 B2/4 D3/4 | G3/8 F#3/4 D3/4 | A2/8 D3/4 E3/4 | F#3/8 A3/8",
         "k...h...k...h... k...h...k...h... k.h.k.h.k.h.k.h. k.s.k.s.sssrrrrr",
         "x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.x.x.", 60},
        // The last hook, a whole tone up.
        {"Em C D B", hook, open, drive, sigh, 72, 2},
        {"Em C D Em", answer, open, drive, "echo", 72, 2},
        {"Em C D B", "-/32 | D3/4 E3/4 F#3/4 A3/4 | B3/8 A3/2 F#3/2 D#3/2 -/2",
         "k.......h....... k.......h....... k...h...k...h.h. k.s.k.s.sssrrrr.",
         "x...............x.......x.x.x.x.", "x...............", 64},
    };
    arrange(s, b, secs, 125, pan, COMP);
    fitLoop(s);
    return s;
}

// D minor, 140 bpm, a driving synth track: hard kick and claps, an off-beat
// octave bass under a detuned saw lead. A pickup; two verses with a tune of
// their own over i-III-VII; a pre-chorus; two choruses, the second with the
// pluck's syncopated counter-riff; the breakdown straight after them; the
// verse again with the lead echoing, the pre-chorus, the choruses at full
// weight, a riff for the lead alone and an arpeggiated run-out.
Song beyondTune()
{
    Song s;
    s.title = "beyond";
    enum { BASS, DRUMS, LEAD, COMP };
    const int pan[CHANNELS] = {7, 5, 10, 3};
    Ins kickIns = s.add(kick("kick", 60, {45, 150, 0.018, 0.18, 0.12, 1.4}));
    Ins clapIns = s.add(clap("clap", 60, 0xc1a9u));
    Ins hatIns = s.add(hat("hat", 44, 0.04, 0.65, 0x3e11u));
    Ins openIns = s.add(hat("open hat", 40, 0.22, 0.65, 0x3e12u));
    Ins bassIns = s.add(sawBass("bass", 32, 46, 1.0));
    Ins leadIns = s.add(chorus("lead saw", 32, 60, sawHarm, 9, 0, 1.2));
    Ins echoIns = s.add(chorus("echo saw", 32, 34, sawHarm, 5, 0, 1.2));
    Ins pluckIns = s.add(shaped("pluck", 32, 36, sawHarm, 10, 24, 2.0));
    Ins counterIns = s.add(shaped("counter pluck", 32, 44, +[](int k) { return pulseHarm(k, 0.25); }, 12, 12, 2.4));

    Band b{{LEAD, leadIns},
           {BASS, bassIns},
           DRUMS,
           kit(kickIns, clapIns, 20, hatIns, openIns),
           "D-1",
           echoOr(s, LEAD, COMP, 3, echoIns,
                  counterOr({COMP, counterIns, -1, 0, 0x30, 0x0C}, arpsOn({COMP, pluckIns}, "D-2")))};

    const char *verse1 = "A2/2 D3/2 E3/2 F3/4 E3/2 D3/2 C3/2 | C3/3 A2/3 F3/2 E3/4 D3/2 C3/2 |"
                         "E3/2 G3/2 E3/2 C3/4 D3/2 E3/2 G3/2 | F3/6 D3/2 Bb2/4 -/4";
    const char *verse2 = "A2/2 D3/2 E3/2 F3/4 G3/2 A3/2 F3/2 | A3/3 F3/3 C3/2 D3/4 C3/2 A2/2 |"
                         "G2/2 C3/2 E3/2 G3/4 F3/2 E3/2 C3/2 | E3/6 C#3/2 A2/4 -/4";
    const char *chorus1 = "D3/2 F3/2 Bb3/6 A3/2 G3/2 F3/2 | A3/8 F3/4 C3/4 | E3/4 G3/4 A3/4 G3/4 |"
                          "F3/6 E3/2 D3/8";
    const char *chorus2 = "D3/2 F3/2 Bb3/6 A3/2 G3/2 F3/2 | A3/8 C3/4 F3/4 | G3/4 E3/4 C3/4 G3/4 |"
                          "A3/6 G3/2 E3/4 C#3/4";
    // The pluck's riff: two off-beat stabs and a turn, under the tune.
    const char *riffVerse = "-/2 A2/2. -/2 C3/2. D3/4 C3/2 A2/2 | -/2 A2/2. -/2 C3/2. F3/4 E3/2 C3/2 |"
                            "-/2 G2/2. -/2 C3/2. E3/4 D3/2 C3/2 | -/2 C#3/2. -/2 E3/2. A3/8";
    const char *riff1 = "-/2 D2/2. -/2 F2/2. Bb2/4 A2/2 F2/2 | -/2 C2/2. -/2 F2/2. A2/4 G2/2 F2/2 |"
                        "-/2 E2/2. -/2 G2/2. C3/4 D3/2 E3/2 | -/2 D2/2. -/2 F2/2. A2/8";
    const char *riff2 = "-/2 D2/2. -/2 F2/2. Bb2/4 A2/2 F2/2 | -/2 C2/2. -/2 F2/2. A2/4 G2/2 F2/2 |"
                        "-/2 E2/2. -/2 G2/2. C3/4 D3/2 E3/2 | -/2 C#2/2. -/2 E2/2. A2/8";
    const char *pump = "-.x.-.o.-.x.-.o.";
    const char *verseBass = "-.xo.xo.-.xo.xo.";
    const char *floor = "k.h.S.hok.h.S.ho k.h.S.hok.h.S.ho k.h.S.hok.h.S.ho k.h.S.hok.hkS.hs";
    const char *lift = "O.h.S.hoO.h.S.ho O.h.S.hoO.h.S.ho O.h.S.hoO.h.S.ho O.h.S.hoO.hkS.rr";
    const char *verseBeat = "k.h.s.hhk.h.s.hh k.h.s.hhk.h.s.hh k.h.s.hhk.h.s.hh k.h.s.hhk.s.srrr";
    std::vector<Section> secs = {
        {"Dm F C Gm", "-/48 | D2/4 F2/4 A2/4 G2/4",
         "k...h...k...h... k...h...k...h... k...h...k...h.h. k.h.s.h.k.h.s.rr", pump,
         "x...............", 64},
        {"Dm F C Gm", verse1, verseBeat, verseBass, "x...x...x...x...", 62},
        {"Dm F C A", verse2, verseBeat, verseBass, riffVerse, 62},
        {"Bb C Dm A", "Bb3/4 A3/4 G3/4 F3/4 | G3/8 E3/8 | F3/4 E3/4 D3/4 C3/4 | C#3/12 -/4",
         "k.h.s.h.k.hks.h. k.h.s.h.k.hks.h. k.h.s.h.k.hks.h. k.h.s.h.k.s.sss.",
         "-..x..x.-.xx..o.", "x...x...x...x...", 62},
        {"Bb F C Dm", chorus1, floor, pump, "x.x.x.x.x.x.x.x.", 64},
        {"Bb F C A", chorus2, floor, pump, riff2, 66},
        // The breakdown, straight after the first choruses: new chords, the
        // lead with its echo over a pulse.
        {"Bb F Gm A", "F3/12 ~G3/4 | A3/8 C3/4 F3/4 | D3/8 Bb2/4 G2/4 | A1/6 E2/2 A2/8",
         "....h.......h...", "x.......x.......", "echo", 34},
        {"Dm F C Gm", verse1, verseBeat, verseBass, "echo", 62},
        {"Bb F C Dm", chorus1, lift, "-oxo-oxo-oxo-oxo", riff1, 80},
        {"Bb F C A", chorus2, lift, "-oxo-oxo-oxo-oxo", riff2, 86},
        // The lead's own riff, the pluck's answering it.
        {"Dm F C A", "A3/3 G3/3 F3/2 E3/3 D3/3 C3/2 | C3/3 D3/3 F3/2 A3/4 G3/4 |"
                     "G3/3 F3/3 E3/2 C3/4 G2/4 | C#3/6 E3/2 A3/8",
         floor, pump, riffVerse, 72},
        {"Bb C A A", "F3/2. D3/2. Bb2/2. D3/2. F3/2. D3/2. Bb2/2. D3/2. |"
                     "G3/2. E3/2. C3/2. E3/2. G3/2. E3/2. C3/2. E3/2. |"
                     "A3/2. E3/2. C#3/2. E3/2. A3/2. E3/2. C#3/2. E3/2. | A3/12 -/4",
         "k.h.s.hhk.h.s.hh k.h.s.hhk.h.s.hh k.h.s.hhk.h.s.hh k.k.s.k.s.ssrrr.", verseBass,
         "x...............", 64},
    };
    arrange(s, b, secs, 140, pan, LEAD);
    s.order = {0, 1, 2, 3, 4, 5, 6, 7, 2, 3, 8, 9, 10, 11};
    fitLoop(s);
    return s;
}

// F major, 132 bpm with a shuffle (rows of 7 and 5 ticks): a plucked bass
// bouncing between the kicks, off-beat stabs and a staccato square tune
// that skips around the chord, with a lazy sliding counter-line under it. A
// rondo that rests early: the tune twice, a break on the walking bass and
// the hats, a legato middle from the low octave, the tune with its counter,
// a darker middle that swells, the tune at full tilt and a turnaround on C.
Song spaceTune()
{
    Song s;
    s.title = "space debris";
    enum { DRUMS, BASS, LEAD, COMP };
    const int pan[CHANNELS] = {6, 8, 5, 11};
    Ins kickIns = s.add(kick("kick", 58, {58, 210, 0.012, 0.09, 0.4, 0}));
    Ins snareIns = s.add(snare("snare", 57, {225, 0.4, 0.95, 0.15, 0x51a3u}));
    Ins hatIns = s.add(hat("hat", 44, 0.035, 0.1, 0x7711u));
    Ins openIns = s.add(hat("open hat", 34, 0.2, 0.1, 0x7712u));
    Ins bassIns = s.add(shaped("bass pluck", 64, 50, squareHarm, 9, 8, 1.8));
    // A plucked square whose edges soften while it holds, then sharpen again.
    const Tone square = [](int k, double u) {
        double cut = 8 - 5 * swell(u);
        return k > 9 ? 0.0 : squareHarm(k) / (1 + (k / cut) * (k / cut));
    };
    Ins leadIns = s.add(evolving("lead square", 32, 46, 10, 1.6, 64, square, 0.5));
    Ins stabIns = s.add(shaped("stab", 16, 40, squareHarm, 5, 6, 1.5));
    Ins counterIns = s.add(shaped("counter", 32, 43, triangleHarm, 5, 12, 0.5));

    // Soft releases keep the bounce from going choppy.
    Band b{{LEAD, leadIns, -1, 0x23, 0x30, 0x08},
           {BASS, bassIns, -1, 0x42, 0x30, 0x06},
           DRUMS,
           kit(kickIns, snareIns, 16, hatIns, openIns),
           "F-1",
           counterOr({COMP, counterIns, -1, 0x32, 0x18, 0x04},
                     arpsOn({COMP, stabIns, -1, 0x42, 0x30, 0x04}, "F-2"))};

    const char *tune1 = "C3/2. F3/2. A3/2. F3/2. C3/2. F3/2. A3/4 |"
                        "G3/2. F3/2. E3/2. D3/2. E3/2. F3/2. D3/4 |"
                        "D3/2. F3/2. Bb3/2. A3/2. G3/2. F3/2. D3/4 |"
                        "E3/2. G3/2. C3/2. E3/2. G3/6 -/2";
    const char *tune2 = "C3/2. F3/2. A3/2. F3/2. C3/2. F3/2. C3/2. A2/2. |"
                        "D3/2. F3/2. A3/2. D3/2. F3/4 E3/4 |"
                        "F3/4 D3/2. F3/2. Bb3/4 A3/4 | G3/2. A3/2. G3/2. E3/2. F3/6 -/2";
    // The counter-line slides up into each chord and settles.
    const char *slide1 = "A2/6 ~C3/2 A2/8 | F2/6 ~A2/2 D3/8 | D3/6 ~F3/2 D3/8 | C3/6 ~E3/2 G2/8";
    const char *slide2 = "A2/6 ~C3/2 | C3/8 | A2/6 ~D3/2 | F3/8 | D3/6 ~F3/2 | D3/8 | E3/6 ~G3/2 |"
                         "F3/8";
    const char *bounce = "-.x.f.x.-.o.f.o.";
    const char *stabs = "..x-..x-..x-..x-";
    const char *beat = "k.h.s.h.k.h.s.o. k.h.s.h.k.kks.o. k.h.s.h.k.h.s.o. k.h.s.h.k.kks.ss";
    const char *busy = "k.hgs.hgk.hgs.o. k.hgs.hgk.kks.o. k.hgs.hgk.hgs.o. k.hgs.hgk.kksrrr";
    std::vector<Section> secs = {
        {"F Dm Bb C", "", "k.h.h.h.k.h.h.h. k.h.h.h.k.h.h.h. k.h.s.h.k.h.s.h. k.h.s.h.k.kks.ss",
         bounce, stabs, 64},
        {"F Dm Bb C", tune1, beat, bounce, stabs, 64},
        {"F F Dm Dm Bb Bb C F", tune2, beat, bounce, stabs, 64},
        // The break: the bass walks, the tune hums along over the hats.
        {"Bb Am Gm C", "D3/8 F3/4 D3/4 | C3/8 A2/4 E3/4 | Bb2/8 ~D3/8 | E3/4 G3/4 C3/8",
         "....h.......h.h.", "x.-.f.-.x.-.f.-.", "", 40},
        // A legato middle from the low octave up.
        {"Bb C Am Dm", "F2/4 Bb2/4 D3/4 F3/4 | E3/6 D3/2 C3/4 G2/4 | A1/4 E2/4 A2/4 C3/4 |"
                       "D3/8 -/4 A2/2. C3/2.",
         "k.h...h.k.h...h. k.h...h.k.h.s.o. k.h...h.k.h...h. k.h...h.k.kks.ss", "-.x.x...-.f.x.-.",
         "x-..x-..x-..x-..", 64},
        {"Gm C F F", "G2/4 Bb2/4 D3/4 G3/4 | E3/4 G3/4 Bb3/4 A3/2 G3/2 |"
                     "F3/8 A3/2. G3/2. F3/2. C3/2. | F2/4 -/12",
         beat, "-.x.x...-.f.x.-.", "x-..x-..x-..x-..", 64},
        {"F Dm Bb C", tune1, beat, bounce, slide1, 66},
        {"F F Dm Dm Bb Bb C F", tune2, beat, bounce, slide2, 66},
        {"Dm Am Bb F", "A3/6 G3/2 F3/4 E3/4 | E3/6 D3/2>2 C3/8 | D3/4 F3/4 Bb3/4 ~A3/4 | A3/8 -/8",
         busy, "-.x.o.-.-.x.o.-.", stabs, 70},
        {"Gm C Am Dm", "Bb3/6 A3/2 G3/4 F3/4 | E3/4 G3/4 C3/8 | C3/4 E3/4 A3/4 ~G3/4 | F3/8 D3/8",
         busy, "-.x.o.-.-.x.o.-.", "D3/8 C3/8 | C3/8 Bb2/8 | A2/8 G2/8 | F2/16", 70},
        {"F Dm Bb C", tune1, busy, bounce, slide1, 72},
        {"F F Dm Dm Bb Bb C F", tune2, busy, bounce, slide2, 72},
        {"Bb C Bb C", "D3/2. F3/2. Bb3/4 A3/2. G3/2. F3/4 | E3/2. G3/2. C3/4 D3/2. E3/2. G3/4 |"
                      "D3/2. F3/2. Bb3/4 A3/2. G3/2. F3/4 |"
                      "E3/2. F3/2. G3/2. A3/2. Bb3/2. A3/2. G3/4",
         "k.h.s.h.k.h.s.o. k.h.s.h.k.kks.o. k.h.s.h.k.h.s.o. k.k.s.k.srsrrrr.", bounce, stabs,
         64},
    };
    arrange(s, b, secs, 132, pan, LEAD, 7, COMP);
    for (Pattern &p : s.patterns)
        swing(p, 7, 5);
    fitLoop(s);
    return s;
}

// C minor with a Phrygian Db, 112 bpm, half-time drums. A growling bass
// carries it, ducking under the kick; the pad answers the lead with a
// neighbour-note figure (a note, the one above, back) and, in the themes,
// the lead echoes across the stereo. It grows without a rest: from a dark
// opening on the pad, the bass and a pulse of kick, through two themes, a
// climb, a tom-rolling bridge and the themes over heavier drums, to both
// themes an octave up at full weight, and a coda that sinks onto G.
Song enigmaTune()
{
    Song s;
    s.title = "enigma";
    enum { BASS, LEAD, DRUMS, COMP };
    const int pan[CHANNELS] = {8, 5, 7, 11};
    Ins kickIns = s.add(kick("kick", 54, {38, 115, 0.05, 0.3, 0.05, 0.2}));
    Ins snareIns = s.add(snare("snare", 52, {150, 0.8, 0.2, 0.38, 0xe1a7u}));
    Ins hatIns = s.add(hat("hat", 32, 0.06, 0.45, 0x9b3u));
    Ins tomIns = s.add(tom("tom", 54, 95));
    // Bright enough that its harmonics carry it on a small speaker.
    Ins bassIns = s.add(sawBass("bass growl", 64, 30, 1.0));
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
                  [pad](Pattern &p, const Section &x) { melody(p, pad, x.comp); }),
           '.'};

    const char *theme1 = "C2/2 G2/2 C3/4 Eb3/4 D3/2 C3/2 | G2/8 -/2 G2/2 Ab2/2 Bb2/2 |"
                         "C3/4 Db3/4 F3/6 Eb3/2 | C3/4 G2/4 -/8";
    const char *theme2 = "Eb3/6 C3/2 Ab2/4 C3/4 | F3/4 Eb3/2 Db3/2 C3/8 |"
                         "B2/2 D3/2 G3/4 F3/2 D3/2 B2/4 | G2/4 D3/4 B2/4 -/4";
    const char *high1 = "C3/2 G3/2 Eb3/4 G3/4 F3/2 Eb3/2 | D3/8 -/2 G3/2 Ab3/2 Bb3/2 |"
                        "Ab3/4 F3/4 Db3/6 F3/2 | Eb3/4 C3/4 G3/8";
    const char *high2 = "C3/4 Eb3/2 Ab3/2 G3/4 Eb3/4 | F3/4 Ab3/2 G3/2 F3/8 |"
                        "D3/2 F3/2 B3/4 Ab3/2 G3/2 F3/4 | D3/4 B2/4 G2/8";
    // The pad's neighbour figure: a note, the one above it, back.
    const char *turn1 = "G2/8 Ab2/4 G2/4 | Eb2/8 F2/4 Eb2/4 | F2/8 Gb2/4 F2/4 | G2/12 -/4";
    const char *turn2 = "C3/8 Db3/4 C3/4 | Ab2/8 Bb2/4 Ab2/4 | B2/8 C3/4 B2/4 | D3/8 C3/4 B2/4";
    const char *groove = "k..h..k.s..h.kh. k..h..k.s..h..hh";
    const char *heavy = "k..h..k.s..h.kh. k..h..k.s..h..hh k..h..k.s..h.kh. k..k..k.s.t.m.l.";
    const char *full = "H.hhk.k.s.hh.kh. H.hhk.k.s.hhk.hh H.hhk.k.s.hh.kh. k.k.k.k.s.t.m.l.";
    const char *walk = "x..x..o.x..x.f.o";
    const char *drive = "x.ox.oxox.ox.oxo";
    std::vector<Section> secs = {
        // The opening: the pad, the bass and a pulse of kick; the lead's pickup.
        {"Cm Db Cm G", "-/56 | G2/4 B2/4", "k.......h....... k.......h....... k.......h.......k...h...k.h.rrr.",
         "x.......x..x....", "Eb2/16 | F2/16 | Eb2/16 | D2/16", 44},
        {"Cm Cm Db Cm", theme1, groove, walk, "echo", 62},
        {"Ab Fm G G", theme2, groove, walk, "echo", 64},
        {"Cm Fm Ab G", "G3/4 Eb3/2 G3/2 C3/4 G3/4 | Ab3/6 G3/2 F3/4 C3/4 |"
                       "Eb3/4 F3/2 G3/2 Ab3/4 C3/4 | B2/4 D3/4 G3/8",
         heavy, walk, turn1, 64},
        {"Fm Db Eb G", "Ab3/8 ~G3/4 F3/4 | F3/6 Db3/2 Ab2/4 C3/4 | Eb3/6 D3/2 C3/4 Bb2/4 |"
                       "B2/6 D3/2 G2/8",
         "k..h..k.s..h.kh. k..h..k.s..h..hh k.......s....... k.......s.tt.mll", walk,
         "Ab2/16 | F2/16 | G2/16 | G2/8 F2/8", 64},
        {"Cm Cm Db Cm", theme1, heavy, drive, turn1, 66},
        {"Ab Fm G G", theme2, heavy, drive, turn2, 68},
        {"Fm Cm Ab G", "F3/8 Eb3/8 | G3/12 -/4 | Ab3/8 ~G3/8 | D3/4 F3/4 B3/8",
         "k.......h....... k.......h....... k...h...k...h... k.s.k.s.s.s.rrrr",
         "x.......x.......", "C3/16 | Eb2/16 | Eb2/16 | D2/8 B1/8", 64},
        {"Cm Cm Db Cm", high1, full, drive, turn1, 80},
        {"Ab Fm G G", high2, full, drive, turn2, 80},
        {"Cm Db Cm G", "C3/8 Eb3/8 | Db3/6 C3/2 Ab2/8 | G2/4 Eb2/4 C2/8 | G1/4 D2/4 G2/8",
         "k..h..k.s..h.kh. k..h..k.s..h..hh k.......s....... k.......s.tt.mll", walk,
         "Eb2/16 | F2/16 | Eb2/16 | D2/8 B1/8", 64},
    };
    arrange(s, b, secs, 112, pan, LEAD);
    fitLoop(s);
    return s;
}

// B minor, 180 bpm, all chip: a square lead in quick runs over a bouncing
// square bass and console drums, the arp voice flicking a run up or down at
// the end of each bar. A rondo: the theme, a second theme, the theme echoing,
// then a half-time middle in D major (every row twice as long, the hats
// keeping the old pace), a climb, the theme for the climax, the second theme
// once more, winding down to a break that rolls into the top.
Song stardustTune()
{
    Song s;
    s.title = "stardust";
    enum { LEAD, COMP, BASS, DRUMS };
    const int pan[CHANNELS] = {5, 12, 7, 10};
    Ins kickIns = s.add(chipKick("kick chip", 56));
    Ins snareIns = s.add(chipNoise("chip snare", 56, 0.14, 3, 0x5eedu));
    Ins hatIns = s.add(chipNoise("chip hat", 28, 0.03, 1, 0x4a75u));
    Ins openIns = s.add(chipNoise("chip open hat", 24, 0.16, 1, 0x0be7u));
    Ins bassIns = s.add(shaped("bass square", 64, 35, squareHarm, 11, 8, 1.5));
    // The console's duty sweep: a bright square, narrowing and dulling, back
    // to square.
    const Tone duty = [](int k, double u) {
        double cut = 14 - 12 * swell(u);
        return k > 13 ? 0.0 : pulseHarm(k, 0.5 - 0.1 * swell(u)) / (1 + (k / cut) * (k / cut));
    };
    Ins leadIns = s.add(evolving("lead square", 32, 62, 6, 1.1, 64, duty, 0.6));
    Ins echoIns = s.add(evolving("echo square", 32, 24, 6, 1.1, 64, duty, 0.6));
    Ins arpIns = s.add(shaped("arp", 16, 30, squareHarm, 6, 4, 1.3));
    Ins loudArpIns = s.add(shaped("arp loud", 16, 40, squareHarm, 6, 4, 1.3));

    Band b{{LEAD, leadIns, -1, 0x53},
           {BASS, bassIns},
           DRUMS,
           kit(kickIns, snareIns, 18, hatIns, openIns),
           "F#1",
           echoOr(s, LEAD, COMP, 3, echoIns,
                  counterOr({COMP, arpIns, -1, 0}, arpsOn({COMP, arpIns}, "B-1", loudArpIns)))};

    const char *theme1 = "F#3/2 B2 D3 F#3 B3/4 A3/2 F#3/2 | G3/2 D3 B2 D3 G3/4 F#3/2 E3/2 |"
                         "F#3/2 D3 A2 D3 F#3/4 E3/2 D3/2 | E3/2 C#3 A2 C#3 E3/4 A3/4";
    const char *theme2 = "B3/4 A3/2 F#3/2 D3/4 F#3/4 | G3/4 F#3/2 E3/2 D3/4 B2/4 |"
                         "A2/2 D3 F#3 A3 F#3 D3 A2 D3 | A#2/4 C#3/4 F#3/4 E3/4";
    const char *second1 = "G3/8 F#3/4 E3/4 | D3/8 B2/4 D3/4 | F#3/12 E3/2 D3/2 | C#3/8 A#2/4 C#3/4";
    const char *second2 = "G3/4 A3/4 B3/8 | A3/4 G3/4 F#3/4 E3/4 | D3/4 E3/4 F#3/4 A3/4 |"
                          "A#3/8 ~F#3/8";
    // The arp voice's flick: four quick notes closing each bar.
    const char *flick1 = "-/12 D3/1 F#3 A3 B3 | -/12 B2/1 D3 G3 B3 | -/12 A2/1 D3 F#3 A3 |"
                         "-/8 E3/1 C#3 A2 E2 C#3/4";
    const char *flick2 = "-/12 F#3/1 D3 B2 F#2 | -/12 G3/1 D3 B2 G2 | -/12 A3/1 F#3 D3 A2 |"
                         "-/8 A#2/1 C#3 F#3 A#3 C#3/4";
    const char *bounce = "x.o.x.o.x.o.x.o.";
    const char *groove = "k.h.s.h.k.h.s.hh k.h.s.h.k.hks.hh";
    const char *drive = "k.h.s.h.k.h.s.hh k.h.s.h.k.hks.hh k.h.s.h.k.h.s.hh k.h.s.h.k.s.ssrr";
    const char *climax = "O.hhs.hok.ohs.hh k.ohs.hok.oks.hh O.hhs.hok.ohs.hh k.s.k.s.kss.rrrr";
    std::vector<Section> secs = {
        {"Bm G D A", "", "k.h.h.h.k.h.h.h. k.h.h.h.k.h.h.h. k.h.h.h.k.h.h.h. k.h.s.h.k.s.srrr",
         bounce, "x...............", 64},
        {"Bm G D A", theme1, groove, bounce, flick1, 64},
        {"Bm G D F#", theme2, drive, bounce, flick2, 64},
        {"Em G Bm F#", second1, "k.h.s.h.k.h.s.hh", "x...o...x...o.o.", "x...x...x...x...", 64},
        {"Em A D F#", second2, "k.h.s.h.k.h.s.hh k.h.s.h.k.h.s.hh k.h.s.h.k.h.s.hh k.s.k.s.s.s.rrrr",
         "x...o...x...o.o.", "x...x...x...x...", 64},
        {"Bm G D A", theme1, groove, "x.ox.ox.x.ox.oxo", "echo", 64},
        {"Bm G D F#", theme2, drive, "x.ox.ox.x.ox.oxo", "echo", 64},
        // Half time: each row twice as long, the snare on the third beat,
        // the hats still running at the old pace.
        {"D A Bm G", "F#3/4 E3/2 D3/2 A2/4 D2/4 | E3/4 C#3/2 A2/2 E3/8 | D3/2 F#3/2 B3/4 A3/4 F#3/4 |"
                     "G3/6 F#3/2 D3/8",
         "khhhshhhkhhhshhh", "x.......o...x...", "echo", 42, 0, 12},
        {"G D Em F#", "B2/4 D3/4 G3/4 F#3/2 E3/2 | D3/4 A2/4 F#3/8 | E3/4 G3/4 B3/6 A3/2 |"
                      "A#3/8 C#3/4 F#3/4",
         "khhhshhhkhhhshhh khhhshhhkhhhshhh khhhshhhkhhhshhh khhhshhhkhshsrrr", "x.......o...x...",
         "x.x.x.x.x.x.x.x.", 48, 0, 12},
        {"Bm G A F#", "F#2/4 B2/4 D3/4 F#3/4 | G2/4 B2/4 D3/4 G3/4 | A2/4 C#3/4 E3/4 A3/4 |"
                      "A#2/2 C#3 F#3 A#3 C#3 F#3 A#3 ~B3/2",
         "k...k...k...k... k...k...k...k... k.k.k.k.k.k.k.k. k.s.k.s.s.s.rrrr",
         "x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.x.x.", 60},
        {"Bm G D A", theme1, climax, "xoxoxoxoxoxoxoxo", "x.x.x.x.x.x.x.x.", 86},
        {"Bm G D F#", theme2, climax, "xoxoxoxoxoxoxoxo", "x.x.x.x.x.x.x.x.", 86},
        {"G A Bm Bm", "B3/4 A3/4 G3/4 F#3/2 G3/2 | A3/4 G3/4 F#3/4 E3/2 C#3/2 |"
                      "D3/2 F#3 B3/4 A3/2 F#3 D3 B2 | B2/12 -/4",
         climax, bounce, "x.x.x.x.x.x.x.x.", 72},
        {"Bm G Em F#", "-/48 | F#1/2. A#1/2. C#2/2. E2/2. F#2/2. A#2/2. C#3/2. E3/2.",
         "k.......k....... k.......k....... k...k...k...k... k.k.k.k.s.s.rrr.", bounce,
         "x...............", 64},
    };
    arrange(s, b, secs, 180, pan, LEAD);
    s.order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 3, 4, 12, 13};
    fitLoop(s);
    return s;
}

// E-flat major, 100 bpm: a soft flute over ringing broken chords, a round
// bass and brushed drums. The game plays only its first seconds after a
// level (five) or a lost game (two), and both must fit: it opens as a
// curtain falling, neither glad nor sad, the flute dropping a fifth and a
// fourth twice, an octave lower the second time, over bells that fall
// through open fifths and suspended chords with no third. Then a gentle
// song: two phrases, the bells taking up a line of their own, a quieter
// middle down low and a last phrase that climbs to the top of the flute and
// turns on B-flat back to the start.
Song elysiumTune()
{
    Song s;
    s.title = "elysium";
    enum { LEAD, COMP, BASS, DRUMS };
    const int pan[CHANNELS] = {6, 12, 8, 9};
    Ins kickIns = s.add(kick("kick soft", 40, {52, 95, 0.04, 0.22, 0, 0}));
    Ins brushIns = s.add(brush("brush", 40, 0.3, 0xb705u));
    Ins hatIns = s.add(hat("soft hat", 26, 0.09, 0.2, 0x5afeu));
    Ins bassIns = s.add(shaped("bass round", 64, 50, triangleHarm, 9, 6, 0.3));
    // A flute that breathes: its upper partials come and go as it holds.
    const Tone breath = [](int k, double u) {
        const double base[4] = {1.0, 0.14, 0.05, 0.0}, more[4] = {0.0, 0.22, 0.15, 0.07};
        return k > 4 ? 0.0 : base[k - 1] + more[k - 1] * swell(u);
    };
    Ins fluteIns = s.add(evolving("lead flute", 32, 52, 10, 0.0, 64, breath));
    Ins bellIns = s.add(bell("bell", 32, 36));

    const std::vector<int> rising = {0, 2, 3, 4, 5, 4, 3, 2}, falling = {5, 4, 3, 2, 1, 0, 1, 2};
    Band b{{LEAD, fluteIns, -1, 0x32},
           {BASS, bassIns},
           DRUMS,
           kit(kickIns, brushIns, 20, hatIns),
           "Eb1",
           counterOr({COMP, bellIns}, [&](Pattern &p, const Section &x) {
               broken(p, Voice{COMP, bellIns}, x.chords, x.comp, "Eb1",
                      std::string(x.chords).find("sus") != std::string::npos ? falling : rising);
           }),
           'h'};

    const char *brushes = "k...h...s...h.h. k...h.......h...";
    std::vector<Section> secs = {
        // The curtain.
        {"Eb5 Absus2 Ebsus2 Bbsus4",
         "Bb3/3 F3/3 Eb3/2 Bb2/8 | Bb2/3 F2/3 Eb2/2 Bb1/8 | -/4 Bb2/4 C3/4 Eb3/4 | F3/6 Eb3/2 Bb2/8",
         "k.......g....... k.......g....... k...h...s...h.h. k...h.......h...", "x.......f.......",
         "x.x.x.x.x.x.x.x.", 64},
        {"Eb Cm Ab Bb", "-/4 G2/4 Bb2/4 Eb3/4 | D3/8 C3/4 G2/4 | Ab2/6 Bb2/2 C3/4 Eb3/4 | D3/12 -/4",
         brushes, "x.......f.......", "x.x.x.x.x.x.x.x.", 60},
        {"Eb Gm Ab Bb", "G3/6 F3/2 Eb3/4 Bb2/4 | D3/8 Bb2/4 G2/4 | C3/6 Bb2/2>2 Ab2/4 C3/4 |"
                        "Bb2/12 -/4",
         brushes, "x.......f...x...", "Bb2/8 Eb3/8 | D3/8 G3/8 | Eb3/8 C3/8 | D3/8 F3/8", 64},
        // The quiet middle: the flute down low, the bells slower, a hat.
        {"Cm Gm Ab Eb", "C3/8 Bb2/4 G2/4 | D2/8 F2/4 Bb2/4 | Ab1/4 Eb2/4 Ab2/8 | G2/4 Bb2/4 Eb2/8",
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
