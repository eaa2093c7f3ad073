/*
 * Draws on float RGB canvases and turns them into BMP files. A picture may start as supersampled
 * layers that resolve() averages into a Canvas, or be painted on one directly; outlines, fills and
 * palette reduction then change it in place. The `on` mask goes along with the colours: set()
 * switches a pixel on, the outline and fill helpers read it, and the writers use it to choose
 * between picture and key. Both writers take their colours from finalColours(), so rounding,
 * dithering and key avoidance are the same for 24-bit and 8-bit files.
 */
#include "pic_draw.h"

#include <SDL.h>

#include <algorithm>
#include <map>

namespace pic {

Rgb ramp(Rgb a, Rgb b, Rgb c, float t)
{
    // Each half of t spans one pair of stops: 0.25 is midway from a to b, 0.5 is exactly b, 0.75
    // is midway from b to c.
    t = clamp01(t);
    return t < 0.5f ? mix(a, b, t * 2) : mix(b, c, t * 2 - 1);
}

Canvas::Canvas(int width, int height, Rgb fill, bool visible)
    : w(width), h(height), px(size_t(width) * height, fill),
      on(size_t(width) * height, visible ? 1 : 0)
{
}

void Canvas::set(int x, int y, Rgb c)
{
    // Clipping here lets blit() place a picture partly outside the canvas; at() has no such check.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    at(x, y) = c;
    on[size_t(y) * w + x] = 1;
}

void Canvas::blit(const Canvas &src, int dx, int dy)
{
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            if (src.isOn(x, y))
                set(dx + x, dy + y, src.at(x, y));
}

float segDist(float px, float py, float ax, float ay, float bx, float by, float *t)
{
    float dx = bx - ax, dy = by - ay;
    // k is the projection of p on the segment, clamped so that points past an end measure to that
    // end. The tiny term keeps the division finite when a and b coincide; k is then 0 and the
    // result is the distance to a.
    float k = clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy + 1e-9f));
    if (t)
        *t = k;
    return std::hypot(px - ax - k * dx, py - ay - k * dy);
}

void glowBlend(Canvas &c, float cx, float cy, float r, Rgb col, float alpha)
{
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
            // Measured from the pixel's centre, in units of the radius. The squared falloff gives
            // a quarter of alpha at half the radius and fades to 0 at the rim. The mask is left
            // alone, and sums may pass 255 until level() clamps them.
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
            if (d < 1 && x >= 0 && y >= 0 && x < c.w && y < c.h) {
                float k = (1 - d) * (1 - d);
                c.at(x, y) = add(c.at(x, y), scale(col, alpha * k));   // light adds up
            }
        }
}

void outline(Canvas &c, Rgb col, bool diagonals)
{
    // The ring is collected apart from the mask. Setting pixels during the scan would make them
    // count as shape for the next ones, and the outline would spread.
    std::vector<uint8_t> ring(c.on.size(), 0);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            if (c.isOn(x, y))
                continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((diagonals || dx == 0 || dy == 0) && c.isOn(x + dx, y + dy))
                        ring[size_t(y) * c.w + x] = 1;
        }
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (ring[size_t(y) * c.w + x])
                c.set(x, y, col);
    fillPinholes(c);   // a gap walled in by the ring itself
}

void fillPinholes(Canvas &c)
{
    // The border is skipped because a pinhole needs four neighbours. Filling in place cannot
    // cascade: a filled pixel's four neighbours were on already, so no empty pixel gains a
    // neighbour by it.
    for (int y = 1; y + 1 < c.h; ++y)
        for (int x = 1; x + 1 < c.w; ++x)
            if (!c.isOn(x, y) && c.isOn(x - 1, y) && c.isOn(x + 1, y) && c.isOn(x, y - 1) && c.isOn(x, y + 1)) {
                Rgb sum = add(add(c.at(x - 1, y), c.at(x + 1, y)), add(c.at(x, y - 1), c.at(x, y + 1)));
                c.set(x, y, scale(sum, 0.25f));
            }
}

void fillEnclosed(Canvas &c, Rgb col)
{
    // Flood fill from the canvas edges through the pixels that are off; what it does not reach is
    // enclosed. Steps go in four directions, so a pocket that touches the outside just at a corner
    // counts as enclosed.
    std::vector<uint8_t> outside(c.on.size(), 0);
    std::vector<std::pair<int, int>> todo;
    auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= c.w || y >= c.h || c.isOn(x, y) || outside[size_t(y) * c.w + x])
            return;
        // Marked before it is queued, so a pixel enters the list at most once.
        outside[size_t(y) * c.w + x] = 1;
        todo.push_back({x, y});
    };
    for (int x = 0; x < c.w; ++x) {
        visit(x, 0);
        visit(x, c.h - 1);
    }
    for (int y = 0; y < c.h; ++y) {
        visit(0, y);
        visit(c.w - 1, y);
    }
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        visit(x + 1, y);
        visit(x - 1, y);
        visit(x, y + 1);
        visit(x, y - 1);
    }
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (!c.isOn(x, y) && !outside[size_t(y) * c.w + x])
                c.set(x, y, col);
}

