/*
 * Sorts polynomial roots into a fixed-size structure and evaluates its column basis at a point.
 * Roots below 1e-300 in magnitude count as zeros, and roots with a near-zero imaginary part count
 * as real. Only the positive-imaginary member of each pair is kept. Real roots are sorted
 * ascending, and close neighbours merge into one pole with a multiplicity.
 */
#include "tessel/rt/StructRT.h"

#include "tessel/rt/ColumnBasis.h"

#include <algorithm>
#include <cmath>

namespace tessel::rt
{

int StructRT::columnCount () const noexcept
{
    // One column for the direct term, one per zero root and two per pair, plus one per
    // multiplicity unit: one zero, two pairs and multiplicities 2 and 1 give 1 + 1 + 4 + 3 = 8.
    int count = 1 + nZero + 2 * nPairs;
    for (int i = 0; i < nReal; ++i)
        count += mult[i];
    return count;
}

void structureRT (const std::complex<double>* roots, int count, StructRT& out) noexcept
{
    out = StructRT {};
    double reals[kMaxDigital];
    int nReals = 0;
    count = std::min (count, kMaxDigital);
    for (int i = 0; i < count; ++i)
    {
        const std::complex<double> r = roots[i];
        const double size = std::abs (r);
        if (size < 1e-300)
            ++out.nZero;
        else if (std::abs (r.imag()) <= std::max (size, 1.0) * 1e-12)
            reals[nReals++] = r.real();
        else if (r.imag() > 0.0)
            out.pairs[out.nPairs++] = r;
    }

    // Insertion sort: ascending, stable, at most 13 values.
    for (int i = 1; i < nReals; ++i)
    {
        const double v = reals[i];
        int j = i;
        for (; j > 0 && reals[j - 1] > v; --j)
            reals[j] = reals[j - 1];
        reals[j] = v;
    }
    for (int i = 0; i < nReals; ++i)
    {
        const double a = reals[i];
        // Each value is compared with its sorted neighbour, so a run of close values chains into
        // one pole even when the whole run spans more than the tolerance.
        if (i > 0 && std::abs (a - reals[i - 1]) <= std::max (std::abs (a), 1.0) * 1e-12)
        {
            ++out.mult[out.nReal - 1];
            continue;
        }
        out.real[out.nReal] = a;
        out.mult[out.nReal] = 1;
        ++out.nReal;
    }
}

void columnsRT (const StructRT& s, std::complex<double> z, std::complex<double>* out) noexcept
{
    columnBasis (
        s.nZero, s.nReal, [&] (int i) { return s.real[i]; }, [&] (int i) { return s.mult[i]; },
        s.nPairs, [&] (int i) { return s.pairs[i]; }, z, out);
}

} // namespace tessel::rt
