// render: the display and every picture, the drawing primitives and the
// bitmap font, the title screen with its scroller, and the game screens.
#include "render.h"

#include "datacheck.h"
#include "particle.h"
#include "ticks.h"
#include "update.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

SDL_Surface *Surf_Display = nullptr;
SDL_Surface *Surf_Reveal = nullptr;
SDL_Surface *Surf_Background = nullptr;
SDL_Surface *Surf_Temp = nullptr;
SDL_Surface *Surf_MainScroll = nullptr;
SDL_Surface *Surf_Logo = nullptr;
SDL_Surface *Surf_Figure = nullptr;
SDL_Surface *Surf_Text = nullptr;
SDL_Surface *Surf_Font = nullptr;
SDL_Surface *Surf_Boss = nullptr;
SDL_Surface *Surf_Henchman = nullptr;
SDL_Surface *Surf_Player = nullptr;

const char message[] =
    "                                  "
    "UNVEIL - DRAW A LINE, KEEP THE SMALLER SIDE AND LET THE PICTURE SHINE!"
    "                             "
    "GREETINGS TO EVERY HANDHELD CODER, PIXEL ARTIST AND TRACKER FRIEND IN 2026!"
    "                       "
    "UNCOVER 51 PERCENT TO WIN, AND MIND THE HENCHMEN ON THE RED LINES.";

char percentStr[6];
char livesStr[10];
char levelStr[10];

// ---- Video set-up and pictures --------------------------------------------

// Where no display can be opened, SDL falls back to a driver that shows the
// player nothing to play: text art poured into the terminal (libcaca, aalib)
// on SDL 1.2, an invisible screen on SDL2. Only a player who names one gets it.
static bool UnplayableFallback(bool driverChosen)
{
    if (driverChosen)
        return false;
    const char *const fallbacks[] = {"caca", "aalib", "offscreen", "dummy"};
    char name[32] = "";
    SDL_VideoDriverName(name, sizeof name);
    for (const char *fallback : fallbacks)
        if (std::strcmp(name, fallback) == 0)
            return true;
    return false;
}

int InitVideo()
{
    const char *driver = std::getenv("SDL_VIDEODRIVER");
    const bool driverChosen = driver && *driver;
    // Should SDL fall back to libcaca, it draws nowhere before it is turned down.
    if (!driverChosen)
        setenv("CACA_DRIVER", "null", 1);
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || UnplayableFallback(driverChosen))
        return 0;
    Surf_Display = SDL_SetVideoMode(SCREEN_W, SCREEN_H, SCREEN_BPP, 0);
    if (!Surf_Display)
        return 0;
    SDL_WM_SetCaption("Unveil", "Unveil");
    SDL_ShowCursor(0);
    return 1;
}

SDL_Surface *Load(const char *path)
{
    SDL_RWops *file = RWFromDataFile(path);
    if (!PictureSizeUsable(file, MAX_PICTURE_PIXELS)) {
        SDL_RWclose(file);
        return nullptr;
    }
    // The loader closes the stream itself, and copes with a null one.
    SDL_Surface *loaded = SDL_LoadBMP_RW(file, 1);
    if (!loaded)
        return nullptr;
    // SDL 1.2 accepts a height of -2^31 and other sizes that no blit can
    // handle safely; such a picture is as good as none.
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > MAX_PICTURE_SIDE ||
        loaded->h > MAX_PICTURE_SIDE) {
        SDL_FreeSurface(loaded);
        return nullptr;
    }
    SDL_Surface *converted = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    return converted;
}

SDL_Surface *LoadCopy(const char *path)
{
    Surf_Temp = Load(path);
    if (!Surf_Temp)
        return nullptr;
    SDL_Surface *copy = SDL_DisplayFormat(Surf_Temp);
    SDL_FreeSurface(Surf_Temp);
    Surf_Temp = nullptr;
    return copy;
}

static void SetKey(SDL_Surface *surface, PictureKey key)
{
    if (key == KEY_NONE)
        return;
    const Rgb8 c = keyColour(key);
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, SDL_MapRGB(surface->format, c.r, c.g, c.b));
}

// The start-up pictures in the order they are made. Some are held in
// Surf_Temp and kept as a further display-format copy; a null file is the
// reveal mask, created rather than loaded.
struct StartupPicture {
    SDL_Surface **surface;
    PictureFile file;
    bool furtherCopy;
};

