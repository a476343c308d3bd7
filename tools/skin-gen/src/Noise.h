#pragma once

#include <cmath>
#include <cstdint>

// Deterministic noise: integer hashing only, so that every run and every
// machine draws the same grain.
namespace skingen
{

inline uint32_t hash (uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Uniform in [0, 1).
inline float hashUnit (uint32_t x, uint32_t y, uint32_t seed)
{
    return float (hash (x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

// Smooth value noise in [-1, 1] on a unit lattice.
inline float valueNoise (double x, double y, uint32_t seed)
{
    const double fx = std::floor (x), fy = std::floor (y);
    const auto ix = uint32_t (int32_t (fx)), iy = uint32_t (int32_t (fy));
    const float tx = float (x - fx), ty = float (y - fy);
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float a = hashUnit (ix, iy, seed), b = hashUnit (ix + 1, iy, seed);
    const float c = hashUnit (ix, iy + 1, seed), d = hashUnit (ix + 1, iy + 1, seed);
    const float v = a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
    return 2.0f * v - 1.0f;
}

// Value noise of a few octaves, roughly in [-1, 1].
inline float fractalNoise (double x, double y, uint32_t seed, int octaves = 4)
{
    float sum = 0, amp = 0.5f;
    for (int o = 0; o < octaves; ++o)
    {
        sum += amp * valueNoise (x, y, seed + uint32_t (o) * 101u);
        x *= 2.0;
        y *= 2.0;
        amp *= 0.5f;
    }
    return sum * 1.0f / (1.0f - std::pow (0.5f, float (octaves)));
}

// Brushed grain along x: fine in y, long in x.
inline float brushed (double x, double y, double stretch, uint32_t seed)
{
    return 0.6f * valueNoise (x / stretch, y, seed) + 0.4f * valueNoise (x / (stretch * 0.37), y * 2.3, seed + 17u);
}

} // namespace skingen
