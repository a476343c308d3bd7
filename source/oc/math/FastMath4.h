#pragma once

#include "oc/math/FastMath.h"

#include <cstdint>

// The logarithm and e^x - 1 of FastMath.h on four arguments at once, for loops
// over arrays of independent samples. Each lane does exactly the arithmetic of
// the scalar function, so the results are the same (kFused as there).
#if defined(__GNUC__)
namespace oc
{
namespace fastmath
{
namespace x4
{
    typedef double Double4 __attribute__ ((vector_size (32)));
    typedef std::int64_t Int4 __attribute__ ((vector_size (32)));
    typedef std::int32_t Int4x32 __attribute__ ((vector_size (16)));

    KESTRA_INLINE Double4 select (Int4 mask, Double4 a, Double4 b) noexcept
    {
        return (Double4) ((mask & (Int4) a) | (~mask & (Int4) b));
    }

    KESTRA_INLINE Double4 splat (double x) noexcept
    {
        return Double4 { x, x, x, x };
    }

    // A whole number of magnitude below 2^52, held as an integer lane, as a double.
    KESTRA_INLINE Double4 toDouble (Int4 n) noexcept
    {
        constexpr double kMagic = 4503599627370496.0;    // 2^52
        const Int4 magicBits = (Int4) splat (kMagic);
        return (Double4) (magicBits + n) - kMagic;
    }

    template <bool kFused = false>
    KESTRA_INLINE Double4 log (Double4 x) noexcept
    {
        constexpr int kShift = 52 - LogTable::kBits;
        constexpr std::int64_t kMantissa = 0x000fffffffffffffll;
        const Int4 bits = (Int4) x;
        const Int4 biased = (bits >> 52) & 0x7ff;
        const Int4 mantissa = bits & kMantissa;
        const Int4 slice = (mantissa + (1ll << (kShift - 1))) >> kShift;
        const Double4 m = (Double4) (mantissa | 0x3ff0000000000000ll);
        const Double4 inverse = { kLogTable.inverse[slice[0]], kLogTable.inverse[slice[1]],
                                  kLogTable.inverse[slice[2]], kLogTable.inverse[slice[3]] };
        const Double4 centre = { kLogTable.logCentre[slice[0]], kLogTable.logCentre[slice[1]],
                                 kLogTable.logCentre[slice[2]], kLogTable.logCentre[slice[3]] };
        const Double4 ex = toDouble (biased) - 1023.0;
        return mulAdd<kFused> (ex, kLn2, centre) + log1pSeries<kFused> (mulAdd<kFused> (m, inverse, -1.0));
    }

    // For |x| < 700 (arguments are clamped to that range); as a product, for
    // callers that add to it.
    template <bool kFused = false>
    KESTRA_INLINE Product<kFused, Double4> expProduct (Double4 x) noexcept
    {
        x = select (x < -700.0, splat (-700.0), x);
        x = select (x > 700.0, splat (700.0), x);
        const Double4 t = x * kLog2e;
        const Double4 rounded = t + select (t >= 0.0, splat (0.5), splat (-0.5));
        // Truncation towards zero, as the scalar cast; |k| < 1100 fits 32 bits.
        const Int4x32 k32 = __builtin_convertvector (rounded, Int4x32);
        const Double4 k = __builtin_convertvector (k32, Double4);
        const Double4 r = mulAdd<kFused> (-k, kLn2, x);
        const Int4 scaleBits = (__builtin_convertvector (k32, Int4) + 1023) << 52;
        const auto e = expm1SmallProduct<kFused> (r);
        return { mulAdd<kFused> (e.x, e.p, 1.0), (Double4) scaleBits };
    }

    template <bool kFused = false>
    KESTRA_INLINE Double4 expm1 (Double4 x) noexcept
    {
        const Int4 small = (x > -0.34657) & (x < 0.34657);
        const auto e = expProduct<kFused> (x);
        return select (small, expm1Small<kFused> (x), mulAdd<kFused> (e.x, e.p, -1.0));
    }
} // namespace x4
} // namespace fastmath
} // namespace oc
#endif
