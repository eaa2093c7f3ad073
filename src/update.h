// update: the playfield (reveal mask, point stack, flood fill, capture, the
// player), the enemies (henchmen, boss) and the game flow (set-up, the play
// update, the level-over show, the title menu).
#pragma once

#include "datafiles.h"   // the screen's size, the level pictures

#include <SDL.h>

constexpr int MASK_AREA = SCREEN_W * SCREEN_H;  // the mask covers the screen
constexpr int STACK_SIZE = 200000;
constexpr int MAX_HENCHMEN = 5;
constexpr int START_LIVES = 3;
constexpr int WIN_PERCENT = 50;     // the level is won above this
constexpr Uint32 PERCENT_STEP_MS = 250;
constexpr Uint32 MENU_KEY_DELAY_MS = 100;
constexpr Uint32 SCROLL_SPEED_MS = 3000;

// ---- Playfield: the reveal mask ------------------------------------------

extern Uint16 colour_hide;      // covered
extern Uint16 colour_reveal;    // uncovered: the mask's colour key
extern Uint16 colour_track;     // track
extern Uint16 *pixels;          // the mask's pixels, a screen's worth

// The fill calls these for every pixel it touches, so they stay unchecked
// and inline; callers keep x in 0..319 and y in 0..239.
inline void put_pixel16(int x, int y, Uint16 colour)
{
    pixels[y * SCREEN_W + x] = colour;
}

inline Uint16 get_pixel16(int x, int y)
{
    return pixels[y * SCREEN_W + x];
}

inline int connected(int x, int y)
{
    return get_pixel16(x, y) == colour_track ? 1 : 0;
}

inline int colourCheck(int x, int y, Uint16 colour)
{
    if (y > SCREEN_H - 1 || y < 0 || x > SCREEN_W - 1 || x < 0)
        return 0;
    return get_pixel16(x, y) == colour ? 1 : 0;
}

// ---- Playfield: point stack and flood fill --------------------------------

extern int stack[STACK_SIZE];
extern int stackPointer;

int push(int x, int y);
int pop(int *x, int *y);
void emptyStack();
int floodFillScanlineStack(int x, int y, Uint16 newColour, Uint16 oldColour);

// ---- Playfield: area capture ----------------------------------------------

extern int numPixelFill;
extern int percent;

void IncPercent(int n);
void Fill(int x, int y, int dx, int dy);

// ---- Playfield: the player ------------------------------------------------

extern float playerx;
extern float playery;
extern float playerdx;
extern float playerdy;

void updatePlayer();
void moveplayer();

// ---- Enemies ---------------------------------------------------------------

struct Henchman {
    float x;
    float y;
    float dx;
    float dy;
};

extern Henchman henchmen[MAX_HENCHMEN];
extern int ActiveHench;

void findDirection(Henchman *h);
void addHenchman(int x, int y);
void updateHenchmen();
void emptyStackDestroy();

extern float bossx;
extern float bossy;
extern float bossdx;
extern float bossdy;

void updateBoss();

// ---- Game flow -------------------------------------------------------------

extern int lives;
extern int level;
extern int dispPercent;
extern float backy;

extern float menu_ofx;
extern float menu_ofy;
extern int menu_index;
extern int menu_shake;

void Init_Game();
void Next_Level();
void UpdateStart();
void update();
void updateLevelOver();
void UpdateMenu();
void updateScrollers();
