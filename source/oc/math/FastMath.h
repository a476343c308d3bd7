#pragma once

#include <cstdint>
#include <cstring>

#include "oc/math/ForceInline.h"
#include "oc/math/MulAdd.h"

namespace oc
{
// Exponentials and logarithms for the cell's per-sample charge. They work in
// double precision with short polynomials, accurate to a few parts in 1e9
// (absolute for the logarithms, relative for the exponentials): far below
// single precision, which is all the cell's gain needs, and several times
// cheaper than the library calls. No error handling: the cell only feeds them
// finite arguments of moderate size. kFused: the multiply-adds are fused (for
// the loops built for FMA, see MulAdd.h).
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
    template <bool kFused = false, typename T>
    KESTRA_INLINE T log1pSeries (T t) noexcept
    {
        return mulAdd<kFused> (t * t, mulAdd<kFused> (t, 1.0 / 3, -0.5), t);
    }

    // ln(x) for x > 0 and finite: x = 2^e m with m in [1, 2); m is divided by
    // the nearest slice point c (a multiplication by the tabled reciprocal), so
    // ln m = ln c + ln(1 + t) with |t| <= 1/256, where a degree 3 series is
    // good to 6e-11. No division on the way: the cell's serial chain runs
    // through here once per sample. ln 1 comes out exactly 0.
    template <bool kFused = false>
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
        const double t = mulAdd<kFused> (m, kLogTable.inverse[slice], -1.0);
        return mulAdd<kFused> ((double) ex, kLn2, kLogTable.logCentre[slice]) + log1pSeries<kFused> (t);
    }

    template <bool kFused = false>
    KESTRA_INLINE double log1p (double x) noexcept
    {
        return log<kFused> (1.0 + x);
    }

    // e^x - 1 for |x| <= ln2 / 2, degree 8, relative error below 2e-10. T is
    // double or a vector of doubles (FastMath4.h), which do the same arithmetic.
    // Returned as x and the factor p with e^x - 1 = x p, for callers that add
    // to the product (1 + e^x - 1 as one multiply-add).
    template <bool kFused, typename T>
    struct Product
    {
        T x, p;
        T value() const noexcept { return x * p; }
    };
    template <bool kFused = false, typename T>
    KESTRA_INLINE Product<kFused, T> expm1SmallProduct (T x) noexcept
    {
        const T x2 = x * x;
        const T x4 = x2 * x2;
        const T a = mulAdd<kFused> (x, 1.0 / 2, 1.0);
        const T b = mulAdd<kFused> (x, 1.0 / 24, 1.0 / 6);
        const T c = mulAdd<kFused> (x, 1.0 / 720, 1.0 / 120);
        const T d = mulAdd<kFused> (x, 1.0 / 40320, 1.0 / 5040);
        return { x, mulAdd<kFused> (x4, mulAdd<kFused> (x2, d, c), mulAdd<kFused> (x2, b, a)) };
    }
    template <bool kFused = false, typename T>
    KESTRA_INLINE T expm1Small (T x) noexcept
    {
        return expm1SmallProduct<kFused> (x).value();
    }

    // e^x - 1 for |x| <= 1/800 by a degree 3 series, relative error below
    // x^3 / 24 < 1e-10. Two multiply-adds deep: most of the cell's charge
    // steps are this small. T as for expm1Small.
    template <bool kFused = false, typename T>
    KESTRA_INLINE T expm1Tiny (T x) noexcept
    {
        return mulAdd<kFused> (x * x, mulAdd<kFused> (x, 1.0 / 6, 0.5), x);
    }

    // e^x for |x| < 700: 2^k times e^r, |r| <= ln2 / 2; as a product, for
    // callers that add to it.
    template <bool kFused = false>
    KESTRA_INLINE Product<kFused, double> expProduct (double x) noexcept
    {
        const double t = x * kLog2e;
        const double k = (double) (std::int64_t) (t + (t >= 0.0 ? 0.5 : -0.5));
        const double r = mulAdd<kFused> (-k, kLn2, x);
        const std::uint64_t bits = (std::uint64_t) ((std::int64_t) k + 1023) << 52;
        double scale;
        std::memcpy (&scale, &bits, sizeof scale);
        const auto e = expm1SmallProduct<kFused> (r);
        return { mulAdd<kFused> (e.x, e.p, 1.0), scale };
    }
    template <bool kFused = false>
    KESTRA_INLINE double exp (double x) noexcept
    {
        return expProduct<kFused> (x).value();
    }

    // Relative accuracy is kept near 0.
    template <bool kFused = false>
    KESTRA_INLINE double expm1 (double x) noexcept
    {
        if (x > -0.34657 && x < 0.34657)
            return expm1Small<kFused> (x);
        const auto e = expProduct<kFused> (x);
        return mulAdd<kFused> (e.x, e.p, -1.0);
    }
} // namespace fastmath
} // namespace oc
