/*
 * Designs and switches the sections of the two-slot high- or low-pass. design turns a slot's slope
 * into one first-order section, one second-order section, or two second-order sections at hz and
 * fs. magAt multiplies their magnitudes. changeSlope rebuilds and clears either the active slot in
 * place or, for a crossfade, the idle slot, which it then makes active.
 */
#include "oc/key/SlopeFilter.h"

namespace oc::key
{
namespace
{
// Butterworth section Qs: one section for 12 dB, two for 24 dB.
constexpr double kQ12 = 0.70710678118654752;
constexpr double kQ24a = 0.5411961;
constexpr double kQ24b = 1.3065630;
} // namespace

void SlopeFilter::design (int slot) noexcept
{
    Slot& s = slots[slot];
    // Storing the checked slope back means a stray value such as 18 is designed as 6, and
    // activeSlope then reports 6.
    s.slope = validSlope (s.slope);
    if (s.slope == 6)
    {
        s.numSections = 1;
        s.sections[0] = lowPass ? Biquad::lowPass1 (hz, fs) : Biquad::highPass1 (hz, fs);
    }
    else if (s.slope == 12)
    {
        s.numSections = 1;
        s.sections[0] = lowPass ? Biquad::lowPass (hz, kQ12, fs) : Biquad::highPass (hz, kQ12, fs);
    }
    else
    {
        s.numSections = 2;
        s.sections[0] = lowPass ? Biquad::lowPass (hz, kQ24a, fs) : Biquad::highPass (hz, kQ24a, fs);
        s.sections[1] = lowPass ? Biquad::lowPass (hz, kQ24b, fs) : Biquad::highPass (hz, kQ24b, fs);
    }
}

void SlopeFilter::clearSlot (int slot) noexcept
{
    for (auto& st : states.s[slot])
        st = {};
}

double SlopeFilter::magAt (double f) const noexcept
{
    const Slot& s = slots[active];
    // Cascaded sections multiply, so two sections of 0.5 each give 0.25.
    double m = 1.0;
    for (int i = 0; i < s.numSections; ++i)
        m *= s.sections[i].magAt (f, fs);
    return m;
}

void SlopeFilter::changeSlope (int slope, double& slotWeight, bool crossfade) noexcept
{
    slope = validSlope (slope);
    if (slope == activeSlope ())
        return;
    if (crossfade)
    {
        // While a crossfade runs, both slots are in use, so the request is dropped here; the
        // caller asks again once slotWeight reaches 1.
        if (slotWeight < 1.0)
            return;
        active ^= 1;
        slotWeight = 0.0;
    }
    else
    {
        slotWeight = 1.0;
    }
    slots[active].slope = slope;
    design (active);
    // Cleared states keep the rebuilt sections from starting on values left by the old design.
    clearSlot (active);
}
} // namespace oc::key
