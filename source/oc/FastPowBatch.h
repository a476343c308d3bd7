#pragma once

#include "oc/FastPow.h"

#include <cmath>
#include <cstdint>

namespace oc
{
// Fast power, log2 and soft limit over small batches of independent arguments, four at a time in SIMD
// registers where the compiler offers vector extensions (GCC, Clang on x86 and
// ARM). Every lane does exactly the arithmetic of the scalar fastPow, so the
// results are the same.
#if defined(__GNUC__)
namespace simd
{
    typedef float Float4 __attribute__ ((vector_size (16)));
    typedef std::int32_t Int4 __attribute__ ((vector_size (16)));

    inline Float4 select (Int4 mask, Float4 a, Float4 b) noexcept
    {
        return (Float4) ((mask & (Int4) a) | (~mask & (Int4) b));
    }

    inline Float4 log2 (Float4 x) noexcept
    {
        Int4 bits = (Int4) x;
        const Int4 e = (bits - 0x3f3504f3) >> 23;
        bits -= e * (1 << 23);
        const Float4 m = (Float4) bits;
        const Float4 ef = (Float4) (e + 0x4b400000) - 12582912.0f;
        const Float4 z = (m - 1.0f) / (m + 1.0f);
        const Float4 z2 = z * z;
        return ef + z * (2.88539f + z2 * (0.9617967f + z2 * (0.57707804f + z2 * (0.41219857f + z2 * 0.3205989f))));
    }

    inline Float4 exp2 (Float4 x) noexcept
    {
        const Float4 lo = x - x - 125.0f;
        const Float4 hi = x - x + 126.0f;
        x = select (x < lo, lo, x);
        x = select (x > hi, hi, x);
        const Float4 shifted = x + 12582912.0f;
        const Int4 k = (Int4) shifted - 0x4b400000;
        const Float4 r = x - (shifted - 12582912.0f);
        const Float4 r2 = r * r;
        const Float4 p = (1.0f + r * 0.69314718f) + r2 * ((0.24022651f + r * 0.055504109f)
                       + r2 * (0.0096181291f + r * 0.0013333558f + r2 * 0.00015403530f));
        return p * (Float4) ((k + 127) * (1 << 23));
    }

    // 1/sqrt(a) for a >= 1: the classic bit estimate refined by three Newton
    // steps, good to single precision.
    inline Float4 rsqrt (Float4 a) noexcept
    {
        Float4 y = (Float4) (0x5f3759df - ((Int4) a >> 1));
        const Float4 half = a * 0.5f;
        y = y * (1.5f - half * y * y);
        y = y * (1.5f - half * y * y);
        y = y * (1.5f - half * y * y);
        return y;
    }
} // namespace simd
#endif

// out[i] = x[i]^y for i < n; n a multiple of 4 up to 8, arrays 16-byte aligned.
inline void fastPowBatch (const float* x, float y, float* out, int n) noexcept
{
#if defined(__GNUC__)
    const simd::Float4 b = { y, y, y, y };
    for (int i = 0; i < n; i += 4)
    {
        simd::Float4 a;
        __builtin_memcpy (&a, x + i, sizeof a);
        const simd::Float4 p = simd::exp2 (b * simd::log2 (a));
        __builtin_memcpy (out + i, &p, sizeof p);
    }
#else
    for (int i = 0; i < n; ++i)
        out[i] = fastPow (x[i], y);
#endif
}

// out[i] = log2 x[i] for i < n (n a multiple of 4), x[i] positive and normal.
inline void fastLog2Batch (const float* x, float* out, int n) noexcept
{
#if defined(__GNUC__)
    for (int i = 0; i < n; i += 4)
    {
        simd::Float4 a;
        __builtin_memcpy (&a, x + i, sizeof a);
        const simd::Float4 l = simd::log2 (a);
        __builtin_memcpy (out + i, &l, sizeof l);
    }
#else
    for (int i = 0; i < n; ++i)
        out[i] = fastLog2 (x[i]);
#endif
}

// The second-harmonic generator's soft limit: out[i] = h / sqrt((h s)^2 + 1)
// for h = x[i] (n a multiple of 4).
inline void softLimitBatch (const float* x, float s, float* out, int n) noexcept
{
#if defined(__GNUC__)
    for (int i = 0; i < n; i += 4)
    {
        simd::Float4 h;
        __builtin_memcpy (&h, x + i, sizeof h);
        const simd::Float4 hs = h * s;
        const simd::Float4 r = h * simd::rsqrt (hs * hs + 1.0f);
        __builtin_memcpy (out + i, &r, sizeof r);
    }
#else
    for (int i = 0; i < n; ++i)
        out[i] = x[i] / std::sqrt ((x[i] * s) * (x[i] * s) + 1.0f);
#endif
}
} // namespace oc