static const StartupPicture startupPictures[] = {
    {&Surf_MainScroll, PICTURE_MAINSCROLL, true},
    {&Surf_Font, PICTURE_FONT, true},
    {&Surf_Figure, PICTURE_FIGURE, false},
    {&Surf_Player, PICTURE_PLAYER, false},
    {&Surf_Logo, PICTURE_LOGO, false},
    {&Surf_Text, PICTURE_TEXT, false},
    {&Surf_Reveal, {nullptr, MASK_KEY}, false},
    {&Surf_Boss, PICTURE_BOSS, true},
    {&Surf_Henchman, PICTURE_HENCHMAN, true},
};

int InitGfx()
{
    for (const StartupPicture &row : startupPictures) {
        const char *path = row.file.path;
        *row.surface = !path             ? SDL_CreateRGBSurface(0, SCREEN_W, SCREEN_H, SCREEN_BPP, 0, 0, 0, 0)
                       : row.furtherCopy ? LoadCopy(path)
                                         : Load(path);
        if (!*row.surface)
            return 0;   // the rest are not attempted
        SetKey(*row.surface, row.file.key);
    }
    return 1;
}

void CleanUpVideo()
{
    SDL_Surface **owned[] = {
        &Surf_MainScroll, &Surf_Figure, &Surf_Logo, &Surf_Background, &Surf_Reveal,
        &Surf_Font, &Surf_Boss, &Surf_Henchman, &Surf_Player, &Surf_Text,
    };
    for (SDL_Surface **surface : owned) {
        SDL_FreeSurface(*surface);  // ignores null
        *surface = nullptr;
    }
}

// ---- Drawing primitives and the bitmap font -------------------------------

int Draw(SDL_Surface *dest, SDL_Surface *src, int x, int y)
{
    if (!dest || !src)
        return 0;
    SDL_Rect to = {Sint16(x), Sint16(y), 0, 0};
    SDL_UpperBlit(src, nullptr, dest, &to);
    return 1;
}

