// render: the display and every picture, the drawing primitives and the
// bitmap font, the title screen with its scroller, and the game screens.
#include "render.h"

#include "datacheck.h"
#include "particle.h"
#include "ticks.h"
#include "update.h"

#include <algorithm>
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

// Loads through Surf_Temp and keeps a further display-format copy; null
// when either step fails.
static SDL_Surface *LoadCopy(const char *path)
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

// ---- Passes of our own -----------------------------------------------------
//
// SDL's keyed 16-bit blit costs some 7 instructions a pixel, its copies and
// fills less but with a call per tile. Where the surfaces are the plain ones
// the game makes, a pass of our own gives the very same pixels for a fraction
// of that; anything it is not sure of goes to the library as before. The
// passes keep nothing from frame to frame: the checks cost a few dozen
// instructions, and pixels read afresh cannot go stale.

// Surface flags under which a blit does more than copy or key 16-bit pixels.
constexpr Uint32 NOT_PLAIN = SDL_HWSURFACE | SDL_HWACCEL | SDL_RLEACCELOK | SDL_RLEACCEL | SDL_SRCALPHA;

// A whole 320 x 240 screen, unclipped, in memory, 16 bits without alpha, and
// not locked by anyone (a blit would refuse it then).
static bool plainScreen(const SDL_Surface *dest)
{
    if (!dest || (dest->flags & SDL_HWSURFACE) || dest->locked)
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
    if (!src || src == dest || (src->flags & NOT_PLAIN) || SDL_MUSTLOCK(src) || src->locked)
        return false;
    const SDL_PixelFormat *f = src->format;
    const SDL_PixelFormat *d = dest->format;
    return f->BytesPerPixel == 2 && f->Rmask == d->Rmask && f->Gmask == d->Gmask && f->Bmask == d->Bmask &&
           f->Amask == d->Amask;
}

// A plain source whose key, if it has one, a 16-bit pixel can equal: the
// blit compares the key with whole pixels, so a wider key never matches.
static bool plainKeyed(const SDL_Surface *src, const SDL_Surface *dest)
{
    return plainSource(src, dest) && (!(src->flags & SDL_SRCCOLORKEY) || src->format->colorkey <= 0xFFFF);
}

static Uint16 *rowOf(SDL_Surface *surface, int y)
{
    return reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(surface->pixels) + y * surface->pitch);
}

// The display locked where it must be; false, having locked nothing, where
// that fails and the library must draw.
static bool lockScreen(SDL_Surface *dest)
{
    return !SDL_MUSTLOCK(dest) || SDL_LockSurface(dest) == 0;
}

static void unlockScreen(SDL_Surface *dest)
{
    if (SDL_MUSTLOCK(dest))
        SDL_UnlockSurface(dest);
}

// Eight pixels at a time: GCC's and clang's generic vectors become SSE2 or
// NEON compares and selects where the machine has them.
typedef Uint16 EightPixels __attribute__((vector_size(16)));
static_assert(SCREEN_W % 8 == 0, "rows go eight pixels at a time");

// n pixels of `in` over `out`, but for those that hold the key.
static void keyedRow(Uint16 *out, const Uint16 *in, int n, Uint16 key)
{
    const EightPixels keys = EightPixels{} + key;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        EightPixels s, d;
        std::memcpy(&s, in + i, sizeof s);
        std::memcpy(&d, out + i, sizeof d);
        const EightPixels shown = s == keys ? d : s;
        std::memcpy(out + i, &shown, sizeof shown);
    }
    for (; i < n; i++)
        if (in[i] != key)
            out[i] = in[i];
}

static void sourceRow(Uint16 *out, const Uint16 *in, int n, const SDL_Surface *src)
{
    if (src->flags & SDL_SRCCOLORKEY)
        keyedRow(out, in, n, Uint16(src->format->colorkey));
    else
        std::memcpy(out, in, size_t(n) * 2);
}

// One axis of the part of a blit that lands: SDL_UpperBlit's clipping of
// the source rectangle (if there is one) to the source, then of the
// destination at `at` to the whole of `dest`. Source pixels s.. go to d..,
// n of them.
struct Span {
    int s, d, n;
};

static Span landing(const SDL_Rect *from, Sint16 fromAt, Uint16 fromLength, int sourceSize, Sint16 at, int destSize)
{
    Span a = {0, at, sourceSize};
    if (from) {
        a.s = fromAt;
        a.n = fromLength;
        if (a.s < 0) {
            a.n += a.s;
            a.d = Sint16(a.d - a.s);
            a.s = 0;
        }
        a.n = std::min(a.n, sourceSize - a.s);
    }
    if (a.d < 0) {
        a.n += a.d;
        a.s -= a.d;
        a.d = 0;
    }
    a.n = std::min(a.n, destSize - a.d);
    return a;
}

int DrawRegion(SDL_Surface *dest, SDL_Surface *src, SDL_Rect *from, int x, int y)
{
    SDL_Rect to = {Sint16(x), Sint16(y), 0, 0};
    if (!plainScreen(dest) || !plainKeyed(src, dest) || !lockScreen(dest))
        return SDL_UpperBlit(src, from, dest, &to);
    const Span across = landing(from, from ? from->x : 0, from ? from->w : 0, src->w, to.x, dest->w);
    const Span down = landing(from, from ? from->y : 0, from ? from->h : 0, src->h, to.y, dest->h);
    for (int j = 0; j < down.n && across.n > 0; j++)
        sourceRow(rowOf(dest, down.d + j) + across.d, rowOf(src, down.s + j) + across.s, across.n, src);
    unlockScreen(dest);
    return 0;
}

