// The desktop icon, 32 x 32: a black cover with a red track rectangle whose
// inside shows a sunset over the sea, a red line drawn off its corner and the
// player's marker at the line's end. XPM is text, so it is written directly.
#include "icon.h"

#include <cstdio>
#include <string>

namespace {

struct Colour {
    char key;
    const char *rgb;
};

// One character per colour; ' ' is the cover.
const Colour kColours[] = {
    {' ', "#000000"},   // cover
    {'r', "#F80000"},   // track, as the game shows it
    {'s', "#F8A048"},   // sky, low
    {'o', "#C05078"},   // sky, high
    {'y', "#F8F080"},   // sun
    {'w', "#2050A0"},   // sea
    {'l', "#80C0F0"},   // glint on the sea
    {'p', "#F8F8F8"},   // player marker
};

char pixelAt(int x, int y)
{
    // The start rectangle: border rows 7 and 27, columns 8 and 29, are track.
    const int x0 = 8, y0 = 7, x1 = 29, y1 = 27;
    // The drawn line runs left from the top-left corner; the marker ends it.
    if (y == y0 && x >= 2 && x < x0) {
        if (x <= 4)
            return 'p';
        return 'r';
    }
    if ((y == y0 - 1 || y == y0 + 1) && x >= 2 && x <= 4)
        return 'p';
    if (x < x0 || x > x1 || y < y0 || y > y1)
        return ' ';
    if (x == x0 || x == x1 || y == y0 || y == y1)
        return 'r';
    // Inside: the uncovered picture.
    const int horizon = 18;
    if (y < horizon) {
        const int dx = x - 19, dy = y - 15;
        if (dx * dx + dy * dy <= 12)
            return 'y';
        return y < 12 ? 'o' : 's';
    }
    // The sun's reflection: a broken column of glints below it.
    if (x >= 18 && x <= 20 && (y + x) % 2 == 0)
        return 'l';
    return 'w';
}

}  // namespace

bool writeIcon(const char *outDir)
{
    const std::string path = std::string(outDir) + "/unveil.xpm";
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    const int ncolours = int(sizeof kColours / sizeof kColours[0]);
    std::fprintf(f, "/* XPM */\nstatic const char *unveil[] = {\n");
    std::fprintf(f, "\"%d %d %d 1\",\n", ICON_SIZE, ICON_SIZE, ncolours);
    for (const Colour &c : kColours)
        std::fprintf(f, "\"%c c %s\",\n", c.key, c.rgb);
    for (int y = 0; y < ICON_SIZE; ++y) {
        std::string row;
        for (int x = 0; x < ICON_SIZE; ++x)
            row += pixelAt(x, y);
        std::fprintf(f, "\"%s\"%s\n", row.c_str(), y + 1 < ICON_SIZE ? "," : "");
    }
    std::fprintf(f, "};\n");
    return std::fclose(f) == 0;
}