int DrawTiled(SDL_Surface *dest, SDL_Surface *tile, int x, int y, int w, int h, int offx, int offy)
{
    // An empty tile cannot tile anything (and would divide by zero).
    if (!dest || !tile || tile->w <= 0 || tile->h <= 0)
        return 0;
    const int tw = tile->w;
    const int th = tile->h;
    const int rx = offx % tw;   // takes the sign of the offset
    const int ry = offy % th;

    SDL_Rect clip = {Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
    SDL_SetClipRect(dest, &clip);
    for (int cx = x - (tw - rx); cx < x + w; cx += tw) {
        for (int cy = y - (th - ry); cy < y + h; cy += th) {
            SDL_Rect to = {Sint16(cx), Sint16(cy), 0, 0};
            SDL_UpperBlit(tile, nullptr, dest, &to);
        }
    }
    SDL_SetClipRect(dest, nullptr);
    return 1;
}

// Position of a character in fontMap, or -1 when it has no glyph.
static int glyphIndex(char c)
{
    if (c == '\0')
        return -1;
    const char *p = std::strchr(fontMap, c);
    return p ? int(p - fontMap) : -1;
}

static void BlitGlyph(SDL_Surface *dest, int glyph, int x, int y)
{
    SDL_Rect from = {Sint16(GLYPH_SIZE * glyph), 0, GLYPH_SIZE, GLYPH_SIZE};
    SDL_Rect to = {Sint16(x), Sint16(y), 0, 0};
    if (SDL_UpperBlit(Surf_Font, &from, dest, &to) < 0)
        std::fprintf(stderr, "BlitSurface error: %s\n", SDL_GetError());
}

void DrawFont(SDL_Surface *dest, int x, int y, const char *text)
{
    for (int i = 0; text[i] != '\0'; i++) {
        int glyph = glyphIndex(text[i]);
        if (glyph < 0)
            return;
        BlitGlyph(dest, glyph, x + GLYPH_SIZE * i, y);
    }
}

void DrawFontCentred(SDL_Surface *dest, const char *text)
{
    int length = int(std::strlen(text));
    DrawFont(dest, SCREEN_W / 2 - (GLYPH_SIZE * length) / 2, 112, text);
}

// ---- Title screen ----------------------------------------------------------

void RenderMenu()
{
    SDL_FillRect(Surf_Display, nullptr, SDL_MapRGB(Surf_Display->format, 0, 0, 0));
    DrawTiled(Surf_Display, Surf_MainScroll, 0, 80, SCREEN_W, 100, int(menu_ofx), int(menu_ofy));
    Draw(Surf_Display, Surf_Logo, 0, 0);
    if (Surf_Figure)
        Draw(Surf_Display, Surf_Figure, 310 - Surf_Figure->w, 0);
    for (int i = 0; i < 3; i++) {
        SDL_Rect from = {0, Sint16(LABEL_PITCH * i), LABEL_W, LABEL_H};
        SDL_Rect to = {Sint16(40 + (i == menu_index ? menu_shake : 0)), Sint16(100 + 20 * i), 0, 0};
        SDL_UpperBlit(Surf_Text, &from, Surf_Display, &to);
    }
    drawMessage();
    SDL_Flip(Surf_Display);
}

void drawMessage()
{
    static int chppos = 0;  // character in the leftmost cell
    static int mx = 0;      // pixels that cell has moved out past the left edge

    int i = chppos;
    for (int x = -mx; x < SCREEN_W; x += GLYPH_SIZE, i++) {
        if (message[i] == '\0')
            i = 0;
        int glyph = glyphIndex(message[i]);
        if (glyph >= 0)
            BlitGlyph(Surf_Display, glyph, x, 200);
    }
    mx++;
    if (mx == GLYPH_SIZE) {
        mx = 0;
        chppos++;
        if (message[chppos] == '\0')
            chppos = 0;
    }
}

// ---- Screens of a game -----------------------------------------------------

// Sprites are centred on their position: the half sizes are whole pixels,
// and the difference is truncated toward zero.
static void DrawCentred(SDL_Surface *sprite, float x, float y)
{
    if (!sprite)
        return;
    Draw(Surf_Display, sprite, int(x - float(sprite->w / 2)), int(y - float(sprite->h / 2)));
}

void renderHenchmen()
{
    for (int i = 0; i < ActiveHench; i++)
        DrawCentred(Surf_Henchman, henchmen[i].x, henchmen[i].y);
}

void DrawBoss(int x, int y)
{
    static int bossFrame = 0;
    static Uint32 timer = 0;
    constexpr Uint32 FRAME_MS = 50;

    if (tickExpired(timer, SDL_GetTicks(), FRAME_MS)) {
        bossFrame = (bossFrame + 1) % BOSS_FRAMES;
        timer = SDL_GetTicks() + FRAME_MS;
    }
    SDL_Rect from = {Sint16((bossFrame % BOSS_COLUMNS) * BOSS_FRAME_W),
                     Sint16((bossFrame / BOSS_COLUMNS) * BOSS_FRAME_H),
                     BOSS_FRAME_W, BOSS_FRAME_H};
    SDL_Rect to = {Sint16(x - BOSS_FRAME_W / 2), Sint16(y - BOSS_FRAME_H / 2), 0, 0};
    SDL_UpperBlit(Surf_Boss, &from, Surf_Display, &to);
}

// ---- The level picture and the mask, in one pass of our own -----------------
//
// SDL's blit of the picture and then of the keyed mask cost some 12
// instructions a pixel; one pass that takes, per pixel, the picture where the
// mask holds its key and the mask elsewhere gives the same pixels for about
// 1.5. It runs only where it is sure to give the blits' very pixels; any
// other case takes the blits themselves.

// Surface flags under which a blit does more than copy or key 16-bit pixels.
constexpr Uint32 NOT_PLAIN = SDL_HWSURFACE | SDL_HWACCEL | SDL_RLEACCELOK | SDL_RLEACCEL | SDL_SRCALPHA;

// A whole 320 x 240 screen, unclipped, in memory, 16 bits without alpha.
static bool plainScreen(const SDL_Surface *dest)
{
    if (!dest || (dest->flags & SDL_HWSURFACE))
        return false;
    const SDL_PixelFormat *f = dest->format;
    const SDL_Rect &clip = dest->clip_rect;
    return dest->w == SCREEN_W && dest->h == SCREEN_H && f->BytesPerPixel == 2 && f->Amask == 0 &&
           !f->palette && clip.x == 0 && clip.y == 0 && clip.w == SCREEN_W && clip.h == SCREEN_H;
}

// Pixels a blit would move into `dest` as they are (or keyed): the same
// layout, in memory, no locks, no alpha, no run-length encoding.
static bool plainSource(const SDL_Surface *src, const SDL_Surface *dest)
{
    if (!src || src == dest || (src->flags & NOT_PLAIN) || SDL_MUSTLOCK(src))
        return false;
    const SDL_PixelFormat *f = src->format;
    const SDL_PixelFormat *d = dest->format;
    return f->BytesPerPixel == 2 && f->Rmask == d->Rmask && f->Gmask == d->Gmask && f->Bmask == d->Bmask &&
           f->Amask == d->Amask;
}

static Uint16 *rowOf(SDL_Surface *surface, int y)
{
    return reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(surface->pixels) + y * surface->pitch);
}

