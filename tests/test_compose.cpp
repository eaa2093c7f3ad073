// The level picture and the mask composed in one pass: the very pixels that
// SDL's two blits give, and the blits themselves wherever the surfaces are
// not the plain case the pass handles. Each case draws both ways over the
// same noise and compares the whole display.
#include "harness.h"

#include "render.h"
#include "update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using harness::drawsAlike;

// A fixed seed gives the same mask in each run, so a failing pixel can be reproduced.
constexpr Uint32 NOISE_SEED = 0x9e3779b9u;

// Any 16-bit value in every pixel, so every bit of the key is put to the test.
void fillNoise(SDL_Surface *s, Uint32 seed)
{
    // Rows are reached through the pitch and filled byte by byte, which serves 16-bit and 24-bit
    // surfaces alike and leaves the padding past the last pixel alone. Each byte is the top one of
    // the generator's state, because the low bits of such a multiply-and-add sequence repeat after
    // a few steps.
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; y++) {
        Uint8 *row = static_cast<Uint8 *>(s->pixels) + y * s->pitch;
        for (int i = 0; i < s->w * s->format->BytesPerPixel; i++) {
            seed = seed * 1664525u + 1013904223u;
            row[i] = Uint8(seed >> 24);
        }
    }
    SDL_UnlockSurface(s);
}

// Holds the game's surfaces for one test and owns the extra ones a case makes. The static helpers
// build the reference drawing from plain SDL blits, and a test hands that to drawsAlike together
// with the renderer's own function.
class Composed : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::startNewGame();
        // A fatal failure inside startNewGame only returns from that function, so it has to be
        // looked for here before the surfaces are used.
        ASSERT_FALSE(HasFatalFailure());
        Surf_Background = Load(harness::levelPictureFile(1).c_str());
        ASSERT_NE(Surf_Background, nullptr);
        // Two spare rows leave at least the offsets 0, 1 and 2 for the sliding window test.
        ASSERT_GE(Surf_Background->h, SCREEN_H + 2) << "the show needs a picture taller than the screen";
    }

    void TearDown() override
    {
        // The fixture is the sole owner of what keep was given. A test that freed such a surface
        // itself would have it freed twice.
        for (SDL_Surface *s : made)
            SDL_FreeSurface(s);
        harness::close();
    }

public:
    // Registers a surface to be freed in TearDown and hands it back. It is public because free
    // functions and the cases' lambdas reach it through a Composed reference. A null surface is
    // reported but still returned, as a function with a return value cannot use ASSERT, so callers
    // may get null.
    SDL_Surface *keep(SDL_Surface *s)
    {
        EXPECT_NE(s, nullptr) << SDL_GetError();
        made.push_back(s);
        return s;
    }

    // A surface in the display's 16-bit layout (or another), full of noise.
    SDL_Surface *noisePicture(int w, int h, Uint32 seed, int bpp = 16, Uint32 r = 0, Uint32 g = 0, Uint32 b = 0)
    {
        // A red mask of 0 at 16 bits stands for "the display's own layout". The 15-bit cases pass
        // 16 bits too, but with 0x7C00 for red, and so take the other branch.
        const SDL_PixelFormat *f = Surf_Display->format;
        SDL_Surface *s = bpp == 16 && !r ? SDL_CreateRGBSurface(0, w, h, 16, f->Rmask, f->Gmask, f->Bmask, 0)
                                         : SDL_CreateRGBSurface(0, w, h, bpp, r, g, b, 0);
        keep(s);
        if (s)
            fillNoise(s, seed);
        return s;
    }

    // The mask with the three colours of the game scattered over it, and a
    // few pixels one bit away from the key.
    static void scatterMask(SDL_Surface *mask)
    {
        // Each is 0xFFFF with one bit cleared: the lowest blue, the highest red, the lowest green
        // and the lowest red bit of a 5-6-5 pixel. A comparison that ignored one of these bits
        // would take such a pixel for a key of 0xFFFF.
        const Uint16 nearKey[] = {0xFFFE, 0x7FFF, 0xFFDF, 0xF7FF};
        const Uint16 colours[] = {colour_hide, colour_reveal, colour_track, colour_reveal};
        Uint32 seed = NOISE_SEED;
        // The mask is walked as one unbroken run of MASK_AREA pixels, so its rows must have no
        // padding between them.
        Uint16 *p = static_cast<Uint16 *>(mask->pixels);
        for (int i = 0; i < MASK_AREA; i++) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits are zero for about one pixel in sixteen, and that one becomes a
            // near-key value. Bits 8 and 9 then choose the entry in either table; colour_reveal
            // stands there twice and so turns up about twice as often as each of the others.
            p[i] = (seed >> 28) == 0 ? nearKey[(seed >> 8) & 3] : colours[(seed >> 8) & 3];
        }
    }

    // The two blits Render made before the pass of our own.
    static std::function<void()> twoBlits(SDL_Surface *dest, SDL_Surface *picture, SDL_Surface *mask)
    {
        // The pointers are copied when twoBlits is called, so call it after the case has put its
        // own surfaces in place. The key, alpha and clip are read later, when the blits run. The
        // picture must go first, since the mask leaves it visible where its pixels match the key.
        return [=] {
            SDL_UpperBlit(picture, nullptr, dest, nullptr);
            SDL_UpperBlit(mask, nullptr, dest, nullptr);
        };
    }

    // The reference for DrawPictureWindow: one blit of a screen-sized part of the picture,
    // beginning at row `top`.
    static std::function<void()> windowBlit(SDL_Surface *dest, SDL_Surface *picture, int top)
    {
        return [=] {
            // Both rectangles are made afresh on each run, because SDL writes the clipped result
            // back into the destination one. With a negative `top` SDL cuts the missing rows and
            // moves the rest down: at -3, picture row 0 lands on display row 3 and the three rows
            // above keep what they had.
            SDL_Rect window = {0, Sint16(top), SCREEN_W, SCREEN_H};
            SDL_Rect to = {0, 0, 0, 0};
            SDL_UpperBlit(picture, &window, dest, &to);
        };
    }

