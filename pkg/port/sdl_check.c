/* Opens the screen as the game does and says how it went: the video driver
 * and the screen's size, or SDL's own words for why it could not. The game
 * prints those words nowhere (a failed start is only its status 255), so the
 * launch script runs this after such a start, for its log. */
#include <SDL.h>
#include <stdio.h>

int main(int argc, char *argv[])
{
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        printf("SDL could not start its video: %s\n", SDL_GetError());
        return 1;
    }
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    int width = info ? info->current_w : 0, height = info ? info->current_h : 0;
    if (!SDL_SetVideoMode(320, 240, 16, 0)) {
        printf("SDL could not open a 320x240 screen: %s\n", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    char driver[32];
    printf("SDL opens the screen: video driver %s, %dx%d\n",
           SDL_VideoDriverName(driver, sizeof driver) ? driver : "(unknown)", width, height);
    SDL_Quit();
    return 0;
}
