// update: the playfield, the enemies and the game flow, in the order data
// flows through a frame of play.
#include "update.h"

#include "input.h"
#include "main.h"       // GameState, which the play update and the menu change
#include "particle.h"
#include "render.h"
#include "sound.h"
#include "ticks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ============================================================================
// Playfield: the reveal mask
// ============================================================================

Uint16 colour_hide = 0;
Uint16 colour_reveal = 0;
Uint16 colour_track = 0;
Uint16 *pixels = nullptr;

// The accessors stay inline in the header for the fill; taking their
// addresses here makes this object define them as well, for code that links
// against it with plain declarations. Nothing reads the members: holding the
// addresses is their whole work.
[[gnu::used]] static const struct {
    void (*put)(int, int, Uint16);       // cppcheck-suppress unusedStructMember
    Uint16 (*get)(int, int);             // cppcheck-suppress unusedStructMember
    int (*isTrack)(int, int);            // cppcheck-suppress unusedStructMember
    int (*check)(int, int, Uint16);      // cppcheck-suppress unusedStructMember
} accessorSymbols = {put_pixel16, get_pixel16, connected, colourCheck};

// ============================================================================
// Playfield: point stack and scanline flood fill
// ============================================================================

int stack[STACK_SIZE];
int stackPointer = 0;

int push(int x, int y)
{
    // Index 0 is never used, so one slot of the array stays empty.
    if (stackPointer >= STACK_SIZE - 1)
        return 0;
    stackPointer++;
    stack[stackPointer] = x * SCREEN_H + y;
    return 1;
}

int pop(int *x, int *y)
{
    if (stackPointer <= 0)
        return 0;
    int p = stack[stackPointer];
    *x = p / SCREEN_H;
    *y = p % SCREEN_H;
    stackPointer--;
    return 1;
}

void emptyStack()
{
    int x, y;
    while (pop(&x, &y)) {
    }
}

// Two side by side pixels, as one word.
static inline Uint32 pixelPair(const Uint16 *at)
{
    Uint32 pair;
    std::memcpy(&pair, at, sizeof pair);
    return pair;
}

// Whether the pixel at `at` is old and each neighbour column is old or not
// as `SpanLeft` and `SpanRight` say. An old neighbour is tested together
// with the pixel itself, in one compare of the pair.
template <bool HasLeft, bool HasRight, bool SpanLeft, bool SpanRight>
static inline bool steady(const Uint16 *at, Uint16 oldColour, Uint32 oldPair)
{
    if (HasRight && SpanRight)
        return pixelPair(at) == oldPair && (!HasLeft || (at[-1] == oldColour) == SpanLeft);
    if (HasLeft && SpanLeft)
        return pixelPair(at - 1) == oldPair && (!HasRight || at[1] != oldColour);
    return at[0] == oldColour && (!HasLeft || at[-1] != oldColour) && (!HasRight || at[1] != oldColour);
}

// Paints down column x from index i while the column holds old pixels and
// neither neighbour column starts or ends a run of old pixels (as `SpanLeft`
// and `SpanRight` say it is in one); returns the index where that stops.
// This is the fill's hot loop, so everything it tests is fixed per instance
// but the pixels.
template <bool HasLeft, bool HasRight, bool SpanLeft, bool SpanRight>
static int paintSteady(Uint16 *mask, int i, int end, Uint16 newColour, Uint16 oldColour)
{
    const Uint32 oldPair = Uint32(oldColour) * 0x10001u;
    Uint16 *at = mask + i;
    // Eight rows a step while eight are left: one bound test serves eight pixels.
    for (int rows = (end - i) / SCREEN_W; rows >= 8; rows -= 8) {
#pragma GCC unroll 8
        for (int k = 0; k < 8 * SCREEN_W; k += SCREEN_W) {
            if (!steady<HasLeft, HasRight, SpanLeft, SpanRight>(at + k, oldColour, oldPair))
                return int(at - mask) + k;
            at[k] = newColour;
        }
        at += 8 * SCREEN_W;
    }
    const Uint16 *const stop = mask + end;
    while (at < stop && steady<HasLeft, HasRight, SpanLeft, SpanRight>(at, oldColour, oldPair)) {
        *at = newColour;
        at += SCREEN_W;
    }
    return int(at - mask);
}

