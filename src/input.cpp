// input: SDL events become held-key flags, once per menu and play frame.
#include "input.h"

int CFIRE = 0;
int CUP = 0;
int CDOWN = 0;
int CLEFT = 0;
int CRIGHT = 0;
int CQUIT = 0;
int CFILL = 0;

SDL_Event Event;

// The flag a key drives, or null for a key the game ignores.
static int *flagFor(SDLKey sym)
{
    switch (sym) {
    case SDLK_ESCAPE: return &CQUIT;
    case SDLK_SPACE:  return &CFILL;
    case SDLK_UP:     return &CUP;
    case SDLK_DOWN:   return &CDOWN;
    case SDLK_RIGHT:  return &CRIGHT;
    case SDLK_LEFT:   return &CLEFT;
    case SDLK_LCTRL:  return &CFIRE;
    default:          return nullptr;
    }
}

void KeyDown(SDL_keysym *keysym)
{
    if (int *flag = flagFor(keysym->sym))
        *flag = 1;
}

void KeyUp(SDL_keysym *keysym)
{
    if (int *flag = flagFor(keysym->sym))
        *flag = 0;
}

void Events(SDL_Event *event)
{
    switch (event->type) {
    case SDL_KEYDOWN:
        KeyDown(&event->key.keysym);
        break;
    case SDL_KEYUP:
        KeyUp(&event->key.keysym);
        break;
    case SDL_QUIT:
        CQUIT = 1;
        break;
    default:
        break;
    }
}

void GetInput()
{
    while (SDL_PollEvent(&Event))
        Events(&Event);
}
