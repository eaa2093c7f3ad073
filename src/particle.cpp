// particle: explosion particles in one fixed pool, live ones packed at the
// front; moved, faded and drawn once per frame of play.
#include "particle.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

Particle particles[MAX_PARTICLES];
int active_particles = 0;

static constexpr double DEG_TO_RAD = 0.01745329252;

// cos and sin of every whole degree, from the very expressions the motion
// would otherwise evaluate per particle per frame, so results stay identical.
// Each angle's pair lies together, for the two coordinates that move at once.
struct alignas(16) Direction {
    double c, s;
};
struct DirectionTable {
    Direction of[360];
    DirectionTable()
    {
        for (int a = 0; a < 360; a++)
            of[a] = {std::cos(a * DEG_TO_RAD), std::sin(a * -DEG_TO_RAD)};
    }
};
static const DirectionTable direction;

static void AddParticle(const Particle *p)
{
    if (active_particles < MAX_PARTICLES) {
        particles[active_particles] = *p;
        active_particles++;
    }
}

static void DeleteParticle(int index)
{
    particles[index] = particles[active_particles - 1];
    active_particles--;
}

// r, g and b lie side by side, and the byte after them is the record's own
// padding, so one word holds the three channels: every channel that is not 0
// loses 1 in a few word operations instead of a test per channel (which cost
// 40,000 instructions more in a frame of 10,000 particles).
static_assert(offsetof(Particle, g) == offsetof(Particle, r) + 1 && offsetof(Particle, b) == offsetof(Particle, r) + 2 &&
                  offsetof(Particle, b) + 2 <= sizeof(Particle),
              "the channels and one more byte make a word");
constexpr Uint32 CHANNELS = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 0x00FFFFFFu : 0xFFFFFF00u;
constexpr Uint32 LOW_SEVEN = 0x7F7F7F7Fu & CHANNELS;
constexpr Uint32 LOW_BIT = 0x01010101u & CHANNELS;

// Fades the particle one step; true when it is black.
static inline bool fadeToBlack(Particle &p)
{
    unsigned char *at = reinterpret_cast<unsigned char *>(&p) + offsetof(Particle, r);
    Uint32 word;
    std::memcpy(&word, at, sizeof word);
    // Bit 7 of a channel becomes "not 0": the low seven bits carried up, or bit 7 itself.
    const Uint32 lit = ((((word & LOW_SEVEN) + LOW_SEVEN) | word) >> 7) & LOW_BIT;
    word -= lit;
    std::memcpy(at, &word, sizeof word);
    return (word & CHANNELS) == 0;
}

void CreateParticleExplosion(int x, int y, int r, int g, int b, int maxSpeed, int count)
{
    for (int i = 0; i < count; i++) {
        Particle p;
        p.x = float(x);
        p.y = float(y);
        p.angle = rand() % 360;
        p.speed = double(rand() % (maxSpeed * 1000)) / 1000.0;
        p.r = Uint8(r);
        p.g = Uint8(g);
        p.b = Uint8(b);
        // The random draws happen even for particles a full pool drops.
        AddParticle(&p);
    }
}

void UpdateParticles()
{
    Particle *p = particles;
    const Particle *end = particles + active_particles;
    while (p < end) {
        const Direction &d = direction.of[p->angle];
        const float x = float(double(p->x) + p->speed * d.c * 10.0);
        const float y = float(double(p->y) + p->speed * d.s * 10.0);
        p->x = x;
        p->y = y;
        if (fadeToBlack(*p) || x < 0.0f || y < 0.0f || x >= float(SCREEN_W) || y >= float(SCREEN_H)) {
            DeleteParticle(int(p - particles));  // the slot now holds a particle not yet moved
            end = particles + active_particles;
        } else {
            p++;
        }
    }
}

// SDL_MapRGB's arithmetic for a format without a palette, one table per
// channel: (c >> loss) << shift, the alpha mask folded into red. Kept for
// the format it was made for, so a frame of particles makes no library call
// and no shifts.
struct ColourTables {
    Uint8 loss[3] = {0xFF, 0xFF, 0xFF};     // no format has these: made at first use
    Uint8 shift[3] = {0, 0, 0};
    Uint32 alpha = 0;
    Uint16 channel[3][256];
};
static ColourTables colours;

static const ColourTables &tablesFor(const SDL_PixelFormat *f)
{
    const Uint8 loss[3] = {f->Rloss, f->Gloss, f->Bloss};
    const Uint8 shift[3] = {f->Rshift, f->Gshift, f->Bshift};
    if (std::memcmp(loss, colours.loss, 3) == 0 && std::memcmp(shift, colours.shift, 3) == 0 &&
        f->Amask == colours.alpha)
        return colours;
    for (int k = 0; k < 3; k++) {
        colours.loss[k] = loss[k];
        colours.shift[k] = shift[k];
        for (int c = 0; c < 256; c++)
            colours.channel[k][c] = Uint16(Uint32(c >> loss[k]) << shift[k] | (k == 0 ? f->Amask : 0u));
    }
    colours.alpha = f->Amask;
    return colours;
}

template <bool Offset>
static void drawTabled(Uint16 *dst, int stride, const ColourTables &t, float fx, float fy)
{
    const Particle *end = particles + active_particles;
    for (const Particle *p = particles; p < end; p++) {
        const int px = Offset ? int(p->x - fx) : int(p->x), py = Offset ? int(p->y - fy) : int(p->y);
        if (px >= 0 && px < SCREEN_W && py >= 0 && py < SCREEN_H)
            dst[py * stride + px] = t.channel[0][p->r] | t.channel[1][p->g] | t.channel[2][p->b];
    }
}

void DrawParticles(SDL_Surface *surface, int offx, int offy)
{
    if (SDL_LockSurface(surface) != 0)
        return;
    Uint16 *dst = static_cast<Uint16 *>(surface->pixels);
    const int stride = surface->pitch / 2;
    const SDL_PixelFormat *f = surface->format;
    const float fx = float(offx), fy = float(offy);
    const Particle *end = particles + active_particles;
    if (f->palette) {
        for (const Particle *p = particles; p < end; p++) {
            const int px = int(p->x - fx), py = int(p->y - fy);
            if (px >= 0 && px < SCREEN_W && py >= 0 && py < SCREEN_H)
                dst[py * stride + px] = Uint16(SDL_MapRGB(f, p->r, p->g, p->b));
        }
    } else if (offx == 0 && offy == 0) {
        // The game's own call: x - 0.0f is x itself, so the subtraction can go.
        drawTabled<false>(dst, stride, tablesFor(f), fx, fy);
    } else {
        drawTabled<true>(dst, stride, tablesFor(f), fx, fy);
    }
    SDL_UnlockSurface(surface);
}