// Paints the run of old pixels in column x from row y1 down, and pushes a
// seed where a run of old pixels begins in each neighbouring column that
// exists (a left seed before a right seed in the same row). Returns the rows
// painted, or -1 when a push failed.
template <bool HasLeft, bool HasRight>
static int paintColumn(Uint16 *mask, int x, int y1, Uint16 newColour, Uint16 oldColour)
{
    const int first = y1 * SCREEN_W + x;
    const int end = SCREEN_H * SCREEN_W + x;
    bool spanLeft = false;
    bool spanRight = false;
    int i = first;
    for (;;) {
        switch (int(spanLeft) * 2 + int(spanRight)) {
        case 0: i = paintSteady<HasLeft, HasRight, false, false>(mask, i, end, newColour, oldColour); break;
        case 1: i = paintSteady<HasLeft, HasRight, false, true>(mask, i, end, newColour, oldColour); break;
        case 2: i = paintSteady<HasLeft, HasRight, true, false>(mask, i, end, newColour, oldColour); break;
        default: i = paintSteady<HasLeft, HasRight, true, true>(mask, i, end, newColour, oldColour); break;
        }
        if (i >= end || mask[i] != oldColour)
            break;
        // A row where a neighbour column changes.
        mask[i] = newColour;
        const int row = i / SCREEN_W;
        if (HasLeft) {
            const bool old = mask[i - 1] == oldColour;
            if (old != spanLeft) {
                if (old && !push(x - 1, row))
                    return -1;
                spanLeft = old;
            }
        }
        if (HasRight) {
            const bool old = mask[i + 1] == oldColour;
            if (old != spanRight) {
                if (old && !push(x + 1, row))
                    return -1;
                spanRight = old;
            }
        }
        i += SCREEN_W;
    }
    return (i - first) / SCREEN_W;
}

// Column-wise scanline fill: each popped seed scans up to the top of its run
// of old pixels, then paints down, leaving one seed per run it meets in the
// columns on either side.
int floodFillScanlineStack(int x, int y, Uint16 newColour, Uint16 oldColour)
{
    if (newColour == oldColour)
        return 0;

    int painted = 0;
    emptyStack();
    pixels = static_cast<Uint16 *>(Surf_Reveal->pixels);

    if (!push(x, y))
        return 0;
    Uint16 *const mask = pixels;
    while (pop(&x, &y)) {
        int y1 = y;
        while (y1 >= 0 && mask[y1 * SCREEN_W + x] == oldColour)
            y1--;
        y1++;

        const int rows = x == 0             ? paintColumn<false, true>(mask, x, y1, newColour, oldColour)
                         : x == SCREEN_W - 1 ? paintColumn<true, false>(mask, x, y1, newColour, oldColour)
                                            : paintColumn<true, true>(mask, x, y1, newColour, oldColour);
        if (rows < 0)
            return 0;
        painted += rows;
    }
    return painted;
}

// ============================================================================
// Playfield: area capture and percentage
// ============================================================================

int numPixelFill = 0;
int percent = 0;

void IncPercent(int n)
{
    numPixelFill += n;
    // Single precision, division first: the rounding is part of the game.
    float share = float(numPixelFill) / float(MASK_AREA);
    percent = int(share * 100.0f);
}

void Fill(int x, int y, int dx, int dy)
{
    const int ax = x - dx - dy, ay = y - dy - dx;   // probe A
    const int bx = x - dx + dy, by = y - dy + dx;   // probe B

    int a = 0;
    int b = 0;
    if (colourCheck(ax, ay, colour_hide))
        a = floodFillScanlineStack(ax, ay, colour_reveal, colour_hide);
    // Tested after A's fill: if both lie in one region, B is uncovered by now.
    if (colourCheck(bx, by, colour_hide))
        b = floodFillScanlineStack(bx, by, colour_reveal, colour_hide);

    if (a < b) {
        IncPercent(a);
        floodFillScanlineStack(bx, by, colour_hide, colour_reveal);
    } else {
        IncPercent(b);
        if (a != 0)
            floodFillScanlineStack(ax, ay, colour_hide, colour_reveal);
    }
}

// ============================================================================
// Playfield: the player
// ============================================================================

