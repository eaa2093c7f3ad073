// game_facts: prints the game's own tables for the shell tests, which would
// otherwise copy them. `game_facts font-order` prints fontMap; `game_facts
// title-tune` the title tune's file; `game_facts title-layout` where the
// title screen's pictures go, as shell assignments.
#include "datafiles.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "font-order") == 0) {
        std::printf("%s\n", fontMap);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "title-tune") == 0) {
        std::printf("%s\n", musicFiles[MUSIC_TITLE]);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "title-layout") == 0) {
        std::printf("BAND_Y=%d BAND_H=%d LABEL_X=%d LABEL_Y=%d LABEL_STEP=%d LABEL_W=%d LABEL_H=%d LABEL_PITCH=%d "
                    "NUM_LABELS=%d SCROLLER_Y=%d GLYPH_SIZE=%d\n",
                    TITLE_BAND_Y, TITLE_BAND_H, TITLE_LABEL_X, TITLE_LABEL_Y, TITLE_LABEL_STEP, LABEL_W, LABEL_H,
                    LABEL_PITCH, NUM_LABELS, TITLE_SCROLLER_Y, GLYPH_SIZE);
        return 0;
    }
    std::fprintf(stderr, "usage: game_facts font-order | title-tune | title-layout\n");
    return 2;
}
