// The generated pictures as the game sees them: loaded from gfx/, converted
// to the 16-bit display format, compared against their colour keys.
#include "harness.h"

#include "render.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using harness::levelPictureFile;

// Video up for the conversion to the display format; down again afterwards.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_NE(SDL_SetVideoMode(320, 240, 16, 0), nullptr) << SDL_GetError();
    }
    void TearDown() override
    {
        for (SDL_Surface *s : loaded_)
            SDL_FreeSurface(s);
        SDL_Quit();
    }
    // The picture file in the display format, or null.
    SDL_Surface *load(const std::string &path)
    {
        SDL_Surface *raw = SDL_LoadBMP(path.c_str());
        if (!raw)
            return nullptr;
        SDL_Surface *conv = SDL_DisplayFormat(raw);
        SDL_FreeSurface(raw);
        if (conv)
            loaded_.push_back(conv);
        return conv;
    }

private:
    std::vector<SDL_Surface *> loaded_;
};

Uint16 pixel(const SDL_Surface *s, int x, int y)
{
    return static_cast<const Uint16 *>(s->pixels)[y * (s->pitch / 2) + x];
}

Uint16 key(const SDL_Surface *s, Uint8 r, Uint8 g, Uint8 b)
{
    return Uint16(SDL_MapRGB(s->format, r, g, b));
}

int visibleIn(const SDL_Surface *s, SDL_Rect r, Uint16 k)
{
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            n += pixel(s, x, y) != k;
    return n;
}

// Key pixels with visible pixels on all four sides: single-pixel holes where
// a colour meant to be seen collapsed onto the key in the conversion.
int loneKeyPixels(const SDL_Surface *s, SDL_Rect r, Uint16 k)
{
    int n = 0;
    for (int y = r.y + 1; y + 1 < r.y + r.h; ++y)
        for (int x = r.x + 1; x + 1 < r.x + r.w; ++x)
            n += pixel(s, x, y) == k && pixel(s, x - 1, y) != k && pixel(s, x + 1, y) != k &&
                 pixel(s, x, y - 1) != k && pixel(s, x, y + 1) != k;
    return n;
}

// The 4-connected regions of the cells of a w x h grid where open(x, y):
// each open cell holds its region's number, counted from 1 in reading order,
// and every other cell 0. Around a grid with an open ring, region 1 is the
// outside.
template <class Open>
std::vector<int> regions(int w, int h, Open open)
{
    std::vector<int> id(size_t(w) * h, 0);
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (id[size_t(y) * w + x] || !open(x, y))
                continue;
            id[size_t(y) * w + x] = ++n;
            std::vector<std::pair<int, int>> todo{{x, y}};
            while (!todo.empty()) {
                auto [cx, cy] = todo.back();
                todo.pop_back();
                const int step[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (const auto &d : step) {
                    int nx = cx + d[0], ny = cy + d[1];
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || id[size_t(ny) * w + nx] || !open(nx, ny))
                        continue;
                    id[size_t(ny) * w + nx] = n;
                    todo.push_back({nx, ny});
                }
            }
        }
    return id;
}

// Key pixels that the key around the rectangle cannot reach: in a shape drawn
// without holes, places where visible colours collapsed onto the key.
int enclosedKeyPixels(const SDL_Surface *s, SDL_Rect r, Uint16 k)
{
    // The rectangle with a ring of key around it.
    auto key = [&](int x, int y) {
        return x == 0 || y == 0 || x > r.w || y > r.h || pixel(s, r.x + x - 1, r.y + y - 1) == k;
    };
    std::vector<int> id = regions(r.w + 2, r.h + 2, key);
    return int(std::count_if(id.begin(), id.end(), [](int i) { return i > 1; }));
}

// Share of pixels that differ between two equal-sized rectangles.
double difference(const SDL_Surface *s, SDL_Rect a, SDL_Rect b)
{
    int n = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            n += pixel(s, a.x + x, a.y + y) != pixel(s, b.x + x, b.y + y);
    return double(n) / (a.w * a.h);
}

// Ink of a lettering picture: seen and bright. The outline and the drop
// shadow are dark, so the shape a reader sees is what is left.
bool inkAt(const SDL_Surface *s, int x, int y, Uint16 k)
{
    Uint16 v = pixel(s, x, y);
    if (v == k)
        return false;
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return std::max({r, g, b}) >= 128;
}