private:
    std::vector<SDL_Surface *> made;
};

// ---- The pass of our own ---------------------------------------------------------

struct PassCase {
    const char *name;
    // Gets the pointers by reference, already set to the game's surfaces. A case replaces the ones
    // it wants to vary and leaves the others.
    std::function<void(Composed &, SDL_Surface *&dest, SDL_Surface *&picture)> arrange;
};

// Runs each arrangement with four masks, three of a single colour and one scattered. A single
// colour either shows the picture everywhere or nowhere; the scattered mask makes the choice
// change from pixel to pixel.
TEST_F(Composed, OnePassGivesTheBlitsPixelsWithoutBlitting)
{
    const PassCase cases[] = {
        {"the game's mask over the level picture", [](Composed &, SDL_Surface *&, SDL_Surface *&) {}},
        {"a picture of exactly one screen",
         [](Composed &t, SDL_Surface *&, SDL_Surface *&picture) { picture = t.noisePicture(320, 240, 1); }},
        {"a picture wider and taller than the screen",
         [](Composed &t, SDL_Surface *&, SDL_Surface *&picture) { picture = t.noisePicture(400, 300, 2); }},
        {"a screen whose rows are longer than its pixels",
         [](Composed &t, SDL_Surface *&dest, SDL_Surface *&) {
             // SDL_CreateRGBSurfaceFrom does not copy or own the pixels, so the buffer has to
             // outlive this lambda and the surface, hence static. A row takes 352 * 2 = 704 bytes
             // but shows only SCREEN_W pixels, so a pass that stepped by width instead of pitch
             // would shear the picture.
             static Uint16 wide[SCREEN_H * 352];
             const SDL_PixelFormat *f = Surf_Display->format;
             dest = t.keep(SDL_CreateRGBSurfaceFrom(wide, SCREEN_W, SCREEN_H, 16, 352 * 2, f->Rmask, f->Gmask,
                                                   f->Bmask, 0));
         }},
        {"the key set to the track colour",
         [](Composed &, SDL_Surface *&, SDL_Surface *&) {
             // This changes the game's own mask, and the end of the case loop sets the usual key
             // again.
             SDL_SetColorKey(Surf_Reveal, SDL_SRCCOLORKEY, colour_track);
         }},
    };
    const Uint16 fills[] = {0x0000, 0xFFFF, 0xF800};

    for (const PassCase &c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface *dest = Surf_Display, *picture = Surf_Background;
        c.arrange(*this, dest, picture);
        ASSERT_NE(dest, nullptr);
        ASSERT_NE(picture, nullptr);
        for (int m = 0; m <= 3; m++) {
            SCOPED_TRACE(m < 3 ? "the mask filled with one colour" : "the mask's colours scattered");
            if (m < 3)
                SDL_FillRect(Surf_Reveal, nullptr, fills[m]);
            else
                scatterMask(Surf_Reveal);
            // Starts at a count that cannot occur, so a value never filled in fails the check
            // below. The count is that of the first drawing alone: the reference makes two blits
            // here, yet 0 is expected.
            long blitsMade = -1;
            EXPECT_EQ(drawsAlike(dest, [&] { DrawRevealed(dest, picture, Surf_Reveal); },
                                 twoBlits(dest, picture, Surf_Reveal), &blitsMade),
                      "");
            EXPECT_EQ(blitsMade, 0);
        }
        // Without this the key chosen by one case would carry over into the next.
        SDL_SetColorKey(Surf_Reveal, SDL_SRCCOLORKEY, colour_reveal);
    }
}

