// The title screen with the game's own pictures: the backdrop's offsets, the
// shaken label and the greetings scroller, checked against the loaded
// surfaces and against the program's own drawing of the same text.
#include "harness.h"

#include "main.h"
#include "render.h"
#include "update.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using harness::displayPixel;
using harness::surfacePixel;

class TitleScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::reset();
        harness::startGame();
        ASSERT_FALSE(HasFatalFailure());
        menu_index = 0;
        menu_shake = 0;
        menu_ofx = 0.0f;
        menu_ofy = 0.0f;
    }

    void TearDown() override
    {
        if (HasFailure())
            harness::saveDisplay(testing::UnitTest::GetInstance()->current_test_info()->name());
        harness::close();
    }

    // Whether label i of the label picture is drawn with its corner at (x, y):
    // every pixel of it that is not the key colour is on the display.
    static bool labelAt(int i, int x, int y)
    {
        const Uint16 key = Uint16(SDL_MapRGB(Surf_Text->format, 255, 255, 255));
        int visible = 0;
        for (int j = 0; j < LABEL_H; j++) {
            for (int k = 0; k < LABEL_W; k++) {
                const Uint16 v = surfacePixel(Surf_Text, k, LABEL_PITCH * i + j);
                if (v == key)
                    continue;
                visible++;
                if (displayPixel(x + k, y + j) != v)
                    return false;
            }
        }
        return visible > 0;
    }

    // Screen pixels, outside the scroller's rows, that change when `shown` is
    // left out of the title screen; the surfaces in `hidden` are left out of
    // both frames, so nothing drawn later covers what is measured.
    static std::vector<char> footprint(SDL_Surface *&shown, std::vector<SDL_Surface **> hidden)
    {
        std::vector<SDL_Surface *> kept;
        for (SDL_Surface **h : hidden) {
            kept.push_back(*h);
            *h = nullptr;
        }
        RenderMenu();
        std::vector<Uint16> with;
        for (int y = 0; y < SCREEN_H; y++)
            for (int x = 0; x < SCREEN_W; x++)
                with.push_back(displayPixel(x, y));
        SDL_Surface *self = shown;
        shown = nullptr;
        RenderMenu();
        shown = self;
        for (size_t i = 0; i < hidden.size(); i++)
            *hidden[i] = kept[i];
        std::vector<char> out(with.size(), 0);
        for (int y = 0; y < SCREEN_H; y++)
            for (int x = 0; x < SCREEN_W; x++)
                if (y < TITLE_SCROLLER_Y || y >= TITLE_SCROLLER_Y + 16)
                    out[size_t(y) * SCREEN_W + x] = displayPixel(x, y) != with[size_t(y) * SCREEN_W + x];
        return out;
    }

    static std::uint64_t scrollerHash()
    {
        std::uint64_t h = 1469598103934665603ull;
        for (int y = TITLE_SCROLLER_Y; y < TITLE_SCROLLER_Y + 16; y++) {
            for (int x = 0; x < SCREEN_W; x++) {
                h ^= displayPixel(x, y);
                h *= 1099511628211ull;
            }
        }
        return h;
    }

    static void clearScroller(Uint16 colour = 0)
    {
        SDL_Rect rows = {0, TITLE_SCROLLER_Y, SCREEN_W, 16};
        SDL_FillRect(Surf_Display, &rows, colour);
    }

    // The scroller rows as drawMessage leaves them on a cleared strip.
    static std::uint64_t nextScrollerFrame()
    {
        clearScroller();
        drawMessage();
        return scrollerHash();
    }

    // Moves the scroller on, from wherever it stands, to the first frame
    // that shows more than blanks, and returns that frame; 0 if none does.
    static std::uint64_t firstFrameWithLetters()
    {
        const std::string blanks(21, ' ');
        std::vector<std::uint64_t> blankFrames;
        for (int mx = 0; mx < 16; mx++)
            blankFrames.push_back(textFrame(blanks.c_str(), -mx));
        for (size_t i = 0; i < 16 * std::strlen(message); i++) {
            const auto f = nextScrollerFrame();
            if (std::find(blankFrames.begin(), blankFrames.end(), f) == blankFrames.end())
                return f;
        }
        return 0;
    }

    // The same rows with `text` drawn by the font routine from x.
    static std::uint64_t textFrame(const char *text, int x)
    {
        clearScroller();
        DrawFont(Surf_Display, x, TITLE_SCROLLER_Y, text);
        return scrollerHash();
    }
};

