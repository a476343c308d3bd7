#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace tessel
{

// Digital poles sorted by kind. Each pole contributes basis functions
// ("columns") of the fitted transfer function: see columns().
struct Structure
{
    struct Real
    {
        double value;
        int32_t multiplicity;
    };

    int32_t nZero = 0;                         // poles at z = 0: delayed-input terms
    std::vector<Real> reals;                   // distinct real poles, ascending
    std::vector<std::complex<double>> pairs;   // one per conjugate pair, Im > 0

    // 1 + nZero + sum of multiplicities + 2 pairs.
    int columnCount () const noexcept;
};

// Sorts roots into a Structure: |r| < 1e-300 counts as a pole at 0; a root
// whose imaginary part is within 1e-12 max(|r|, 1) is real; of a complex root
// only the member with positive imaginary part is kept. Real roots closer than
// 1e-12 max(|r|, 1) to their sorted neighbour merge into one with multiplicity.
Structure structure (const std::vector<std::complex<double>>& roots);

// The columnCount() basis values at z, written to out: 1; w, w^2, .. (w = 1/z)
// for the poles at 0; r, r^2, .. r^m (r = 1/(z - p)) for each real pole; and
// e + f, j (e - f) (e = 1/(z - q), f = 1/(z - conj q)) for each pair.
void columns (const Structure& s, std::complex<double> z, std::complex<double>* out);

} // namespace tessel
