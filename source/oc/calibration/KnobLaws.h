#pragma once

namespace oc
{
// Targets set by the peak reduction knob.
struct PeakReductionTargets
{
    double drive = 0.0;    // linear gain applied to the detector signal
    double h2 = 0.0;       // second-harmonic amount
};

// Peak reduction knob position 0..1 (clamped) to its targets; h2Soft is the
// second-harmonic soft limit of the model (0 = off).
PeakReductionTargets peakReductionTargets (double pr, double h2Soft) noexcept;

// Gain knob position 0..1 (clamped) to the linear make-up gain. Silent below
// 9 %, fading in linearly to 10 %, then interpolated in dB.
double makeupGain (double g) noexcept;
} // namespace oc
