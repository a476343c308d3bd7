#pragma once

#include "dsp/Peaking.h"

namespace oc
{
// Filter designs shared by the channel engine and its calibration. N is the
// oversampled rate; every corner is clamped to 0.45 N.
namespace detector
{
    using Biquad = dsp::Coefficients;

    // Coefficient of the one-pole lowpass y += c (x - y) with corner hz.
    double onePoleCoef (double hz, double N) noexcept;

    // Peaking filter of the usual cookbook form; 0 dB gives the identity.
    Biquad peaking (double hz, double gainDb, double q, double N) noexcept;

    // Coefficients of one flavour (compress or limit) of the side-chain stage:
    // an input low shelf, a soft-knee gain computer and a feedback shelf.
    struct Stage
    {
        double shelfP = 0.0;
        double shelfAmt = 0.0;
        double thresholdLin = 1.0;
        double invThreshold = 1.0;
        double gainExponent = 0.0;
        double kneeExponent = 2.0;
        double fbA = 0.0;
        double fbN = 1.0;
    };

    // referenceDb is the detector level the threshold is relative to.
    Stage stage (double thresholdDb, double ratio, double shelfDb, double shelfHz, double kneeExponent,
                 double referenceDb, double N) noexcept;
} // namespace detector
} // namespace oc
