#include "snd_mod.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace snd {

namespace {

// ProTracker's periods for finetune 0, C-1 to B-3.
const uint16_t kPeriods[36] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

void put16be(std::vector<uint8_t> &out, int v)
{
    out.push_back(uint8_t((v >> 8) & 0xFF));
    out.push_back(uint8_t(v & 0xFF));
}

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

bool freeFx(const Cell &c) { return c.fx == 0 && c.param == 0; }

// Speed, tempo and panning claim their slots first; a note keeps the rest.
void effect(Cell &c, int fx, int param)
{
    if (freeFx(c)) {
        c.fx = uint8_t(fx);
        c.param = uint8_t(param);
    }
}

Cell &cellAt(Pattern &p, int row, int ch)
{
    if (row < 0 || row >= kRows)
        fail("row out of the pattern: " + std::to_string(row));
    return p.at(row, ch);
}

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
    if (out.empty() || kRows % out.size() != 0)
        fail("steps must divide 64 rows: " + out);
    return out;
}

int rootIn(int pc, int lo) { return lo + (pc - (lo - 1) % 12 + 12) % 12; }

} // namespace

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
    return noteIn((*s - '1') * 12 + pc + 1);
}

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
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kChannels; ++c) {
                const Cell &cell = p.cell[r][c];
                if (cell.ins > song.samples.size() || cell.fx > 15)
                    fail("bad cell in " + song.title);
                int period = cell.note ? kPeriods[noteIn(cell.note) - 1] : 0;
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

double playSeconds(const Song &song)
{
    int speed = 6, tempo = 125;
    double t = 0;
    for (int o : song.order) {
        const Pattern &p = song.patterns[size_t(o)];
        for (int r = 0; r < kRows; ++r) {
            bool brk = false;
            for (int c = 0; c < kChannels; ++c) {
                const Cell &cell = p.cell[r][c];
                if (cell.fx == 0xF && cell.param)
                    (cell.param < 0x20 ? speed : tempo) = cell.param;
                if (cell.fx == 0xB || cell.fx == 0xD)
                    brk = true;
            }
            t += speed * 2.5 / tempo;
            if (brk)
                break;
        }
    }
    return t;
}

void songStart(Pattern &p, int tempo, const int pan[kChannels], int tempoCh)
{
    // SDL_mixer's restart resets the pans and tempo, so they must be set
    // on the very first row or the downbeat would jump across the stereo.
    for (int c = 0; c < kChannels; ++c)
        p.cell[0][c] = Cell{0, 0, 0x8, uint8_t(pan[c])};
    if (tempo != 125) {
        p.cell[0][tempoCh] = Cell{0, 0, 0xF, uint8_t(tempo)};
        p.cell[1][tempoCh] = Cell{0, 0, 0x8, uint8_t(pan[tempoCh])};
    }
}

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
            while (*s && *s != '/' && *s != ' ' && *s != '.' && k < 7)
                name[k++] = *s++;
            n = note(name);
        }
        if (*s == '/') {
            len = std::atoi(++s);
            while (std::isdigit(uint8_t(*s)))
                ++s;
            if (len < 1)
                fail(std::string("bad length in ") + tokens);
        }
        bool staccato = *s == '.';
        if (staccato)
            ++s;
        if (row + len > kRows)
            fail(std::string("part runs past the pattern: ") + tokens);
        if (kind == '-') {
            Cell &c = cellAt(p, row, v.ch);
            effect(c, 0xA, v.release);
        } else {
            Cell &c = cellAt(p, row, v.ch);
            c.note = uint8_t(n);
            if (slide) {
                effect(c, 0x3, v.slide);
            } else {
                c.ins = uint8_t(v.ins);
                if (v.volume >= 0)
                    effect(c, 0xC, v.volume);
            }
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
        ch.root = (semitone(s) + 12) % 12;
        const char *end = s;
        while (*end && *end != ' ')
            ++end;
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
    if (out.empty() || kRows % out.size() != 0)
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
    int per = kRows / int(cs.size());
    bool sounding = false;
    for (int r = 0; r < kRows; ++r) {
        const Chord &ch = cs[size_t(r / per)];
        char k = st[size_t(r) % st.size()];
        bool changed = r % per == 0;
        if (k == '-') {
            if (sounding)
                release(r);
            sounding = false;
        } else if (k == '.') {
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
            case 'f': n += ch.fifth == 6 ? 6 : 7; break;
            case 't': n += ch.third; break;
            case 's': n += 10; break;
            case 'l': n -= 5; break;
            default: fail(std::string("bad bass step in ") + rhythm);
            }
            Cell &c = cellAt(p, r, v.ch);
            c.note = uint8_t(noteIn(n));
            c.ins = uint8_t(v.ins);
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
    auto arp = [](const Chord &ch) { return uint8_t((ch.third << 4) | (ch.fifth & 15)); };
    walk(
        symbols, rhythm,
        [&](int r, const Chord &ch, char k) {
            if (k != 'x')
                fail(std::string("bad arp step in ") + rhythm);
            Cell &c = cellAt(p, r, v.ch);
            c.note = uint8_t(noteIn(rootIn(ch.root, low)));
            c.ins = uint8_t(v.ins);
            effect(c, 0, arp(ch));
        },
        [&](int r, const Chord &ch) {
            Cell &c = cellAt(p, r, v.ch);
            effect(c, 0, arp(ch));
        },
        [&](int r) {
            Cell &c = cellAt(p, r, v.ch);
            effect(c, 0xA, v.release);
        });
}

void broken(Pattern &p, const Voice &v, const char *symbols, const char *rhythm,
            const char *lo, const std::vector<int> &shape)
{
    std::vector<Chord> cs = chords(symbols);
    std::string st = steps(rhythm);
    int per = kRows / int(cs.size()), low = note(lo);
    size_t next = 0;
    for (int r = 0; r < kRows; ++r) {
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
            c.note = uint8_t(noteIn(rootIn(ch.root, low) + tones[deg % 3] + 12 * (deg / 3)));
            c.ins = uint8_t(v.ins);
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
    for (int r = 0; r < kRows; ++r) {
        char k = st[size_t(r) % st.size()];
        if (k == '.')
            continue;
        const Hit *hit = nullptr;
        for (const Hit &h : kit)
            if (h.key == k)
                hit = &h;
        if (!hit)
            fail(std::string("no drum for '") + k + "' in " + pattern);
        Cell &c = cellAt(p, r, ch);
        c.note = uint8_t(noteIn(hit->note));
        c.ins = uint8_t(hit->ins);
        if (k == 'r') {
            effect(c, 0xE, 0x93); // retrigger twice a row
        } else if (hit->volume > 0) {
            effect(c, 0xC, hit->volume);
        }
    }
}

} // namespace snd
