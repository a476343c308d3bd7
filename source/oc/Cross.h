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

    double run (double x, double loP, double hiP, int lowOrder, int highOrder) noexcept
    {
        l[0] += loP * (x - l[0]);
        l[1] += loP * (l[0] - l[1]);
        double low = l[1];
        if (lowOrder >= 3)
        {
            l[2] += loP * (l[1] - l[2]);
            low = l[2];
        }
        if (lowOrder >= 4)
        {
            l[3] += loP * (l[2] - l[3]);
            low = l[3];
        }

        h[0] += hiP * (x - h[0]);
        double r = x - h[0];
        for (int k = 1; k < highOrder; ++k)
        {
            h[k] += hiP * (r - h[k]);
            r -= h[k];
        }

        for (int k = 0; k < 4; ++k)
        {
            if (std::abs (l[k]) < 1e-30)
                l[k] = 0.0;
            if (std::abs (h[k]) < 1e-30)
                h[k] = 0.0;
        }
        return std::abs (low * r);
    }
};
} // namespace oc
