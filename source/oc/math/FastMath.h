#pragma once

#include <cstdint>
#include <cstring>

#include "oc/math/ForceInline.h"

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

    // Reciprocals and logarithms of the points 1 + i/128 (i = 0 ... 128) that
    // slice [1, 2), for the logarithm below. Computed by the compiler, so the
    // table is ready before any code runs.
    struct LogTable
    {
        static constexpr int kBits = 7;
        static constexpr int kSize = (1 << kBits) + 1;
        double inverse[kSize];
        double logCentre[kSize];

        // ln x for x in [0.5, 1]: 2 atanh(z), z = (x - 1)/(x + 1), |z| <= 1/3,
        // summed until the terms no longer change the sum.
        static constexpr double logOf (double x) noexcept
        {
            const double z = (x - 1.0) / (x + 1.0);
            const double z2 = z * z;
            double power = z, sum = 0.0;
            for (int k = 0; k < 40; ++k)
            {
                sum += power / (2 * k + 1);
                power *= z2;
            }
            return 2.0 * sum;
        }

        constexpr LogTable() noexcept : inverse(), logCentre()
        {
            for (int i = 0; i < kSize; ++i)
            {
                inverse[i] = 1.0 / (1.0 + (double) i / (kSize - 1));
                // The logarithm of the point the rounded reciprocal stands
                // for, so that the table and ln(m * inverse) sum to ln m.
                logCentre[i] = -logOf (inverse[i]);
            }
        }
    };
    inline constexpr LogTable kLogTable {};

    // ln(1 + t) for |t| <= 1/256 by a degree 3 series, whose error is below
    // t^4 / 4 < 6e-11; T as for expm1Small. Two multiply-adds deep: the
    // cell's serial chain runs through here.
    template <typename T>
    KESTRA_INLINE T log1pSeries (T t) noexcept
    {
        return t + (t * t) * (t * (1.0 / 3) - 0.5);
    }

    // ln(x) for x > 0 and finite: x = 2^e m with m in [1, 2); m is divided by
    // the nearest slice point c (a multiplication by the tabled reciprocal), so
    // ln m = ln c + ln(1 + t) with |t| <= 1/256, where a degree 3 series is
    // good to 6e-11. No division on the way: the cell's serial chain runs
    // through here once per sample. ln 1 comes out exactly 0.
    KESTRA_INLINE double log (double x) noexcept
    {
        constexpr int kShift = 52 - LogTable::kBits;
        constexpr std::uint64_t kMantissa = 0x000fffffffffffffull;
        std::uint64_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        const std::int64_t ex = (std::int64_t) (bits >> 52) - 1023;
        const std::uint64_t mantissa = bits & kMantissa;
        const int slice = (int) ((mantissa + (1ull << (kShift - 1))) >> kShift);
        bits = mantissa | 0x3ff0000000000000ull;
        double m;
        std::memcpy (&m, &bits, sizeof m);
        const double t = m * kLogTable.inverse[slice] - 1.0;
        return ((double) ex * kLn2 + kLogTable.logCentre[slice]) + log1pSeries (t);
    }

    KESTRA_INLINE double log1p (double x) noexcept
    {
        return log (1.0 + x);
    }

    // e^x - 1 for |x| <= ln2 / 2, degree 8, relative error below 2e-10. T is
    // double or a vector of doubles (FastMath4.h), which do the same arithmetic.
    template <typename T>
    KESTRA_INLINE T expm1Small (T x) noexcept
    {
        const T x2 = x * x;
        const T x4 = x2 * x2;
        const T a = 1.0 + x * (1.0 / 2);
        const T b = 1.0 / 6 + x * (1.0 / 24);
        const T c = 1.0 / 120 + x * (1.0 / 720);
        const T d = 1.0 / 5040 + x * (1.0 / 40320);
        return x * ((a + x2 * b) + x4 * (c + x2 * d));
    }

    // e^x - 1 for |x| <= 1/800 by a degree 3 series, relative error below
    // x^3 / 24 < 1e-10. Two multiply-adds deep: most of the cell's charge
    // steps are this small. T as for expm1Small.
    template <typename T>
    KESTRA_INLINE T expm1Tiny (T x) noexcept
    {
        return x + (x * x) * (0.5 + x * (1.0 / 6));
    }

    // e^x for |x| < 700: 2^k times e^r, |r| <= ln2 / 2.
    KESTRA_INLINE double exp (double x) noexcept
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
    KESTRA_INLINE double expm1 (double x) noexcept
    {
        return (x > -0.34657 && x < 0.34657) ? expm1Small (x) : exp (x) - 1.0;
    }
} // namespace fastmath
} // namespace oc
