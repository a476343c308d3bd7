#include "oc/calibration/KnobLaws.h"

#include "oc/calibration/tables/GainLaw.h"
#include "oc/calibration/tables/PeakReductionLaw.h"

#include <algorithm>
#include <cmath>

namespace oc
{
namespace
{
    double lerp (const float* table, int i, double f) noexcept
    {
        return table[i] + f * ((double) table[i + 1] - table[i]);
    }

    double dbToGain (double db) noexcept
    {
        return std::pow (10.0, db / 20.0);
    }
}

PeakReductionTargets peakReductionTargets (double pr, double h2Soft) noexcept
{
    PeakReductionTargets t;
    if (! (pr > 0.0))    // also catches NaN
        pr = 0.0;
    const double a = std::min (pr, 1.0) * 40.0;
    const int i = std::min ((int) std::floor (a), 39);
    const double f = a - i;

    if (pr <= 0.0)
        t.drive = 0.0;
    else if (pr < 0.025)
        t.drive = (pr / 0.025) * dbToGain (-oc_tables::PR_SHIFT[1]);    // straight line from silence
    else
        t.drive = dbToGain (-lerp (oc_tables::PR_SHIFT, i, f));

    double h = lerp (H2_PR, i, f);
    if (h2Soft > 0.0)
    {
        // Lift the amount so that it survives the generator's soft limit at the
        // level where it was fitted.
        const double w = h * lerp (H2_VFIT, i, f) / h2Soft;
        h /= std::sqrt (std::max (1.0 - w * w, 0.05));
    }
    t.h2 = h;
    return t;
}

double makeupGain (double g) noexcept
{
    const double a = g > 0.0 ? std::min (g, 1.0) * 100.0 : 0.0;
    const int i = std::min ((int) std::floor (a), 99);
    const double f = a - i;
    const double e = oc_tables::GAIN_LAW[i];
    const double c = oc_tables::GAIN_LAW[i + 1];
    const double g0 = i >= 10 ? dbToGain (e) : 0.0;
    const double g1 = i + 1 >= 10 ? dbToGain (c) : 0.0;
    if (g0 == 0.0 || g1 == 0.0)
        return g0 + f * (g1 - g0);

    const double d = c - e;
    double h = e + f * d;
    if (i >= 11 && i <= 98)
    {
        // Where the segment's slope lies between its neighbours', replace it by
        // the two neighbouring slopes meeting inside the segment.
        const double sL = e - oc_tables::GAIN_LAW[i - 1];
        const double sR = oc_tables::GAIN_LAW[i + 2] - c;
        if (d > std::min (sL, sR) + 0.01 && d < std::max (sL, sR) - 0.01)
        {
            const double t = (d - sR) / (sL - sR);
            h = f < t ? e + f * sL : c - (1.0 - f) * sR;
        }
    }
    return dbToGain (h);
}
} // namespace oc
