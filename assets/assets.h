// Our generator of the game's data: every picture under gfx/ and every sound
// under sound/ is computed here, deterministically, at build time.
#pragma once

// Each returns true when all of its files were written into outDir/gfx or
// outDir/sound (the directories exist when they are called).
bool writePictures(const char *outDir);
bool writeSounds(const char *outDir);
