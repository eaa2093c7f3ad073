// game_facts: prints the game's own tables for the shell tests, which would
// otherwise copy them. `game_facts font-order` prints fontMap, `game_facts
// title-tune` the title tune's file.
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
    std::fprintf(stderr, "usage: game_facts font-order | title-tune\n");
    return 2;
}
