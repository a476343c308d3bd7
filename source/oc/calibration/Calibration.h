#pragma once

#include "oc/calibration/Curves.h"
#include "oc/calibration/Tune.h"

namespace oc
{
// Calibrates the two drive curves of the channel engine for the base rate fs
// (the result depends on fs only through the oversampled rate):
// a steady test sine of every curve level is run through the detector stage and
// the optical cell (in its periodic steady state, traps left out since they
// are neutral there), and each curve value is bisected until the sine is
// reduced by the mode's target table. Pure function of fs and the tune; costly
// (hundreds of ms), so use the shared cache rather than calling this directly.
// The detector stage follows every option of the tune; the cell is the
// product's (see Cell), whose options the tune does not change.
Curves calibrateCurves (const Tune& tune, double fs);
} // namespace oc