float playerx = 0.0f;
float playery = 0.0f;
float playerdx = 0.0f;
float playerdy = 0.0f;

static void completeLine(int dx, int dy)
{
    IncPercent(stackPointer);
    emptyStackDestroy();
    CFIRE = 0;
    CDOWN = 0;
    CUP = 0;
    CRIGHT = 0;
    CLEFT = 0;
    playFill();
    Fill(int(playerx), int(playery), dx, dy);
}

void moveplayer()
{
    int x = int(playerx);
    int y = int(playery);
    if (get_pixel16(x + int(playerdx), y) == colour_track)
        playerx += playerdx;
    x = int(playerx);
    if (get_pixel16(x, y + int(playerdy)) == colour_track)
        playery += playerdy;
}

void updatePlayer()
{
    const int x = int(playerx);
    const int y = int(playery);

    if (CLEFT && x > 0)
        playerdx = -1.0f;
    else if (CRIGHT && x < SCREEN_W - 1)
        playerdx = 1.0f;
    else
        playerdx = 0.0f;

    if (CUP && y > 0)
        playerdy = -1.0f;
    else if (CDOWN && y < SCREEN_H - 1)
        playerdy = 1.0f;
    else
        playerdy = 0.0f;

    if (!CFIRE) {
        int px, py;
        if (pop(&px, &py)) {
            // Retreat: the vacated pixel is covered again.
            put_pixel16(x, y, colour_hide);
            playerx = float(px);
            playery = float(py);
        } else {
            moveplayer();
        }
        return;
    }

    // Drawing: one axis a frame, horizontal first.
    if (playerdx != 0.0f) {
        push(x, y);
        playerx += playerdx;
        if (connected(int(playerx), int(playery)))
            completeLine(int(playerdx), 0);
        put_pixel16(int(playerx), int(playery), colour_track);
    } else if (playerdy != 0.0f) {
        push(x, y);
        playery += playerdy;
        if (connected(int(playerx), int(playery)))
            completeLine(0, int(playerdy));
        put_pixel16(int(playerx), int(playery), colour_track);
    }
}

// ============================================================================
// Enemies: henchmen
// ============================================================================

Henchman henchmen[MAX_HENCHMEN];
int ActiveHench = 0;

static bool onTrack(float x, float y)
{
    return colourCheck(int(x), int(y), colour_track) != 0;
}

void findDirection(Henchman *h)
{
    float candidates[5][2];
    int n = 0;
    auto add = [&](float dx, float dy) {
        candidates[n][0] = dx;
        candidates[n][1] = dy;
        n++;
    };

    if (h->dy == 0.0f) {
        if (onTrack(h->x, h->y + 1.0f))
            add(0.0f, 1.0f);
        if (onTrack(h->x, h->y - 1.0f))
            add(0.0f, -1.0f);
    }
    if (h->dx == 0.0f) {
        if (onTrack(h->x + 1.0f, h->y))
            add(1.0f, 0.0f);
        if (onTrack(h->x - 1.0f, h->y))
            add(-1.0f, 0.0f);
    }
    if (onTrack(h->x + h->dx, h->y + h->dy))
        add(h->dx, h->dy);

    if (n == 0) {
        h->dx = -h->dx;
        h->dy = -h->dy;
        return;
    }
    int pick = rand() % n;
    h->dx = candidates[pick][0];
    h->dy = candidates[pick][1];
}

void addHenchman(int x, int y)
{
    if (ActiveHench >= MAX_HENCHMEN)
        return;
    Henchman h = {float(x), float(y), 0.0f, 0.0f};
    findDirection(&h);
    henchmen[ActiveHench] = h;
    ActiveHench++;
    CreateParticleExplosion(x, y, 200, 50, 50, 1, 100);
}

static void deleteHenchman(int index)
{
    henchmen[index] = henchmen[ActiveHench - 1];
    ActiveHench--;
}

void updateHenchmen()
{
    for (int subStep = 0; subStep < 2; subStep++) {
        int i = 0;
        while (i < ActiveHench) {
            Henchman *h = &henchmen[i];
            if (h->x == playerx && h->y == playery) {
                if (lives > 0)
                    lives--;
                deleteHenchman(i);
                playPop();
                CreateParticleExplosion(int(playerx), int(playery), 200, 200, 200, 2, 100);
                continue;   // slot i now holds the former last entry
            }
            findDirection(h);
            h->x += h->dx;
            h->y += h->dy;
            i++;
        }
    }
}