TEST_F(TitleScreen, BackdropOffsetsAreTruncatedTowardZero)
{
    struct Case {
        float ofx, ofy;
        int dx, dy;     // the offsets the tiling should see
    } cases[] = {
        {-0.7f, 0.0f, 0, 0}, {-1.5f, 0.0f, -1, 0}, {0.0f, -0.7f, 0, 0}, {0.0f, -1.5f, 0, -1},
        {37.9f, 5.2f, 37, 5}, {-70.2f, -1.99f, -70, -1}, {1000.5f, -640.25f, 1000, -640},
    };
    const int tw = Surf_MainScroll->w, th = Surf_MainScroll->h;
    auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
    // The figure stands over the band's right side and below it; the tiling
    // is checked without it.
    SDL_Surface *figure = Surf_Figure;
    Surf_Figure = nullptr;
    // Where the labels can be, shaken by -3 to 2.
    const int labelLeft = TITLE_LABEL_X - 3, labelRight = TITLE_LABEL_X + 2 + LABEL_W;
    const int labelTop = TITLE_LABEL_Y, labelBottom = TITLE_LABEL_Y + TITLE_LABEL_STEP * (NUM_LABELS - 1) + LABEL_H;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ofx << ", " << c.ofy);
        menu_ofx = c.ofx;
        menu_ofy = c.ofy;
        RenderMenu();

        int wrong = 0;
        for (int y = TITLE_BAND_Y - 1; y <= TITLE_BAND_Y + TITLE_BAND_H; y++) {
            for (int x = 0; x < SCREEN_W; x++) {
                if (x >= labelLeft && x < labelRight && y >= labelTop && y < labelBottom)
                    continue;   // the labels
                const bool band = y >= TITLE_BAND_Y && y < TITLE_BAND_Y + TITLE_BAND_H;
                const Uint16 want = band
                    ? surfacePixel(Surf_MainScroll, wrap(x - c.dx, tw), wrap(y - TITLE_BAND_Y - c.dy, th))
                    : harness::displayColour(0, 0, 0);
                if (displayPixel(x, y) != want && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << x << ", " << y;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    Surf_Figure = figure;
}

TEST_F(TitleScreen, FigureFillsTheBandsRightSideAndCoversNothingElse)
{
    const std::vector<char> figure = footprint(Surf_Figure, {&Surf_Logo, &Surf_Text});
    const std::vector<char> logo = footprint(Surf_Logo, {&Surf_Figure});
    std::vector<char> labels(figure.size(), 0);
    for (int index = 0; index < 3; index++) {
        for (int shake : {-3, 2}) {   // the whole reach of the selected label's jitter
            menu_index = index;
            menu_shake = shake;
            const std::vector<char> one = footprint(Surf_Text, {&Surf_Figure});
            for (size_t i = 0; i < one.size(); i++)
                labels[i] |= one[i];
        }
    }
    // Empty footprints would let the overlap checks pass by themselves.
    ASSERT_GT(std::count(logo.begin(), logo.end(), 1), 0) << "the logo draws nothing";
    ASSERT_GT(std::count(labels.begin(), labels.end(), 1), 0) << "the labels draw nothing";
    int onLogo = 0, onLabels = 0;
    for (size_t i = 0; i < figure.size(); i++) {
        onLogo += figure[i] && logo[i];
        onLabels += figure[i] && labels[i];
    }
    EXPECT_EQ(onLogo, 0) << "the figure hides part of the logo";
    EXPECT_EQ(onLabels, 0) << "the figure lies under a label";

    // Drawn from the top of the screen, the figure ends above the scroller.
    const Uint16 white = Uint16(SDL_MapRGB(Surf_Figure->format, 255, 255, 255));
    int lowest = -1;
    for (int y = 0; y < Surf_Figure->h; y++)
        for (int x = 0; x < Surf_Figure->w; x++)
            if (surfacePixel(Surf_Figure, x, y) != white)
                lowest = y;
    EXPECT_LT(lowest, TITLE_SCROLLER_Y);

    struct Area {
        const char *name;
        int x0, y0, x1, y1;   // x1 and y1 exclusive
        double least;         // share the figure covers at least
    } areas[] = {
        {"the band's right 120 columns", TITLE_FIGURE_RIGHT - 120, TITLE_BAND_Y, TITLE_FIGURE_RIGHT,
         TITLE_BAND_Y + TITLE_BAND_H, 0.5},
        {"the rows between band and scroller", 10, TITLE_BAND_Y + TITLE_BAND_H, TITLE_FIGURE_RIGHT,
         TITLE_SCROLLER_Y, 0.8},
    };
    for (const Area &a : areas) {
        int covered = 0;
        for (int y = a.y0; y < a.y1; y++)
            for (int x = a.x0; x < a.x1; x++)
                covered += figure[size_t(y) * SCREEN_W + x];
        EXPECT_GE(double(covered) / ((a.x1 - a.x0) * (a.y1 - a.y0)), a.least) << a.name;
    }
}

TEST_F(TitleScreen, TheatreFillsTheCornersTheMenuLeavesBlack)
{
    // The logo's pelmet and the magician fill the top right beside the word;
    // the stage's front and its footlights fill the rows under the scroller.
    RenderMenu();
    struct Area {
        const char *name;
        int x0, y0, x1, y1;   // x1 and y1 exclusive
        double most;          // share left black at most
    } areas[] = {
        {"right of the word", 220, 0, SCREEN_W, TITLE_BAND_Y, 0.4},
        {"under the scroller", 0, TITLE_SCROLLER_Y + GLYPH_SIZE, SCREEN_W, SCREEN_H, 0.15},
    };
    const Uint16 black = harness::displayColour(0, 0, 0);
    for (const Area &a : areas) {
        int n = 0;
        for (int y = a.y0; y < a.y1; y++)
            for (int x = a.x0; x < a.x1; x++)
                n += displayPixel(x, y) == black;
        const double share = double(n) / ((a.x1 - a.x0) * (a.y1 - a.y0));
        EXPECT_LE(share, a.most) << a.name;
        RecordProperty(a.name, std::to_string(share));
    }
}

TEST_F(TitleScreen, SpotlightLightsTheGapBesideTheWord)
{
    // Between the word's last letter and the magician, above the band, the
    // spotlight's cone must read as light, not as a shade of black: a good
    // part of the gap the figure leaves there is at least 48 bright.
    const std::vector<char> figure = footprint(Surf_Figure, {});
    RenderMenu();
    int open = 0, lit = 0;
    for (int y = 22; y < TITLE_BAND_Y; y++)
        for (int x = 212; x < 236; x++) {
            if (figure[size_t(y) * SCREEN_W + x])
                continue;
            Uint8 r, g, b;
            SDL_GetRGB(displayPixel(x, y), Surf_Display->format, &r, &g, &b);
            open++;
            lit += 0.299 * r + 0.587 * g + 0.114 * b >= 48;
        }
    ASSERT_GT(open, 0) << "the figure fills the gap";
    EXPECT_GE(double(lit) / open, 0.35);
    RecordProperty("lit", std::to_string(double(lit) / open));
}

TEST_F(TitleScreen, OnlyTheSelectedLabelShakes)
{
    struct Case {
        int index, shake;
        int dx[3];      // each label's shift from its place
    } cases[] = {
        {1, -3, {0, -3, 0}},
        {0, 2, {2, 0, 0}},
        {2, -1, {0, 0, -1}},
        {3, -3, {0, 0, 0}},      // no item selected: nothing shakes
        {-1, -3, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << ", shake " << c.shake);
        menu_index = c.index;
        menu_shake = c.shake;
        RenderMenu();
        for (int i = 0; i < NUM_LABELS; i++) {
            const int y = TITLE_LABEL_Y + TITLE_LABEL_STEP * i;
            EXPECT_TRUE(labelAt(i, TITLE_LABEL_X + c.dx[i], y)) << "label " << i;
            const int other = TITLE_LABEL_X + (c.dx[i] == 0 ? -3 : 0);
            EXPECT_FALSE(labelAt(i, other, y)) << "label " << i << " also at " << other;
        }
    }
}

TEST_F(TitleScreen, ScrollerComesBackAfterSixteenCallsPerCharacter)
{
    const int cycle = 16 * int(std::strlen(message));
    const int compared = 64;
    std::vector<std::uint64_t> frames = {firstFrameWithLetters()};
    ASSERT_NE(frames[0], 0u) << "the text shows somewhere";
    for (int i = 1; i < cycle + compared; i++)
        frames.push_back(nextScrollerFrame());

    int differ = 0, differOneCharEarly = 0;
    for (int i = 0; i < compared; i++) {
        differ += frames[i] != frames[i + cycle];
        differOneCharEarly += frames[i] != frames[i + cycle - 16];
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(differOneCharEarly, 0) << "the text is not one character shorter";
}

TEST_F(TitleScreen, ScrollerShowsTheTextAsTheFontDrawsItOnePixelFurtherEachCall)
{
    const int len = int(std::strlen(message));
    std::vector<std::uint64_t> frames = {firstFrameWithLetters()};
    ASSERT_NE(frames[0], 0u) << "the text shows somewhere";
    for (int i = 1; i < 48; i++)
        frames.push_back(nextScrollerFrame());

    // The frames must be the font's drawing of the text from x = -mx, for
    // some starting character and mx, one pixel further each call, the last
    // character followed by the first.
    const std::string twice = std::string(message) + message;
    int matches = 0;
    for (int start = 0; start < len; start++) {
        for (int mx = 0; mx < 16; mx++) {
            bool all = true;
            for (int i = 0; i < 48 && all; i++) {
                const int step = mx + i;
                const std::string shown = twice.substr(size_t(start + step / 16), 21);
                all = textFrame(shown.c_str(), -(step % 16)) == frames[size_t(i)];
            }
            matches += all;
        }
    }
    EXPECT_EQ(matches, 1);
}

// Runs `body` in a newly started copy of this test program, where the
// scroller still stands where the program starts it; `body` ends the copy
// with a non-zero status, after a line on stderr, when a check fails.
template <class Body>
void inFreshProgram(Body body)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

void failIf(bool wrong, const char *what)
{
    if (wrong) {
        std::fprintf(stderr, "%s\n", what);
        std::_Exit(1);
    }
}

TEST_F(TitleScreen, ScrollerStartsWithBlanksAndTheFirstLetterComesInAtCall226)
{
    inFreshProgram([] {
        const std::string blanks(21, ' ');
        const std::string from14 = std::string(message).substr(14, 21);
        std::vector<std::uint64_t> frames(1);   // frames[n]: after call n
        for (int call = 1; call <= 240; call++)
            frames.push_back(nextScrollerFrame());

        failIf(frames[1] != textFrame(blanks.c_str(), 0), "call 1 is not blanks from x = 0");
        failIf(frames[2] != textFrame(blanks.c_str(), -1), "call 2 is not blanks from x = -1");
        failIf(frames[225] != textFrame(blanks.c_str(), 0), "call 225 is not blanks");
        failIf(frames[226] != textFrame(from14.c_str(), -1), "call 226 is not character 14 on from x = -1");
        failIf(frames[240] != textFrame(from14.c_str(), -15), "call 240 is not character 14 on from x = -15");
        failIf(frames[240] == textFrame(blanks.c_str(), -15), "call 240 shows no letter");
    });
}

TEST_F(TitleScreen, CharacterWithoutGlyphLeavesAnEmptyCellAndTheScrollerGoesOn)
{
    inFreshProgram([] {
        // Every character of the real text has a glyph, so this copy of the
        // program gets one that has not: " A#B" at the start.
        const long page = sysconf(_SC_PAGESIZE);
        char *text = const_cast<char *>(message);
        char *first = reinterpret_cast<char *>(reinterpret_cast<uintptr_t>(text) & ~uintptr_t(page - 1));
        failIf(mprotect(first, size_t(text + 4 - first), PROT_READ | PROT_WRITE) != 0, "mprotect");
        std::memcpy(text + 1, "A#B", 3);

        const auto shown = nextScrollerFrame();
        // " A" from x = 0, an empty cell, then "B" and blanks from x = 48.
        clearScroller();
        DrawFont(Surf_Display, 0, TITLE_SCROLLER_Y, " A");
        DrawFont(Surf_Display, 48, TITLE_SCROLLER_Y, "B                ");
        failIf(shown != scrollerHash(), "the cell of # is not empty, or B is missing");
    });
}

}  // namespace
