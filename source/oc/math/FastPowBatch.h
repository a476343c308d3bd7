#pragma once

#include "oc/math/FastMath.h"
#include "oc/math/FastPow.h"
#include "oc/math/MulAdd.h"

#include <cmath>
#include <cstdint>

namespace oc
{
// Fast power, log2 and soft limit over small batches of independent
// arguments, W at a time in SIMD registers where the compiler offers vector
// extensions (GCC, Clang on x86 and ARM): W = 4 everywhere, W = 8 for the
// engine's AVX2 loop, whose multiply-adds are fused (kFused, see MulAdd.h).
// Every lane does exactly the arithmetic of the scalar fastPow (fused or not
// alike), so the results are the same whatever the width. The functions are
// always inlined, so that they compile with their caller's instruction set.
#if defined(__GNUC__)
namespace simd
{
    typedef float Float4 __attribute__ ((vector_size (16)));
    typedef std::int32_t Int4 __attribute__ ((vector_size (16)));
    typedef float Float8 __attribute__ ((vector_size (32)));
    typedef std::int32_t Int8 __attribute__ ((vector_size (32)));

    template <int W> struct Lanes;
    template <> struct Lanes<4> { using F = Float4; using I = Int4; };
    template <> struct Lanes<8> { using F = Float8; using I = Int8; };

    template <typename F, typename I>
    KESTRA_INLINE F select (I mask, F a, F b) noexcept
    {
        return (F) ((mask & (I) a) | (~mask & (I) b));
    }

    template <bool kFused, typename F, typename I>
    KESTRA_INLINE F log2 (F x) noexcept
    {
        I bits = (I) x;
        const I e = (bits - 0x3f3504f3) >> 23;
        bits -= e * (1 << 23);
        const F m = (F) bits;
        const F ef = (F) (e + 0x4b400000) - 12582912.0f;
        const F z = (m - 1.0f) / (m + 1.0f);
        const F z2 = z * z;
        const F s = mulAdd<kFused> (z2, 0.3205989f, 0.41219857f);
        const F r = mulAdd<kFused> (z2, s, 0.57707804f);
        const F q = mulAdd<kFused> (z2, r, 0.9617967f);
        return mulAdd<kFused> (z, mulAdd<kFused> (z2, q, 2.88539f), ef);
    }

    template <bool kFused, typename F, typename I>
    KESTRA_INLINE F exp2 (F x) noexcept
    {
        const F lo = x - x - 125.0f;
        const F hi = x - x + 126.0f;
        x = select<F, I> (x < lo, lo, x);
        x = select<F, I> (x > hi, hi, x);
        const F shifted = x + 12582912.0f;
        const I k = (I) shifted - 0x4b400000;
        const F r = x - (shifted - 12582912.0f);
        const F r2 = r * r;
        const F high = mulAdd<kFused> (r2, 0.00015403530f, mulAdd<kFused> (r, 0.0013333558f, 0.0096181291f));
        const F middle = mulAdd<kFused> (r2, high, mulAdd<kFused> (r, 0.055504109f, 0.24022651f));
        const F p = mulAdd<kFused> (r2, middle, mulAdd<kFused> (r, 0.69314718f, 1.0f));
        return p * (F) ((k + 127) * (1 << 23));
    }

    // 1/sqrt(a) for a >= 1: the classic bit estimate refined by three Newton
    // steps, good to single precision.
    template <bool kFused, typename F, typename I>
    KESTRA_INLINE F rsqrt (F a) noexcept
    {
        F y = (F) (0x5f3759df - ((I) a >> 1));
        const F half = a * 0.5f;
        for (int step = 0; step < 3; ++step)
            y = y * mulAdd<kFused> (-(half * y), y, 1.5f);
        return y;
    }
} // namespace simd
#endif

// out[i] = x[i]^y for i < n; n a multiple of W.
template <int W = 4, bool kFused = false>
KESTRA_INLINE void fastPowBatch (const float* x, float y, float* out, int n) noexcept
{
#if defined(__GNUC__)
    using F = typename simd::Lanes<W>::F;
    using I = typename simd::Lanes<W>::I;
    F b;
    for (int lane = 0; lane < W; ++lane)
        b[lane] = y;
    // Two passes, the logarithms into out and then the powers in place: one
    // argument's logarithm and power make a long chain, and split the
    // processor overlaps many more of them.
    for (int i = 0; i < n; i += W)
    {
        F a;
        __builtin_memcpy (&a, x + i, sizeof a);
        const F l = b * simd::log2<kFused, F, I> (a);
        __builtin_memcpy (out + i, &l, sizeof l);
    }
    for (int i = 0; i < n; i += W)
    {
        F l;
        __builtin_memcpy (&l, out + i, sizeof l);
        const F p = simd::exp2<kFused, F, I> (l);
        __builtin_memcpy (out + i, &p, sizeof p);
    }
#else
    for (int i = 0; i < n; ++i)
        out[i] = fastPow (x[i], y);
#endif
}

// out[i] = log2 x[i] for i < n (n a multiple of W), x[i] positive and normal.
template <int W = 4, bool kFused = false>
KESTRA_INLINE void fastLog2Batch (const float* x, float* out, int n) noexcept
{
#if defined(__GNUC__)
    using F = typename simd::Lanes<W>::F;
    using I = typename simd::Lanes<W>::I;
    for (int i = 0; i < n; i += W)
    {
        F a;
        __builtin_memcpy (&a, x + i, sizeof a);
        const F l = simd::log2<kFused, F, I> (a);
        __builtin_memcpy (out + i, &l, sizeof l);
    }
#else
    for (int i = 0; i < n; ++i)
        out[i] = fastLog2 (x[i]);
#endif
}

// The second-harmonic generator's soft limit: out[i] = h / sqrt((h s)^2 + 1)
// for h = x[i] (n a multiple of W).
template <int W = 4, bool kFused = false>
KESTRA_INLINE void softLimitBatch (const float* x, float s, float* out, int n) noexcept
{
#if defined(__GNUC__)
    using F = typename simd::Lanes<W>::F;
    using I = typename simd::Lanes<W>::I;
    for (int i = 0; i < n; i += W)
    {
        F h;
        __builtin_memcpy (&h, x + i, sizeof h);
        const F hs = h * s;
        const F r = h * simd::rsqrt<kFused, F, I> (mulAdd<kFused> (hs, hs, 1.0f));
        __builtin_memcpy (out + i, &r, sizeof r);
    }
#else
    for (int i = 0; i < n; ++i)
        out[i] = x[i] / std::sqrt ((x[i] * s) * (x[i] * s) + 1.0f);
#endif
}
} // namespace oc