void emptyStackDestroy()
{
    int col, row;
    while (pop(&col, &row)) {
        int i = 0;
        while (i < ActiveHench) {
            if (henchmen[i].x == float(col) && henchmen[i].y == float(row)) {
                deleteHenchman(i);
                playPop();
                CreateParticleExplosion(col, row, 200, 200, 200, 2, 100);
            } else {
                i++;
            }
        }
    }
}

// ============================================================================
// Enemies: the boss
// ============================================================================

float bossx = 0.0f;
float bossy = 0.0f;
float bossdx = 0.0f;
float bossdy = 0.0f;

void updateBoss()
{
    const int col = int(bossx);
    const int row = int(bossy);
    if (colourCheck(col, row, colour_track)) {
        // Only a boss over the track draws a number.
        if (rand() % 5 == 0) {
            addHenchman(col, row);
            playWhirly();
        }
    }

    if (bossx + bossdx > float(SCREEN_W) || bossx + bossdx < 0.0f)
        bossdx = -bossdx;
    if (bossy + bossdy > float(SCREEN_H) || bossy + bossdy < 0.0f)
        bossdy = -bossdy;

    bossx += bossdx;
    bossy += bossdy;
}

// ============================================================================
// Game flow: game and level set-up
// ============================================================================

int lives = 0;
int level = 0;
int dispPercent = 0;
float backy = 0.0f;

void Init_Game()
{
    lives = START_LIVES;
    level = 0;
    colour_hide = Uint16(SDL_MapRGB(Surf_Reveal->format, 0, 0, 0));
    colour_reveal = Uint16(SDL_MapRGB(Surf_Reveal->format, 255, 255, 255));
    colour_track = Uint16(SDL_MapRGB(Surf_Reveal->format, 255, 0, 0));
    pixels = static_cast<Uint16 *>(Surf_Reveal->pixels);
}

// A plain slate in the display's format, w x h: it stands in for a level
// picture that cannot be loaded, and lies under one smaller than the screen,
// so that play and the level-over show always have a whole screen to draw.
static SDL_Surface *Slate(int w, int h)
{
    SDL_Surface *plain = SDL_CreateRGBSurface(0, w, h, SCREEN_BPP, 0, 0, 0, 0);
    if (!plain)
        return nullptr;
    SDL_Surface *converted = SDL_DisplayFormat(plain);
    SDL_FreeSurface(plain);
    if (converted)
        SDL_FillRect(converted, nullptr, SDL_MapRGB(converted->format, 72, 80, 104));
    return converted;
}

// The level picture, loaded and converted through Surf_Temp. Play never
// redraws what a picture smaller than the screen leaves uncovered, so the
// sprites would leave trails there: such a picture is drawn on a slate at
// its top-left corner, as large as the picture and at least the screen.
static SDL_Surface *LevelPicture(const char *file)
{
    Surf_Temp = Load(file);
    SDL_Surface *picture = Surf_Temp ? SDL_DisplayFormat(Surf_Temp) : nullptr;
    SDL_FreeSurface(Surf_Temp);
    Surf_Temp = nullptr;
    if (picture && picture->w >= SCREEN_W && picture->h >= SCREEN_H)
        return picture;
    SDL_Surface *slate = Slate(picture ? std::max(picture->w, SCREEN_W) : SCREEN_W,
                               picture ? std::max(picture->h, SCREEN_H) : SCREEN_H);
    if (slate && picture)
        SDL_UpperBlit(picture, nullptr, slate, nullptr);
    SDL_FreeSurface(picture);
    return slate;
}

void Next_Level()
{
    level++;
    if (level >= NUM_LEVELS + 1)
        level = 1;

    char file[32];
    std::snprintf(file, sizeof file, PICTURE_LEVEL_PATTERN, level);
    SDL_Surface *picture = LevelPicture(file);
    SDL_FreeSurface(Surf_Background);
    Surf_Background = picture;

    ActiveHench = 0;
    numPixelFill = 0;
    percent = 0;
    dispPercent = 0;
    emptyStack();
    bossx = 0.0f;
    bossy = 0.0f;
    bossdx = float((rand() % 20) / 10) + 0.5f;
    bossdy = float((rand() % 20) / 10) + 0.5f;
    backy = 0.0f;
}

