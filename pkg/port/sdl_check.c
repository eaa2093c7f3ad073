/* Opens the screen as the game does and says how it went: the video driver
 * and the screen's size, or SDL's own words for why it could not. The game
 * prints those words nowhere (a failed start is only its status 255), so the
 * launch script runs this after such a start, for its log. */
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char *argv[])
{
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        printf("SDL could not start its video: %s\n", SDL_GetError());
        return 1;
    }
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    /* The game turns these down unless SDL_VIDEODRIVER names them: they show
     * the player nothing. */
    const char *chosen = getenv("SDL_VIDEODRIVER");
    const char *const unplayable[] = {"caca", "aalib", "offscreen", "dummy"};
    for (size_t i = 0; i < sizeof unplayable / sizeof unplayable[0]; i++)
        if ((!chosen || !*chosen) && strcmp(driver, unplayable[i]) == 0) {
            printf("SDL found no screen, only its %s video driver, which shows nothing\n", driver);
            SDL_Quit();
            return 3;
        }
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    int width = info ? info->current_w : 0, height = info ? info->current_h : 0;
    if (!SDL_SetVideoMode(320, 240, 16, 0)) {
        printf("SDL could not open a 320x240 screen: %s\n", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    printf("SDL opens the screen: video driver %s, %dx%d\n", driver, width, height);
    SDL_Quit();
    return 0;
}
