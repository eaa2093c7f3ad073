// Our little tracker: 4-channel ProTracker modules built from code, plus the
// note-writing helpers the tunes are composed with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace snd {

constexpr int PATTERN_ROWS = 64;
constexpr int CHANNELS = 4;

struct Cell {
    uint8_t note = 0; // 0: none; 1..36: C-1..B-3
    uint8_t ins = 0;  // 0: none; 1..31
    uint8_t fx = 0;
    uint8_t param = 0;
};

struct Pattern {
    Cell cell[PATTERN_ROWS][CHANNELS];
    Cell &at(int row, int ch) { return cell[row][ch]; }
};

struct Sample {
    std::string name; // opens with its part in the tune ("lead", "bass", "kick"...)
    std::vector<int8_t> data; // even length
    int volume = 64;
    int loopStart = 0; // bytes, even
    int loopLen = 0;   // bytes, even; 0: one shot
};

// An instrument of one song, as handed out by Song::add: voices and drum
// hits name their sample by it, never by its place in the list.
struct Ins {
    int n = 0; // 1..31
};

struct Song {
    std::string title;
    std::vector<Sample> samples; // instrument n is samples[n - 1]
    std::vector<Pattern> patterns;
    std::vector<int> order;

    Ins add(Sample s);
    const Sample &sample(int ins) const;
};

// The bytes of an "M.K." module; aborts on a song that doesn't fit the format.
std::vector<uint8_t> encodeMod(const Song &song);
// Seconds the song plays before it ends (and SDL_mixer restarts it).
double playSeconds(const Song &song);

// Nudges the tempo of the last pattern and of its last row (by a few bpm at
// most) so the song ends just before a chunk starts and the restart lands on
// the downbeat. The last pattern must be used only at the end.
void fitLoop(Song &song);

// "C-2", "C2", "C#2", "Db2" -> 1..36.
int note(const char *name);

// Any composing mistake is a bug in the generator: say where and stop.
[[noreturn]] void fail(const std::string &what);

// Call first on the opening pattern: each channel's panning (E8x, pan 0
// left to 15 right) and the
// tempo (Fxx) take their effect slots on row 0, except that tempoCh, which
// should be silent there, pans on row 1; so does speedCh when a speed other
// than 6 opens the song. Notes written later keep their pitch there but give
// up their own effect.
void songStart(Pattern &p, int tempo, const int pan[CHANNELS], int tempoCh, int speed,
               int speedCh);

// Swing: rows alternate long and short (long + short ticks = 12 keeps the
// tempo of speed 6). Call last: each row's speed takes any free slot, else
// one of vibrato, of a held arpeggio or, last, of a release.
void swing(Pattern &p, int longTicks, int shortTicks);

// A quieter or louder pattern: every note of channel ch at level/64 of its
// volume, up to the full 64, but for arpeggios, delayed and retriggered
// notes, and those of the instruments in `keep`. A note whose effect slot
// holds anything else is a composing mistake.
void setLevel(const Song &s, Pattern &p, int ch, int level, const std::vector<int> &keep = {});

// An echo: channel `from` copied `rows` later onto the empty channel `to`,
// played by `echoIns` (the same voice, quieter); Cxx volumes scale with it.
void echo(const Song &s, Pattern &p, int from, int to, int rows, Ins echoIns);

// A monophonic part. Tokens: NOTE[/rows] plays (the length carries over to
// following tokens), a trailing '.' makes it staccato (released half way),
// a trailing '>d' delays the note by d ticks (a laid-back or swung note),
// ~NOTE slides there, "-" rests with a quick release, '|' is only for
// reading.
// Long notes get a gentle vibrato unless vibrato is 0.
struct Voice {
    int ch;
    Ins ins;
    int volume = -1;    // -1: the sample's own, else Cxx on each note
    int vibrato = 0x42; // 4xy for held notes, 0: none
    int slide = 0x30;   // 3xx speed
    int release = 0x0F; // A0y on rests
    int shift = 0;      // semitones added to every note: a sample pitched
                        // above its cycle's rate plays lower notes
};
int part(Pattern &p, const Voice &v, const char *tokens, int row0 = 0);

// Chords: space-separated symbols ("Em", "C", "D7", "Bm7", "Gsus4", "A5")
// spread evenly over the 64 rows.
struct Chord {
    int root;  // pitch class 0..11 (C = 0)
    int third; // semitones above the root, for 0xy
    int fifth;
};
std::vector<Chord> chords(const char *symbols);

// Bass from chords: rhythm repeats every bar (16 rows); x root, o octave up,
// f fifth, t third, s seventh, l fifth below, . hold, - release.
// Roots are placed in [lo, lo + 11].
void bass(Pattern &p, const Voice &v, const char *symbols, const char *rhythm,
          const char *lo);
// Arpeggiated chords (0xy) on the same scheme: x strikes, . holds, - releases.
void arps(Pattern &p, const Voice &v, const char *symbols, const char *rhythm,
          const char *lo);

// Broken chords: each x plays the next tone of `shape` (0 root, 1 third,
// 2 fifth, 3 the root an octave up, ...), starting over on each chord.
void broken(Pattern &p, const Voice &v, const char *symbols, const char *rhythm,
            const char *lo, const std::vector<int> &shape);

// Drum kit for a channel: each step letter plays an instrument at a pitch and
// volume (0: its own); 'r' is a snare roll (retrigger).
struct Hit {
    char key;
    Ins ins;
    int note;
    int volume;
};
// Steps: 16 letters repeated, or 64; spaces are ignored; '.' nothing.
void drums(Pattern &p, int ch, const std::vector<Hit> &kit, const char *steps);

} // namespace snd