void UpdateStart()
{
    int w = rand() % 106;
    int h = rand() % 80;
    const int dx = rand() % 60 - 30;
    const int dy = rand() % 60 - 30;
    // A draw of 0 or 1 leaves no room for a border: its inside would have a
    // negative size, which SDL_FillRect reads as a huge one and uncovers
    // most of the screen. Such an axis is raised to 3, a border around one
    // uncovered pixel. A draw of 2 is a bar of track with nothing inside.
    if (w < 2)
        w = 3;
    if (h < 2)
        h = 3;
    const int x = (SCREEN_W - w) / 2 + dx;
    const int y = (SCREEN_H - h) / 2 + dy;

    SDL_FillRect(Surf_Reveal, nullptr, colour_hide);
    SDL_Rect outer = {Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
    SDL_FillRect(Surf_Reveal, &outer, colour_track);
    SDL_Rect inner = {Sint16(x + 1), Sint16(y + 1), Uint16(w - 2), Uint16(h - 2)};
    SDL_FillRect(Surf_Reveal, &inner, colour_reveal);

    numPixelFill = (w - 2) * (h - 2);
    playerx = float(x);
    playery = float(y);
}

// ============================================================================
// Game flow: the play update and the level-over show
// ============================================================================

void update()
{
    static Uint32 quartersecTimer = 0;

    if (CQUIT) {
        GameState = STATE_MENU;
        CQUIT = 0;
        StopMusic();
        PlayIntroMusic();
        return;
    }

    updatePlayer();
    updateBoss();
    updateHenchmen();
    UpdateParticles();

    if (lives == 0) {
        GameState = STATE_GAME_OVER;
        return;
    }
    if (dispPercent > WIN_PERCENT) {
        GameState = STATE_LEVEL_OVER;
        return;
    }

    if (tickExpired(quartersecTimer, SDL_GetTicks(), PERCENT_STEP_MS)) {
        if (dispPercent < percent)
            dispPercent++;
        quartersecTimer = SDL_GetTicks() + PERCENT_STEP_MS;
    }
}

void updateLevelOver()
{
    static float backdy = 0.5f;

    const float height = Surf_Background ? float(Surf_Background->h) : float(SCREEN_H);
    if (backy + backdy < 0.0f || (backy + float(SCREEN_H)) + backdy > height)
        backdy = -backdy;
    backy = backy + backdy;
}

// ============================================================================
// Game flow: the title menu
// ============================================================================

float menu_ofx = 0.0f;
float menu_ofy = 0.0f;
int menu_index = 0;
int menu_shake = 0;

void updateScrollers()
{
    static float menu_scrollx = 1.0f;
    static float menu_scrolly = 1.0f;
    static Uint32 scrollTimer = 0;

    menu_ofx += menu_scrollx;
    menu_ofy += menu_scrolly;

    if (tickExpired(scrollTimer, SDL_GetTicks(), SCROLL_SPEED_MS)) {
        menu_scrollx = float((rand() % 60 - 30) / 10);
        menu_scrolly = float((rand() % 60 - 30) / 10);
        scrollTimer = SDL_GetTicks() + SCROLL_SPEED_MS;
    }
}

void UpdateMenu()
{
    static Uint32 keydelay = 0;

    updateScrollers();

    if (CQUIT) {
        GameState = STATE_QUIT;
        return;
    }
    if (CFIRE && menu_index == 0) {
        playBlip();
        GameState = STATE_NEW_GAME;
        return;
    }
    // The last item quits.
    if (CFIRE && menu_index == NUM_LABELS - 1) {
        playBlip();
        GameState = STATE_QUIT;
        return;
    }

    if (tickExpired(keydelay, SDL_GetTicks(), MENU_KEY_DELAY_MS)) {
        if (CDOWN) {
            menu_index++;
            playBlip();
        } else if (CUP) {
            menu_index--;
            playBlip();
        }
        menu_index = (menu_index + NUM_LABELS) % NUM_LABELS;
        keydelay = SDL_GetTicks() + MENU_KEY_DELAY_MS;
    }

    menu_shake = rand() % 6 - 3;
}
