// The desktop icon: a black cover with a red track rectangle that shows a
// sunset through it, drawn by our own code at each size an icon theme wants
// (PNG) and once as a scalable SVG.
#pragma once

// Writes outDir/icons/hicolor/NxN/apps/unveil.png for each size and
// outDir/icons/hicolor/scalable/apps/unveil.svg; true on success.
bool writeIcon(const char *outDir);