Layers::Layers(int width, int height, int samples)
    : w_(width), h_(height), ss_(samples),
      c_(size_t(width) * height * samples * samples, Rgb{0, 0, 0}),
      on_(size_t(width) * height * samples * samples, 0)
{
}

bool Layers::sampleOn(float x, float y) const
{
    // From pixel units to sample units: with 4 samples a side, x = 2.3 falls in sample column 9.
    int sx = int(x * ss_), sy = int(y * ss_);
    if (sx < 0 || sy < 0 || sx >= w_ * ss_ || sy >= h_ * ss_)
        return false;
    return on_[size_t(sy) * w_ * ss_ + sx];
}

Canvas Layers::resolve(float cover) const
{
    Canvas out(w_, h_);
    int n = ss_ * ss_;
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            Rgb sum{0, 0, 0};
            int k = 0;
            for (int j = 0; j < ss_; ++j)
                for (int i = 0; i < ss_; ++i) {
                    size_t s = size_t(y * ss_ + j) * w_ * ss_ + x * ss_ + i;
                    if (on_[s]) {
                        sum = add(sum, c_[s]);
                        ++k;
                    }
                }
            // The sum is divided by the covered samples alone, so the black of empty ones does not
            // darken the edges. With 4 samples a side and cover 0.5, 8 of the 16 must be on; k > 0
            // prevents a division by zero when cover is 0.
            if (k > 0 && k >= cover * n)
                out.set(x, y, scale(sum, 1.0f / k));
        }
    return out;
}

void addRamp(Palette &p, std::initializer_list<Rgb> stops, int shades)
{
    // Needs at least two stops, since size() - 2 is unsigned. With 3 stops and 5 shades t runs 0,
    // 0.5, 1, 1.5, 2; at the last one k is held at 1, so s[k + 1] stays in range and the mix gives
    // the final stop.
    const std::vector<Rgb> s(stops);
    for (int i = 0; i < shades; ++i) {
        float t = shades > 1 ? float(i) * (s.size() - 1) / (shades - 1) : 0;
        size_t k = std::min(size_t(t), s.size() - 2);
        p.push_back(mix(s[k], s[k + 1], t - k));
    }
}

void posterise(Canvas &c, const Palette &p)
{
    for (Rgb &px : c.px) {
        float best = 1e30f;
        // With an empty palette the pixel keeps its colour; on a tie the earlier palette entry
        // wins.
        Rgb pick = px;
        for (const Rgb &q : p) {
            // Red-weighted distance: closer to how different two colours look.
            float mr = (px.r + q.r) / 2, dr = px.r - q.r, dg = px.g - q.g, db = px.b - q.b;
            float d = (2 + mr / 256) * dr * dr + 4 * dg * dg + (2 + (255 - mr) / 256) * db * db;
            if (d < best) {
                best = d;
                pick = q;
            }
        }
        px = pick;
    }
}

uint32_t hash2(int x, int y, uint32_t seed)
{
    // Unsigned arithmetic wraps by definition, so negative coordinates are fine and equal
    // arguments give equal results on every platform.
    uint32_t h = seed * 0x9e3779b1u ^ uint32_t(x) * 0x85ebca6bu ^ uint32_t(y) * 0xc2b2ae35u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float noise(float x, float y, uint32_t seed, int period)
{
    // Floor, not truncation, keeps the fraction in 0..1 left of zero: x = -0.25 lies in cell -1 at
    // 0.75.
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - ix, fy = y - iy;
    auto v = [&](int a, int b) {
        if (period > 0) {
            // The remainder of a negative number is negative, hence the second step: with period
            // 4, -1 becomes -1, then 3, the column that 3 itself uses.
            a = ((a % period) + period) % period;
            b = ((b % period) + period) % period;
        }
        return (hash2(a, b, seed) >> 8) * (1.0f / 16777216.0f);
    };
    // The easing has zero slope at both ends, so neighbouring cells join without a crease.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float top = lerp(v(ix, iy), v(ix + 1, iy), sx);
    float bot = lerp(v(ix, iy + 1), v(ix + 1, iy + 1), sx);
    return lerp(top, bot, sy);
}

float fbm(float x, float y, int octaves, uint32_t seed, int period)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave has its own seed, half the amplitude and twice the frequency. The period
        // doubles with the coordinates, so the sum still repeats over the original distance.
        // Dividing by norm (0.875 for three octaves) keeps it in range; at least one octave is
        // needed.
        sum += amp * noise(x, y, seed + o * 101u, period);
        norm += amp;
        amp *= 0.5f;
        x *= 2;
        y *= 2;
        if (period > 0)
            period *= 2;
    }
    return sum / norm;
}

