#include "snd_tunes.h"

#include "snd_synth.h"

namespace snd {

namespace {

// Every tune keeps drums, bass, lead and chords on the same channels, and
// instruments 1-4 are its drum kit.
enum { DRUMS, BASS, LEAD, CHORD };
enum { KICK = 1, SNARE, HAT, OPENHAT, INS5, INS6, INS7, INS8 };

// Drums and bass in the middle, lead and chords a little apart.
const int kPan[kChannels] = {0x80, 0x78, 0x50, 0xB0};

void addKit(Song &s, int kickVol, int snareVol, int hatVol, double kickPunch = 1.0)
{
    s.samples.push_back(kick("kick", kickVol, kickPunch));
    s.samples.push_back(snare("snare", snareVol, 0.22));
    s.samples.push_back(hat("hat", hatVol, 0.05));
    s.samples.push_back(hat("open hat", hatVol, 0.28));
}

// k kick, s snare, g ghost snare, r snare roll, h hat, o open hat.
std::vector<Hit> kit(int hatVol, int ghostVol = 20)
{
    int c3 = note("C-3");
    return {{'k', KICK, c3, 0},         {'s', SNARE, c3, 0},   {'g', SNARE, c3, ghostVol},
            {'r', SNARE, c3, 0},         {'h', HAT, c3, hatVol}, {'o', OPENHAT, c3, hatVol}};
}

// A melody that must fill its pattern exactly.
void melody(Pattern &p, const Voice &v, const char *tokens)
{
    if (part(p, v, tokens) != kRows)
        fail(std::string("melody does not fill 64 rows: ") + tokens);
}

Sample chip(const char *name, int n, int volume)
{
    return shaped(name, n, volume, squareHarm, 7, 10, 1.6);
}

Song song(const char *title, std::vector<Pattern> &&pats, std::vector<int> order)
{
    Song s;
    s.title = title;
    s.patterns = std::move(pats);
    s.order = std::move(order);
    return s;
}

} // namespace

// E minor, 125 bpm. A four-bar hook and its answer, a lift through C-D-Em, a
// climb over Am-D-G-B, the hook again, then a breakdown whose snare roll
// lands on the top.
Song titleTune()
{
    std::vector<Pattern> p(5);
    songStart(p[0], 125, kPan, LEAD);
    const Voice bs{BASS, INS5}, ld{LEAD, INS6}, ar{CHORD, INS7};
    const char *drive = "x.xox.xox.xox.xo";
    const char *groove = "k.h.s.hhk.k.s.h. k.h.s.hhk.k.s.h. k.h.s.hhk.k.s.h. k.h.s.hhk.k.s.ho";
    std::vector<Hit> dk = kit(28);

    melody(p[0], ld, "E3/2 B2 E3 F#3 G3/4 F#3/2 E3 | D3/2 E3 C3/4 G2/4 C3/2 D3 |"
                     "D3/2 A2 D3 E3 F#3/4 E3/2 D3 | D#3/6 B2/2 F#3/4 D#3/4");
    melody(p[1], ld, "E3/2 B2 E3 F#3 G3/4 A3/2 B3 | G3/6 E3/2 C3/4 E3/4 |"
                     "F#3/4 D3/2 A3/2 F#3/4 E3/2 D3 | E3/12 -/4");
    melody(p[2], ld, "G3/4 E3 G3 A3 | F#3/8 D3/4 A2/4 | B2/4 E3 G3 B3 | A3/6 G3/2 F#3/4 D3/4");
    melody(p[3], ld, "E3/4 C3/2 E3/2 A3/4 G3/4 | F#3/6 E3/2 D3/4 A2/4 |"
                     "B2/2 D3 G3/4 F#3/2 G3/2 A3/4 | B3/8 F#3/4 D#3/4");
    melody(p[4], ld, "-/32 | D3/4 E3/4 F#3/4 A3/4 | B3/8 A3/2 F#3/2 D#3/2 -/2");

    const char *prog[5] = {"Em C D B", "Em C D Em", "C D Em D", "Am D G B", "Em C D B"};
    for (int i = 0; i < 5; ++i) {
        bass(p[i], bs, prog[i], i == 4 ? "x...............x.......x.x.x.x." : drive, "E-1");
        // The lift and the climb pulse on the beat.
        arps(p[i], ar, prog[i], i == 2 || i == 3 ? "x...x...x...x..." : "x...............", "E-2");
        drums(p[i], DRUMS, dk,
              i == 4 ? "k.......h....... k.......h....... k...h...k...h.h. k.s.k.s.sssrrrr."
                     : groove);
    }

    Song s = song("no mercy", std::move(p), {0, 1, 2, 3, 0, 1, 4});
    addKit(s, 64, 50, 40);
    s.samples.push_back(sawBass("bass", 64, 52, false));
    s.samples.push_back(pulseLead("lead", 32, 46));
    s.samples.push_back(chip("arp", 16, 14));
    return s;
}

// D minor, 140 bpm, pumping octave bass under a detuned saw lead. Intro,
// theme (tresillo rhythm) and its answer, a sung middle over Gm-Dm-Bb-A,
// the theme again and an arpeggiated run-out on A that falls into the intro.
Song beyondTune()
{
    std::vector<Pattern> p(5);
    songStart(p[0], 140, kPan, LEAD);
    const Voice bs{BASS, INS5}, ld{LEAD, INS6}, ar{CHORD, INS7};
    std::vector<Hit> dk = kit(26);

    melody(p[0], ld, "-/48 | A2/4 C#3/4 E3/4 G3/4");
    melody(p[1], ld, "D3/3 D3/3 F3/2 A3/4 G3/2 F3/2 | F3/3 F3/3 D3/2 Bb2/4 C3/2 D3/2 |"
                     "E3/3 E3/3 G3/2 C3/4 D3/2 E3/2 | C#3/6 E3/2 A3/8");
    melody(p[2], ld, "D3/3 D3/3 F3/2 A3/4 Bb3/2 A3/2 | G3/3 F3/3 D3/2 F3/4 G3/2 F3/2 |"
                     "G3/3 Bb3/3 A3/2 G3/4 F3/2 E3/2 | E3/6 F3/2 E3/4 C#3/4");
    melody(p[3], ld, "Bb3/8 A3/4 G3/4 | A3/8 F3/4 D3/4 | D3/4 F3/4 Bb3/4 A3/4 |"
                     "A3/6 G3/2 E3/4 C#3/4");
    melody(p[4], ld, "F3/2. D3/2. Bb2/2. D3/2. F3/2. D3/2. Bb2/2. D3/2. |"
                     "G3/2. E3/2. C3/2. E3/2. G3/2. E3/2. C3/2. E3/2. |"
                     "A3/2. E3/2. C#3/2. E3/2. A3/2. E3/2. C#3/2. E3/2. | A3/12 -/4");

    const char *prog[5] = {"Dm Bb C A", "Dm Bb C A", "Dm Bb Gm A", "Gm Dm Bb A", "Bb C A A"};
    const char *bassRhythm[5] = {"x.o.x.o.x.o.x.o.", "xxoxxxoxxxoxxxox", "xxoxxxoxxxoxxxox",
                                 "x..x..x.x..x..o.", "xxoxxxoxxxoxxxox"};
    const char *beat[5] = {
        "k...h...k...h... k...h...k...h... k...h...k...h.h. k.h.s.h.k.h.s.rr",
        "k.h.s.hhk.h.s.hh k.h.s.hhk.h.s.hh k.h.s.hhk.h.s.hh k.h.s.hhk.hks.hs",
        "k.h.s.hhk.h.s.hh k.h.s.hhk.h.s.hh k.h.s.hhk.h.s.hh k.h.s.hhk.s.srrr",
        "k.h.s.h.k.hks.h. k.h.s.h.k.hks.h. k.h.s.h.k.hks.h. k.h.s.h.k.s.sss.",
        "k.h.s.hhk.h.s.hh k.h.s.hhk.h.s.hh k.h.s.hhk.h.s.hh k.k.s.k.s.ssrrr."};
    for (int i = 0; i < 5; ++i) {
        bass(p[i], bs, prog[i], bassRhythm[i], "D-1");
        arps(p[i], ar, prog[i], i == 3 ? "x.......x......." : "x...............", "D-2");
        drums(p[i], DRUMS, dk, beat[i]);
    }

    Song s = song("beyond", std::move(p), {0, 1, 2, 3, 1, 2, 4});
    addKit(s, 64, 52, 40);
    s.samples.push_back(sawBass("bass", 64, 50, false));
    s.samples.push_back(chorus("saw lead", 32, 48, sawHarm, 9, 0));
    s.samples.push_back(chip("arp", 32, 16));
    return s;
}

// F major, 132 bpm: oom-pah bass, off-beat chord stabs and a staccato square
// tune that skips around the chord; a legato middle, a turnaround on C.
Song spaceTune()
{
    std::vector<Pattern> p(5);
    songStart(p[0], 132, kPan, CHORD);
    // Soft releases keep the bounce from going choppy.
    const Voice bs{BASS, INS5, -1, 0x42, 0x30, 0x06}, ld{LEAD, INS6, -1, 0x23, 0x30, 0x08},
        ar{CHORD, INS7, -1, 0x42, 0x30, 0x04};
    std::vector<Hit> dk = kit(24);

    melody(p[0], ld, "C3/2. F3/2. A3/2. F3/2. C3/2. F3/2. A3/4 |"
                     "G3/2. F3/2. E3/2. D3/2. E3/2. F3/2. D3/4 |"
                     "D3/2. F3/2. Bb3/2. A3/2. G3/2. F3/2. D3/4 |"
                     "E3/2. G3/2. C3/2. E3/2. G3/6 -/2");
    melody(p[1], ld, "C3/2. F3/2. A3/2. F3/2. C3/2. F3/2. C3/2. A2/2. |"
                     "D3/2. F3/2. A3/2. D3/2. F3/4 E3/4 |"
                     "F3/4 D3/2. F3/2. Bb3/4 A3/4 | G3/2. A3/2. G3/2. E3/2. F3/6 -/2");
    melody(p[2], ld, "D3/6 C3/2 D3/4 F3/4 | E3/6 D3/2 C3/4 G2/4 | C3/6 B2/2 C3/4 E3/4 |"
                     "D3/8 -/4 A2/2. C3/2.");
    melody(p[3], ld, "D3/4 Bb2/4 D3/4 G3/4 | E3/4 G3/4 Bb3/4 A3/2 G3/2 |"
                     "F3/8 A3/2. G3/2. F3/2. C3/2. | F3/4 -/12");
    melody(p[4], ld, "D3/2. F3/2. Bb3/4 A3/2. G3/2. F3/4 | E3/2. G3/2. C3/4 D3/2. E3/2. G3/4 |"
                     "D3/2. F3/2. Bb3/4 A3/2. G3/2. F3/4 |"
                     "E3/2. F3/2. G3/2. A3/2. Bb3/2. A3/2. G3/4");

    const char *prog[5] = {"F Dm Bb C", "F F Dm Dm Bb Bb C F", "Bb C Am Dm", "Gm C F F",
                           "Bb C Bb C"};
    const char *beat = "k.h.s.h.k.h.s.o. k.h.s.h.k.kks.o. k.h.s.h.k.h.s.o. k.h.s.h.k.kks.ss";
    for (int i = 0; i < 5; ++i) {
        bass(p[i], bs, prog[i], "x.-.f.-.o.-.f.-.", "F-1");
        arps(p[i], ar, prog[i], "..x-..x-..x-..x-", "F-2");
        drums(p[i], DRUMS, dk,
              i == 4 ? "k.h.s.h.k.h.s.o. k.h.s.h.k.kks.o. k.h.s.h.k.h.s.o. k.k.s.k.srsrrrr."
                     : beat);
    }

    Song s = song("space debris", std::move(p), {0, 1, 2, 3, 0, 1, 4});
    addKit(s, 60, 48, 40);
    s.samples.push_back(sawBass("bass", 64, 54, false));
    s.samples.push_back(chip("square", 32, 44));
    s.samples.push_back(chip("stab", 16, 26));
    return s;
}

// C minor with a Phrygian Db, 112 bpm, half-time drums. A deep growling bass
// carries it; a pad moves slowly, the lead slides and wavers. Intro, two
// verses, a climb, the verses again and a fall back onto G.
Song enigmaTune()
{
    std::vector<Pattern> p(5);
    songStart(p[0], 112, kPan, LEAD);
    const Voice bs{BASS, INS5}, ld{LEAD, INS6, -1, 0x43, 0x18}, pad{CHORD, INS7, -1, 0};
    std::vector<Hit> dk = kit(22, 16);
    // Toms high, mid and low for the fills.
    dk.push_back({'t', INS8, note("C-3"), 0});
    dk.push_back({'m', INS8, note("G-2"), 0});
    dk.push_back({'l', INS8, note("D-2"), 0});

    melody(p[0], ld, "-/48 | B1/8 D2/8");
    melody(p[1], ld, "G2/8 ~Ab2/4 G2/4 | Eb3/12 D3/4 | Db3/8 C3/4 Ab2/4 | G2/16");
    melody(p[2], ld, "C3/8 Eb3/4 C3/4 | Ab2/8 F2/4 Ab2/4 | B2/8 D3/4 F3/4 | Ab3/8 G3/8");
    melody(p[3], ld, "C3/4 Eb3/4 G3/8 | Ab3/8 G3/4 F3/4 | Eb3/6 D3/2 Eb3/4 F3/4 | G3/12 -/4");
    melody(p[4], ld, "F3/8 Eb3/4 Db3/4 | C3/8 Ab2/8 | G2/12 -/4 | -/16");

    melody(p[0], pad, "Eb2/16 | F2/16 | Eb2/16 | D2/16");
    melody(p[1], pad, "Eb2/16 | G2/16 | F2/16 | Eb2/8 G2/8");
    melody(p[2], pad, "Eb2/16 | C2/16 | D2/8 F2/8 | D2/8 B1/8");
    melody(p[3], pad, "G2/16 | Ab2/8 C3/8 | Eb2/16 | D2/8 B1/8");
    melody(p[4], pad, "F2/16 | Ab2/8 F2/8 | Eb2/16 | D2/8 B1/4 -/4");

    const char *prog[5] = {"Cm Db Cm G", "Cm Cm Db Cm", "Ab Fm G G", "Cm Fm Ab G", "Db Db Cm G"};
    const char *groove = "k..h..k.s..h.kh. k..h..k.s..h..hh";
    const char *beat[5] = {
        "k.......h....... k.......h....... k.......h....... k.....k.s...g.gg", groove, groove,
        "k..h..k.s..h.kh. k..h..k.s..h..hh k..h..k.s..h.kh. k..k..k.s.t.m.l.",
        "k..h..k.s..h.kh. k..h..k.s..h..hh k.......s....... k.......s.tt.mll"};
    for (int i = 0; i < 5; ++i) {
        bass(p[i], bs, prog[i], i == 0 ? "x.........x....." : "x..x..o.x..x.f.o", "G-1");
        drums(p[i], DRUMS, dk, beat[i]);
    }

    Song s = song("enigma", std::move(p), {0, 1, 2, 3, 1, 2, 4});
    addKit(s, 64, 46, 34, 1.3);
    s.samples.push_back(sawBass("growl", 128, 64, true));
    s.samples.push_back(pulseLead("lead", 32, 44));
    s.samples.push_back(chorus("pad", 64, 28, triangleHarm, 9, 24));
    s.samples.push_back(tom("tom", 50));
    return s;
}

// B minor, 180 bpm, all chip: square lead in quick runs over fast
// arpeggios and a bouncing square bass. Intro, two themes, a slower-note
// middle, the themes again, a climax and a break that rolls into the top.
Song stardustTune()
{
    std::vector<Pattern> p(6);
    songStart(p[0], 180, kPan, LEAD);
    const Voice bs{BASS, INS5}, ld{LEAD, INS6, -1, 0x53}, ar{CHORD, INS7};
    std::vector<Hit> dk = kit(24);

    melody(p[0], ld, "-/64");
    melody(p[1], ld, "F#3/2 B2 D3 F#3 B3/4 A3/2 F#3/2 | G3/2 D3 B2 D3 G3/4 F#3/2 E3/2 |"
                     "F#3/2 D3 A2 D3 F#3/4 E3/2 D3/2 | E3/2 C#3 A2 C#3 E3/4 A3/4");
    melody(p[2], ld, "B3/4 A3/2 F#3/2 D3/4 F#3/4 | G3/4 F#3/2 E3/2 D3/4 B2/4 |"
                     "A2/2 D3 F#3 A3 F#3 D3 A2 D3 | A#2/4 C#3/4 F#3/4 E3/4");
    melody(p[3], ld, "G3/8 F#3/4 E3/4 | D3/8 B2/4 D3/4 | F#3/12 E3/2 D3/2 | C#3/8 A#2/4 C#3/4");
    melody(p[4], ld, "B3/4 A3/4 G3/4 F#3/2 G3/2 | A3/4 G3/4 F#3/4 E3/2 C#3/2 |"
                     "D3/2 F#3 B3/4 A3/2 F#3 D3 B2 | B2/12 -/4");
    melody(p[5], ld, "-/48 | F#2/2. A#2/2. C#3/2. E3/2. F#3/2. E3/2. C#3/2. A#2/2.");

    const char *prog[6] = {"Bm G D A", "Bm G D A", "Bm G D F#", "Em G Bm F#", "G A Bm Bm",
                           "Bm G Em F#"};
    const char *groove = "k.h.s.h.k.h.s.hh k.h.s.h.k.hks.hh";
    const char *beat[6] = {"k.h.h.h.k.h.h.h. k.h.h.h.k.h.h.h. k.h.h.h.k.h.h.h. k.h.s.h.k.s.srrr",
                           groove,
                           "k.h.s.h.k.h.s.hh k.h.s.h.k.hks.hh k.h.s.h.k.h.s.hh k.h.s.h.k.s.ssrr",
                           "k.h.s.h.k.h.s.hh",
                           "k.h.s.h.k.h.s.hh k.h.s.h.k.hks.hh k.h.s.h.k.h.s.hh k.s.k.s.kss.rrrr",
                           "k.......k....... k.......k....... k...k...k...k... k.k.k.k.s.s.rrr."};
    for (int i = 0; i < 6; ++i) {
        bass(p[i], bs, prog[i], i == 3 ? "x...o...x...o.o." : "x.o.x.o.x.o.x.o.", "F#1");
        arps(p[i], ar, prog[i], i == 4 ? "x.x.x.x.x.x.x.x." : "x...............", "B-1");
        drums(p[i], DRUMS, dk, beat[i]);
    }

    Song s = song("stardust", std::move(p), {0, 1, 2, 3, 1, 2, 4, 5});
    addKit(s, 60, 46, 40, 0.8);
    s.samples.push_back(shaped("square bass", 64, 40, squareHarm, 11, 8, 1.5));
    s.samples.push_back(chip("square lead", 32, 40));
    s.samples.push_back(chip("arp", 16, 22));
    return s;
}

// E-flat major, 100 bpm: a soft flute line over ringing broken chords, a
// round triangle bass and brushed drums. Four phrases, the last turning on
// B-flat back to the first.
Song elysiumTune()
{
    std::vector<Pattern> p(4);
    songStart(p[0], 100, kPan, LEAD);
    const Voice bs{BASS, INS5}, ld{LEAD, INS6, -1, 0x32}, bl{CHORD, INS7};
    std::vector<Hit> dk = kit(10, 12);

    melody(p[0], ld, "-/4 G2/4 Bb2/4 Eb3/4 | D3/8 C3/4 G2/4 | Ab2/6 Bb2/2 C3/4 Eb3/4 | D3/12 -/4");
    melody(p[1], ld, "G3/6 F3/2 Eb3/4 Bb2/4 | D3/8 Bb2/4 G2/4 |"
                     "C3/6 Bb2/2 Ab2/4 C3/4 | Bb2/12 -/4");
    melody(p[2], ld, "Eb3/8 D3/4 C3/4 | D3/8 Bb2/8 | C3/4 Eb3/4 Ab3/8 | G3/12 -/4");
    melody(p[3], ld, "Ab3/6 G3/2 F3/4 Eb3/4 | F3/8 D3/4 Bb2/4 | Eb3/8 G3/4 F3/4 | D3/8 F3/4 -/4");

    const char *prog[4] = {"Eb Cm Ab Bb", "Eb Gm Ab Bb", "Cm Gm Ab Eb", "Ab Bb Eb Bb"};
    const std::vector<int> shape = {0, 2, 3, 4, 5, 4, 3, 2};
    for (int i = 0; i < 4; ++i) {
        bass(p[i], bs, prog[i], "x.......f.......", "Eb1");
        broken(p[i], bl, prog[i], "x.x.x.x.x.x.x.x.", "Eb1", shape);
        drums(p[i], DRUMS, dk, "k...h...g...h.h. k...h.......h...");
    }

    Song s = song("elysium", std::move(p), {0, 1, 2, 3});
    addKit(s, 34, 30, 30, 0.6);
    s.samples.push_back(shaped("round bass", 64, 36, triangleHarm, 9, 6, 0.3));
    s.samples.push_back(shaped("flute", 32, 40, fluteHarm, 3, 10, 0.0));
    s.samples.push_back(bell("bell", 32, 26));
    return s;
}

} // namespace snd