// Cell of character ch in the font strip, through the game's own map.
int glyphX(char ch)
{
    const char *p = std::strchr(fontMap, ch);
    return p ? int(p - fontMap) * GLYPH_SIZE : -1;
}

// One letter of a label: the columns of one run of ink.
struct Letter {
    int x0, x1;   // inclusive
};

// The letters of label i, split at the columns that hold no ink.
std::vector<Letter> labelLetters(const SDL_Surface *text, int i, Uint16 k)
{
    std::vector<Letter> out;
    bool inside = false;
    for (int x = 0; x <= LABEL_W; ++x) {
        bool any = false;
        for (int y = 0; x < LABEL_W && y < LABEL_H; ++y)
            any = any || inkAt(text, x, LABEL_PITCH * i + y, k);
        if (any && !inside)
            out.push_back({x, x});
        if (any)
            out.back().x1 = x;
        inside = any;
    }
    return out;
}

// Strokes a row of a letter crosses: runs of ink along it.
int strokesInRow(const SDL_Surface *text, int i, Letter l, int row, Uint16 k)
{
    int n = 0;
    bool inside = false;
    for (int x = l.x0; x <= l.x1; ++x) {
        bool ink = inkAt(text, x, LABEL_PITCH * i + row, k);
        n += ink && !inside;
        inside = ink;
    }
    return n;
}

// Closed counters of a letter: pockets of no ink that its box's border
// cannot reach (A has one, O one, B two; G none, or it reads as 6).
int counters(const SDL_Surface *text, int i, Letter l, Uint16 k)
{
    const int w = l.x1 - l.x0 + 3, h = LABEL_H + 2;   // with a free ring around it
    auto empty = [&](int x, int y) {
        int tx = l.x0 + x - 1, ty = y - 1;
        return tx < l.x0 || tx > l.x1 || ty < 0 || ty >= LABEL_H ||
               !inkAt(text, tx, LABEL_PITCH * i + ty, k);
    };
    std::vector<int> id = regions(w, h, empty);
    return *std::max_element(id.begin(), id.end()) - 1;   // less the outside
}

struct Colour {
    double r, g, b;   // 0..1
};

Colour rgbOf(const SDL_Surface *s, Uint16 v)
{
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return {r / 255.0, g / 255.0, b / 255.0};
}

