#pragma once

namespace oc
{
// The loudness weighting used by the level match: a +4 dB high shelf (the
// head's acoustic effect) followed by a second-order high-pass, designed for
// any sample rate from their analog corner frequencies and Qs.
class KWeighting
{
public:
    void prepare (double sampleRate) noexcept;
    void clear () noexcept;

    double run (double x) noexcept
    {
        double y = shelf.b0 * x + shelf.s1;
        shelf.s1 = shelf.b1 * x - shelf.a1 * y + shelf.s2;
        shelf.s2 = shelf.b2 * x - shelf.a2 * y;
        x = y;
        y = highPass.b0 * x + highPass.s1;
        highPass.s1 = highPass.b1 * x - highPass.a1 * y + highPass.s2;
        highPass.s2 = highPass.b2 * x - highPass.a2 * y;
        return y;
    }

    struct Section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1 = 0.0, s2 = 0.0;
    };

    Section shelf, highPass;
};
} // namespace oc
