/*
 * Builds four-channel ProTracker modules: helpers write notes into the cells of a Pattern, and
 * encodeMod turns the finished Song into bytes. A cell has one effect slot and effect() leaves a
 * taken one alone, so the order of calls matters: songStart overwrites whole cells and goes first,
 * the notes follow, setLevel and echo work on notes already written, and swing goes last and may
 * take slots over. bass and arps share walk(), which turns chords and steps into strikes, holds
 * and releases. eachRow replays the order table for the timing sums that fitLoop searches with.
 * Composing mistakes abort through fail().
 */
#include "snd_mod.h"

#include "datafiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace snd {

namespace {

// ProTracker's periods for finetune 0, C-1 to B-3.
const uint16_t PERIODS[36] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// High byte first, as the module format stores its words. Bits above the sixteenth are dropped, so
// the caller has to check the range.
void put16be(std::vector<uint8_t> &out, int v)
{
    out.push_back(uint8_t((v >> 8) & 0xFF));
    out.push_back(uint8_t(v & 0xFF));
}

// Writes exactly n bytes: longer text is cut, shorter text is padded with zeros. Text that fills
// the field has no terminator.
void putText(std::vector<uint8_t> &out, const std::string &s, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out.push_back(i < s.size() ? uint8_t(s[i]) : 0);
}

// Semitones above C of a note letter with its accidental (Cb is -1, B# 12).
int semitone(const char *&s)
{
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    char c = char(std::toupper(uint8_t(*s)));
    if (c < 'A' || c > 'G')
        fail(std::string("not a note: ") + s);
    int pc = base[c - 'A'];
    // The pointer is the caller's own, so it ends up on whatever follows the accidental: the
    // octave digit for note(), the chord suffix for chords().
    ++s;
    if (*s == '#') {
        ++pc;
        ++s;
    } else if (*s == 'b') {
        --pc;
        ++s;
    } else if (*s == '-') {
        ++s;
    }
    return pc;
}

// Effect 0 with a non-zero parameter is an arpeggio, so a slot is free only when both are zero.
bool freeFx(const Cell &c) { return c.fx == 0 && c.param == 0; }

// A pattern break or a position jump: the player leaves the pattern after this row.
bool endsPattern(const Cell &c) { return c.fx == 0xB || c.fx == 0xD; }

// A channel's panning, E8x: libmikmod and libmodplug read it alike, where
// they read 8xx on scales of their own (0..FF and 0..80).
bool pans(const Cell &c) { return c.fx == 0xE && c.param >> 4 == 0x8; }

// Speed, tempo and panning claim their slots first; a note keeps the rest.
void effect(Cell &c, int fx, int param)
{
    // The first writer wins, and a later effect is dropped without a message. Callers that want
    // two effects in one cell must write the more important one first.
    if (freeFx(c)) {
        c.fx = uint8_t(fx);
        c.param = uint8_t(param);
    }
}

// Only the row is checked here; ch indexes the cell array directly and must already be 0 to 3.
Cell &cellAt(Pattern &p, int row, int ch)
{
    if (row < 0 || row >= PATTERN_ROWS)
        fail("row out of the pattern: " + std::to_string(row));
    return p.at(row, ch);
}

// Hands its argument back so that it can wrap an expression. It also guards the PERIODS index in
// encodeMod, where 0 would mean no note.
int noteIn(int n)
{
    if (n < 1 || n > 36)
        fail("note out of the ProTracker range: " + std::to_string(n));
    return n;
}

// A bar-repeating step string without the spaces.
std::string steps(const char *s)
{
    std::string out;
    for (; *s; ++s)
        if (*s != ' ' && *s != '|')
            out += *s;
    // A string that divides 64 repeats a whole number of times, so the callers can index it by row
    // modulo its size. The empty case is tested first because it would divide by zero.
    if (out.empty() || PATTERN_ROWS % out.size() != 0)
        fail("steps must divide 64 rows: " + out);
    return out;
}

// The lowest note of pitch class pc that is not below lo. Notes count from 1, so (lo - 1) % 12 is
// the class of lo, and the + 12 keeps the difference from going negative. With lo = 5 (E-1) and pc
// = 0 (C): 5 + (0 - 4 + 12) % 12 = 13, which is C-2.
int rootIn(int pc, int lo) { return lo + (pc - (lo - 1) % 12 + 12) % 12; }

} // namespace

