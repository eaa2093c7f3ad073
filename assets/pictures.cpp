// Writes every picture of the game into OUTDIR/gfx. Scenes and shaded
// sprites go out as 24-bit files (the sprites dithered to the display's
// 5-6-5, the scenes in their own palettes); the
// labels, the henchman and the player marker as 8-bit paletted files, so both
// paths through the game's conversion to the display format are used.
#include "assets.h"
#include "pic_font.h"
#include "pic_scenes.h"
#include "pic_sprites.h"

#include <cstdio>
#include <string>

using namespace pic;

bool writePictures(const char *outDir)
{
    struct Out {
        PictureFile file;
        Canvas (*draw)();
        bool paletted;
        bool dither;   // pixel art keeps its exact colours
    };
    const Out outs[] = {
        {PICTURE_MAINSCROLL, drawMainScroll, false, true},
        {PICTURE_FONT, drawFont, false, false},
        {PICTURE_FIGURE, drawFigure, false, false},
        {PICTURE_PLAYER, drawPlayer, true, false},
        {PICTURE_LOGO, drawLogo, false, false},
        {PICTURE_TEXT, drawLabels, true, false},
        {PICTURE_BOSS, drawBoss, false, false},
        {PICTURE_HENCHMAN, drawHenchman, true, false},
    };
    Canvas (*const scenes[NUM_LEVELS])() = {drawSunsetSea, drawNebula, drawNightCity};

    bool ok = true;
    auto write = [&](const std::string &file, const Canvas &c, PictureKey key, bool paletted, bool dither) {
        const std::string path = std::string(outDir) + "/" + file;
        if (!(paletted ? save8(c, path, key, dither) : save24(c, path, key, dither))) {
            std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
            ok = false;
        }
    };
    for (const Out &o : outs)
        write(o.file.path, o.draw(), o.file.key, o.paletted, o.dither);
    for (int level = 1; level <= NUM_LEVELS; level++) {
        char file[32];
        std::snprintf(file, sizeof file, PICTURE_LEVEL_PATTERN, level);
        write(file, scenes[level - 1](), KEY_NONE, false, false);   // already in their own few colours
    }
    return ok;
}
