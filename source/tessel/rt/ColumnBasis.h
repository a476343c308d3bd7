#pragma once

#include <complex>

namespace tessel::rt
{

// The column values at z of a pole structure given through accessors, shared
// by tessel::columns and columnsRT so that both give bit-identical values:
// 1; w^1..w^nZero (w = 1/z); r^1..r^m (r = 1/(z - p)) per real pole; and
// e + f, j (e - f) (e = 1/(z - q), f = 1/(z - conj q)) per pair.
template <typename RealAt, typename MultAt, typename PairAt>
inline void columnBasis (int nZero, int nReal, RealAt realAt, MultAt multAt, int nPairs, PairAt pairAt,
                         std::complex<double> z, std::complex<double>* out) noexcept
{
    using C = std::complex<double>;
    int k = 0;
    out[k++] = C (1.0, 0.0);
    if (nZero > 0)
    {
        const C w = 1.0 / z;
        C p = w;
        for (int i = 0; i < nZero; ++i)
        {
            out[k++] = p;
            p *= w;
        }
    }
    for (int i = 0; i < nReal; ++i)
    {
        const C r = 1.0 / (z - realAt (i));
        C p = r;
        const int m = multAt (i);
        for (int j = 0; j < m; ++j)
        {
            out[k++] = p;
            p *= r;
        }
    }
    for (int i = 0; i < nPairs; ++i)
    {
        const C q = pairAt (i);
        const C e = 1.0 / (z - q);
        const C f = 1.0 / (z - std::conj (q));
        const C d = e - f;
        out[k++] = e + f;
        out[k++] = C (-d.imag(), d.real());
    }
}

} // namespace tessel::rt