// The number is the list size after the push, so the first sample is 1; 0 in a cell means no
// instrument. Numbers stay valid only while the list is neither reordered nor shortened.
Ins Song::add(Sample s)
{
    if (samples.size() >= 31)
        fail("too many samples in " + title);
    samples.push_back(std::move(s));
    return Ins{int(samples.size())};
}

const Sample &Song::sample(int ins) const
{
    if (ins < 1 || size_t(ins) > samples.size())
        fail("no instrument " + std::to_string(ins) + " in " + title);
    return samples[size_t(ins) - 1];
}

// Does not return, and the checks rely on that: the code after them uses the value as valid, with
// no error path of its own.
void fail(const std::string &what)
{
    std::fprintf(stderr, "sounds: %s\n", what.c_str());
    std::abort();
}

int note(const char *name)
{
    const char *s = name;
    int pc = semitone(s);
    if (*s < '1' || *s > '3' || s[1] != '\0')
        fail(std::string("bad octave in note ") + name);
    // Db2 gives 12 + 1 + 1 = 14, the same as C#2. An accidental can cross the octave: Cb2 is 12,
    // the B below, while Cb1 comes to 0 and B#3 to 37, which noteIn rejects.
    return noteIn((*s - '1') * 12 + pc + 1);
}

// The file holds no offsets, so a reader finds each block by the sizes before it. Title, 31 sample
// headers of 30 bytes, order table and tag make 1084 bytes; then come the patterns of 1024 bytes
// each, then the sample data in header order.
std::vector<uint8_t> encodeMod(const Song &song)
{
    if (song.samples.size() > 31)
        fail("too many samples in " + song.title);
    if (song.order.empty() || song.order.size() > 128)
        fail("bad order table in " + song.title);
    int maxPat = 0;
    for (int o : song.order)
        maxPat = o > maxPat ? o : maxPat;
    // Players count patterns from the order table, so every one must be used.
    if (size_t(maxPat) + 1 != song.patterns.size())
        fail("unused or missing patterns in " + song.title);

    std::vector<uint8_t> out;
    putText(out, song.title, 20);
    for (size_t i = 0; i < 31; ++i) {
        // Unused sample slots are written too, or everything after them would shift. A repeat
        // length of one word is how the format says that a sample does not loop.
        if (i >= song.samples.size()) {
            putText(out, "", 22);
            put16be(out, 0);
            out.push_back(0);
            out.push_back(0);
            put16be(out, 0);
            put16be(out, 1);
            continue;
        }
        const Sample &s = song.samples[i];
        size_t len = s.data.size();
        // Lengths and loop points are stored as 16-bit counts of two-byte words, so odd byte
        // counts cannot be expressed and 65535 words, 131070 bytes, is the longest sample.
        if (len % 2 || len == 0 || len > 2 * 65535 || s.volume < 0 || s.volume > 64 ||
            s.loopStart % 2 || s.loopLen % 2 || size_t(s.loopStart + s.loopLen) > len)
            fail("bad sample " + s.name);
        putText(out, s.name, 22);
        put16be(out, int(len / 2));
        out.push_back(0); // finetune
        out.push_back(uint8_t(s.volume));
        put16be(out, s.loopLen ? s.loopStart / 2 : 0);
        put16be(out, s.loopLen ? s.loopLen / 2 : 1);
    }
    out.push_back(uint8_t(song.order.size()));
    out.push_back(127);
    for (size_t i = 0; i < 128; ++i)
        out.push_back(i < song.order.size() ? uint8_t(song.order[i]) : 0);
    putText(out, "M.K.", 4);
    for (const Pattern &p : song.patterns)
        for (int r = 0; r < PATTERN_ROWS; ++r)
            for (int c = 0; c < CHANNELS; ++c) {
                const Cell &cell = p.cell[r][c];
                if (cell.ins > song.samples.size() || cell.fx > 15)
                    fail("bad cell in " + song.title);
                int period = cell.note ? PERIODS[noteIn(cell.note) - 1] : 0;
                // Four bytes a cell, with the instrument number split around the 12-bit period.
                // C-2 (period 428, 0x1AC) on instrument 17 (0x11) with effect C20 becomes 11 AC 1C
                // 20.
                out.push_back(uint8_t((cell.ins & 0xF0) | (period >> 8)));
                out.push_back(uint8_t(period & 0xFF));
                out.push_back(uint8_t(((cell.ins & 0x0F) << 4) | cell.fx));
                out.push_back(cell.param);
            }
    for (const Sample &s : song.samples)
        for (int8_t v : s.data)
            out.push_back(uint8_t(v));
    return out;
}