// Relative luminance and contrast ratio as WCAG defines them.
double luminance(Colour c)
{
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(double la, double lb)
{
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Hue in degrees of a coloured pixel (saturation and value both at least
// 0.2), or -1 for greys, near-whites and near-blacks.
double hueOf(Colour c)
{
    double hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    if (hi < 0.2 || (hi - lo) / hi < 0.2)
        return -1;
    double d = hi - lo, h;
    if (hi == c.r)
        h = std::fmod((c.g - c.b) / d + 6, 6.0);
    else if (hi == c.g)
        h = (c.b - c.r) / d + 2;
    else
        h = (c.r - c.g) / d + 4;
    return 60 * h;
}

} // namespace

TEST_F(Pictures, LoadAtTheirSizesAndDepths)
{
    struct Case {
        std::string name;
        int minW, maxW, minH, maxH, fileBpp;
    };
    const Case cases[] = {
        {PICTURE_MAINSCROLL.path, 1, 320, 1, 100, 24},
        {PICTURE_FONT.path, 944, 944, 16, 16, 24},
        // From x = TITLE_FIGURE_RIGHT - w >= 0, down to the scroller's row at most.
        {PICTURE_FIGURE.path, 60, TITLE_FIGURE_RIGHT, 40, TITLE_SCROLLER_Y - TITLE_FIGURE_Y, 24},
        {PICTURE_PLAYER.path, 5, 15, 5, 15, 8},
        {PICTURE_LOGO.path, 320, 320, 240, 240, 24},    // the whole screen: word, pelmet and footlights
        {PICTURE_TEXT.path, 133, 133, 32, 32, 8},
        {PICTURE_BOSS.path, 512, 512, 504, 504, 24},
        {PICTURE_HENCHMAN.path, 5, 15, 5, 15, 8},
        {levelPictureFile(1), 320, 320, 320, 360, 24},
        {levelPictureFile(2), 320, 320, 320, 360, 24},
        {levelPictureFile(3), 320, 320, 320, 360, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface *raw = SDL_LoadBMP(c.name.c_str());
        ASSERT_NE(raw, nullptr) << SDL_GetError();
        EXPECT_EQ(raw->format->BitsPerPixel, c.fileBpp);
        SDL_FreeSurface(raw);
        SDL_Surface *s = load(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->format->BitsPerPixel, 16);
        EXPECT_GE(s->w, c.minW);
        EXPECT_LE(s->w, c.maxW);
        EXPECT_GE(s->h, c.minH);
        EXPECT_LE(s->h, c.maxH);
    }
}

TEST_F(Pictures, SpritesAreWholeAndStandOnTheirKey)
{
    struct Case {
        PictureFile file;
        int frameW, frameH;   // 0: the whole picture is one frame
        bool solid;           // drawn without holes
        bool keyedBorder;     // the frame's outer ring is transparent
    };
    const Case cases[] = {
        {PICTURE_FIGURE, 0, 0, true, false},
        {PICTURE_LOGO, 0, 0, true, false},
        {PICTURE_PLAYER, 0, 0, true, false},
        {PICTURE_HENCHMAN, 0, 0, true, false},
        {PICTURE_BOSS, BOSS_FRAME_W, BOSS_FRAME_H, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.path);
        SDL_Surface *s = load(c.file.path);
        ASSERT_NE(s, nullptr);
        const Rgb8 colour = keyColour(c.file.key);
        Uint16 k = key(s, colour.r, colour.g, colour.b);
        int fw = c.frameW ? c.frameW : s->w, fh = c.frameH ? c.frameH : s->h;
        for (int fy = 0; fy + fh <= s->h; fy += fh)
            for (int fx = 0; fx + fw <= s->w; fx += fw) {
                SCOPED_TRACE(testing::Message() << "frame at " << fx << "," << fy);
                SDL_Rect f{Sint16(fx), Sint16(fy), Uint16(fw), Uint16(fh)};
                EXPECT_GT(visibleIn(s, f, k), fw * fh / 8);   // clearly something there
                EXPECT_LT(visibleIn(s, f, k), fw * fh);       // and a transparent surround
                EXPECT_EQ(loneKeyPixels(s, f, k), 0);
                if (c.solid) {
                    EXPECT_EQ(enclosedKeyPixels(s, f, k), 0);
                }
                if (c.keyedBorder) {
                    SDL_Rect inner{Sint16(fx + 2), Sint16(fy + 2), Uint16(fw - 4), Uint16(fh - 4)};
                    EXPECT_EQ(visibleIn(s, f, k), visibleIn(s, inner, k));
                }
            }
    }
}

TEST_F(Pictures, FontHasEveryGlyphOnRed)
{
    SDL_Surface *font = load(PICTURE_FONT.path);
    ASSERT_NE(font, nullptr);
    const Uint16 red = key(font, 255, 0, 0);
    EXPECT_EQ(visibleIn(font, SDL_Rect{0, 0, 16, 16}, red), 0);   // the blank
    std::vector<std::vector<Uint16>> seen;
    for (int g = 1; g < 59; ++g) {
        SCOPED_TRACE(testing::Message() << "glyph " << g);
        Sint16 x0 = Sint16(16 * g);
        EXPECT_GE(visibleIn(font, SDL_Rect{x0, 0, 16, 16}, red), 12);
        // A clear column keeps neighbours apart when glyphs sit side by side.
        EXPECT_TRUE(visibleIn(font, SDL_Rect{x0, 0, 1, 16}, red) == 0 ||
                    visibleIn(font, SDL_Rect{Sint16(x0 + 15), 0, 1, 16}, red) == 0);
        std::vector<Uint16> cells;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                cells.push_back(pixel(font, x0 + x, y));
        EXPECT_EQ(std::find(seen.begin(), seen.end(), cells), seen.end()) << "looks like another glyph";
        seen.push_back(cells);
    }
}

TEST_F(Pictures, MenuLabelsFitTheirRows)
{
    SDL_Surface *text = load(PICTURE_TEXT.path);
    ASSERT_NE(text, nullptr);
    const Uint16 white = key(text, 255, 255, 255);
    int width[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "label " << i);
        EXPECT_GT(visibleIn(text, SDL_Rect{0, Sint16(11 * i), 133, 10}, white), 0);
        int right = -1, left = 133;
        for (int y = 11 * i; y < 11 * i + 10; ++y)
            for (int x = 0; x < 133; ++x)
                if (pixel(text, x, y) != white) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        width[i] = right - left + 1;
    }
    EXPECT_EQ(visibleIn(text, SDL_Rect{0, 10, 133, 1}, white), 0);
    EXPECT_EQ(visibleIn(text, SDL_Rect{0, 21, 133, 1}, white), 0);
    // "CTRL+ARROWS DRAW" is the longest, "QUIT" the shortest.
    EXPECT_GT(width[1], width[0]);
    EXPECT_GT(width[0], width[2]);
}

TEST_F(Pictures, BossAnimationLoops)
{
    SDL_Surface *boss = load(PICTURE_BOSS.path);
    ASSERT_NE(boss, nullptr);
    auto frame = [](int f) { return SDL_Rect{Sint16(f % 4 * 128), Sint16(f / 4 * 126), 128, 126}; };
    double most = 0, least = 1;
    for (int f = 0; f < 16; ++f) {
        double d = difference(boss, frame(f), frame((f + 1) % 16));
        most = std::max(most, d);
        least = std::min(least, d);
    }
    EXPECT_GT(least, 0.01);        // every step moves
    EXPECT_LT(most, 2.5 * least);  // and 15 to 0 is a step like the others
    EXPECT_GT(difference(boss, frame(0), frame(8)), most);   // half way round is farther
}

TEST_F(Pictures, BossLeavesMostOfItsFrameToTheField)
{
    // The frame is 128 x 126 for the animation's sake; the body spans about
    // 80 pixels of it, so the boss hides little of what the player uncovered.
    SDL_Surface *boss = load(PICTURE_BOSS.path);
    ASSERT_NE(boss, nullptr);
    const Uint16 k = key(boss, 0, 0, 0);
    int widest = 0, narrowest = BOSS_FRAME_W;
    for (int f = 0; f < BOSS_FRAMES; ++f) {
        const int fx = f % BOSS_COLUMNS * BOSS_FRAME_W, fy = f / BOSS_COLUMNS * BOSS_FRAME_H;
        int x0 = BOSS_FRAME_W, x1 = -1, y0 = BOSS_FRAME_H, y1 = -1;
        for (int y = 0; y < BOSS_FRAME_H; ++y)
            for (int x = 0; x < BOSS_FRAME_W; ++x)
                if (pixel(boss, fx + x, fy + y) != k) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        const int span = std::max(x1 - x0 + 1, y1 - y0 + 1);
        widest = std::max(widest, span);
        narrowest = std::min(narrowest, span);
    }
    EXPECT_LE(widest, 92);
    EXPECT_GE(narrowest, 64);   // still the biggest thing on screen
    RecordProperty("widest", widest);
}

TEST_F(Pictures, BackdropTileWrapsWithoutSeams)
{
    SDL_Surface *tile = load(PICTURE_MAINSCROLL.path);
    ASSERT_NE(tile, nullptr);
    // Mean colour step between columns x and x+1 (wrapping), by channel sum.
    auto step = [&](bool across, int i) {
        long sum = 0;
        int n = across ? tile->h : tile->w;
        for (int j = 0; j < n; ++j) {
            Uint8 a[3], b[3];
            int x0 = across ? i : j, y0 = across ? j : i;
            int x1 = across ? (i + 1) % tile->w : j, y1 = across ? j : (i + 1) % tile->h;
            SDL_GetRGB(pixel(tile, x0, y0), tile->format, &a[0], &a[1], &a[2]);
            SDL_GetRGB(pixel(tile, x1, y1), tile->format, &b[0], &b[1], &b[2]);
            for (int c = 0; c < 3; ++c)
                sum += std::abs(a[c] - b[c]);
        }
        return double(sum) / n;
    };
    for (bool across : {true, false}) {
        int n = across ? tile->w : tile->h;
        double inner = 0;
        for (int i = 0; i + 1 < n; ++i)
            inner += step(across, i);
        inner /= n - 1;
        EXPECT_LT(step(across, n - 1), 2 * inner + 8) << (across ? "left/right" : "top/bottom");
    }
}

// Their nearness to the cover's black: Scenes.FewPixelsLookLikeTheBlackCover.
TEST_F(Pictures, LevelScenesStandOutFromTheTrackAndEachOther)
{
    SDL_Surface *scenes[3];
    for (int i = 0; i < 3; ++i) {
        scenes[i] = load(levelPictureFile(i + 1));
        ASSERT_NE(scenes[i], nullptr);
        const Uint16 track = key(scenes[i], 255, 0, 0);
        int red = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                red += pixel(scenes[i], x, y) == track;
        EXPECT_EQ(red, 0) << "background" << i + 1;
    }
    for (int i = 0; i < 3; ++i) {
        int same = 0;
        SDL_Surface *a = scenes[i], *b = scenes[(i + 1) % 3];
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                same += pixel(a, x, y) == pixel(b, x, y);
        EXPECT_LT(same, 320 * 240 / 50) << "background" << i + 1 << " and the next look alike";
    }
}

TEST_F(Pictures, ConfusableGlyphsDifferInShape)
{
    // Pairs a reader mixes up at a glance: "WELL DONE!" must not read
    // "WELL OONE!". Their ink differs in at least 24 of the 256 pixels.
    const char *const pairs[] = {"DO", "B8", "0O", "QO", "G6", "S5", "I1", "Z2", "UV", "MN", "EF", "PR", "CG"};
    SDL_Surface *font = load(PICTURE_FONT.path);
    ASSERT_NE(font, nullptr);
    const Uint16 red = key(font, 255, 0, 0);
    for (const char *p : pairs) {
        SCOPED_TRACE(p);
        const int a = glyphX(p[0]), b = glyphX(p[1]);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        int differ = 0;
        for (int y = 0; y < GLYPH_SIZE; ++y)
            for (int x = 0; x < GLYPH_SIZE; ++x)
                differ += inkAt(font, a + x, y, red) != inkAt(font, b + x, y, red);
        EXPECT_GE(differ, 24);
        RecordProperty(p, differ);
    }
}

TEST_F(Pictures, LabelLettersKeepTheirStrokesAndCounters)
{
    // At label size a bold W fills in to a U and G's bar closes into a 6;
    // beside them, letters whose counters and strokes must stay as they are.
    // The items are eight rows tall from row 1, the hint seven from row 2.
    struct Case {
        int label, letter;   // the letter-th run of ink in label `label`
        char ch;
        int row, strokes;    // strokes crossed along that row of the label
        int closed;          // counters walled in all round
    };
    const Case cases[] = {
        {0, 5, 'G', 5, 2, 0},      // START GAME
        {0, 6, 'A', 6, 2, 1},
        {1, 9, 'W', 5, 3, 0},      // CTRL+ARROWS DRAW
        {1, 14, 'W', 5, 3, 0},
        {1, 8, 'O', 4, 2, 1},
        {2, 1, 'U', 4, 2, 0},      // QUIT
    };
    SDL_Surface *text = load(PICTURE_TEXT.path);
    ASSERT_NE(text, nullptr);
    const Uint16 white = key(text, 255, 255, 255);
    const size_t letters[3] = {9, 15, 4};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(labelLetters(text, i, white).size(), letters[i]) << "label " << i;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ch << " of label " << c.label);
        std::vector<Letter> all = labelLetters(text, c.label, white);
        ASSERT_LT(size_t(c.letter), all.size());
        EXPECT_EQ(strokesInRow(text, c.label, all[size_t(c.letter)], c.row, white), c.strokes);
        EXPECT_EQ(counters(text, c.label, all[size_t(c.letter)], white), c.closed);
    }
}

