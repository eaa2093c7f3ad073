/* Preloaded into the game by the port's tests: notes each start of the game
 * (its process id and name, a line in UNVEIL_TAP_STARTS), counts the frames it shows
 * and saves frame UNVEIL_TAP_FRAME as a BMP at UNVEIL_TAP_BMP, through the
 * port's SDL 1.2. The file appears whole (written aside, then renamed), so
 * the test may start reading it at once. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

typedef struct SDL_Surface SDL_Surface;
typedef struct SDL_RWops SDL_RWops;
typedef int flip_fn(SDL_Surface *);
typedef SDL_RWops *from_file_fn(const char *, const char *);
typedef int save_fn(SDL_Surface *, SDL_RWops *, int);

__attribute__((constructor)) static void note_start(void)
{
    const char *starts = getenv("UNVEIL_TAP_STARTS");
    FILE *f = starts ? fopen(starts, "a") : NULL;
    if (f) {
        fprintf(f, "%d %s\n", (int)getpid(), program_invocation_short_name);
        fclose(f);
    }
}

int SDL_Flip(SDL_Surface *screen)
{
    static long frames;
    flip_fn *flip = (flip_fn *)dlsym(RTLD_NEXT, "SDL_Flip");
    int result = flip(screen);
    const char *at = getenv("UNVEIL_TAP_FRAME");
    const char *bmp = getenv("UNVEIL_TAP_BMP");
    if (at && bmp && ++frames == atol(at)) {
        from_file_fn *from_file = (from_file_fn *)dlsym(RTLD_DEFAULT, "SDL_RWFromFile");
        save_fn *save = (save_fn *)dlsym(RTLD_DEFAULT, "SDL_SaveBMP_RW");
        char part[4096];
        snprintf(part, sizeof part, "%s.part", bmp);
        if (save(screen, from_file(part, "wb"), 1) == 0)
            rename(part, bmp);
    }
    return result;
}
