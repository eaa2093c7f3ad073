// The desktop icon: a black cover with a red track rectangle whose inside
// shows a gold and rose sunset over a wine-dark sea, a red line drawn off its
// corner and the player's glint at the line's end. One list of shapes per size
// feeds both the PNG pixels and the SVG, so the two cannot drift apart.
#include "icon.h"

#include "assets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The sizes, in pixels, of the PNG icons; the design is laid out on 32.
constexpr int ICON_SIZES[] = {32, 48, 64, 128};
constexpr int ICON_DESIGN = 32;

struct Rgb {
    unsigned char r, g, b;
};

constexpr Rgb COVER{0x00, 0x00, 0x00};
constexpr Rgb TRACK{0xF8, 0x00, 0x00};  // the red the game draws its lines in
// The first level's gold and rose evening over a wine-dark sea.
constexpr Rgb SKY_LOW{0xF8, 0xD0, 0x90};
constexpr Rgb SKY_HIGH{0xE0, 0x98, 0xA0};
constexpr Rgb SUN{0xF8, 0xF8, 0xE0};
constexpr Rgb SEA{0x70, 0x38, 0x58};
constexpr Rgb GLINT{0xF8, 0xE0, 0xA8};
// The player's glint, as its sprite: ice blue round a white cross, paler
// by the centre, shaded to the lower right.
constexpr Rgb PLAYER{0x50, 0xE0, 0xF0};
constexpr Rgb PLAYER_PALE{0xB0, 0xF8, 0xF8};
constexpr Rgb PLAYER_WHITE{0xF8, 0xF8, 0xF8};
constexpr Rgb PLAYER_SHADE{0x18, 0x94, 0xC8};

// The design in units of the 32-pixel icon; boxes are half-open.
struct Box {
    int x0, y0, x1, y1;
};
constexpr Box TRACK_BOX{12, 8, 30, 28};  // outer edge of the track, one unit thick
constexpr int SKY_BAND = 14;            // high sky above, low sky below
constexpr int HORIZON = 20;
constexpr double SUN_X = 21, SUN_Y = 18, SUN_RADIUS2 = 12;
constexpr int LINE_X = 4;    // the drawn line runs from here to the track

// The sun's path on the sea: broken strokes, one every other row below the
// horizon, widening towards the viewer. Each is a start and an end column.
struct Stroke {
    int x0, x1;
};
constexpr Stroke GLITTER[][2] = {
    {{19, 23}, {0, 0}}, {{17, 20}, {21, 25}}, {{15, 19}, {20, 27}},
};

// The glint, 7 strokes square round its centre: '+' the arms' white core,
// 'o' the pale cells by the centre, 'C' ice blue, 'd' the shaded side.
constexpr const char *GLINT_ART[7] = {
    "...C...",
    "...C...",
    "..oWo..",
    "CCWWWdd",
    "..oWd..",
    "...d...",
    "...d...",
};

struct Shape {
    Rgb colour;
    Box box;             // a filled box, or the disc's bounds
    bool disc;           // a disc of centre (cx, cy), squared radius r2
    double cx, cy, r2;
};

// Edges snap to whole pixels; strokes (track, line, cells) are t pixels, so
// that they stay even at 48 pixels, where a unit is 1.5 pixels.
int snap(int units, int size)
{
    return (units * size + ICON_DESIGN / 2) / ICON_DESIGN;
}

// The shapes of the icon at `size` pixels, in painting order.
std::vector<Shape> shapes(int size)
{
    const int t = std::max(1, snap(1, size));
    const double k = double(size) / ICON_DESIGN;
    const Box outer{snap(TRACK_BOX.x0, size), snap(TRACK_BOX.y0, size), snap(TRACK_BOX.x1, size),
        snap(TRACK_BOX.y1, size)};
    const Box in{outer.x0 + t, outer.y0 + t, outer.x1 - t, outer.y1 - t};
    const int band = snap(SKY_BAND, size), horizon = snap(HORIZON, size);
    std::vector<Shape> s;
    auto box = [&s](Rgb c, int x0, int y0, int x1, int y1) { s.push_back({c, {x0, y0, x1, y1}, false, 0, 0, 0}); };

    box(COVER, 0, 0, size, size);
    box(SKY_HIGH, in.x0, in.y0, in.x1, band);
    box(SKY_LOW, in.x0, band, in.x1, horizon);
    // Painted before the sea, which hides the half below the horizon.
    s.push_back({SUN, in, true, SUN_X * k, SUN_Y * k, k * k * SUN_RADIUS2});
    box(SEA, in.x0, horizon, in.x1, in.y1);
    for (int row = 0; row < int(sizeof GLITTER / sizeof GLITTER[0]); ++row)
        for (const Stroke &st : GLITTER[row]) {
            const int y0 = horizon + (2 * row + 1) * t;
            if (st.x1 > st.x0 && y0 + t <= in.y1)
                box(GLINT, snap(st.x0, size), y0, snap(st.x1, size), y0 + t);
        }
    box(TRACK, outer.x0, outer.y0, outer.x1, in.y0);
    box(TRACK, outer.x0, in.y1, outer.x1, outer.y1);
    box(TRACK, outer.x0, in.y0, in.x0, in.y1);
    box(TRACK, in.x1, in.y0, outer.x1, in.y1);
    // The line continues the track's top edge to the left; the glint sits
    // on its end, centred on the line's last stroke.
    const int lx = snap(LINE_X, size);
    box(TRACK, lx, outer.y0, outer.x0, outer.y0 + t);
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col) {
            const char cell = GLINT_ART[row][col];
            if (cell == '.')
                continue;
            const Rgb c = cell == 'W' ? PLAYER_WHITE : cell == 'o' ? PLAYER_PALE : cell == 'd' ? PLAYER_SHADE : PLAYER;
            const int x0 = lx + (col - 3) * t, y0 = outer.y0 + (row - 3) * t;
            box(c, x0, y0, x0 + t, y0 + t);
        }
    return s;
}

