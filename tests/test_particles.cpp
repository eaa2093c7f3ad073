// The explosion particles: what each burst draws from rand(), how particles
// fly, fade and retire, and how they land in a 16-bit surface.
#include "harness.h"

#include "particle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <type_traits>
#include <vector>

namespace {

class Particles : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::reset();
        active_particles = 0;
    }

    // One live particle with exactly these fields, appended to the pool.
    static Particle &place(float x, float y, int angle, double speed, Uint8 r, Uint8 g, Uint8 b)
    {
        Particle &p = particles[active_particles++];
        p = Particle{x, y, angle, speed, r, g, b};
        return p;
    }
};

// The bits of a float or a double.
template <typename T>
auto bitsOf(T value)
{
    std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t> bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The step the game is meant to take, written out independently of the
// particle code: double throughout, narrowed to float at the end. The step
// is stored before it is added, so that no compiler can fuse the product
// and the sum into one multiply-add here, whatever the flags.
float nextX(float x, int angle, double speed)
{
    const volatile double step = speed * std::cos(double(angle) * 0.01745329252) * 10.0;
    return float(double(x) + step);
}

float nextY(float y, int angle, double speed)
{
    const volatile double step = speed * std::sin(double(angle) * -0.01745329252) * 10.0;
    return float(double(y) + step);
}

// The same step as a fused multiply-add takes it, rounding once for
// speed x direction x 10 + position: what GCC makes of the game's step on
// aarch64 unless it is told not to contract.
float fusedX(float x, int angle, double speed)
{
    const volatile double product = speed * std::cos(double(angle) * 0.01745329252);
    return float(std::fma(product, 10.0, double(x)));
}

float fusedY(float y, int angle, double speed)
{
    const volatile double product = speed * std::sin(double(angle) * -0.01745329252);
    return float(std::fma(product, 10.0, double(y)));
}

TEST_F(Particles, BurstDrawsAngleThenSpeedForEveryParticleEvenDroppedOnes)
{
    struct Case {
        int freeSlots;
        int added;
    } cases[] = {{10000, 100}, {50, 50}, {0, 0}};

    for (const Case &c : cases) {
        SCOPED_TRACE(c.freeSlots);
        harness::reset();
        active_particles = MAX_PARTICLES - c.freeSlots;
        const int first = active_particles;
        std::vector<int> draws;
        for (int i = 0; i < 200; i++)
            draws.push_back(7919 * i + 13);   // distinct, and different modulo 360 and 1000
        for (int v : draws)
            harness::feedRand({v});

        // 456 keeps its low eight bits: 200.
        CreateParticleExplosion(10, 20, 456, 50, 50, 1, 100);

        EXPECT_EQ(harness::randCalls, 200);
        EXPECT_EQ(harness::fedRandLeft(), 0);
        EXPECT_EQ(active_particles, first + c.added);
        for (int i = 0; i < c.added; i++) {
            const Particle &p = particles[first + i];
            ASSERT_EQ(p.angle, draws[2 * i] % 360) << "particle " << i;
            ASSERT_EQ(p.speed, (draws[2 * i + 1] % 1000) / 1000.0) << "particle " << i;
            ASSERT_EQ(p.x, 10.0f);
            ASSERT_EQ(p.y, 20.0f);
            ASSERT_EQ(p.r, 200);
            ASSERT_EQ(p.g, 50);
            ASSERT_EQ(p.b, 50);
        }
    }
}

TEST_F(Particles, SpeedIsRemainderOfMaxSpeedThousandsInThousandths)
{
    struct Case {
        int maxSpeed;
        int draw;
        double speed;
    } cases[] = {
        {1, 0, 0.0},      {1, 999, 0.999},  {1, 1000, 0.0},    {1, 123456, 0.456},
        {2, 1999, 1.999}, {2, 2000, 0.0},   {2, 2001, 0.001},  {2, 1000, 1.0},
        {3, 2999, 2.999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "maxSpeed " << c.maxSpeed << " draw " << c.draw);
        active_particles = 0;
        harness::feedRand({0, c.draw});
        CreateParticleExplosion(0, 0, 1, 1, 1, c.maxSpeed, 1);
        ASSERT_EQ(active_particles, 1);
        EXPECT_EQ(particles[0].speed, c.speed);
    }
}

TEST_F(Particles, AngleZeroGoesRightNinetyUpOneEightyLeftTwoSeventyDown)
{
    struct Case {
        int angle;
        float dx, dy;   // roughly, in pixels
    } cases[] = {{0, 5, 0}, {90, 0, -5}, {180, -5, 0}, {270, 0, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        active_particles = 0;
        place(100, 100, c.angle, 0.5, 200, 200, 200);
        UpdateParticles();
        ASSERT_EQ(active_particles, 1);
        EXPECT_NEAR(particles[0].x - 100.0f, c.dx, 1e-4);
        EXPECT_NEAR(particles[0].y - 100.0f, c.dy, 1e-4);
    }
}

TEST_F(Particles, MotionIsTheDoubleExpressionNarrowedToFloat)
{
    const double speeds[] = {0.001, 0.333, 0.999, 1.999};
    for (double speed : speeds) {
        for (int angle = 0; angle < 360; angle++) {
            active_particles = 0;
            float x = 160.25f, y = 119.75f;
            place(x, y, angle, speed, 255, 255, 255);
            for (int step = 0; step < 4; step++) {
                UpdateParticles();
                x = nextX(x, angle, speed);
                y = nextY(y, angle, speed);
                ASSERT_EQ(active_particles, 1);
                ASSERT_EQ(particles[0].x, x) << "angle " << angle << " speed " << speed << " step " << step;
                ASSERT_EQ(particles[0].y, y) << "angle " << angle << " speed " << speed << " step " << step;
            }
        }
    }
}

// Steps that end on the screen's edge: rounded apart, the step cancels the
// position exactly (or to a hair), where one rounding of a fused
// multiply-add leaves a sliver of a different size, on the screen or off it.
TEST_F(Particles, StepsRoundApartWhereAFusedMultiplyAddWouldNot)
{
    struct Case {
        float x, y;
        int angle;
        double speed;
    } cases[] = {
        {1, 120, 180, 0.1},     // lands on column 0.0 and stays; fused, just left of it
        {19, 120, 180, 1.9},
        {120, 1, 90, 0.1},      // lands on row 0.0 and stays; fused, just above it
        {120, 19, 90, 1.9},
        {3, 120, 240, 0.6},     // a hair right of column 0, another hair fused
        {120, 5, 150, 1.0},     // a hair below row 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " angle " << c.angle << " speed " << c.speed);
        const float x = nextX(c.x, c.angle, c.speed), y = nextY(c.y, c.angle, c.speed);
        ASSERT_TRUE(x != fusedX(c.x, c.angle, c.speed) || y != fusedY(c.y, c.angle, c.speed))
            << "the case needs a step that a fused multiply-add rounds otherwise";
        active_particles = 0;
        place(c.x, c.y, c.angle, c.speed, 200, 200, 200);
        UpdateParticles();
        ASSERT_EQ(active_particles, 1) << "retired; it stands on the screen at " << x << "," << y;
        EXPECT_EQ(particles[0].x, x);
        EXPECT_EQ(particles[0].y, y);
    }
}

// FNV-1a over every field of every live particle.
std::uint64_t poolDigest(std::uint64_t h)
{
    for (int i = 0; i < active_particles; i++) {
        const Particle &p = particles[i];
        const std::uint32_t words[] = {
            bitsOf(p.x), bitsOf(p.y), std::uint32_t(p.angle), std::uint32_t(bitsOf(p.speed)),
            std::uint32_t(bitsOf(p.speed) >> 32), std::uint32_t(p.r << 16 | p.g << 8 | p.b)};
        for (std::uint32_t w : words)
            for (int k = 0; k < 4; k++) {
                h ^= (w >> (8 * k)) & 0xFF;
                h *= 1099511628211ull;
            }
    }
    return h;
}

// A fixed run of bursts as play makes them, red and white, slow and fast,
// on the screen's edges too: three bursts of 100 every frame while the pool
// has room, for 2000 frames, then the pool left to die out. The digest of the
// whole pool after every frame is the one stored from x86-64, on every CPU
// the game is built for: a build that rounds a step otherwise, or draws its
// directions otherwise, ends with another pool.
TEST_F(Particles, AFixedRunOfBurstsLeavesTheSamePoolsOnEveryCpu)
{
    std::uint32_t seed = 20240611u;
    auto draw = [&seed] {   // the run's own random numbers, the same everywhere
        seed = seed * 1103515245u + 12345u;
        return int(seed >> 9);
    };
    std::uint64_t digest = 1469598103934665603ull;
    long updates = 0;
    int most = 0;
    for (int frame = 0; frame < 2200; frame++) {
        for (int burst = 0; burst < 3 && frame < 2000 && active_particles <= MAX_PARTICLES - 100; burst++) {
            for (int i = 0; i < 200; i++)
                harness::feedRand({draw()});
            const int edge = (frame + burst) % 4;   // 0: anywhere; 1: the left column; 2: the top row; 3: the corner
            const int x = edge == 1 || edge == 3 ? 1 + frame % 20 : draw() % SCREEN_W;
            const int y = edge == 2 || edge == 3 ? 1 + frame % 20 : draw() % SCREEN_H;
            const bool released = (frame + burst) % 2 == 0;
            CreateParticleExplosion(x, y, 200, released ? 50 : 200, released ? 50 : 200, released ? 1 : 2, 100);
        }
        updates += active_particles;
        UpdateParticles();
        most = std::max(most, active_particles);
        digest = poolDigest(digest);
    }
    std::printf("particles: pool digest 0x%016llxull after %ld updates, at most %d particles\n",
                static_cast<unsigned long long>(digest), updates, most);
    EXPECT_EQ(active_particles, 0);
    EXPECT_EQ(digest, 0xe70f7321986ed38cull);
}

TEST_F(Particles, ChannelsFadeByOneAndBlackRetiresInThatUpdate)
{
    Particle &p = place(100, 100, 0, 0.0, 200, 50, 50);
    for (int i = 0; i < 50; i++)
        UpdateParticles();
    ASSERT_EQ(active_particles, 1);
    EXPECT_EQ(p.r, 150);
    EXPECT_EQ(p.g, 0);
    EXPECT_EQ(p.b, 0);
    EXPECT_EQ(p.x, 100.0f);     // speed 0 stays on its pixel
    EXPECT_EQ(p.y, 100.0f);

    for (int i = 50; i < 199; i++)
        UpdateParticles();
    ASSERT_EQ(active_particles, 1);
    EXPECT_EQ(p.r, 1);

    UpdateParticles();      // the 200th: black, so gone before it could be drawn
    EXPECT_EQ(active_particles, 0);

    // A channel already at 0 stays there; the particle lives as long as its
    // largest channel.
    place(5, 5, 0, 0.0, 0, 3, 1);
    UpdateParticles();
    UpdateParticles();
    ASSERT_EQ(active_particles, 1);
    EXPECT_EQ(particles[0].r, 0);
    EXPECT_EQ(particles[0].g, 1);
    EXPECT_EQ(particles[0].b, 0);
    UpdateParticles();
    EXPECT_EQ(active_particles, 0);
}

// Every value of every channel, next to other values in the other two: a
// channel loses 1 unless it is 0, whatever its neighbours hold.
TEST_F(Particles, EveryChannelValueFadesByOneAloneAndBesideOthers)
{
    const int neighbours[] = {0, 1, 127, 128, 255};
    for (int channel = 0; channel < 3; channel++) {
        for (int other : neighbours) {
            for (int v = 0; v < 256; v++) {
                int c[3] = {other, other, other};
                c[channel] = v;
                if (std::max({c[0], c[1], c[2]}) <= 1)
                    continue;   // black after this update: retired, tested elsewhere
                active_particles = 0;
                place(100, 100, 0, 0.0, Uint8(c[0]), Uint8(c[1]), Uint8(c[2]));
                UpdateParticles();
                ASSERT_EQ(active_particles, 1) << "channel " << channel << " value " << v << " beside " << other;
                const Uint8 got[3] = {particles[0].r, particles[0].g, particles[0].b};
                for (int k = 0; k < 3; k++)
                    ASSERT_EQ(got[k], c[k] ? c[k] - 1 : 0)
                        << "channel " << k << " of " << c[0] << "," << c[1] << "," << c[2];
            }
        }
    }
}

TEST_F(Particles, RetiresOnlyAtOrPastTheScreenEdge)
{
    struct Case {
        float x, y;
        int angle;
        double speed;
        bool kept;
    } cases[] = {
        {320.0f, 100.0f, 0, 0.0, false},
        {319.99f, 100.0f, 0, 0.0, true},
        {100.0f, 240.0f, 0, 0.0, false},
        {100.0f, 239.99f, 0, 0.0, true},
        {-0.01f, 100.0f, 0, 0.0, false},
        {100.0f, -0.01f, 0, 0.0, false},
        {0.0f, 0.0f, 0, 0.0, true},
        {310.0f, 100.0f, 0, 1.0, false},     // lands on exactly 320.0
        {309.5f, 100.0f, 0, 0.999, true},    // lands on 319.49
        {100.0f, 5.0f, 90, 0.5, true},       // lands on exactly 0.0
        {100.0f, 4.99f, 90, 0.5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " angle " << c.angle);
        active_particles = 0;
        place(c.x, c.y, c.angle, c.speed, 100, 100, 100);
        if (c.y == 5.0f) {
            ASSERT_EQ(nextY(c.y, c.angle, c.speed), 0.0f) << "the case needs a landing on row 0.0";
        }
        UpdateParticles();
        EXPECT_EQ(active_particles, c.kept ? 1 : 0);
    }
}

TEST_F(Particles, DeletionMovesLastIntoSlotAndAdvancesEveryParticleOnce)
{
    // A and D turn black. D moves into A's slot and is looked at there, dies
    // too, and C moves in; a walk that went on after a deletion would skip D
    // (left alive, unfaded) or advance C twice.
    place(10, 10, 0, 0.0, 1, 0, 0);        // A
    place(20, 20, 0, 0.1, 9, 50, 0);       // B
    place(30, 30, 0, 0.1, 9, 70, 0);       // C
    place(40, 40, 0, 0.0, 0, 0, 1);        // D

    UpdateParticles();

    ASSERT_EQ(active_particles, 2);
    EXPECT_EQ(particles[0].g, 69);     // C, in A's old slot
    EXPECT_EQ(particles[0].x, nextX(30, 0, 0.1));
    EXPECT_EQ(particles[1].g, 49);     // B stays where it was
    EXPECT_EQ(particles[1].x, nextX(20, 0, 0.1));
}

class DrawnParticles : public Particles {
protected:
    void SetUp() override
    {
        Particles::SetUp();
        harness::openDisplay();
        // Wider and taller than the screen, with rows padded past its width:
        // the stride is the pitch, and the clip is the screen's size, not the
        // surface's.
        memory.assign(stride * 300, 0);
        surface = SDL_CreateRGBSurfaceFrom(memory.data(), 400, 300, 16, stride * 2, 0xF800, 0x07E0, 0x001F, 0);
        ASSERT_NE(surface, nullptr);
    }
    void TearDown() override
    {
        SDL_FreeSurface(surface);
        harness::close();
    }
    Uint16 at(int x, int y) const { return memory[y * stride + x]; }
    // Every non-black pixel of the memory, padding included.
    std::vector<std::pair<int, int>> lit() const
    {
        std::vector<std::pair<int, int>> found;
        for (int y = 0; y < 300; y++)
            for (int x = 0; x < stride; x++)
                if (at(x, y))
                    found.emplace_back(x, y);
        return found;
    }
    void clear() { std::fill(memory.begin(), memory.end(), 0); }
    static Uint16 rgb565(int r, int g, int b) { return Uint16(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

    static constexpr int stride = 450;     // pixels a row
    std::vector<Uint16> memory;
    SDL_Surface *surface = nullptr;
};

TEST_F(DrawnParticles, ClipsToTheScreenAndUsesThePitchAsStride)
{
    place(319.99f, 239.99f, 0, 0, 200, 50, 50);    // the last screen pixel
    place(0, 0, 0, 0, 255, 255, 255);
    place(320.0f, 10, 0, 0, 255, 255, 255);        // beyond, on the surface
    place(10, 240.0f, 0, 0, 255, 255, 255);
    place(399, 299, 0, 0, 255, 255, 255);
    place(12.5f, 1.0f, 0, 0, 0, 255, 0);

    DrawParticles(surface, 0, 0);

    std::vector<std::pair<int, int>> expected = {{0, 0}, {12, 1}, {319, 239}};
    EXPECT_EQ(lit(), expected);
    EXPECT_EQ(at(319, 239), rgb565(200, 50, 50));
    EXPECT_EQ(at(0, 0), rgb565(255, 255, 255));
    EXPECT_EQ(at(12, 1), rgb565(0, 255, 0));
}

TEST_F(DrawnParticles, OffsetIsSubtractedAndTruncatedTowardZero)
{
    struct Case {
        float x, y;
        int offx, offy;
        int px, py;     // -1: not drawn
    } cases[] = {
        {330, 250, 20, 20, 310, 230},
        {339.5f, 100, 20, 0, 319, 100},
        {340, 100, 20, 0, -1, -1},
        {5, 5, 10, 0, -1, -1},
        {0.5f, 7.5f, 1, 8, 0, 0},     // -0.5 and -0.5 truncate to column 0, row 0
        {100, 100, -10, -20, 110, 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " less " << c.offx << "," << c.offy);
        clear();
        active_particles = 0;
        place(c.x, c.y, 0, 0, 255, 255, 255);
        DrawParticles(surface, c.offx, c.offy);
        std::vector<std::pair<int, int>> expected;
        if (c.px >= 0)
            expected.emplace_back(c.px, c.py);
        EXPECT_EQ(lit(), expected);
    }
}

// The colour is SDL_MapRGB's on each surface's own format, also when
// surfaces of different layouts take turns.
TEST_F(DrawnParticles, ColourIsTheMapOfEachSurfaceInTurn)
{
    struct Layout {
        const char *name;
        Uint32 r, g, b, a;
    } layouts[] = {
        {"5-6-5", 0xF800, 0x07E0, 0x001F, 0},
        {"5-5-5", 0x7C00, 0x03E0, 0x001F, 0},
        {"4-4-4-4", 0x0F00, 0x00F0, 0x000F, 0xF000},
        {"5-6-5 again", 0xF800, 0x07E0, 0x001F, 0},
        {"blue on top", 0x001F, 0x07E0, 0xF800, 0},
    };
    const Uint8 colours[][3] = {{200, 50, 50}, {255, 255, 255}, {1, 2, 3}, {7, 8, 9}, {128, 64, 250}};
    for (const Layout &l : layouts) {
        SCOPED_TRACE(l.name);
        std::vector<Uint16> pixels(SCREEN_W * SCREEN_H, 0);
        SDL_Surface *s =
            SDL_CreateRGBSurfaceFrom(pixels.data(), SCREEN_W, SCREEN_H, 16, SCREEN_W * 2, l.r, l.g, l.b, l.a);
        ASSERT_NE(s, nullptr);
        active_particles = 0;
        int x = 10;
        for (const auto &c : colours)
            place(float(x++), 5, 0, 0, c[0], c[1], c[2]);
        DrawParticles(s, 0, 0);
        x = 10;
        for (const auto &c : colours)
            EXPECT_EQ(pixels[5 * SCREEN_W + x++], Uint16(SDL_MapRGB(s->format, c[0], c[1], c[2])))
                << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
        SDL_FreeSurface(s);
    }
}

TEST_F(DrawnParticles, LaterParticleOverwritesEarlierOnSamePixel)
{
    place(50.2f, 60.7f, 0, 0, 255, 0, 0);
    place(50.9f, 60.1f, 0, 0, 0, 0, 255);
    place(51, 60, 0, 0, 0, 255, 0);
    DrawParticles(surface, 0, 0);
    EXPECT_EQ(at(50, 60), rgb565(0, 0, 255));
    EXPECT_EQ(at(51, 60), rgb565(0, 255, 0));

    // Drawing leaves the pool as it was.
    EXPECT_EQ(active_particles, 3);
    EXPECT_EQ(particles[0].x, 50.2f);
}

}  // namespace
