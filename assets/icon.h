// The desktop icon: a black cover with a red track rectangle that shows a
// sunset through it, drawn by our own code at each size an icon theme wants
// (PNG) and once as a scalable SVG.
#pragma once

#include <string>
#include <vector>

// The sizes, in pixels, of the PNG icons; the design is laid out on 32.
constexpr int ICON_SIZES[] = {32, 48, 64, 128};
constexpr int ICON_DESIGN = 32;

// The icon at size x size pixels, RGB, rows top to bottom.
std::vector<unsigned char> drawIcon(int size);

// A PNG file of an RGB picture (8 bits a channel), its pixel data stored
// uncompressed in the deflate stream: no zlib needed.
std::vector<unsigned char> encodePng(int width, int height, const std::vector<unsigned char> &rgb);

// The same design as an SVG document.
std::string iconSvg();

// Writes outDir/icons/hicolor/NxN/apps/unveil.png for each size and
// outDir/icons/hicolor/scalable/apps/unveil.svg; true on success.
bool writeIcon(const char *outDir);
