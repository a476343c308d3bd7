#pragma once

#include <cmath>

namespace oc
{
// The cross-band term of the detector stage: the product of a low-passed and a
// high-passed copy of the stage output. It grows only when the signal carries
// low and high frequencies at the same time.
struct Cross
{
    double l[4] = { 0.0, 0.0, 0.0, 0.0 };
    double h[4] = { 0.0, 0.0, 0.0, 0.0 };

    void clear() noexcept { *this = Cross(); }

    // lowOrder 2..4 one-pole lowpasses in cascade, highOrder 1..4 one-pole
    // highpasses in cascade; returns |low * high|.
    double run (double x, double loP, double hiP, int lowOrder, int highOrder) noexcept
    {
        if (lowOrder == 2 && highOrder == 2)
            return runOrders<2, 2> (x, loP, hiP);
        return runAny (x, loP, hiP, lowOrder, highOrder);
    }

private:
    static double flush (double x) noexcept { return std::abs (x) < 1e-30 ? 0.0 : x; }

    // The usual orders, unrolled.
    template <int Lo, int Hi>
    double runOrders (double x, double loP, double hiP) noexcept
    {
        double low = x;
        for (int k = 0; k < Lo; ++k)
        {
            l[k] = flush (l[k] + loP * (low - l[k]));
            low = l[k];
        }
        double r = x;
        for (int k = 0; k < Hi; ++k)
        {
            h[k] = flush (h[k] + hiP * (r - h[k]));
            r -= h[k];
        }
        return std::abs (low * r);
    }

    double runAny (double x, double loP, double hiP, int lowOrder, int highOrder) noexcept
    {
        double low = x;
        for (int k = 0; k < lowOrder; ++k)
        {
            l[k] = flush (l[k] + loP * (low - l[k]));
            low = l[k];
        }
        double r = x;
        for (int k = 0; k < highOrder; ++k)
        {
            h[k] = flush (h[k] + hiP * (r - h[k]));
            r -= h[k];
        }
        return std::abs (low * r);
    }
};
} // namespace oc
