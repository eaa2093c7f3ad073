// input: held-key flags, set and cleared from SDL's keyboard and quit events
// once per menu and play frame.
#pragma once

#include <SDL.h>

extern int CFIRE;   // left Ctrl: draw, select
extern int CUP;
extern int CDOWN;
extern int CLEFT;
extern int CRIGHT;
extern int CQUIT;   // Escape or the window's close request
extern int CFILL;   // Space: tracked, read by nothing

extern SDL_Event Event;

void GetInput();
void Events(SDL_Event *event);
void KeyDown(SDL_keysym *keysym);
void KeyUp(SDL_keysym *keysym);
