// game_facts: prints the game's own tables for the shell tests, which would
// otherwise copy them. `game_facts font-order` prints fontMap.
#include "datafiles.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "font-order") == 0) {
        std::printf("%s\n", fontMap);
        return 0;
    }
    std::fprintf(stderr, "usage: game_facts font-order\n");
    return 2;
}
