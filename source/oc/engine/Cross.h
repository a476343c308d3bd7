#pragma once

#include "oc/math/Pair.h"

#include <cmath>

namespace oc
{
namespace crossband
{
    inline double flushTiny (double x) noexcept { return std::abs (x) < 1e-30 ? 0.0 : x; }
    inline Pair flushTiny (Pair x) noexcept { return flush (x, 1e-30); }
    inline double magnitude (double x) noexcept { return std::abs (x); }
    inline Pair magnitude (Pair x) noexcept { return abs (x); }
}

// The cross-band term of the detector stage: the product of a low-passed and a
// high-passed copy of the stage output. It grows only when the signal carries
// low and high frequencies at the same time. T is double, or Pair for the two
// channels of a stereo engine side by side.
template <typename T>
struct BasicCross
{
    T l[4] = { 0.0, 0.0, 0.0, 0.0 };
    T h[4] = { 0.0, 0.0, 0.0, 0.0 };

    void clear() noexcept { *this = BasicCross(); }

    // lowOrder 2..4 one-pole lowpasses in cascade, highOrder 1..4 one-pole
    // highpasses in cascade; returns |low * high|.
    T run (T x, double loP, double hiP, int lowOrder, int highOrder) noexcept
    {
        return runOrders<true> (x, loP, hiP, lowOrder, highOrder);
    }

    // The same without flushing tiny states to zero; a caller running several
    // samples in a row flushes once after them (flushStates), which keeps the
    // states out of the subnormal range just the same.
    T runUnflushed (T x, double loP, double hiP, int lowOrder, int highOrder) noexcept
    {
        return runOrders<false> (x, loP, hiP, lowOrder, highOrder);
    }

    // The usual orders (two and two) on a copy of the states that the caller
    // keeps in a local variable through a loop: the compiler holds its plain
    // fields in registers, where it keeps the arrays above in memory. run and
    // runUnflushed take the usual orders through here too.
    struct Poles
    {
        T l0, l1, h0, h1;
    };
    Poles poles() const noexcept { return Poles { l[0], l[1], h[0], h[1] }; }
    void setPoles (const Poles& p) noexcept
    {
        l[0] = p.l0;
        l[1] = p.l1;
        h[0] = p.h0;
        h[1] = p.h1;
    }
    // kFused: the one-poles' multiply-adds are fused (see MulAdd.h).
    template <bool kFlush = false, bool kFused = false>
    KESTRA_INLINE static T runPoles (Poles& p, T x, T loP, T hiP) noexcept
    {
        p.l0 = flushed<kFlush> (mulAdd<kFused> (loP, x - p.l0, p.l0));
        p.l1 = flushed<kFlush> (mulAdd<kFused> (loP, p.l0 - p.l1, p.l1));
        T r = x;
        p.h0 = flushed<kFlush> (mulAdd<kFused> (hiP, r - p.h0, p.h0));
        r -= p.h0;
        p.h1 = flushed<kFlush> (mulAdd<kFused> (hiP, r - p.h1, p.h1));
        r -= p.h1;
        return crossband::magnitude (p.l1 * r);
    }
    static void flushPoles (Poles& p) noexcept
    {
        p.l0 = crossband::flushTiny (p.l0);
        p.l1 = crossband::flushTiny (p.l1);
        p.h0 = crossband::flushTiny (p.h0);
        p.h1 = crossband::flushTiny (p.h1);
    }

    void flushStates() noexcept
    {
        for (auto& s : l)
            s = crossband::flushTiny (s);
        for (auto& s : h)
            s = crossband::flushTiny (s);
    }

private:
    template <bool kFlush>
    KESTRA_INLINE static T flushed (T x) noexcept
    {
        return kFlush ? crossband::flushTiny (x) : x;
    }

    // The usual orders run through runPoles; any others through the loops.
    template <bool kFlush>
    T runOrders (T x, double loP, double hiP, int lowOrder, int highOrder) noexcept
    {
        if (lowOrder == 2 && highOrder == 2)
        {
            Poles p = poles();
            const T t = runPoles<kFlush> (p, x, loP, hiP);
            setPoles (p);
            return t;
        }
        return cascade<kFlush> (x, loP, hiP, lowOrder, highOrder);
    }

    template <bool kFlush>
    T cascade (T x, double loP, double hiP, int lowOrder, int highOrder) noexcept
    {
        T low = x;
        for (int k = 0; k < lowOrder; ++k)
        {
            l[k] = flushed<kFlush> (l[k] + loP * (low - l[k]));
            low = l[k];
        }
        T r = x;
        for (int k = 0; k < highOrder; ++k)
        {
            h[k] = flushed<kFlush> (h[k] + hiP * (r - h[k]));
            r -= h[k];
        }
        return crossband::magnitude (low * r);
    }
};

using Cross = BasicCross<double>;
} // namespace oc
