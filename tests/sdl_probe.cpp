// sdl_probe: says which SDL 1.2 this process runs on, on its first line
// ("sdl12-compat 1.2.60" or "classic SDL 1.2.15"), then the settings a
// launcher passes to the game, one NAME=VALUE a line. The test runner labels
// its passes with the first line; the launcher's tests start it in place of
// the game.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

static const char *setting(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

int main(int, char **)
{
    const SDL_version *v = SDL_Linked_Version();
    // sdl12-compat reports 1.2.50 and up; the classic library ended at 1.2.15.
    const bool compat = v->major == 1 && v->minor == 2 && v->patch >= 50;
    std::printf("%s %d.%d.%d\n", compat ? "sdl12-compat" : "classic SDL", v->major, v->minor, v->patch);
    const char *names[] = {"SDL12COMPAT_WINDOW_SCALING", "SDL12COMPAT_SCALE_METHOD", "SDL_VIDEO_X11_WMCLASS",
                           "SDL_AUDIODRIVER", "LD_LIBRARY_PATH"};
    for (const char *name : names)
        std::printf("%s=%s\n", name, setting(name));
    return 0;
}
