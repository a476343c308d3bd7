#pragma once

#include <cstdint>
#include <cstring>

// Inlined wherever they are used, so that they compile with the caller's
// instruction set (the engine's loop has an AVX2 build) and need no call.
#if defined(__GNUC__)
#define KESTRA_MATH_INLINE inline __attribute__ ((always_inline))
#else
#define KESTRA_MATH_INLINE inline
#endif

namespace oc
{
// Exponentials and logarithms for the cell's per-sample charge. They work in
// double precision with short polynomials, accurate to a few parts in 1e9
// (absolute for the logarithms, relative for the exponentials): far below
// single precision, which is all the cell's gain needs, and several times
// cheaper than the library calls. No error handling: the cell only feeds them
// finite arguments of moderate size.
namespace fastmath
{
    constexpr double kLn2 = 0.69314718055994530942;
    constexpr double kLog2e = 1.44269504088896340736;

    // ln(x) for x > 0: the exponent is split off, the mantissa m is brought to
    // [sqrt(0.5), sqrt(2)) and ln m = 2 atanh(z), z = (m - 1)/(m + 1), |z| <= 0.1716.
    KESTRA_MATH_INLINE double log (double x) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        // Offsetting by the bits of sqrt(0.5) puts the mantissa straight into
        // [sqrt(0.5), sqrt(2)) with the matching exponent.
        constexpr std::uint64_t kSqrtHalfBits = 0x3fe6a09e667f3bcdull;
        const std::uint64_t shifted = bits - kSqrtHalfBits;
        const std::int64_t ex = (std::int64_t) shifted >> 52;
        bits -= (std::uint64_t) ex << 52;
        double m;
        std::memcpy (&m, &bits, sizeof m);
        const double z = (m - 1.0) / (m + 1.0);
        const double z2 = z * z;
        const double z4 = z2 * z2;
        // Estrin's scheme keeps the dependency chain short.
        const double s = (1.0 + z2 * (1.0 / 3)) + z4 * ((1.0 / 5 + z2 * (1.0 / 7)) + z4 * (1.0 / 9 + z2 * (1.0 / 11)));
        return (double) ex * kLn2 + 2.0 * z * s;
    }

    KESTRA_MATH_INLINE double log1p (double x) noexcept
    {
        return log (1.0 + x);
    }

    // e^x - 1 for |x| <= ln2 / 2, degree 8, relative error below 2e-10.
    KESTRA_MATH_INLINE double expm1Small (double x) noexcept
    {
        const double x2 = x * x;
        const double x4 = x2 * x2;
        const double a = 1.0 + x * (1.0 / 2);
        const double b = 1.0 / 6 + x * (1.0 / 24);
        const double c = 1.0 / 120 + x * (1.0 / 720);
        const double d = 1.0 / 5040 + x * (1.0 / 40320);
        return x * ((a + x2 * b) + x4 * (c + x2 * d));
    }

    // e^x for |x| < 700: 2^k times e^r, |r| <= ln2 / 2.
    KESTRA_MATH_INLINE double exp (double x) noexcept
    {
        const double t = x * kLog2e;
        const double k = (double) (std::int64_t) (t + (t >= 0.0 ? 0.5 : -0.5));
        const double r = x - k * kLn2;
        const std::uint64_t bits = (std::uint64_t) ((std::int64_t) k + 1023) << 52;
        double scale;
        std::memcpy (&scale, &bits, sizeof scale);
        return (1.0 + expm1Small (r)) * scale;
    }

    // Relative accuracy is kept near 0.
    KESTRA_MATH_INLINE double expm1 (double x) noexcept
    {
        return (x > -0.34657 && x < 0.34657) ? expm1Small (x) : exp (x) - 1.0;
    }
} // namespace fastmath
} // namespace oc