// ---- Where the blits draw ----------------------------------------------------------

struct FallbackCase {
    const char *name;
    std::function<void(Composed &, SDL_Surface *&dest, SDL_Surface *&picture, SDL_Surface *&mask)> arrange;
};

// Makes a screen-sized mask in the layout given by the three channel masks. The key is a raw pixel
// value in that layout, not a colour to be mapped: 0x7FFF is white when each channel has five
// bits.
SDL_Surface *keyedMask(Composed &t, Uint32 r, Uint32 g, Uint32 b, Uint32 key)
{
    SDL_Surface *m = t.keep(SDL_CreateRGBSurface(0, SCREEN_W, SCREEN_H, 16, r, g, b, 0));
    fillNoise(m, 7);
    // A quarter of the pixels hold the key, so the key decides something.
    Uint16 *p = static_cast<Uint16 *>(m->pixels);
    // Like scatterMask, this counts on rows without padding.
    for (int i = 0; i < MASK_AREA; i += 4)
        p[i] = Uint16(key);
    SDL_SetColorKey(m, SDL_SRCCOLORKEY, key);
    return m;
}

// Each case changes a surface in a way the single pass does not take, and the result must then
// come from two blits. The count catches a missing check even where the pixels happen to agree.
TEST_F(Composed, OtherSurfacesGoThroughTheBlits)
{
    const FallbackCase cases[] = {
        {"a picture narrower than the screen",
         [](Composed &t, auto &, auto &picture, auto &) { picture = t.noisePicture(300, 240, 3); }},
        {"a picture shorter than the screen",
         [](Composed &t, auto &, auto &picture, auto &) { picture = t.noisePicture(320, 200, 4); }},
        {"a picture in the 15-bit layout",
         [](Composed &t, auto &, auto &picture, auto &) {
             picture = t.noisePicture(320, 240, 5, 16, 0x7C00, 0x03E0, 0x001F);
         }},
        {"a picture of 24 bits",
         [](Composed &t, auto &, auto &picture, auto &) {
             picture = t.noisePicture(320, 240, 6, 24, 0xFF0000, 0x00FF00, 0x0000FF);
         }},
        {"a picture with a colour key of its own",
         [](Composed &, auto &, auto &picture, auto &) {
             // Taking the key from the picture's own pixel at (5, 5) makes sure that at least one
             // pixel is left out by the blit.
             SDL_SetColorKey(picture, SDL_SRCCOLORKEY, harness::surfacePixel(picture, 5, 5));
         }},
        {"no picture", [](Composed &, auto &, auto &picture, auto &) { picture = nullptr; }},
        {"a mask in the 15-bit layout",
         [](Composed &t, auto &, auto &, auto &mask) { mask = keyedMask(t, 0x7C00, 0x03E0, 0x001F, 0x7FFF); }},
        {"a mask without its colour key",
         [](Composed &, auto &, auto &, auto &mask) { SDL_SetColorKey(mask, 0, 0); }},
        {"a key wider than the pixels",
         [](Composed &, auto &, auto &, auto &mask) { SDL_SetColorKey(mask, SDL_SRCCOLORKEY, 0x1FFFF); }},
        {"a mask blended by its alpha",
         [](Composed &, auto &, auto &, auto &mask) { SDL_SetAlpha(mask, SDL_SRCALPHA, 128); }},
        {"a clip rectangle on the display",
         [](Composed &, auto &dest, auto &, auto &) {
             SDL_Rect clip = {10, 20, 100, 50};
             SDL_SetClipRect(dest, &clip);
         }},
        {"a destination of another size",
         [](Composed &t, auto &dest, auto &, auto &) {
             // The layout stays the display's and only the size differs, so the size alone has to
             // send this case to the blits.
             const SDL_PixelFormat *f = Surf_Display->format;
             dest = t.keep(SDL_CreateRGBSurface(0, 352, 256, 16, f->Rmask, f->Gmask, f->Bmask, 0));
         }},
    };

    for (const FallbackCase &c : cases) {
        SCOPED_TRACE(c.name);
        scatterMask(Surf_Reveal);
        SDL_Surface *dest = Surf_Display, *picture = Surf_Background, *mask = Surf_Reveal;
        // Must come before the reference is built below, because twoBlits copies the pointers as
        // they are at that moment.
        c.arrange(*this, dest, picture, mask);
        long blitsMade = -1;
        EXPECT_EQ(drawsAlike(dest, [&] { DrawRevealed(dest, picture, mask); }, twoBlits(dest, picture, mask),
                             &blitsMade),
                  "");
        // One for the picture and one for the mask. A null picture counts as well: the call is
        // made and SDL refuses it.
        EXPECT_EQ(blitsMade, 2);
        // Put back what the case changed on the game's own surfaces.
        SDL_SetClipRect(Surf_Display, nullptr);
        // Flag 0 turns blending off again; setting the alpha to 255 alone would leave SDL_SRCALPHA
        // on.
        SDL_SetAlpha(Surf_Reveal, 0, 255);
        SDL_SetColorKey(Surf_Reveal, SDL_SRCCOLORKEY, colour_reveal);
        SDL_SetColorKey(Surf_Background, 0, 0);
    }
}

