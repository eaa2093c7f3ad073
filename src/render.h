// render: the display, the pictures, the drawing primitives and font, the
// title screen with its scroller, and the screens of a game.
#pragma once

#include "datafiles.h"   // the screen, the picture files, fontMap

#include <SDL.h>

// The widest or tallest picture loaded: SDL 1.2 keeps a row's length in 16
// bits, so 16383 pixels of 4 bytes are as far as it goes.
constexpr int MAX_PICTURE_SIDE = 16383;
// The most pixels a picture may have, read from its header before it is
// loaded: 4096 x 2048. A level change onto a picture that large holds at
// most 8 bytes a pixel at its peak (64 MiB), and costs 8 to 63
// instructions a pixel by its depth (24-bit the most): on a handheld of
// some 750 million instructions a second, reading a microSD card at
// 40 MB/s, about a second. A larger picture would only cost more of both.
constexpr long MAX_PICTURE_PIXELS = 4096L * 2048;

extern SDL_Surface *Surf_Display;
extern SDL_Surface *Surf_Reveal;
extern SDL_Surface *Surf_Background;
extern SDL_Surface *Surf_Temp;
extern SDL_Surface *Surf_MainScroll;
extern SDL_Surface *Surf_Logo;
extern SDL_Surface *Surf_Figure;
extern SDL_Surface *Surf_Text;
extern SDL_Surface *Surf_Font;
extern SDL_Surface *Surf_Boss;
extern SDL_Surface *Surf_Henchman;
extern SDL_Surface *Surf_Player;

extern const char message[];
extern char percentStr[6];
extern char livesStr[10];
extern char levelStr[10];

// Video set-up and pictures.
int InitVideo();
int InitGfx();
SDL_Surface *Load(const char *path);
void CleanUpVideo();

// Drawing primitives and the bitmap font.
int Draw(SDL_Surface *dest, SDL_Surface *src, int x, int y);
int DrawTiled(SDL_Surface *dest, SDL_Surface *tile, int x, int y, int w, int h, int offx, int offy);
void DrawFont(SDL_Surface *dest, int x, int y, const char *text);
void DrawFontCentred(SDL_Surface *dest, const char *text);

// The rectangle `from` of `src` (null: all of it) with its corner at (x, y),
// as SDL_UpperBlit draws it, and its result; a pass of our own (result 0)
// where that gives the very same pixels.
int DrawRegion(SDL_Surface *dest, SDL_Surface *src, SDL_Rect *from, int x, int y);

// Title screen.
// The black, the backdrop band, the logo, the figure and the labels, as
// RenderMenu's fill and blits draw them; passes of our own where that gives
// the very same pixels.
void DrawTitle(SDL_Surface *dest);
void RenderMenu();
void drawMessage();

// Screens of a game.
// The picture from (0, 0) and the mask over it, keyed, as two blits draw
// them; one pass of our own where that gives the very same pixels.
void DrawRevealed(SDL_Surface *dest, SDL_Surface *picture, SDL_Surface *mask);
// The picture's rows from `top` at (0, 0), as a blit of the window
// (0, top, 320, 240) draws them; a plain copy where that is the same.
void DrawPictureWindow(SDL_Surface *dest, SDL_Surface *picture, int top);
void Render();
void RenderStart();
void RenderLevelOver();
void RenderGameOver();
void renderHenchmen();
void DrawBoss(int x, int y);
