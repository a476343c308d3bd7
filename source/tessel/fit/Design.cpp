/*
 * Fits a digital filter to an analog model and converts the result into the modal form the filters
 * run. design builds a frequency grid around the analog poles, evaluates the analog response and a
 * phase target on that grid, and maps the poles to the z-plane. It then fits the column
 * coefficients with a Fit: a phase-iterated linear solve followed by Levenberg-Marquardt. Below
 * kHighRate it also fits without the three fixed poles, projects that result onto the full
 * structure as a second start, and keeps whichever run costs less. toModal copies the structure
 * and coefficients into fixed arrays, truncating them at the Modal capacities.
 */
#include "tessel/fit/Design.h"

#include "dsp/Constants.h"
#include "tessel/fit/Fit.h"
#include "tessel/rt/DesignRules.h"
#include "tessel/rt/FitKernels.h"

#include <algorithm>

namespace tessel
{
namespace
{
using dsp::kTwoPi;

std::vector<std::complex<double>> columnsOnGrid (const Structure& s, const std::vector<double>& grid, double fs)
{
    const size_t n = (size_t) s.columnCount();
    std::vector<std::complex<double>> out (grid.size() * n);
    for (size_t i = 0; i < grid.size(); ++i)
        columns (s, std::polar (1.0, kTwoPi * grid[i] / fs), out.data() + i * n);
    return out;
}
} // namespace

Digital design (const Analog& a, double fs, const DesignOpts& o)
{
    const int poleCount = (int) a.poles.size();
    std::vector<double> grid ((size_t) rt::gridCapacity (poleCount));
    grid.resize ((size_t) rt::designGrid (a.poles.data(), poleCount, fs, grid.data()));
    const int K = (int) grid.size();

    std::vector<std::complex<double>> H ((size_t) K), T ((size_t) K);
    for (int i = 0; i < K; ++i)
        H[(size_t) i] = a.H (grid[(size_t) i]);
    // A model with element types is its own target; otherwise the target comes from mirroring its
    // right-half-plane roots.
    if (a.types != nullptr)
        T = H;
    else
        rt::minimumPhaseTarget (a.zeros.data(), (int) a.zeros.size(), a.poles.data(), poleCount,
                                grid.data(), H.data(), K, T.data());

    Digital d;
    // The vector has room for every analog pole plus the three fixed poles mapPoles may append,
    // and the second resize trims it to the count mapPoles returns.
    d.poles.resize ((size_t) poleCount + 3);
    d.poles.resize ((size_t) rt::mapPoles (a.poles.data(), poleCount, fs, d.poles.data()));
    d.structure = structure (d.poles);

    const Fit fit1 (d.structure, H, T, grid, fs);
    std::vector<double> x1 = fit1.lm (fit1.phaseIteration (o.phaseRounds), o.lmIterations);

    if (fs < rt::kHighRate && o.secondPass)
    {
        // mapPoles appends the fixed poles last, under this same fs < kHighRate condition, so
        // dropping the final three leaves only the analog images.
        const std::vector<std::complex<double>> analogOnly (d.poles.begin(), d.poles.end() - 3);
        const Structure s2 = structure (analogOnly);
        const Fit fit2 (s2, H, T, grid, fs);
        std::vector<double> x2 = fit2.lm (fit2.phaseIteration (o.phaseRounds), o.lmIterations);
        // Fit solves in column-scaled units, so x2 is first returned to raw coefficients to match
        // it across structures, then rescaled with fit1's colScale.
        for (size_t j = 0; j < x2.size(); ++j)
            x2[j] /= fit2.colScale[j];

        const auto cols1 = columnsOnGrid (d.structure, grid, fs);
        const auto cols2 = columnsOnGrid (s2, grid, fs);
        std::vector<double> start ((size_t) fit1.N);
        rt::kernels::matchColumns (cols1.data(), fit1.N, cols2.data(), fit2.N, K, x2.data(), start.data());
        for (size_t l = 0; l < start.size(); ++l)
            start[l] *= fit1.colScale[l];

        std::vector<double> x1b = fit1.lm (start, o.lmIterations);
        if (fit1.cost (x1b) < fit1.cost (x1))
            x1 = std::move (x1b);
    }

    d.coef.resize (x1.size());
    for (size_t j = 0; j < x1.size(); ++j)
        d.coef[j] = x1[j] / fit1.colScale[j];
    return d;
}

rt::Modal toModal (const Digital& d)
{
    using rt::Modal;
    const Structure& s = d.structure;
    Modal m;
    m.nFir = std::min (s.nZero, (int32_t) Modal::kMaxPoles);
    m.nReal = (int32_t) std::min (s.reals.size(), (size_t) Modal::kMaxPoles);
    m.nPairs = (int32_t) std::min (s.pairs.size(), (size_t) Modal::kMaxPoles);
    for (int i = 0; i < m.nReal; ++i)
    {
        m.realPole[i] = s.reals[(size_t) i].value;
        m.realMult[i] = s.reals[(size_t) i].multiplicity;
    }
    for (int i = 0; i < m.nPairs; ++i)
    {
        m.pairRe[i] = s.pairs[(size_t) i].real();
        m.pairIm[i] = s.pairs[(size_t) i].imag();
    }
    m.nCoef = (int32_t) std::min (d.coef.size(), (size_t) Modal::kMaxCoef);
    std::copy (d.coef.begin(), d.coef.begin() + m.nCoef, m.coef);
    return m;
}

} // namespace tessel