// A mask that asks for run-length encoding is drawn by the blits where the
// library takes it up (classic SDL does, sdl12-compat ignores the request).
TEST_F(Composed, RunLengthEncodedMaskGoesThroughTheBlits)
{
    // The colours go in before encoding is requested, since scatterMask writes straight to the
    // pixels without locking, which an encoded surface does not allow.
    scatterMask(Surf_Reveal);
    SDL_SetColorKey(Surf_Reveal, SDL_SRCCOLORKEY | SDL_RLEACCEL, colour_reveal);
    for (int frame = 0; frame < 2; frame++) {   // encoded at the first blit
        SCOPED_TRACE(frame);
        long blitsMade = -1;
        EXPECT_EQ(drawsAlike(Surf_Display, [] { DrawRevealed(Surf_Display, Surf_Background, Surf_Reveal); },
                             twoBlits(Surf_Display, Surf_Background, Surf_Reveal), &blitsMade),
                  "");
        // Classic SDL marks an accepted request with SDL_RLEACCELOK and a finished encoding with
        // SDL_RLEACCEL, so either flag means the library took it up. If neither is set the mask is
        // still plain and no blit is expected.
        const bool encoded = (Surf_Reveal->flags & (SDL_RLEACCELOK | SDL_RLEACCEL)) != 0;
        EXPECT_EQ(blitsMade, encoded ? 2 : 0);
    }
}

// ---- The level-over show's window --------------------------------------------------

// Every window the show can slide to, and a few rows past either end.
TEST_F(Composed, ShowWindowIsTheBlitsAtEveryOffset)
{
    // The largest offset at which a whole screen still fits in the picture. With 300 rows and a
    // screen of 240 it is 60: offset 60 ends on the last row, and 61 would need one row too many.
    const int last = Surf_Background->h - SCREEN_H;
    for (int top = -3; top <= last + 3; top++) {
        SCOPED_TRACE(top);
        long blitsMade = -1;
        // ASSERT ends the test at the first wrong offset; otherwise one mistake could be reported
        // again for each of the offsets after it.
        ASSERT_EQ(drawsAlike(Surf_Display, [&] { DrawPictureWindow(Surf_Display, Surf_Background, top); },
                             windowBlit(Surf_Display, Surf_Background, top), &blitsMade),
                  "");
        // Inside the range the rows are copied without a blit. Outside it part of the window has
        // no picture behind it, and the one blit does the clipping.
        ASSERT_EQ(blitsMade, top >= 0 && top <= last ? 0 : 1);
    }
}

