#pragma once

#include "oc/math/Pair.h"

namespace oc::key
{
// One second-order section, normalised so that a0 = 1. A first-order section
// is the same with b2 = a2 = 0.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    // Transposed direct form II state of both channels, side by side.
    struct State
    {
        Pair s1, s2;
    };

    // One sample of both channels.
    Pair run (State& st, Pair x) const noexcept
    {
        const Pair y = lanes.b0 * x + st.s1;
        st.s1 = lanes.b1 * x - lanes.a1 * y + st.s2;
        st.s2 = lanes.b2 * x - lanes.a2 * y;
        return y;
    }

    // The coefficients again, each in both lanes of a pair, so that run
    // multiplies by them straight from memory instead of spreading each into a
    // register first. The designs below fill them in (finish); the defaults
    // are the identity, as above.
    struct Lanes
    {
        Pair b0 { 1.0 }, b1 { 0.0 }, b2 { 0.0 }, a1 { 0.0 }, a2 { 0.0 };
    };
    Lanes lanes;
    Biquad& finish() noexcept
    {
        lanes = Lanes { Pair (b0), Pair (b1), Pair (b2), Pair (a1), Pair (a2) };
        return *this;
    }

    // |H(e^jw)| at hz; the denominator is floored so a pole on the unit
    // circle cannot divide by zero.
    double magAt (double hz, double fs) const noexcept;

    static Biquad lowShelf (double hz, double db, double fs) noexcept;
    static Biquad highShelf (double hz, double db, double fs) noexcept;
    static Biquad peak (double hz, double db, double q, double fs) noexcept;
    static Biquad lowPass (double hz, double q, double fs) noexcept;
    static Biquad highPass (double hz, double q, double fs) noexcept;
    static Biquad lowPass1 (double hz, double fs) noexcept;
    // The first-order high-pass is clamped only from above, so very low
    // corners stay where they were asked for.
    static Biquad highPass1 (double hz, double fs) noexcept;
};

// Corner frequencies are kept inside [5 Hz, 0.49 fs].
double clampHz (double hz, double fs) noexcept;
} // namespace oc::key
