// The desktop icon: a small XPM picture written by our own code.
#pragma once

constexpr int ICON_SIZE = 32;

// Writes outDir/unveil.xpm (ICON_SIZE x ICON_SIZE); true on success.
bool writeIcon(const char *outDir);
