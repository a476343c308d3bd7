#pragma once

// Tables of the peak reduction knob law, one row per 2.5 % of knob travel
// (41 rows, linear interpolation between them).
namespace oc_tables
{
// Attenuation (dB) of the detector drive.
extern const float PR_SHIFT[41];
} // namespace oc_tables

namespace oc
{
// Amount of second harmonic generated at the output.
extern const float H2_PR[41];
// Signal level (linear) at which that amount applies; used to soften the
// amount so that it stays below the generator's soft limit.
extern const float H2_VFIT[41];
} // namespace oc
