/*
 * Evaluates a Modal's transfer function at a point by weighting its column basis with its
 * coefficients. It also checks whether two Modals have identical poles, so that their coefficient
 * arrays line up column by column.
 */
#include "tessel/rt/Modal.h"

#include "tessel/rt/ColumnBasis.h"

namespace tessel::rt
{

std::complex<double> response (const Modal& m, std::complex<double> z) noexcept
{
    std::complex<double> cols[Modal::kMaxCoef + Modal::kMaxPoles];
    columnBasis (
        m.nFir, m.nReal, [&] (int i) { return m.realPole[i]; }, [&] (int i) { return m.realMult[i]; },
        m.nPairs, [&] (int i) { return std::complex<double> (m.pairRe[i], m.pairIm[i]); }, z, cols);
    std::complex<double> h (0.0, 0.0);
    for (int j = 0; j < m.nCoef; ++j)
        h += m.coef[j] * cols[j];
    return h;
}

bool samePoles (const Modal& a, const Modal& b) noexcept
{
    // All four counts must match before poles are compared, since any difference shifts the
    // columns the coefficients belong to.
    if (a.nFir != b.nFir || a.nReal != b.nReal || a.nPairs != b.nPairs || a.nCoef != b.nCoef)
        return false;
    for (int i = 0; i < a.nReal; ++i)
        if (a.realPole[i] != b.realPole[i] || a.realMult[i] != b.realMult[i])
            return false;
    for (int i = 0; i < a.nPairs; ++i)
        if (a.pairRe[i] != b.pairRe[i] || a.pairIm[i] != b.pairIm[i])
            return false;
    return true;
}

} // namespace tessel::rt
