#pragma once

#include "oc/key/Biquad.h"

namespace oc::key
{
// A high-pass or low-pass of 6, 12 or 24 dB per octave. It has two slots so a
// slope change can crossfade: the new slope is built in the idle slot, which
// then becomes the active one while the caller fades from the old slot.
class SlopeFilter
{
public:
    static constexpr int kMaxChannels = 2;

    bool lowPass = false;
    double fs = 48000.0;
    double hz = 1000.0;
    int active = 0;

    struct Slot
    {
        int slope = 6;
        int numSections = 1;
        Biquad sections[2];
    };

    Slot slots[2];

    // The section states of both slots, both channels side by side. A sample
    // loop takes a copy, steps it and stores it back, so that the states stay
    // in registers within the loop.
    struct States
    {
        Biquad::State s[2][2];    // [slot][section]
    };
    States states;

    // 6, 12 or 24; any other value counts as 6.
    static int validSlope (int slope) noexcept
    {
        return (slope == 12 || slope == 24) ? slope : 6;
    }

    // Designs the slot's sections for the present type, frequency and its slope.
    void design (int slot) noexcept;
    void designBoth () noexcept { design (0); design (1); }

    void clearSlot (int slot) noexcept;
    void clear () noexcept { clearSlot (0); clearSlot (1); }

    // One sample of both channels through a slot.
    Pair run (int slot, States& st, Pair x) const noexcept
    {
        const Slot& s = slots[slot];
        Pair y = s.sections[0].run (st.s[slot][0], x);
        if (s.numSections > 1)
            y = s.sections[1].run (st.s[slot][1], y);
        return y;
    }

    // One sample where on is above 0: through the active slot, faded from the
    // old one by weight while that is below 1, and blended in by on.
    Pair step (States& st, Pair u, double on, double weight) const noexcept
    {
        if (on <= 0.0)
            return u;
        Pair y = run (active, st, u);
        if (weight < 1.0)
        {
            const Pair other = run (active ^ 1, st, u);
            y = other + weight * (y - other);
        }
        return on >= 1.0 ? y : u + on * (y - u);
    }

    int activeSlope () const noexcept { return slots[active].slope; }

    // Moves to a new slope. With a crossfade the idle slot takes the new slope
    // and becomes active while slotWeight, the caller's fade from the old
    // slot, restarts at 0; a crossfade still running finishes first and the
    // caller asks again afterwards. Without a crossfade the change is at once.
    void changeSlope (int slope, double& slotWeight, bool crossfade) noexcept;

    // Magnitude of the active slot at hz.
    double magAt (double hz) const noexcept;
};
} // namespace oc::key