bool insideDisc(const Shape &d, int x, int y)
{
    const double dx = x + 0.5 - d.cx, dy = y + 0.5 - d.cy;
    return dx * dx + dy * dy <= d.r2;
}

// --- PNG ---

uint32_t crc32(const unsigned char *p, size_t n)
{
    uint32_t crc = ~0u;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put32(std::vector<unsigned char> &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((v >> shift) & 0xFF);
}

void chunk(std::vector<unsigned char> &out, const char *type, const std::vector<unsigned char> &data)
{
    put32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(&out[start], out.size() - start));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<unsigned char> zlibStored(const std::vector<unsigned char> &raw)
{
    std::vector<unsigned char> z{0x78, 0x01};
    const size_t MAX_BLOCK = 65535;
    size_t pos = 0;
    do {
        const size_t n = std::min(MAX_BLOCK, raw.size() - pos);
        z.push_back(pos + n == raw.size() ? 1 : 0);
        z.push_back(n & 0xFF);
        z.push_back(n >> 8);
        z.push_back(~n & 0xFF);
        z.push_back((~n >> 8) & 0xFF);
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    return z;
}

// --- SVG ---

std::string hex(Rgb c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

bool makeDirs(const std::string &path)
{
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        struct stat st;
        if (stat(dir.c_str(), &st) != 0 && mkdir(dir.c_str(), 0755) != 0)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

// The icon at size x size pixels, RGB, rows top to bottom.
std::vector<unsigned char> drawIcon(int size)
{
    std::vector<unsigned char> rgb(size_t(size) * size * 3);
    for (const Shape &s : shapes(size))
        for (int y = s.box.y0; y < s.box.y1; ++y)
            for (int x = s.box.x0; x < s.box.x1; ++x) {
                if (s.disc && !insideDisc(s, x, y))
                    continue;
                unsigned char *p = &rgb[(size_t(y) * size + x) * 3];
                p[0] = s.colour.r;
                p[1] = s.colour.g;
                p[2] = s.colour.b;
            }
    return rgb;
}

// A PNG file of an RGB picture (8 bits a channel), its pixel data stored
// uncompressed in the deflate stream: no zlib needed.
std::vector<unsigned char> encodePng(int width, int height, const std::vector<unsigned char> &rgb)
{
    std::vector<unsigned char> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    put32(header, width);
    put32(header, height);
    // 8 bits a channel, RGB, deflate, no filter method beyond the standard, no interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk(png, "IHDR", header);
    std::vector<unsigned char> raw;
    const size_t row = size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        raw.insert(raw.end(), rgb.begin() + y * row, rgb.begin() + (y + 1) * row);
    }
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", {});
    return png;
}

// The same design as an SVG document.
std::string iconSvg()
{
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n";
    char buf[160];
    for (const Shape &s : shapes(ICON_DESIGN)) {
        if (s.disc)
            std::snprintf(buf, sizeof buf, "  <circle cx=\"%g\" cy=\"%g\" r=\"%.4f\" fill=\"%s\"/>\n", s.cx, s.cy,
                std::sqrt(s.r2), hex(s.colour).c_str());
        else
            std::snprintf(buf, sizeof buf, "  <rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n",
                s.box.x0, s.box.y0, s.box.x1 - s.box.x0, s.box.y1 - s.box.y0, hex(s.colour).c_str());
        svg += buf;
    }
    return svg + "</svg>\n";
}

}  // namespace

bool writeIcon(const char *outDir)
{
    const std::string theme = std::string(outDir) + "/icons/hicolor/";
    bool ok = true;
    for (int size : ICON_SIZES) {
        const std::string dir = theme + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        ok = makeDirs(dir) && writeFile(dir + "/unveil.png", encodePng(size, size, drawIcon(size))) && ok;
    }
    const std::string svg = iconSvg();
    ok = makeDirs(theme + "scalable/apps") &&
         writeFile(theme + "scalable/apps/unveil.svg", std::vector<unsigned char>(svg.begin(), svg.end())) && ok;
    return ok;
}