// The three scenes' first 240 rows, the part play shows under the track.
class Scenes : public Pictures {
protected:
    void SetUp() override
    {
        Pictures::SetUp();
        for (int i = 0; i < 3; ++i) {
            scene[i] = load(levelPictureFile(i + 1));
            ASSERT_NE(scene[i], nullptr);
        }
    }
    template <class F>
    void eachShownPixel(int i, F f)
    {
        for (int y = 0; y < SCREEN_H; ++y)
            for (int x = 0; x < SCREEN_W; ++x)
                f(rgbOf(scene[i], pixel(scene[i], x, y)));
    }
    // The colours of the player's marker, its black key left out.
    std::vector<Colour> markerColours()
    {
        SDL_Surface *player = load(PICTURE_PLAYER.path);
        std::vector<Colour> colours;
        if (!player)
            return colours;
        const Uint16 black = key(player, 0, 0, 0);
        for (int y = 0; y < player->h; ++y)
            for (int x = 0; x < player->w; ++x)
                if (pixel(player, x, y) != black)
                    colours.push_back(rgbOf(player, pixel(player, x, y)));
        return colours;
    }
    SDL_Surface *scene[3] = {};
};

TEST_F(Scenes, TrackReadsOverEveryScene)
{
    // The track colour as the display shows it, against each picture pixel.
    const double track = luminance(rgbOf(scene[0], key(scene[0], 255, 0, 0)));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "background" << i + 1);
        std::vector<double> ratios;
        eachShownPixel(i, [&](Colour c) { ratios.push_back(contrast(track, luminance(c))); });
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
        EXPECT_GE(ratios[ratios.size() / 2], 2.5) << "median contrast to the track";
    }
}

