// Links the update object with the game's input, sound and particle objects
// and stand-ins for the other two modules that define only the names those
// modules offer the rest of the game: main's GameState, and render's
// surfaces and Load. Anything else the object reached for in render (a
// helper of render's own) would leave this program unlinked. The mask's
// accessors are declared as plain functions, as code written from the
// module's interface would: they must be symbols of the object, not only
// inline code in its header.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern Uint16 *pixels;
extern Uint16 colour_track;
extern int level;
void put_pixel16(int x, int y, Uint16 colour);
Uint16 get_pixel16(int x, int y);
int connected(int x, int y);
int colourCheck(int x, int y, Uint16 colour);
void Next_Level();

// ---- main, standing in ------------------------------------------------------
int GameState = 0;

// ---- render, standing in ------------------------------------------------------
SDL_Surface *Surf_Display, *Surf_Reveal, *Surf_Background, *Surf_Temp, *Surf_MainScroll, *Surf_Logo,
    *Surf_Figure, *Surf_Text, *Surf_Font, *Surf_Boss, *Surf_Henchman, *Surf_Player;

static char loadedPath[64];

// Every picture is a 100 x 50 block of one colour.
SDL_Surface *Load(const char *path)
{
    std::snprintf(loadedPath, sizeof loadedPath, "%s", path);
    SDL_Surface *block = SDL_CreateRGBSurface(0, 100, 50, 16, 0, 0, 0, 0);
    if (block)
        SDL_FillRect(block, nullptr, SDL_MapRGB(block->format, 200, 30, 30));
    return block;
}

static Uint16 mask[320 * 240];

int main()
{
    pixels = mask;
    colour_track = 0xF800;
    put_pixel16(319, 239, 0xF800);
    put_pixel16(5, 7, 0xFFFF);
    int bad = 0;
    bad += get_pixel16(319, 239) != 0xF800;
    bad += mask[7 * 320 + 5] != 0xFFFF;         // element y * 320 + x
    bad += connected(319, 239) != 1;
    bad += connected(5, 7) != 0;
    bad += colourCheck(319, 239, 0xF800) != 1;
    bad += colourCheck(320, 0, 0) != 0;
    bad += colourCheck(0, -1, 0) != 0;
    std::printf("%s: %d wrong answers from the update object's accessors\n", bad ? "FAIL" : "PASS", bad);

    // A level set up through render's Load alone.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || !(Surf_Display = SDL_SetVideoMode(320, 240, 16, 0))) {
        std::printf("FAIL: no display: %s\n", SDL_GetError());
        return 1;
    }
    Next_Level();
    int wrong = 0;
    wrong += std::strcmp(loadedPath, "gfx/background1.bmp") != 0;
    wrong += level != 1;
    wrong += !Surf_Background || Surf_Background->w != 320 || Surf_Background->h != 240;
    wrong += Surf_Temp != nullptr;
    if (Surf_Background) {
        const Uint16 *row = static_cast<const Uint16 *>(Surf_Background->pixels);
        wrong += row[0] != Uint16(SDL_MapRGB(Surf_Background->format, 200, 30, 30));
    }
    std::printf("%s: %d wrong answers from a level set up with the stand-in's Load (it loaded \"%s\")\n",
                wrong ? "FAIL" : "PASS", wrong, loadedPath);
    SDL_FreeSurface(Surf_Background);
    SDL_Quit();
    return bad || wrong ? 1 : 0;
}
