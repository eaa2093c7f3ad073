// particle: a fixed pool of explosion particles that fly out, fade to black
// and are drawn straight into a 16-bit surface.
#pragma once

#include "datafiles.h"   // the screen's size

#include <SDL.h>

constexpr int MAX_PARTICLES = 10000;

struct Particle {
    float x;
    float y;
    int angle;      // degrees, 0 = right, 90 = up
    double speed;   // pixels per update / 10
    Uint8 r;
    Uint8 g;
    Uint8 b;
};

extern Particle particles[MAX_PARTICLES];
extern int active_particles;

void CreateParticleExplosion(int x, int y, int r, int g, int b, int maxSpeed, int count);
void UpdateParticles();
void DrawParticles(SDL_Surface *surface, int offx, int offy);
