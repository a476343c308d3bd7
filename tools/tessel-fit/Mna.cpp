/*
 * Collects a netlist of elements between numbered nodes, with 0 as ground, and solves it by
 * modified nodal analysis at one frequency. Two-terminal parts stamp their admittance; each
 * op-amp, gain stage and source adds one current unknown and one constraint row, numbered in the
 * order they were added. respond rebuilds and solves the whole system on each call.
 */
#include "Mna.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>

namespace tesselfit
{

int Circuit::node() { return nodes++; }

void Circuit::resistor (int a, int b, double ohms) { elements.push_back ({ Kind::resistor, a, b, 0, ohms, 0.0 }); }

void Circuit::capacitor (int a, int b, double farads) { elements.push_back ({ Kind::capacitor, a, b, 0, farads, 0.0 }); }

void Circuit::inductor (int a, int b, double henries, double windingOhms)
{
    elements.push_back ({ Kind::inductor, a, b, 0, henries, windingOhms });
}

// t is clamped to [0, 1]; with 10 kΩ, t = 0.25 and no end resistance, the a–w side is 2.5 kΩ and
// the w–b side 7.5 kΩ.
void Circuit::pot (int a, int w, int b, double ohms, double t, double endOhms)
{
    t = std::clamp (t, 0.0, 1.0);
    resistor (a, w, ohms * t + endOhms);
    resistor (w, b, ohms * (1.0 - t) + endOhms);
}

void Circuit::rheostat (int a, int b, double ohms, double t, double endOhms)
{
    resistor (a, b, ohms * std::clamp (t, 0.0, 1.0) + endOhms);
}

void Circuit::opAmp (int plus, int minus, int out) { elements.push_back ({ Kind::opAmp, plus, minus, out, 0.0, 0.0 }); }

void Circuit::gain (int in, int out, double g) { elements.push_back ({ Kind::gain, in, out, 0, g, 0.0 }); }

void Circuit::source (int at) { elements.push_back ({ Kind::source, at, 0, 0, 1.0, 0.0 }); }

std::complex<double> Circuit::respond (double f, int out) const
{
    using cd = std::complex<double>;
    const double w = 2.0 * M_PI * f;

    // Unknowns: node voltages 1..nodes-1, then one current per op-amp, gain
    // stage and source.
    int extra = 0;
    for (const auto& e : elements)
        if (e.kind == Kind::opAmp || e.kind == Kind::gain || e.kind == Kind::source)
            ++extra;
    const int nv = nodes - 1;
    const int size = nv + extra;
    Eigen::MatrixXcd m = Eigen::MatrixXcd::Zero (size, size);
    Eigen::VectorXcd rhs = Eigen::VectorXcd::Zero (size);

    // Conductance stamp; a terminal at ground adds nothing, since ground is not an unknown.
    auto admit = [&] (int a, int b, cd y)
    {
        if (a > 0)
            m (a - 1, a - 1) += y;
        if (b > 0)
            m (b - 1, b - 1) += y;
        if (a > 0 && b > 0)
        {
            m (a - 1, b - 1) -= y;
            m (b - 1, a - 1) -= y;
        }
    };
    auto at = [&] (int row, int nodeIndex, cd v)
    {
        if (nodeIndex > 0)
            m (row, nodeIndex - 1) += v;
    };

    int k = nv;
    for (const auto& e : elements)
    {
        switch (e.kind)
        {
            case Kind::resistor: admit (e.a, e.b, 1.0 / e.value); break;
            case Kind::capacitor: admit (e.a, e.b, cd (0.0, w * e.value)); break;
            // Admittance 1 / (R + jωL), with the winding resistance in series with the inductance.
            case Kind::inductor: admit (e.a, e.b, 1.0 / cd (e.extra, w * e.value)); break;
            // An ideal op-amp: the constraint row holds no gain term, so the output takes whatever
            // current makes the two inputs equal.
            case Kind::opAmp:
                // Output current enters the output node; constraint V+ - V- = 0.
                if (e.c > 0)
                    m (e.c - 1, k) -= 1.0;
                at (k, e.a, 1.0);
                at (k, e.b, -1.0);
                ++k;
                break;
            // Row k sets V(out) - g V(in) = 0, and the stage's current unknown feeds the output
            // node.
            case Kind::gain:
                if (e.b > 0)
                    m (e.b - 1, k) -= 1.0;
                at (k, e.b, 1.0);
                at (k, e.a, -e.value);
                ++k;
                break;
            // Fixes the node at value, 1 V, so respond returns the output per volt of input.
            case Kind::source:
                if (e.a > 0)
                    m (e.a - 1, k) -= 1.0;
                at (k, e.a, 1.0);
                rhs (k) = e.value;
                ++k;
                break;
        }
    }

    const Eigen::VectorXcd v = m.partialPivLu().solve (rhs);
    // Index 0 is ground and always reads 0.
    return out > 0 ? v (out - 1) : cd (0.0);
}

} // namespace tesselfit
