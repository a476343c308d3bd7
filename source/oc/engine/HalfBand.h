#pragma once

#include "oc/math/Constants.h"
#include "oc/math/Pair.h"
#include "oc/math/Quad.h"

#include <cstddef>
#include <cmath>
#include <type_traits>

namespace oc
{
// A halfband lowpass for 2x interpolation and decimation, designed by the Kaiser
// window rule: Taps = 2M - 1, beta = B / 10. Every even tap but the centre is
// zero, so only the odd taps are stored. The rings are stored twice so that a
// window of past samples is always contiguous.
//
// T is float, or Pair for two channels filtered side by side (in double
// precision, with the coefficients rounded to single precision as for float).
template <int Taps, int B, typename T = float>
class HalfBand
{
public:
    using Coef = typename std::conditional<std::is_same<T, float>::value, float, double>::type;

    static constexpr int kHalf = (Taps + 1) / 2;     // M
    static constexpr int kOdd = kHalf / 2;           // odd taps on one side
    static constexpr std::size_t kOddSize = static_cast<std::size_t> (kOdd);
    static constexpr int kDelay = (Taps - 1) / 2;    // group delay at the fast rate
    static constexpr int kInterpLen = 32;
    static constexpr int kDecimLen = 64;
    static_assert (Taps % 4 == 3, "a halfband has 4k + 3 taps");
    static_assert (2 * kOdd <= kInterpLen && Taps <= kDecimLen, "rings too short");

    // Odd coefficients h_1, h_3, ... and the centre, normalised to unity DC gain.
    struct Design
    {
        double odd[kOddSize];
        double centre;
    };

    HalfBand() noexcept { setCoefficients (design()); }

    static Design design() noexcept
    {
        const double beta = B / 10.0;
        Design d {};
        double sum = 0.0;
        for (int j = 0; j < kOdd; ++j)
        {
            const int k = 2 * j + 1;
            const double x = (double) k / kHalf;
            d.odd[j] = std::sin (kPi * k / 2.0) / (kPi * k) * besselI0 (beta * std::sqrt (1.0 - x * x)) / besselI0 (beta);
            sum += d.odd[j];
        }
        const double r = 0.5 + 2.0 * sum;
        for (auto& h : d.odd)
            h /= r;
        d.centre = 0.5 / r;
        return d;
    }

    // Zeroth-order modified Bessel function of the first kind, power series.
    static double besselI0 (double x) noexcept
    {
        double sum = 1.0, term = 1.0;
        const double q = 0.25 * x * x;
        for (int k = 1; k < 64; ++k)
        {
            term *= q / ((double) k * k);
            sum += term;
            if (term < 1e-17 * sum)
                break;
        }
        return sum;
    }

    void setCoefficients (const Design& d) noexcept
    {
        for (int j = 0; j < kOdd; ++j)
            hLanes[j] = T ((Coef) (float) d.odd[j]);
        const Coef centre = (Coef) (float) d.centre;
        centreLanes = T (centre);
        twoCentreLanes = T ((Coef) 2 * centre);
    }

    void clear() noexcept
    {
        for (auto& s : interp)
            s = T (0.0f);
        for (auto& s : decim)
            s = T (0.0f);
        interpPos = 0;
        decimPos = 0;
    }

    // Two lanes only: the second lane's interpolator history becomes a copy of
    // the first's.
    void copyFirstLaneHistory() noexcept
    {
        for (auto& s : interp)
            s = T (s[0], s[0]);
    }

    // The interpolator history of the same design on another lane layout, for
    // a stereo engine whose key comes or goes: a Quad takes a Pair's history
    // in both halves (the key starts from the main input), a Pair takes a
    // Quad's first half.
    template <typename U>
    void takeHistory (const HalfBand<Taps, B, U>& from) noexcept
    {
        static_assert ((std::is_same<T, Quad>::value && std::is_same<U, Pair>::value)
                           || (std::is_same<T, Pair>::value && std::is_same<U, Quad>::value),
                       "between the Pair and Quad layouts");
        for (int i = 0; i < 2 * kInterpLen; ++i)
        {
            if constexpr (std::is_same<T, Quad>::value)
                interp[i] = Quad (from.interp[i], from.interp[i]);
            else
                interp[i] = from.interp[i].low();
        }
        interpPos = from.interpPos;
    }

    // One input sample of the slow rate in, two samples of the fast rate out:
    // the zero-stuffed input filtered by the full halfband (times 2) at the odd
    // instant (the centre tap alone) and at the even one. kFused: the sums'
    // multiply-adds are fused (see MulAdd.h).
    template <bool kFused = false>
    KESTRA_INLINE void interpolate (T x, T* out) noexcept
    {
        interpPos = (interpPos + 1) & (kInterpLen - 1);
        interp[interpPos] = x;
        interp[interpPos + kInterpLen] = x;
        // p[-i] is x[n - i].
        const T* p = interp + interpPos + kInterpLen;
        constexpr int half = kOdd;       // x[n - half] is the sample at the centre
        out[0] = twoCentreLanes * p[-half];
        T acc = T (0.0f);
        for (int j = 0; j < kOdd; ++j)
            acc = mulAdd<kFused> (hLanes[j], p[-(half - 1) + j] + p[-half - j], acc);
        out[1] = (Coef) 2 * acc;
    }

    // Two consecutive samples of the fast rate in, one of the slow rate out: the
    // full filter evaluated at the newer sample (kFused as for interpolate; the
    // centre's product is the one fused into the first sum).
    template <bool kFused = false>
    KESTRA_INLINE T decimate (T a, T b) noexcept
    {
        decimPos = (decimPos + 1) & (kDecimLen - 1);
        decim[decimPos] = a;
        decim[decimPos + kDecimLen] = a;
        decimPos = (decimPos + 1) & (kDecimLen - 1);
        decim[decimPos] = b;
        decim[decimPos + kDecimLen] = b;
        const T* p = decim + decimPos + kDecimLen - kDelay;    // the centre sample
        T acc = mulAdd<kFused> (centreLanes, p[0], hLanes[0] * (p[-1] + p[1]));
        for (int j = 1; j < kOdd; ++j)
        {
            const int k = 2 * j + 1;
            acc = mulAdd<kFused> (hLanes[j], p[-k] + p[k], acc);
        }
        return acc;
    }

    // The odd coefficients and the centre (in single precision, as listed),
    // each in every lane of T: the filters multiply by them straight from
    // memory instead of spreading each into a register first.
    T hLanes[kOddSize] = {};
    T centreLanes = T (0.5f), twoCentreLanes = T (1.0f);
    T interp[2 * kInterpLen] = {};
    int interpPos = 0;
    T decim[2 * kDecimLen] = {};
    int decimPos = 0;
};
} // namespace oc