namespace {

// Calls row(speed, tempo) for every row the player plays, in order.
template <class Row>
void eachRow(const Song &song, Row row)
{
    // ProTracker's defaults. Both values carry over from one pattern to the next, so they live
    // outside the loop over the order table.
    int speed = 6, tempo = 125;
    for (int o : song.order) {
        const Pattern &p = song.patterns[size_t(o)];
        for (int r = 0; r < PATTERN_ROWS; ++r) {
            bool brk = false;
            for (int c = 0; c < CHANNELS; ++c) {
                const Cell &cell = p.cell[r][c];
                // Fxx below 0x20 sets the ticks per row, from 0x20 up the tempo. All channels are
                // read before row() is called, so a change already counts for its own row, and of
                // two on a row the higher channel wins.
                if (cell.fx == 0xF && cell.param)
                    (cell.param < 0x20 ? speed : tempo) = cell.param;
                if (endsPattern(cell))
                    brk = true;
            }
            row(speed, tempo);
            if (brk)
                break;
        }
    }
}

// Output samples the player takes for the whole song: it counts whole
// samples per tick (rate * 2.5 / tempo, rounded down).
long playSamples(const Song &song)
{
    long n = 0;
    // The rounding happens on every tick, so it has to be repeated here rather than applied to the
    // total. At 44100 Hz, for example, tempo 127 takes 868 samples a tick, not 868.1.
    eachRow(song, [&](int speed, int tempo) { n += long(speed) * (MIX_RATE * 5L / (tempo * 2L)); });
    return n;
}

// How long after the song's end SDL_mixer starts it again: only at the start
// of its next chunk, and a song ending right on one waits a whole chunk.
int restartLateness(const Song &song)
{
    // Runs from 1, when the song ends one sample short of a chunk, to MIX_CHUNK, when the
    // remainder is 0.
    return MIX_CHUNK - int(playSamples(song) % MIX_CHUNK);
}

} // namespace

// The exact length, without the per-tick rounding of playSamples. A tick lasts 2.5 / tempo
// seconds, so at speed 6 and tempo 125 a row takes 0.12 s and a full pattern 7.68 s.
double playSeconds(const Song &song)
{
    double t = 0;
    eachRow(song, [&](int speed, int tempo) { t += speed * 2.5 / tempo; });
    return t;
}

namespace {

// A free effect slot on the row, or -1.
int freeChannel(const Pattern &p, int row)
{
    for (int c = 0; c < CHANNELS; ++c)
        if (freeFx(p.cell[row][c]))
            return c;
    return -1;
}

// The last row the player plays of a pattern (a break ends it early).
int lastRow(const Pattern &p)
{
    for (int r = 0; r < PATTERN_ROWS; ++r)
        for (int c = 0; c < CHANNELS; ++c)
            if (endsPattern(p.cell[r][c]))
                return r;
    return PATTERN_ROWS - 1;
}

} // namespace