// The made pictures are 300 rows high, so the window at offset 10 ends at row 250 and fits. It is
// their width or layout, not the offset, that calls for the blit. The mask is passed only because
// FallbackCase has a place for it.
TEST_F(Composed, ShowWindowOfOtherSurfacesGoesThroughTheBlit)
{
    const FallbackCase cases[] = {
        {"a picture narrower than the screen",
         [](Composed &t, auto &, auto &picture, auto &) { picture = t.noisePicture(300, 300, 8); }},
        {"a picture in the 15-bit layout",
         [](Composed &t, auto &, auto &picture, auto &) {
             picture = t.noisePicture(320, 300, 9, 16, 0x7C00, 0x03E0, 0x001F);
         }},
        {"a picture with a colour key of its own",
         [](Composed &, auto &, auto &picture, auto &) {
             SDL_SetColorKey(picture, SDL_SRCCOLORKEY, harness::surfacePixel(picture, 5, 5));
         }},
        {"a clip rectangle on the display",
         [](Composed &, auto &dest, auto &, auto &) {
             SDL_Rect clip = {0, 0, 320, 100};
             SDL_SetClipRect(dest, &clip);
         }},
    };
    for (const FallbackCase &c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface *dest = Surf_Display, *picture = Surf_Background, *mask = Surf_Reveal;
        c.arrange(*this, dest, picture, mask);
        long blitsMade = -1;
        EXPECT_EQ(drawsAlike(dest, [&] { DrawPictureWindow(dest, picture, 10); }, windowBlit(dest, picture, 10),
                             &blitsMade),
                  "");
        EXPECT_EQ(blitsMade, 1);
        SDL_SetClipRect(Surf_Display, nullptr);
        SDL_SetColorKey(Surf_Background, 0, 0);
    }
}

// ---- The title screen --------------------------------------------------------------

// Noise in the display's layout, keyed, with a quarter of its pixels holding
// the key, so that the key decides something.
SDL_Surface *keyedPicture(Composed &t, int w, int h, Uint32 seed, Uint32 key = 0x1234)
{
    SDL_Surface *s = t.noisePicture(w, h, seed);
    if (s) {
        // The starting column shifts with the row: 0, 4, 8 in row 0, then 1, 5, 9 in row 1, and
        // the pattern repeats after four rows. Keyed pixels thus run diagonally instead of in full
        // columns. In a 1 x 1 picture the only pixel is the key, so nothing of it shows.
        for (int y = 0; y < h; y++)
            for (int x = (y & 3); x < w; x += 4)
                reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(s->pixels) + y * s->pitch)[x] = Uint16(key);
        SDL_SetColorKey(s, SDL_SRCCOLORKEY, key);
    }
    return s;
}

// A case puts pictures of its own in the title's places, or another
// destination in `dest`.
struct TitleCase {
    const char *name;
    // Only the destination is passed in. DrawTitle takes its pictures from the globals, so a case
    // assigns those directly.
    std::function<void(Composed &, SDL_Surface *&dest)> arrange;
};

// Puts the game's title pictures and menu back after each case.
class TitleComposed : public Composed {
protected:
    void SetUp() override
    {
        // The base must run first, as the pointers saved below are those in place once the game
        // has started.
        Composed::SetUp();
        for (int i = 0; i < 4; i++)
            kept[i] = *slots[i];
    }
    void TearDown() override
    {
        // Must come before the base's TearDown, which frees the surfaces the cases made; the
        // globals would otherwise still point to them while the harness closes.
        putBack();
        Composed::TearDown();
    }
    // Restores the four pointers and the clip, not the contents or keys of the pictures. A case
    // should therefore put in a picture of its own rather than alter the game's.
    void putBack()
    {
        for (int i = 0; i < 4; i++)
            *slots[i] = kept[i];
        SDL_SetClipRect(Surf_Display, nullptr);
    }

    struct Menu {
        float ofx, ofy;
        int index, shake;
    };
    // Offsets either way and past a tile's size, every item and none, the
    // shake's whole reach.
    static constexpr Menu menus[] = {
        {0.0f, 0.0f, 0, 0}, {-1.5f, 37.9f, 1, -3}, {1000.5f, -640.25f, 2, 2}, {-70.2f, -1.99f, 3, -3},
    };