// The backdrop band as DrawTiled draws it over the screen's width: pixel
// (i, j) of the band shows tile pixel ((i - offx) mod tw, (j - offy) mod th).
static void tileBand(SDL_Surface *dest, SDL_Surface *tile, int offx, int offy)
{
    const int tw = tile->w, th = tile->h;
    const int rx = offx % tw, ry = offy % th;   // the sign of the offset
    const int firstColumn = rx > 0 ? tw - rx : -rx;
    int tileRow = ry > 0 ? th - ry : -ry;
    for (int j = 0; j < TITLE_BAND_H; j++) {
        Uint16 *out = rowOf(dest, TITLE_BAND_Y + j);
        const Uint16 *in = rowOf(tile, tileRow);
        for (int x = 0, tx = firstColumn; x < SCREEN_W; tx = 0) {
            const int n = std::min(tw - tx, SCREEN_W - x);
            sourceRow(out + x, in + tx, n, tile);
            x += n;
        }
        if (++tileRow == th)
            tileRow = 0;
    }
}

// Rows y0..y1-1 of the screen in one colour, as SDL_FillRect paints them.
static void fillRows(SDL_Surface *dest, int y0, int y1, Uint16 colour)
{
    const EightPixels eight = EightPixels{} + colour;
    for (int y = y0; y < y1; y++) {
        Uint16 *out = rowOf(dest, y);
        for (int x = 0; x < SCREEN_W; x += 8)
            std::memcpy(out + x, &eight, sizeof eight);
    }
}

void DrawTitle(SDL_Surface *dest)
{
    const Uint32 black = SDL_MapRGB(dest->format, 0, 0, 0);
    const int offx = int(menu_ofx), offy = int(menu_ofy);
    if (plainScreen(dest) && lockScreen(dest)) {
        // The band's tile can be copied over the black where it has no key.
        const bool ownBand = plainKeyed(Surf_MainScroll, dest) && Surf_MainScroll->w > 0 && Surf_MainScroll->h > 0;
        const bool opaqueBand = ownBand && !(Surf_MainScroll->flags & SDL_SRCCOLORKEY);
        fillRows(dest, 0, opaqueBand ? TITLE_BAND_Y : SCREEN_H, Uint16(black));
        if (opaqueBand)
            fillRows(dest, TITLE_BAND_Y + TITLE_BAND_H, SCREEN_H, Uint16(black));
        if (ownBand)
            tileBand(dest, Surf_MainScroll, offx, offy);
        unlockScreen(dest);
        if (!ownBand)
            DrawTiled(dest, Surf_MainScroll, 0, TITLE_BAND_Y, SCREEN_W, TITLE_BAND_H, offx, offy);
    } else {
        SDL_FillRect(dest, nullptr, black);
        DrawTiled(dest, Surf_MainScroll, 0, TITLE_BAND_Y, SCREEN_W, TITLE_BAND_H, offx, offy);
    }
    // Draw draws nothing for a missing picture.
    if (Surf_Logo)
        DrawRegion(dest, Surf_Logo, nullptr, TITLE_LOGO_X, TITLE_LOGO_Y);
    if (Surf_Figure)
        DrawRegion(dest, Surf_Figure, nullptr, TITLE_FIGURE_RIGHT - Surf_Figure->w, TITLE_FIGURE_Y);
    for (int i = 0; i < NUM_LABELS; i++) {
        SDL_Rect from = {0, Sint16(LABEL_PITCH * i), LABEL_W, LABEL_H};
        const int shake = i == menu_index ? menu_shake : 0;
        DrawRegion(dest, Surf_Text, &from, TITLE_LABEL_X + shake, TITLE_LABEL_Y + TITLE_LABEL_STEP * i);
    }
}

// ---- Title screen ----------------------------------------------------------

void RenderMenu()
{
    DrawTitle(Surf_Display);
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
            BlitGlyph(Surf_Display, glyph, x, TITLE_SCROLLER_Y);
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
    DrawRegion(Surf_Display, Surf_Boss, &from, x - BOSS_FRAME_W / 2, y - BOSS_FRAME_H / 2);
}

// ---- The level picture and the mask, in one pass of our own -----------------
//
// SDL's blit of the picture and then of the keyed mask cost some 12
// instructions a pixel; one pass that takes, per pixel, the picture where the
// mask holds its key and the mask elsewhere gives the same pixels for about
// 1.5. The blits draw any case it is not sure of.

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
    if (mask && (!plainKeyed(mask, dest) || !(mask->flags & SDL_SRCCOLORKEY) || mask->w != SCREEN_W ||
                 mask->h != SCREEN_H))
        return false;
    if (!lockScreen(dest))
        return false;
    for (int y = 0; y < SCREEN_H; y++) {
        if (mask)
            composeRow(rowOf(dest, y), rowOf(picture, top + y), rowOf(mask, y), Uint16(mask->format->colorkey));
        else
            std::memcpy(rowOf(dest, y), rowOf(picture, top + y), SCREEN_W * 2);
    }
    unlockScreen(dest);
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