// Searches by trial: each pair of nudges is written into the song, the whole song is replayed by
// restartLateness, and the cheapest pair that fits is kept. The order table must not be empty. A
// later change to a speed, tempo or break can undo the fit.
void fitLoop(Song &song)
{
    int last = song.order.back();
    int uses = 0;
    for (int o : song.order)
        uses += o == last;
    // Were the pattern also played earlier, the nudges would change the tempo there as well and
    // carry on into what follows.
    if (uses != 1)
        fail("the last pattern of " + song.title + " must be played once, at the end");
    const Pattern original = song.patterns[size_t(last)];
    for (const auto &row : original.cell)   // cppcheck-suppress constVariable  // a const row already
        for (const Cell &c : row)
            if (c.fx == 0xF && c.param >= 0x20)
                fail("the last pattern of " + song.title + " already sets a tempo");
    // Then the song ends at the tempo its last pattern starts with.
    int tempo = 125;
    eachRow(song, [&](int, int t) { tempo = t; });

    // A tempo placed after a break would not be played, so the second nudge goes on the last row
    // that is.
    const int end = lastRow(original);
    // False when the row has no free slot for the tempo.
    auto setTempo = [](Pattern &pat, int row, int t) {
        int c = freeChannel(pat, row);
        if (c >= 0)
            effect(pat.cell[row][c], 0xF, t);
        return c >= 0;
    };
    Pattern best = original;
    int bestScore = -1;
    for (int d1 = -3; d1 <= 3; ++d1)
        for (int d2 = -12; d2 <= 12; ++d2) {
            Pattern p = original;
            // d1 shifts the tempo from row 0, d2 changes it again for the last row alone. In a
            // full pattern at speed 6 the first acts on up to 384 ticks and the second on 6, which
            // makes d1 the coarse step and d2 the fine one. A zero nudge needs no slot.
            int t1 = tempo + d1, t2 = t1 + d2;
            if (d1 && !setTempo(p, 0, t1))
                continue;
            if (d2 && !setTempo(p, end, t2))
                continue;
            song.patterns[size_t(last)] = p;
            // Within 10 ms of the downbeat, the smaller nudge wins.
            int late = restartLateness(song);
            if (late > MIX_RATE / 100)
                continue;
            // One bpm over the pattern costs as much as ten on its last row, so d1 = 1 alone (10)
            // beats d2 = 12 alone (12). On a tie the pair tried first stays.
            int score = 10 * std::abs(d1) + std::abs(d2);
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                best = p;
            }
        }
    if (bestScore < 0)
        fail("no tempo nudge brings the restart of " + song.title + " onto the downbeat");
    // The search leaves its latest trial in the song, so the chosen pattern has to be put back.
    song.patterns[size_t(last)] = best;
}

void songStart(Pattern &p, int tempo, const int pan[CHANNELS], int tempoCh, int speed,
               int speedCh)
{
    // SDL_mixer's restart resets the pans and tempo, so they must be set
    // on the very first row or the downbeat would jump across the stereo.
    for (int c = 0; c < CHANNELS; ++c) {
        if (pan[c] < 0 || pan[c] > 15)
            fail("a pan runs 0 (left) to 15 (right)");
        // Replaces the whole cell, so a note already on row 0 would be lost.
        p.cell[0][c] = Cell{0, 0, 0xE, uint8_t(0x80 | pan[c])};
    }
    // Takes the place of this channel's pan, which is why the pan moves to row 1. The tempo must
    // be 32 to 255: a lower Fxx would be read as a speed, and a higher value does not fit the
    // byte.
    p.cell[0][tempoCh] = Cell{0, 0, 0xF, uint8_t(tempo)};
    p.cell[1][tempoCh] = Cell{0, 0, 0xE, uint8_t(0x80 | pan[tempoCh])};
    // The player starts at speed 6, so that speed needs no slot and speedCh is then ignored.
    // Otherwise it must differ from tempoCh, or the speed would overwrite the tempo just set.
    if (speed != 6) {
        if (speedCh < 0 || speedCh == tempoCh)
            fail("a song opening at another speed needs a channel for it");
        p.cell[0][speedCh] = Cell{0, 0, 0xF, uint8_t(speed)};
        p.cell[1][speedCh] = Cell{0, 0, 0xE, uint8_t(0x80 | pan[speedCh])};
    }
}

