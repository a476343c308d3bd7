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
        Biquad::State states[kMaxChannels][2];
    };

    Slot slots[2];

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

    double run (int slot, int channel, double x) noexcept
    {
        Slot& s = slots[slot];
        double y = s.sections[0].run (s.states[channel][0], x);
        if (s.numSections > 1)
            y = s.sections[1].run (s.states[channel][1], y);
        return y;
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
