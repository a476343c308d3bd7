/*
 * Groups poles into those at zero, distinct real poles with multiplicities, and conjugate pairs.
 * It also evaluates the fit's basis for such a grouping through rt::columnBasis, so the runtime
 * designer gets identical values.
 */
#include "tessel/fit/Structure.h"

#include "tessel/rt/ColumnBasis.h"

#include <algorithm>
#include <cmath>

namespace tessel
{

int Structure::columnCount () const noexcept
{
    // For example, two poles at 0, one real pole of multiplicity 2 and one pair give 1 + 2 + 2 + 2
    // = 7 columns.
    int count = 1 + nZero + 2 * (int) pairs.size();
    for (const auto& r : reals)
        count += r.multiplicity;
    return count;
}

Structure structure (const std::vector<std::complex<double>>& roots)
{
    Structure s;
    std::vector<double> values;
    for (const auto& r : roots)
    {
        const double size = std::abs (r);
        if (size < 1e-300)
            ++s.nZero;
        else if (std::abs (r.imag()) <= std::max (size, 1.0) * 1e-12)
            values.push_back (r.real());
        else if (r.imag() > 0.0)
            s.pairs.push_back (r);
    }

    // Sorting puts near-equal real values next to each other, so each needs comparing only with
    // its predecessor. A chain of values, each within tolerance of the last, merges into one
    // entry.
    std::sort (values.begin(), values.end());
    for (size_t i = 0; i < values.size(); ++i)
    {
        const double a = values[i];
        if (i > 0 && std::abs (a - values[i - 1]) <= std::max (std::abs (a), 1.0) * 1e-12)
            ++s.reals.back().multiplicity;
        else
            s.reals.push_back ({ a, 1 });
    }
    return s;
}

void columns (const Structure& s, std::complex<double> z, std::complex<double>* out)
{
    rt::columnBasis (
        s.nZero, (int) s.reals.size(), [&] (int i) { return s.reals[(size_t) i].value; },
        [&] (int i) { return s.reals[(size_t) i].multiplicity; }, (int) s.pairs.size(),
        [&] (int i) { return s.pairs[(size_t) i]; }, z, out);
}

} // namespace tessel
