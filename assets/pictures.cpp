// Writes every picture of the game into OUTDIR/gfx. Scenes and shaded
// sprites go out as 24-bit files, dithered to the display's 5-6-5; the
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
    const std::string gfx = std::string(outDir) + "/gfx/";
    struct Out {
        const char *name;
        Canvas (*draw)();
        Key key;
        bool paletted;
        bool dither;   // pixel art keeps its exact colours
    };
    const Out outs[] = {
        {"mainscroll.bmp", drawMainScroll, NO_KEY, false, true},
        {"ruzovadiv_16x16.bmp", drawFont, KEY_RED, false, false},
        {"figure.bmp", drawFigure, KEY_WHITE, false, true},
        {"player.bmp", drawPlayer, KEY_BLACK, true, false},
        {"logo.bmp", drawLogo, KEY_BLACK, false, true},
        {"text.bmp", drawLabels, KEY_WHITE, true, false},
        {"boss.bmp", drawBoss, KEY_BLACK, false, true},
        {"henchman.bmp", drawHenchman, KEY_BLACK, true, false},
        {"background1.bmp", drawSunsetSea, NO_KEY, false, true},
        {"background2.bmp", drawNebula, NO_KEY, false, true},
        {"background3.bmp", drawNightCity, NO_KEY, false, true},
    };
    bool ok = true;
    for (const Out &o : outs) {
        const std::string path = gfx + o.name;
        Canvas c = o.draw();
        bool saved = o.paletted ? save8(c, path, o.key, o.dither) : save24(c, path, o.key, o.dither);
        if (!saved) {
            std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}