// Eight pixels at a time: GCC's and clang's generic vectors become SSE2 or
// NEON compares and selects where the machine has them.
typedef Uint16 EightPixels __attribute__((vector_size(16)));
static_assert(SCREEN_W % 8 == 0, "rows go eight pixels at a time");

static void composeRow(Uint16 *out, const Uint16 *picture, const Uint16 *mask, Uint16 key)
{
    const EightPixels keys = EightPixels{} + key;
    for (int x = 0; x < SCREEN_W; x += 8) {
        EightPixels m, p;
        std::memcpy(&m, mask + x, sizeof m);
        std::memcpy(&p, picture + x, sizeof p);
        const EightPixels shown = m == keys ? p : m;
        std::memcpy(out + x, &shown, sizeof shown);
    }
}

// Rows top..top+239 of the picture onto the screen, with the mask over them
// when there is one; false, having drawn nothing, where the blits must do it.
static bool composeScreen(SDL_Surface *dest, SDL_Surface *picture, int top, SDL_Surface *mask)
{
    if (!plainScreen(dest) || !plainSource(picture, dest) || (picture->flags & SDL_SRCCOLORKEY) ||
        picture->w < SCREEN_W || top < 0 || top > picture->h - SCREEN_H)
        return false;
    // The blit compares the key with whole pixels: a wider key never matches.
    if (mask && (!plainSource(mask, dest) || !(mask->flags & SDL_SRCCOLORKEY) || mask->format->colorkey > 0xFFFF ||
                 mask->w != SCREEN_W || mask->h != SCREEN_H))
        return false;
    const bool locked = SDL_MUSTLOCK(dest);
    if (locked && SDL_LockSurface(dest) != 0)
        return false;
    for (int y = 0; y < SCREEN_H; y++) {
        if (mask)
            composeRow(rowOf(dest, y), rowOf(picture, top + y), rowOf(mask, y), Uint16(mask->format->colorkey));
        else
            std::memcpy(rowOf(dest, y), rowOf(picture, top + y), SCREEN_W * 2);
    }
    if (locked)
        SDL_UnlockSurface(dest);
    return true;
}

void DrawRevealed(SDL_Surface *dest, SDL_Surface *picture, SDL_Surface *mask)
{
    if (composeScreen(dest, picture, 0, mask))
        return;
    SDL_UpperBlit(picture, nullptr, dest, nullptr);
    SDL_UpperBlit(mask, nullptr, dest, nullptr);
}

void DrawPictureWindow(SDL_Surface *dest, SDL_Surface *picture, int top)
{
    SDL_Rect window = {0, Sint16(top), SCREEN_W, SCREEN_H};
    if (composeScreen(dest, picture, window.y, nullptr))
        return;
    SDL_Rect to = {0, 0, 0, 0};
    SDL_UpperBlit(picture, &window, dest, &to);
}

void Render()
{
    DrawRevealed(Surf_Display, Surf_Background, Surf_Reveal);
    renderHenchmen();
    DrawCentred(Surf_Player, playerx, playery);
    DrawParticles(Surf_Display, 0, 0);
    DrawBoss(int(bossx), int(bossy));
    std::snprintf(percentStr, sizeof percentStr, "%d%%", dispPercent);
    DrawFont(Surf_Display, 240, 20, percentStr);
    std::snprintf(livesStr, sizeof livesStr, "LIVES %d", lives);
    DrawFont(Surf_Display, 30, 20, livesStr);
    SDL_Flip(Surf_Display);
}

void RenderStart()
{
    DrawRevealed(Surf_Display, Surf_Background, Surf_Reveal);
    std::snprintf(levelStr, sizeof levelStr, "LEVEL %d", level);
    DrawFontCentred(Surf_Display, levelStr);
    SDL_Flip(Surf_Display);
}

void RenderLevelOver()
{
    DrawPictureWindow(Surf_Display, Surf_Background, int(backy));
    DrawFontCentred(Surf_Display, "WELL DONE!");
    SDL_Flip(Surf_Display);
}

void RenderGameOver()
{
    DrawFontCentred(Surf_Display, "GAME OVER");
    SDL_Flip(Surf_Display);
}
