/*
 * Builds the console's equaliser stages as Circuit netlists, with node 0 as ground, and returns
 * each response as the ratio of the outputs of two circuits solved at the same frequency that
 * differ only in the option under test. buildLine adds the driven source, the line resistance, an
 * optional high-pass T section, an optional low-pass pi section and the termination. buildShelves
 * and buildBell put a network around an inverting unity-gain op-amp stage and follow it with a -1
 * gain, so the flat stage passes the signal unchanged. Each public function builds both of its
 * circuits from scratch.
 */
#include "Console.h"

#include "Mna.h"
#include "networks/Bell.h"
#include "networks/HighPass.h"
#include "networks/LowPass.h"
#include "networks/Shelves.h"

#include <cmath>

namespace tesselfit
{
namespace
{
using cd = std::complex<double>;

// Source, optional high-pass T section, optional low-pass pi section and the
// line termination. Returns the terminated line node.
int buildLine (Circuit& c, int hp, int lp)
{
    const int src = c.node();
    c.source (src);
    int at = c.node();
    c.resistor (src, at, net::kLineOhms);
    // hp selects kHighPassParts[hp - 1], so 0 leaves the high-pass out; the section is a series
    // capacitor, a shunt inductor with its winding resistance, then a series capacitor.
    if (hp >= 1)
    {
        const auto& p = net::kHighPassParts[hp - 1];
        const int mid = c.node();
        const int out = c.node();
        c.capacitor (at, mid, p.cIn);
        c.inductor (mid, 0, p.lShunt, p.lWinding);
        c.capacitor (mid, out, p.cOut);
        at = out;
    }
    // lp indexes kLowPassParts directly, and any value outside 0..4, such as the -1 the callers
    // pass, leaves the low-pass out.
    if (lp >= 0 && lp <= 4)
    {
        const auto& p = net::kLowPassParts[lp];
        const int out = c.node();
        c.capacitor (at, 0, p.cIn);
        c.inductor (at, out, p.lSeries, p.lWinding);
        c.capacitor (out, 0, p.cOut);
        at = out;
    }
    c.resistor (at, 0, net::kLineOhms);
    return at;
}

// The shelving network between `in` and a new output node.
int buildShelves (Circuit& c, int in, int lf, int hf, double x, double y)
{
    const int earth = c.node();
    const int amp = c.node();
    c.opAmp (0, earth, amp);
    c.resistor (in, earth, net::kFlatOhms);
    c.resistor (earth, amp, net::kFlatOhms);

    // x splits the low shelf's two arms: the input arm gets 1 - x of its pot and the output arm x,
    // and the junction w goes to the virtual earth through kLowStem and to ground through the
    // selected capacitor kLowCap[lf - 1].
    if (lf >= 1)
    {
        const int a = c.node(), w = c.node(), b = c.node();
        c.resistor (in, a, net::kLowRIn);
        c.rheostat (a, w, net::kLowPotIn, 1.0 - x);     // x = 1: input arm shortest, full boost
        c.rheostat (w, b, net::kLowPotOut, x);
        c.resistor (b, amp, net::kLowROut);
        c.resistor (w, earth, net::kLowStem);
        c.capacitor (w, 0, net::kLowCap[lf - 1]);
    }
    if (hf >= 1)
    {
        const int a = c.node(), w = c.node(), b = c.node(), s = c.node();
        c.resistor (in, a, net::kHighR);
        c.pot (a, w, b, net::kHighPot, 1.0 - y);        // y = 1: wiper at the input end, full boost
        c.resistor (b, amp, net::kHighR);
        c.capacitor (w, s, net::kHighCap[hf - 1]);
        c.resistor (s, earth, net::kHighStem);
    }

    const int out = c.node();
    c.gain (amp, out, -1.0);
    return out;
}

// Drives its own source rather than a line; with engaged false only the flat stage remains, which
// is what bellResponse divides by. mid is 1-based into kBellParts.
int buildBell (Circuit& c, int mid, int hiQ, double x, bool engaged)
{
    const int in = c.node();
    c.source (in);
    const int earth = c.node();
    const int amp = c.node();
    c.opAmp (0, earth, amp);
    c.resistor (in, earth, net::kBellFlatOhms);
    c.resistor (earth, amp, net::kBellFlatOhms);
    if (engaged)
    {
        const auto& v = hiQ != 0 ? net::kBellHiQ : net::kBellNormal;
        const auto& p = net::kBellParts[hiQ != 0 ? 1 : 0][mid - 1];
        const int a = c.node(), w = c.node(), b = c.node(), s1 = c.node(), s2 = c.node();
        c.resistor (in, a, v.rArm);
        c.pot (a, w, b, net::kBellPot, 1.0 - x);
        c.resistor (b, amp, v.rArm);
        c.resistor (w, s1, v.rStem);
        c.inductor (s1, s2, p.l, p.lWinding);
        c.capacitor (s2, earth, p.c);
    }
    const int out = c.node();
    c.gain (amp, out, -1.0);
    return out;
}
} // namespace

std::complex<double> highPassResponse (int hp, double f)
{
    Circuit with, without;
    const int a = buildLine (with, hp, -1);
    const int b = buildLine (without, 0, -1);
    // The trim in dB is applied as the linear factor 10^(dB / 20).
    return with.respond (f, a) / without.respond (f, b) * std::pow (10.0, net::kHighPassTrimDb / 20.0);
}

std::complex<double> pairResponse (int hp, int lp, double f)
{
    Circuit with, without;
    const int a = buildLine (with, hp, lp);
    // The reference keeps the same high-pass, so only the low-pass section's effect is left.
    const int b = buildLine (without, hp, -1);
    return with.respond (f, a) / without.respond (f, b);
}

std::complex<double> shelfResponse (int hp, int lf, int hf, double x, double y, double f)
{
    Circuit with, without;
    const int a = buildShelves (with, buildLine (with, hp, -1), lf, hf, x, y);
    // Reference with both shelves switched out; its knob values have nothing to act on.
    const int b = buildShelves (without, buildLine (without, hp, -1), 0, 0, 0.5, 0.5);
    return with.respond (f, a) / without.respond (f, b);
}

std::complex<double> bellResponse (int mid, int hiQ, double x, double f)
{
    Circuit with, without;
    const int a = buildBell (with, mid, hiQ, x, true);
    const int b = buildBell (without, mid, hiQ, x, false);
    return with.respond (f, a) / without.respond (f, b);
}

} // namespace tesselfit