void swing(Pattern &p, int longTicks, int shortTicks)
{
    for (int r = 0; r < PATTERN_ROWS; ++r) {
        int speed = r % 2 ? shortTicks : longTicks;
        bool set = false;
        // A row that already sets this speed, as the opening row may after songStart, needs no
        // second slot.
        for (const Cell &c : p.cell[r])
            set = set || (c.fx == 0xF && c.param == speed);
        if (set)
            continue;
        int c = freeChannel(p, r);
        // Failing a free slot, the groove outranks a row of vibrato or of a
        // held arpeggio, and then a release (the note rings on a little).
        for (int k = 0; k < CHANNELS && c < 0; ++k) {
            const Cell &h = p.cell[r][k];
            // This is reached only when the row has no free slot, so effect 0 here means an
            // arpeggio. One that starts a note is passed over, as the note would lose its chord.
            if (h.fx == 0x4 || (h.fx == 0 && !h.note))
                c = k;
        }
        for (int k = 0; k < CHANNELS && c < 0; ++k) {
            const Cell &h = p.cell[r][k];
            if (h.fx == 0xA && !h.note)
                c = k;
        }
        if (c < 0)
            fail("no slot for the swing on row " + std::to_string(r));
        // Only the effect is replaced; a note and instrument in the cell stay.
        p.cell[r][c].fx = 0xF;
        p.cell[r][c].param = uint8_t(speed);
    }
}

void setLevel(const Song &s, Pattern &p, int ch, int level, const std::vector<int> &keep)
{
    // Integer scaling, capped at the format's maximum: volume 48 at level 32 gives 24, at level 96
    // it gives 64 instead of 72.
    auto scaled = [level](int volume) { return uint8_t(std::min(64, volume * level / 64)); };
    for (int r = 0; r < PATTERN_ROWS; ++r) {
        Cell &c = p.cell[r][ch];
        if (c.fx == 0xC) {
            c.param = scaled(c.param);
        } else if (c.ins && std::find(keep.begin(), keep.end(), c.ins) == keep.end()) {
            // An arpeggio, a delayed or a retriggered note keeps its own
            // volume: its slot holds what makes it. They are the backing and
            // the rolls, which may stand a little apart from the voices. So
            // does a note on a row that pans or sets the time.
            bool timed = c.fx == 0xE && (c.param >> 4 == 0x9 || c.param >> 4 == 0xD);
            if (timed || pans(c) || c.fx == 0xF || (c.fx == 0 && c.param))
                continue;
            if (!freeFx(c))
                fail("no slot for the level of a note in " + s.title);
            // A note without Cxx plays at its sample's own volume, so the scaled value has to be
            // written out. A second call on the same channel would then scale this result again.
            c.fx = 0xC;
            c.param = scaled(s.sample(c.ins).volume);
        }
    }
}

void echo(const Song &s, Pattern &p, int from, int to, int rows, Ins echoIns)
{
    // The last `rows` rows of the source have no place in this pattern and are not echoed; nothing
    // wraps round to the top.
    for (int r = 0; r + rows < PATTERN_ROWS; ++r) {
        const Cell &src = p.cell[r][from];
        Cell &dst = p.cell[r + rows][to];
        // Effects already on the echo channel, such as its pan, are allowed and kept; only notes
        // and instruments are refused.
        if (dst.note || dst.ins)
            fail("the echo channel is not free in " + s.title);
        dst.note = src.note;
        if (src.ins)
            dst.ins = uint8_t(echoIns.n);
        // Tempo, speed and breaks act on the whole song and would take effect a second time, while
        // a copied pan would move the echo to the source's side.
        bool global = pans(src) || endsPattern(src) || src.fx == 0xF;
        if (!freeFx(src) && !global && freeFx(dst)) {
            dst.fx = src.fx;
            dst.param = src.param;
            // An explicit volume is scaled to the echo's own level.
            if (src.fx == 0xC && src.ins)
                dst.param = uint8_t(src.param * s.sample(echoIns.n).volume /
                                    s.sample(src.ins).volume);
        }
    }
}