TEST_F(Scenes, FewPixelsLookLikeTheBlackCover)
{
    // Uncovering a scene shows little where it is within 1.5:1 of black,
    // and nothing within 1.2:1, where it could pass for the cover itself.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "background" << i + 1);
        int dark = 0, black = 0;
        eachShownPixel(i, [&](Colour c) {
            const double toBlack = contrast(luminance(c), 0);
            dark += toBlack < 1.5;
            black += toBlack < 1.2;
        });
        EXPECT_LT(dark, SCREEN_W * SCREEN_H * 15 / 100);
        EXPECT_EQ(black, 0);
    }
}

TEST_F(Scenes, PlayerColoursAreNotInTheScenes)
{
    // The player's marker is ice blue; lamps, glints and gas take other
    // colours so the marker stays in sight wherever it goes.
    std::vector<Colour> vivid;   // its bright, saturated colours
    for (const Colour &c : markerColours()) {
        double hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
        if (hi >= 0.6 && (hi - lo) / hi >= 0.5)
            vivid.push_back(c);
    }
    ASSERT_FALSE(vivid.empty());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "background" << i + 1);
        int near = 0;
        eachShownPixel(i, [&](Colour c) {
            for (const Colour &g : vivid)
                if (std::hypot(c.r - g.r, c.g - g.g, c.b - g.b) < 60 / 255.0) {
                    ++near;
                    break;
                }
        });
        EXPECT_LT(near, SCREEN_W * SCREEN_H / 200);
    }
}