    // DrawTitle against the blits over every menu, each from `clip` on
    // `dest` (the title leaves the whole surface clipped); "" when all
    // agree, and the fewest and most blits DrawTitle made.
    std::string compareTitles(SDL_Surface *dest, long &fewest, long &most, const SDL_Rect *clip = nullptr)
    {
        // Both are replaced or narrowed from the first menu on. When a difference ends the loop
        // early, they cover only the menus drawn so far.
        fewest = 1000;
        most = -1;
        for (const Menu &m : menus) {
            // The title takes its scroll, chosen item and shake from these globals, so they are
            // set before the two drawings and stay the same for both.
            menu_ofx = m.ofx;
            menu_ofy = m.ofy;
            menu_index = m.index;
            menu_shake = m.shake;
            long blitsMade = -1;
            const std::string d = drawsAlike(
                dest,
                [dest, clip] {
                    // The clip is set again inside each drawing because the title leaves the whole
                    // surface clipped. Set once outside, it would hold for the first drawing only.
                    // A null clip means the whole surface.
                    SDL_SetClipRect(dest, clip);
                    DrawTitle(dest);
                },
                [dest, clip] {
                    SDL_SetClipRect(dest, clip);
                    harness::blitTitle(dest);
                },
                &blitsMade);
            fewest = std::min(fewest, blitsMade);
            most = std::max(most, blitsMade);
            if (!d.empty())
                return "menu " + std::to_string(m.ofx) + "," + std::to_string(m.ofy) + " item " +
                       std::to_string(m.index) + " shake " + std::to_string(m.shake) + ": " + d;
        }
        return "";
    }

    // Each case's title the same both ways, drawn through the blits (at
    // least one in every menu) or without any.
    template <size_t N>
    void expectTitles(const TitleCase (&cases)[N], bool throughBlits)
    {
        // With throughBlits the smallest count has to be above 0, so not one menu got by without a
        // blit. Otherwise the largest has to be 0, so not one menu used any.
        for (const TitleCase &c : cases) {
            SCOPED_TRACE(c.name);
            SDL_Surface *dest = Surf_Display;
            c.arrange(*this, dest);
            long fewest, most;
            EXPECT_EQ(compareTitles(dest, fewest, most), "");
            if (throughBlits)
                EXPECT_GT(fewest, 0);
            else
                EXPECT_EQ(most, 0);
            // Undone per case, so that each starts from the game's own pictures and differs from
            // them only by its own change.
            putBack();
        }
    }

private:
    // Addresses of the globals, not their values, so the same table serves for saving and for
    // putting back. Entry i of `kept` belongs to entry i here.
    SDL_Surface **const slots[4] = {&Surf_MainScroll, &Surf_Logo, &Surf_Figure, &Surf_Text};
    SDL_Surface *kept[4] = {};
};

// Any art that keeps to the layouts: pictures of any size, keyed or not.
TEST_F(TitleComposed, OwnPassesGiveTheBlitsPixelsWithoutBlitting)
{
    // A missing tile, logo or figure belongs here too: the title simply goes without it and no
    // blit is made. The sizes run from a single pixel to larger than the screen, to try the
    // wrapping and the clipping at both ends.
    const TitleCase cases[] = {
        {"the game's own pictures", [](Composed &, SDL_Surface *&) {}},
        {"a 1 x 1 tile", [](Composed &t, SDL_Surface *&) { Surf_MainScroll = t.noisePicture(1, 1, 11); }},
        {"a 7 x 3 tile", [](Composed &t, SDL_Surface *&) { Surf_MainScroll = t.noisePicture(7, 3, 12); }},
        {"a tile larger than the band",
         [](Composed &t, SDL_Surface *&) { Surf_MainScroll = t.noisePicture(500, 300, 13); }},
        {"a keyed tile", [](Composed &t, SDL_Surface *&) { Surf_MainScroll = keyedPicture(t, 24, 17, 14); }},
        {"no tile", [](Composed &, SDL_Surface *&) { Surf_MainScroll = nullptr; }},
        {"a logo larger than the screen, keyed on black",
         [](Composed &t, SDL_Surface *&) { Surf_Logo = keyedPicture(t, 400, 300, 15, 0); }},
        {"a figure wider than its place and taller than the screen",
         [](Composed &t, SDL_Surface *&) { Surf_Figure = keyedPicture(t, 330, 260, 16, 0xFFFF); }},
        {"a figure of one pixel", [](Composed &t, SDL_Surface *&) { Surf_Figure = keyedPicture(t, 1, 1, 17); }},
        {"no logo and no figure",
         [](Composed &, SDL_Surface *&) {
             Surf_Logo = nullptr;
             Surf_Figure = nullptr;
         }},
        {"labels cut short by their picture",
         [](Composed &t, SDL_Surface *&) { Surf_Text = keyedPicture(t, 100, 25, 18); }},
        {"a label picture wider and taller",
         [](Composed &t, SDL_Surface *&) { Surf_Text = keyedPicture(t, 200, 40, 19); }},
        {"pictures without keys",
         [](Composed &t, SDL_Surface *&) {
             Surf_Logo = t.noisePicture(150, 60, 20);
             Surf_Figure = t.noisePicture(120, 230, 21);
             Surf_Text = t.noisePicture(133, 32, 22);
         }},
    };
    expectTitles(cases, false);
}

