// Links against the update object alone, with the accessors declared as
// plain functions, as code written from the module's interface would: they
// must be symbols of the object, not only inline code in its header.
// Everything else the object refers to stays unresolved and is never called.
#include <cstdio>

typedef unsigned short Uint16;

extern Uint16 *pixels;
extern Uint16 colour_track;
void put_pixel16(int x, int y, Uint16 colour);
Uint16 get_pixel16(int x, int y);
int connected(int x, int y);
int colourCheck(int x, int y, Uint16 colour);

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
    return bad ? 1 : 0;
}