namespace {

// Distance between two colours in 0..255 units per channel.
double rgbDistance(Colour a, Colour b)
{
    return 255 * std::hypot(a.r - b.r, a.g - b.g, a.b - b.b);
}

// The `n` commonest colours of a sprite on a black key, its dark outline
// left out: the colours a player knows it by.
std::vector<Colour> mainColours(const SDL_Surface *s, size_t n)
{
    const Uint16 k = key(s, 0, 0, 0);
    std::vector<std::pair<int, Uint16>> counts;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Uint16 v = pixel(s, x, y);
            const Colour c = rgbOf(s, v);
            if (v == k || 255 * (0.299 * c.r + 0.587 * c.g + 0.114 * c.b) < 48)
                continue;
            auto it = std::find_if(counts.begin(), counts.end(), [v](const auto &e) { return e.second == v; });
            if (it == counts.end())
                counts.push_back({1, v});
            else
                it->first++;
        }
    std::stable_sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<Colour> out;
    for (size_t i = 0; i < counts.size() && i < n; ++i)
        out.push_back(rgbOf(s, counts[i].second));
    return out;
}

} // namespace

TEST_F(Scenes, SpritesAndTrackKeepColoursTheScenesLeaveAlone)
{
    // The henchmen and the player must not melt into the picture they run
    // over, and the track must stay the one red on screen: few shown pixels
    // lie within 60 of the sprites' main colours, fewer still of the track's.
    std::vector<Colour> sprite;
    for (const auto &[file, n] : {std::pair{PICTURE_HENCHMAN, size_t(2)}, std::pair{PICTURE_PLAYER, size_t(1)}}) {
        SDL_Surface *s = load(file.path);
        ASSERT_NE(s, nullptr) << file.path;
        std::vector<Colour> main = mainColours(s, n);
        ASSERT_EQ(main.size(), n) << file.path;
        sprite.insert(sprite.end(), main.begin(), main.end());
    }
    const Colour track = rgbOf(scene[0], key(scene[0], 255, 0, 0));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "background" << i + 1);
        int nearSprite = 0, nearTrack = 0;
        eachShownPixel(i, [&](Colour c) {
            nearSprite += std::any_of(sprite.begin(), sprite.end(), [&](Colour s) { return rgbDistance(c, s) < 60; });
            nearTrack += rgbDistance(c, track) < 60;
        });
        EXPECT_LE(nearSprite, SCREEN_W * SCREEN_H * 5 / 100);
        EXPECT_LE(nearTrack, SCREEN_W * SCREEN_H / 100);
        RecordProperty("nearSprites" + std::to_string(i + 1), std::to_string(double(nearSprite) / (SCREEN_W * SCREEN_H)));
        RecordProperty("nearTrack" + std::to_string(i + 1), std::to_string(double(nearTrack) / (SCREEN_W * SCREEN_H)));
    }
}