TEST_F(TitleComposed, OtherSurfacesGoThroughTheBlits)
{
    // One unsuitable picture is enough for a case, as only a count above 0 is asked for and the
    // other parts may still be drawn without blits. A missing label picture counts here, unlike a
    // missing logo or figure.
    const TitleCase cases[] = {
        {"a figure in the 15-bit layout",
         [](Composed &t, SDL_Surface *&) {
             Surf_Figure = t.noisePicture(300, 200, 30, 16, 0x7C00, 0x03E0, 0x001F);
             SDL_SetColorKey(Surf_Figure, SDL_SRCCOLORKEY, 0x7FFF);
         }},
        {"a logo of 24 bits",
         [](Composed &t, SDL_Surface *&) {
             Surf_Logo = t.noisePicture(220, 78, 31, 24, 0xFF0000, 0x00FF00, 0x0000FF);
         }},
        {"a logo blended by its alpha",
         [](Composed &t, SDL_Surface *&) {
             Surf_Logo = keyedPicture(t, 220, 78, 32);
             SDL_SetAlpha(Surf_Logo, SDL_SRCALPHA, 128);
         }},
        {"a key wider than the pixels",
         [](Composed &t, SDL_Surface *&) {
             // No 16-bit pixel can equal 0x1FFFF, but cut to 16 bits it becomes 0xFFFF, which the
             // noise can hold. Narrowing the key could therefore drop pixels by mistake.
             Surf_Figure = t.noisePicture(300, 200, 33);
             SDL_SetColorKey(Surf_Figure, SDL_SRCCOLORKEY, 0x1FFFF);
         }},
        {"a tile in the 15-bit layout",
         [](Composed &t, SDL_Surface *&) { Surf_MainScroll = t.noisePicture(64, 64, 34, 16, 0x7C00, 0x03E0, 0x001F); }},
        {"no label picture", [](Composed &, SDL_Surface *&) { Surf_Text = nullptr; }},
        {"a destination of another size",
         [](Composed &t, SDL_Surface *&dest) {
             const SDL_PixelFormat *f = Surf_Display->format;
             dest = t.keep(SDL_CreateRGBSurface(0, 352, 256, 16, f->Rmask, f->Gmask, f->Bmask, 0));
         }},
    };
    expectTitles(cases, true);
    // The fill keeps to a clip rectangle; the band's tiling then clears it.
    SCOPED_TRACE("a clip rectangle on the display");
    // Kept out of the table because an `arrange` runs once per case, while this clip has to be set
    // again before each drawing.
    const SDL_Rect clip = {10, 20, 100, 50};
    long fewest, most;
    EXPECT_EQ(compareTitles(Surf_Display, fewest, most, &clip), "");
    EXPECT_GT(fewest, 0);
}

