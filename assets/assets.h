// Our generator of the game's data: every picture under gfx/ and every sound
// under sound/ is computed here, deterministically, at build time.
#pragma once

#include <string>
#include <vector>

// Each returns true when all of its files were written into outDir/gfx or
// outDir/sound (the directories exist when they are called).
bool writePictures(const char *outDir);
bool writeSounds(const char *outDir);

// Writes the bytes to a new file at path; false on any failure.
bool writeFile(const std::string &path, const std::vector<unsigned char> &bytes);