TEST_F(Scenes, NotEverythingIsBlueViolet)
{
    // Hues of the coloured pixels: at least one scene in a warm or green key
    // (red through yellow to green, 330 to 170 degrees), and blue-violet
    // (200 to 300 degrees; magenta is the warm side of purple) under half of
    // all three together.
    int coloured = 0, blueViolet = 0;
    double warmest = 0;
    for (int i = 0; i < 3; ++i) {
        int n = 0, warm = 0;
        eachShownPixel(i, [&](Colour c) {
            double h = hueOf(c);
            if (h < 0)
                return;
            ++n;
            warm += h >= 330 || h < 170;
            blueViolet += h >= 200 && h < 300;
        });
        coloured += n;
        warmest = std::max(warmest, double(warm) / std::max(n, 1));
    }
    EXPECT_GE(warmest, 0.5);
    EXPECT_LT(blueViolet, coloured / 2);
}

namespace {

// Brightness on 0..255 as the eye weighs the channels.
double brightness(Colour c)
{
    return 255 * (0.299 * c.r + 0.587 * c.g + 0.114 * c.b);
}

// The 30-degree hue band holding most of a picture's coloured pixels.
template <class Each>
int dominantHueBand(Each each)
{
    int bands[12] = {};
    each([&](Colour c) {
        double h = hueOf(c);
        if (h >= 0)
            bands[int(h / 30) % 12]++;
    });
    return int(std::max_element(bands, bands + 12) - bands);
}

} // namespace

TEST_F(Scenes, EachHasASmallPaletteAndAHueOfItsOwn)
{
    int band[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "background" << i + 1);
        std::vector<Uint16> colours;   // the whole picture, the level-over rows too
        for (int y = 0; y < scene[i]->h; ++y)
            for (int x = 0; x < scene[i]->w; ++x)
                colours.push_back(pixel(scene[i], x, y));
        std::sort(colours.begin(), colours.end());
        const auto count = std::unique(colours.begin(), colours.end()) - colours.begin();
        EXPECT_LE(count, 64);
        band[i] = dominantHueBand([&](auto f) { eachShownPixel(i, f); });
        RecordProperty("colours" + std::to_string(i + 1), int(count));
        RecordProperty("hue" + std::to_string(i + 1), 30 * band[i]);
    }
    EXPECT_NE(band[0], band[1]);
    EXPECT_NE(band[1], band[2]);
    EXPECT_NE(band[2], band[0]);
}

TEST_F(Scenes, NoShownBlockIsFlat)
{
    // Every 80 x 80 block of the shown rows has something to uncover: at
    // least 5 % of its neighbouring pixel pairs differ in brightness by more
    // than 12.
    constexpr int B = 80;
    for (int i = 0; i < 3; ++i) {
        double least = 1;
        for (int by = 0; by < SCREEN_H; by += B)
            for (int bx = 0; bx < SCREEN_W; bx += B) {
                SCOPED_TRACE(testing::Message() << "background" << i + 1 << " block " << bx << "," << by);
                int pairs = 0, differ = 0;
                auto at = [&](int x, int y) { return brightness(rgbOf(scene[i], pixel(scene[i], x, y))); };
                for (int y = by; y < by + B; ++y)
                    for (int x = bx; x < bx + B; ++x) {
                        if (x + 1 < bx + B) {
                            ++pairs;
                            differ += std::abs(at(x, y) - at(x + 1, y)) > 12;
                        }
                        if (y + 1 < by + B) {
                            ++pairs;
                            differ += std::abs(at(x, y) - at(x, y + 1)) > 12;
                        }
                    }
                EXPECT_GE(double(differ) / pairs, 0.05);
                least = std::min(least, double(differ) / pairs);
            }
        RecordProperty("least" + std::to_string(i + 1), std::to_string(least));
    }
}