// Returns the row after the last token, so the next call can carry on from there as row0. Suffixes
// are read in a fixed order, length, staccato, delay, as in E-2/4.>2.
int part(Pattern &p, const Voice &v, const char *tokens, int row0)
{
    int row = row0, len = 1;
    const char *s = tokens;
    while (*s) {
        if (*s == ' ' || *s == '|') {
            ++s;
            continue;
        }
        char kind = *s;
        bool slide = kind == '~';
        int n = 0;
        if (kind == '-') {
            ++s;
        } else {
            if (slide)
                ++s;
            char name[8] = {};
            size_t k = 0;
            while (*s && *s != '/' && *s != ' ' && *s != '.' && *s != '>' && k < 7)
                name[k++] = *s++;
            // Checked twice: note() requires the written pitch to be in range, and noteIn requires
            // the same after the shift.
            n = noteIn(note(name) + v.shift);
        }
        if (*s == '/') {
            // atoi reads the digits but does not move the pointer, so the loop below steps over
            // them. A slash without digits gives 0 and is refused.
            len = std::atoi(++s);
            while (std::isdigit(uint8_t(*s)))
                ++s;
            if (len < 1)
                fail(std::string("bad length in ") + tokens);
        }
        bool staccato = *s == '.';
        if (staccato)
            ++s;
        int delay = 0;
        if (*s == '>') {
            delay = std::atoi(++s);
            while (std::isdigit(uint8_t(*s)))
                ++s;
            if (delay < 1 || delay > 15 || slide || kind == '-')
                fail(std::string("bad delay in ") + tokens);
        }
        if (row + len > PATTERN_ROWS)
            fail(std::string("part runs past the pattern: ") + tokens);
        if (kind == '-') {
            Cell &c = cellAt(p, row, v.ch);
            // One row of release is enough by default: at speed 6 the slide acts on five ticks,
            // and 5 * 15 = 75 exceeds the full volume of 64.
            effect(c, 0xA, v.release);
        } else {
            Cell &c = cellAt(p, row, v.ch);
            c.note = uint8_t(n);
            if (slide) {
                // No instrument is set, so with 3xx the sounding sample glides to the new pitch
                // instead of starting again.
                effect(c, 0x3, v.slide);
            } else {
                c.ins = uint8_t(v.ins.n);
                // The delay is written before the volume because both want the same slot: a
                // delayed note keeps its sample's own volume.
                if (delay)
                    effect(c, 0xE, 0xD0 | delay);
                if (v.volume >= 0)
                    effect(c, 0xC, v.volume);
            }
            // Held rows get at most one effect each. Staccato releases half way, rounded up: row 2
            // of a 4-row note, row 3 of a 5-row one. A slide goes on for two more rows, where
            // parameter 0 repeats its speed. Notes of six rows or more get vibrato from their
            // fourth row.
            for (int r = 1; r < len; ++r) {
                Cell &h = cellAt(p, row + r, v.ch);
                if (staccato) {
                    if (r == (len + 1) / 2)
                        effect(h, 0xA, v.release);
                } else if (slide && r < 3) {
                    effect(h, 0x3, 0);
                } else if (v.vibrato && len >= 6 && r >= 3) {
                    effect(h, 0x4, v.vibrato);
                }
            }
        }
        row += len;
    }
    return row;
}

