// particle: explosion particles in one fixed pool, live ones packed at the
// front; moved, faded and drawn once per frame of play.
#include "particle.h"

#include <cmath>
#include <cstdlib>

Particle particles[MAX_PARTICLES];
int active_particles = 0;

static constexpr double DEG_TO_RAD = 0.01745329252;

// cos and sin of every whole degree, from the very expressions the motion
// would otherwise evaluate per particle per frame, so results stay identical.
struct DirectionTable {
    double c[360];
    double s[360];
    DirectionTable()
    {
        for (int a = 0; a < 360; a++) {
            c[a] = std::cos(a * DEG_TO_RAD);
            s[a] = std::sin(a * -DEG_TO_RAD);
        }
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
    int i = 0;
    while (i < active_particles) {
        Particle &p = particles[i];
        p.x = float(double(p.x) + p.speed * direction.c[p.angle] * 10.0);
        p.y = float(double(p.y) + p.speed * direction.s[p.angle] * 10.0);
        // Each channel that is not 0 loses 1, without a branch per channel.
        p.r = Uint8(p.r - (p.r != 0));
        p.g = Uint8(p.g - (p.g != 0));
        p.b = Uint8(p.b - (p.b != 0));
        if ((p.r | p.g | p.b) == 0 || p.x < 0.0f || p.y < 0.0f || p.x >= float(SCREEN_W) || p.y >= float(SCREEN_H))
            DeleteParticle(i);  // slot i now holds a particle not yet moved
        else
            i++;
    }
}

void DrawParticles(SDL_Surface *surface, int offx, int offy)
{
    if (SDL_LockSurface(surface) != 0)
        return;
    Uint16 *dst = static_cast<Uint16 *>(surface->pixels);
    const int stride = surface->pitch / 2;
    // SDL_MapRGB's own arithmetic for a format without a palette, done here
    // with the format's fields read once rather than a library call per particle.
    const SDL_PixelFormat *f = surface->format;
    const bool direct = f->palette == nullptr;
    const int rloss = f->Rloss, gloss = f->Gloss, bloss = f->Bloss;
    const int rshift = f->Rshift, gshift = f->Gshift, bshift = f->Bshift;
    const Uint32 amask = f->Amask;
    const int count = active_particles;
    for (int i = 0; i < count; i++) {
        const Particle &p = particles[i];
        int px = int(p.x - float(offx));
        int py = int(p.y - float(offy));
        if (px >= 0 && px < SCREEN_W && py >= 0 && py < SCREEN_H) {
            const Uint32 colour = direct ? Uint32((p.r >> rloss) << rshift | (p.g >> gloss) << gshift |
                                                  (p.b >> bloss) << bshift) | amask
                                         : SDL_MapRGB(f, p.r, p.g, p.b);
            dst[py * stride + px] = Uint16(colour);
        }
    }
    SDL_UnlockSurface(surface);
}