// A figure that asks for run-length encoding goes to the blits where the
// library takes it up (classic SDL does, sdl12-compat ignores the request).
TEST_F(TitleComposed, RunLengthEncodedFigureGoesThroughTheBlits)
{
    Surf_Figure = keyedPicture(*this, 300, 200, 40);
    // Repeats the default key of keyedPicture; another value would leave the planted pixels
    // visible.
    SDL_SetColorKey(Surf_Figure, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0x1234);
    // Drawn once beforehand so that the counted drawings below all meet the figure in its final
    // state.
    harness::blitTitle(Surf_Display);   // encoded at the first blit
    long fewest, most;
    EXPECT_EQ(compareTitles(Surf_Display, fewest, most), "");
    const bool encoded = (Surf_Figure->flags & (SDL_RLEACCELOK | SDL_RLEACCEL)) != 0;
    // Only the figure needs the library, so one blit is the most a title may take; the other
    // pictures still go through the title's own passes.
    EXPECT_EQ(most, encoded ? 1 : 0);
}

// ---- A region of a sheet: the boss's frames ---------------------------------------

TEST_F(Composed, RegionIsTheBlitAtEveryEdge)
{
    // The frames are 128 x 126, so centring one at (10, 10) puts its corner at 10 - 64 = -54 and
    // 10 - 63 = -53. At x = -127 one column remains, at -128 none. From (448, 441) a 512 x 504
    // sheet has only 64 columns and 63 rows left to give.
    struct Place {
        SDL_Rect from;
        int x, y;
    } places[] = {
        {{128, 126, 128, 126}, 100, 50},    // inside the screen
        {{0, 0, 128, 126}, -54, -53},       // the boss centred at (10, 10)
        {{384, 378, 128, 126}, -127, 0},    // one column left on screen
        {{384, 378, 128, 126}, -128, 0},    // none
        {{256, 0, 128, 126}, 300, 200},     // past the right and bottom edges
        {{256, 0, 128, 126}, 320, 240},
        {{448, 441, 128, 126}, 40, 40},     // past the sheet's own edges
        {{-10, -5, 128, 126}, 40, 40},      // before them
        {{0, 0, 0, 126}, 40, 40},           // empty
    };
    // Noise without a key, so that the copy of whole rows is tried as well as the one that skips
    // keyed pixels.
    SDL_Surface *opaque = noisePicture(512, 504, 50);
    for (SDL_Surface *sheet : {Surf_Boss, opaque}) {
        SCOPED_TRACE(sheet == Surf_Boss ? "the boss's keyed sheet" : "an opaque sheet");
        for (Place &p : places) {
            SCOPED_TRACE(testing::Message() << "from " << p.from.x << "," << p.from.y << " at " << p.x << "," << p.y);
            long blitsMade = -1;
            // The result is checked inside the drawing: 0 is expected even where nothing lands on
            // the screen or the region is empty, since SDL does not treat that as an error.
            EXPECT_EQ(drawsAlike(Surf_Display, [&] { EXPECT_EQ(DrawRegion(Surf_Display, sheet, &p.from, p.x, p.y), 0); },
                                 [&] {
                                     // SDL reads only the position from this rectangle and writes
                                     // the clipped area back, so it is made anew for each drawing.
                                     SDL_Rect to = {Sint16(p.x), Sint16(p.y), 0, 0};
                                     SDL_UpperBlit(sheet, &p.from, Surf_Display, &to);
                                 },
                                 &blitsMade),
                      "");
            EXPECT_EQ(blitsMade, 0);
        }
    }
}

// The region lies inside the sheet and lands inside the screen, so clipping plays no part and the
// sheet itself is what calls for the blit.
TEST_F(Composed, RegionOfOtherSurfacesGoesThroughTheBlit)
{
    SDL_Surface *wide = noisePicture(512, 504, 60, 16, 0x7C00, 0x03E0, 0x001F);
    SDL_Rect from = {128, 126, 128, 126};
    struct Case {
        const char *name;
        SDL_Surface *sheet;
        int result;     // what the blit says
    } cases[] = {{"a sheet in the 15-bit layout", wide, 0}, {"no sheet", nullptr, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        long blitsMade = -1;
        EXPECT_EQ(drawsAlike(Surf_Display, [&] { EXPECT_EQ(DrawRegion(Surf_Display, c.sheet, &from, 10, 10), c.result); },
                             [&] {
                                 SDL_Rect to = {10, 10, 0, 0};
                                 SDL_UpperBlit(c.sheet, &from, Surf_Display, &to);
                             },
                             &blitsMade),
                  "");
        // The missing sheet counts too: the blit is still called, and its -1 is what DrawRegion
        // returns.
        EXPECT_EQ(blitsMade, 1);
    }
}

}  // namespace