std::vector<Chord> chords(const char *symbols)
{
    struct Kind {
        const char *suffix;
        int third, fifth;
    };
    // An arpeggio has room for two notes above the root, so `fifth` holds the seventh in seventh
    // chords and the octave in "5". All values stay below 16 to fit half a byte.
    static const Kind kinds[] = {{"maj7", 4, 11}, {"m7", 3, 10}, {"sus4", 5, 7},
                                 {"sus2", 2, 7},  {"dim", 3, 6},  {"m", 3, 7},
                                 {"7", 4, 10},    {"5", 7, 12},   {"", 4, 7}};
    std::vector<Chord> out;
    const char *s = symbols;
    while (*s) {
        if (*s == ' ') {
            ++s;
            continue;
        }
        Chord ch{};
        // Brings an accidental that crosses the octave back into 0 to 11: Cb is -1 and becomes 11,
        // B# is 12 and becomes 0.
        ch.root = (semitone(s) + 12) % 12;
        const char *end = s;
        while (*end && *end != ' ')
            ++end;
        // The whole suffix must match, so the order of the table does not matter: F#m7 leaves "m7"
        // after the root and is not taken for "m".
        std::string suffix(s, end);
        bool found = false;
        for (const Kind &k : kinds)
            if (suffix == k.suffix) {
                ch.third = k.third;
                ch.fifth = k.fifth;
                found = true;
                break;
            }
        if (!found)
            fail(std::string("unknown chord in ") + symbols);
        out.push_back(ch);
        s = end;
    }
    if (out.empty() || PATTERN_ROWS % out.size() != 0)
        fail(std::string("chords must divide 64 rows: ") + symbols);
    return out;
}

namespace {

// Walks 64 rows of chords and steps; calls strike(row, chord, step) where a
// note starts and hold/release for the rest.
template <class Strike, class Hold, class Release>
void walk(const char *symbols, const char *rhythm, Strike strike, Hold hold,
          Release release)
{
    std::vector<Chord> cs = chords(symbols);
    std::string st = steps(rhythm);
    int per = PATTERN_ROWS / int(cs.size());
    bool sounding = false;
    for (int r = 0; r < PATTERN_ROWS; ++r) {
        const Chord &ch = cs[size_t(r / per)];
        char k = st[size_t(r) % st.size()];
        bool changed = r % per == 0;
        // Only a sounding note is released, so a run of dashes writes one release and a dash
        // before the first note writes none.
        if (k == '-') {
            if (sounding)
                release(r);
            sounding = false;
        } else if (k == '.') {
            // A note held into a new chord is struck again, since its root may have changed. With
            // eight chords and one x per 16 rows, rows 8, 24, 40 and 56 are struck this way.
            if (sounding && changed)
                strike(r, ch, 'x');
            else if (sounding)
                hold(r, ch);
        } else {
            strike(r, ch, k);
            sounding = true;
        }
    }
}

} // namespace

void bass(Pattern &p, const Voice &v, const char *symbols, const char *rhythm,
          const char *lo)
{
    int low = note(lo);
    walk(
        symbols, rhythm,
        [&](int r, const Chord &ch, char k) {
            int n = rootIn(ch.root, low);
            switch (k) {
            case 'x': break;
            case 'o': n += 12; break;
            // Not simply ch.fifth, which holds the seventh or the octave in some chords; only the
            // diminished chord has 6 there.
            case 'f': n += ch.fifth == 6 ? 6 : 7; break;
            case 't': n += ch.third; break;
            case 's': n += 10; break;
            // The only step that goes below the root, so lo must leave room: with lo at E-1 (5),
            // an E chord would give note 0 and noteIn would abort.
            case 'l': n -= 5; break;
            default: fail(std::string("bad bass step in ") + rhythm);
            }
            Cell &c = cellAt(p, r, v.ch);
            c.note = uint8_t(noteIn(n));
            c.ins = uint8_t(v.ins.n);
            if (v.volume >= 0) {
                effect(c, 0xC, v.volume);
            }
        },
        [&](int, const Chord &) {},
        [&](int r) {
            Cell &c = cellAt(p, r, v.ch);
            effect(c, 0xA, v.release);
        });
}