TEST_F(Scenes, PlayerMarkerStandsOutOnEveryScene)
{
    // Wherever the marker stands, on any scene pixel, the black cover or the
    // track, a good part of it contrasts 3:1 with what lies beneath.
    std::vector<double> marker;
    for (const Colour &c : markerColours())
        marker.push_back(luminance(c));
    ASSERT_FALSE(marker.empty());
    auto standingOut = [&](double under) {
        return int(std::count_if(marker.begin(), marker.end(), [&](double l) { return contrast(l, under) >= 3; }));
    };
    constexpr int ENOUGH = 24;
    EXPECT_GE(standingOut(0), ENOUGH) << "on the cover";
    EXPECT_GE(standingOut(luminance(rgbOf(scene[0], key(scene[0], 255, 0, 0)))), ENOUGH) << "on the track";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "background" << i + 1);
        std::vector<int> counts;
        eachShownPixel(i, [&](Colour c) { counts.push_back(standingOut(luminance(c))); });
        std::nth_element(counts.begin(), counts.begin() + counts.size() / 100, counts.end());
        const int worst = counts[counts.size() / 100];   // the worst 1 % of places aside
        EXPECT_GE(worst, ENOUGH);
        RecordProperty("contrasting" + std::to_string(i + 1), worst);
    }
}

TEST_F(Pictures, SpritesHaveADarkOutline)
{
    // The boss, the henchman and the player are ringed with a dark line, so
    // they keep their shape over any scene.
    struct Case {
        PictureFile file;
        int frameW, frameH;   // 0: one frame
    };
    const Case cases[] = {
        {PICTURE_BOSS, BOSS_FRAME_W, BOSS_FRAME_H},
        {PICTURE_HENCHMAN, 0, 0},
        {PICTURE_PLAYER, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.path);
        SDL_Surface *s = load(c.file.path);
        ASSERT_NE(s, nullptr);
        const Uint16 k = key(s, 0, 0, 0);
        const int fw = c.frameW ? c.frameW : s->w, fh = c.frameH ? c.frameH : s->h;
        int edge = 0, dark = 0;
        for (int fy = 0; fy + fh <= s->h; fy += fh)
            for (int fx = 0; fx + fw <= s->w; fx += fw)
                for (int y = 0; y < fh; ++y)
                    for (int x = 0; x < fw; ++x) {
                        auto keyed = [&](int px, int py) {
                            return px < 0 || py < 0 || px >= fw || py >= fh || pixel(s, fx + px, fy + py) == k;
                        };
                        if (keyed(x, y) || !(keyed(x - 1, y) || keyed(x + 1, y) || keyed(x, y - 1) || keyed(x, y + 1)))
                            continue;
                        ++edge;
                        dark += brightness(rgbOf(s, pixel(s, fx + x, fy + y))) < 48;
                    }
        ASSERT_GT(edge, 0);
        EXPECT_GE(double(dark) / edge, 0.98);
        RecordProperty(c.file.path, std::to_string(double(dark) / edge));
    }
}

TEST_F(Pictures, HenchmanIsOfTheBosssFamily)
{
    // The boss's spawn wears a hue of its own, so it shows on every scene,
    // yet each carries the other's: the henchman's body hue is the boss's
    // eye, the boss's flesh the henchman's eye. And it is big enough to read.
    SDL_Surface *boss = load(PICTURE_BOSS.path), *hench = load(PICTURE_HENCHMAN.path);
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(hench, nullptr);
    auto eachSeen = [](SDL_Surface *s) {
        return [s](auto f) {
            const Uint16 k = key(s, 0, 0, 0);
            for (int y = 0; y < s->h; ++y)
                for (int x = 0; x < s->w; ++x)
                    if (pixel(s, x, y) != k)
                        f(rgbOf(s, pixel(s, x, y)));
        };
    };
    const int henchHue = dominantHueBand(eachSeen(hench)), bossHue = dominantHueBand(eachSeen(boss));
    EXPECT_NE(henchHue, bossHue);
    // Share of a sprite's coloured pixels within 30 degrees of a band's middle.
    auto shareNear = [](auto each, int band) {
        int n = 0, near = 0;
        each([&](Colour c) {
            double h = hueOf(c);
            if (h < 0)
                return;
            ++n;
            double d = std::abs(h - (30 * band + 15));
            near += std::min(d, 360 - d) <= 30;
        });
        return double(near) / std::max(n, 1);
    };
    EXPECT_GE(shareNear(eachSeen(boss), henchHue), 0.03) << "the henchman's hue is not in the boss";
    EXPECT_GE(shareNear(eachSeen(hench), bossHue), 0.03) << "the boss's hue is not in the henchman";
    EXPECT_GE(std::min(hench->w, hench->h), 13);
    RecordProperty("hue", 30 * henchHue);
    RecordProperty("bossHue", 30 * bossHue);
}
