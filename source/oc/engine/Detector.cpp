/*
 * Turns detector settings into one-pole, peaking and side-chain stage coefficients at the
 * oversampled rate N, with each corner clamped to 0.45 N.
 */
#include "oc/engine/Detector.h"
#include "oc/math/Constants.h"

#include <algorithm>
#include <cmath>

namespace oc::detector
{
double onePoleCoef (double hz, double N) noexcept
{
    return 1.0 - std::exp (-kTwoPi * std::min (hz, 0.45 * N) / N);
}

Biquad peaking (double hz, double gainDb, double q, double N) noexcept
{
    if (gainDb == 0.0)
        return {};
    return dsp::peaking (kTwoPi * std::min (hz, 0.45 * N) / N, gainDb, q);
}

Stage stage (double thresholdDb, double ratio, double shelfDb, double shelfHz, double kneeExponent,
             double referenceDb, double N) noexcept
{
    Stage s;
    s.shelfP = onePoleCoef (shelfHz, N);
    s.shelfAmt = std::pow (10.0, shelfDb / 20.0) - 1.0;
    s.thresholdLin = std::pow (10.0, (thresholdDb + referenceDb) / 20.0);
    s.invThreshold = 1.0 / s.thresholdLin;
    s.kneeExponent = kneeExponent;
    // The stage gain is (1 + r^k)^gainExponent, which far above threshold tends to r^-(1 -
    // 1/ratio): ratio 4 with knee 2 gives -0.375, so r^-0.75.
    s.gainExponent = -(1.0 - 1.0 / ratio) / kneeExponent;
    s.fbA = s.shelfAmt * (1.0 - s.shelfP);
    s.fbN = 1.0 / (1.0 + s.shelfAmt * s.shelfP);
    return s;
}
} // namespace oc::detector