void arps(Pattern &p, const Voice &v, const char *symbols, const char *rhythm,
          const char *lo)
{
    int low = note(lo);
    // The higher tone must go in the low half: m7 (3 and 10) becomes 0x3A. v.volume is not used by
    // arps, since the chord takes the note's only effect slot.
    auto arp = [](const Chord &ch) { return uint8_t((ch.third << 4) | (ch.fifth & 15)); };
    walk(
        symbols, rhythm,
        [&](int r, const Chord &ch, char k) {
            if (k != 'x')
                fail(std::string("bad arp step in ") + rhythm);
            Cell &c = cellAt(p, r, v.ch);
            c.note = uint8_t(noteIn(rootIn(ch.root, low)));
            c.ins = uint8_t(v.ins.n);
            effect(c, 0, arp(ch));
        },
        [&](int r, const Chord &ch) {
            Cell &c = cellAt(p, r, v.ch);
            // An arpeggio lasts only for the row it stands on, so held rows have to repeat it or
            // the chord would collapse to its root.
            effect(c, 0, arp(ch));
        },
        [&](int r) {
            Cell &c = cellAt(p, r, v.ch);
            effect(c, 0xA, v.release);
        });
}

// Does not use walk(), so a held note rings on across a chord change instead of being struck
// again. `shape` must not be empty, and its degrees must not be negative.
void broken(Pattern &p, const Voice &v, const char *symbols, const char *rhythm,
            const char *lo, const std::vector<int> &shape)
{
    std::vector<Chord> cs = chords(symbols);
    std::string st = steps(rhythm);
    int per = PATTERN_ROWS / int(cs.size()), low = note(lo);
    size_t next = 0;
    for (int r = 0; r < PATTERN_ROWS; ++r) {
        const Chord &ch = cs[size_t(r / per)];
        if (r % per == 0)
            next = 0;
        char k = st[size_t(r) % st.size()];
        Cell &c = cellAt(p, r, v.ch);
        if (k == '-') {
            effect(c, 0xA, v.release);
        } else if (k == 'x') {
            int deg = shape[next++ % shape.size()];
            const int tones[3] = {0, ch.third, ch.fifth};
            // Every three degrees climb an octave. For Am with lo at C-1 the root is note 10, and
            // degree 4 is the third an octave up: 10 + 3 + 12 = 25, or C-3.
            c.note = uint8_t(noteIn(rootIn(ch.root, low) + tones[deg % 3] + 12 * (deg / 3)));
            c.ins = uint8_t(v.ins.n);
            if (v.volume >= 0)
                effect(c, 0xC, v.volume);
        } else if (k != '.') {
            fail(std::string("bad broken-chord step in ") + rhythm);
        }
    }
}

void drums(Pattern &p, int ch, const std::vector<Hit> &kit, const char *pattern)
{
    std::string st = steps(pattern);
    for (int r = 0; r < PATTERN_ROWS; ++r) {
        char k = st[size_t(r) % st.size()];
        if (k == '.')
            continue;
        const Hit *hit = nullptr;
        // The search runs to the end of the kit, so of two hits with the same key the later one
        // plays.
        for (const Hit &h : kit)
            if (h.key == k)
                hit = &h;
        if (!hit)
            fail(std::string("no drum for '") + k + "' in " + pattern);
        Cell &c = cellAt(p, r, ch);
        c.note = uint8_t(noteIn(hit->note));
        c.ins = uint8_t(hit->ins.n);
        // The roll still needs an entry for 'r' in the kit, but that entry's volume is not used
        // because the retrigger takes the slot. Parameter 3 restarts the sample every three ticks,
        // which is twice a row at speed 6.
        if (k == 'r') {
            effect(c, 0xE, 0x93); // retrigger twice a row
        } else if (hit->volume > 0) {
            effect(c, 0xC, hit->volume);
        }
    }
}

} // namespace snd