namespace {

const int BAYER[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

struct Q565 {
    int r, g, b;
    bool operator<(const Q565 &o) const
    {
        return r != o.r ? r < o.r : (g != o.g ? g < o.g : b < o.b);
    }
};

int level(float v, int top, float t)
{
    // t decides the rounding: v = 100 with top 31 gives 12.16, which becomes 12 at t = 0.5 and 13
    // at t = 0.9. The clamp catches overbright sums.
    return std::clamp(int(std::floor(v * top / 255.0f + t)), 0, top);
}

Q565 quantise(Rgb c, int x, int y, bool dither)
{
    // The threshold depends on the pixel's place in a repeating 8x8 tile and stays strictly
    // between 0 and 1; without dither it is plain rounding.
    float t = dither ? (BAYER[y & 7][x & 7] + 0.5f) / 64.0f : 0.5f;
    return {level(c.r, 31, t), level(c.g, 63, t), level(c.b, 31, t)};
}

// Byte values that the display's 5-6-5 conversion maps straight back to q.
SDL_Color bytes(Q565 q)
{
    SDL_Color c;
    // The top bits are repeated below, so full scale reaches 255: 31 gives 255, and 12 gives 99,
    // which shifts back to 12.
    c.r = Uint8(q.r << 3 | q.r >> 2);
    c.g = Uint8(q.g << 2 | q.g >> 4);
    c.b = Uint8(q.b << 3 | q.b >> 2);
    c.unused = 0;
    return c;
}

// The colour of every pixel as the file will hold it.
std::vector<SDL_Color> finalColours(const Canvas &c, PictureKey key, bool dither)
{
    const Rgb8 rgb = keyColour(key);
    const bool used = key != KEY_NONE;
    Q565 k{rgb.r >> 3, rgb.g >> 2, rgb.b >> 3};
    SDL_Color keyBytes{rgb.r, rgb.g, rgb.b, 0};
    std::vector<SDL_Color> out(c.px.size());
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            size_t i = size_t(y) * c.w + x;
            // Hidden pixels get the key's exact bytes, undithered. Without a key the mask is
            // ignored and they keep their own colour.
            if (used && !c.on[i]) {
                out[i] = keyBytes;
                continue;
            }
            // A clash with the key is resolved by one step of green, which has the finest scale;
            // it goes down, or up from 0, so it stays in 0..63.
            Q565 q = quantise(c.px[i], x, y, dither);
            // A visible pixel equal to the key after conversion would vanish.
            if (used && !(q < k) && !(k < q))
                q.g += q.g == 0 ? 1 : -1;
            out[i] = bytes(q);
        }
    return out;
}

} // namespace

bool save24(const Canvas &c, const std::string &path, PictureKey key, bool dither)
{
    // SDL_SaveBMP stores a 32-bit surface as a 24-bit file.
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, c.w, c.h, 32,
                                          0x00ff0000, 0x0000ff00, 0x000000ff, 0);
    if (!s)
        return false;
    std::vector<SDL_Color> cols = finalColours(c, key, dither);
    for (int y = 0; y < c.h; ++y) {
        // The pitch counts bytes and may include padding, so rows are found through a byte
        // pointer.
        Uint32 *row = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(s->pixels) + y * s->pitch);
        for (int x = 0; x < c.w; ++x) {
            const SDL_Color &p = cols[size_t(y) * c.w + x];
            row[x] = SDL_MapRGB(s->format, p.r, p.g, p.b);
        }
    }
    bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

bool save8(const Canvas &c, const std::string &path, PictureKey key, bool dither)
{
    std::vector<SDL_Color> cols = finalColours(c, key, dither);
    std::vector<SDL_Color> palette;
    // Maps a packed colour to its palette index; indices are given in order of first appearance.
    std::map<Uint32, Uint8> index;
    auto id = [](const SDL_Color &p) { return Uint32(p.r) << 16 | Uint32(p.g) << 8 | p.b; };
    if (key != KEY_NONE) {   // the key first, so index 0 is the transparent one
        const Rgb8 rgb = keyColour(key);
        palette.push_back(SDL_Color{rgb.r, rgb.g, rgb.b, 0});
        index[id(palette[0])] = 0;
    }
    std::vector<Uint8> pixels(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) {
        auto it = index.find(id(cols[i]));
        if (it == index.end()) {
            // An index has 8 bits, so a 257th colour, the key included, makes the call fail before
            // a file is written.
            if (palette.size() == 256)
                return false;
            // Stored before the colour is appended, while size() is still the new entry's index.
            it = index.emplace(id(cols[i]), Uint8(palette.size())).first;
            palette.push_back(cols[i]);
        }
        pixels[i] = it->second;
    }
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, c.w, c.h, 8, 0, 0, 0, 0);
    if (!s)
        return false;
    SDL_SetColors(s, palette.data(), 0, int(palette.size()));
    for (int y = 0; y < c.h; ++y)
        std::copy_n(pixels.begin() + size_t(y) * c.w, c.w, static_cast<Uint8 *>(s->pixels) + y * s->pitch);
    bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

} // namespace pic
