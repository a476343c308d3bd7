/*
 * Wraps the in-place eigenvalue kernel with owned storage: takes the matrix by value, allocates
 * scratch and output, and returns empty when a holds fewer than n*n values.
 */
#include "tessel/EigReal.h"

#include "tessel/EigRealKernel.h"

namespace tessel
{

std::vector<std::complex<double>> eigReal (std::vector<double> a, int n)
{
    std::vector<std::complex<double>> out;
    if (n < 1 || a.size() < (size_t) n * (size_t) n)
        return out;

    std::vector<double> wr ((size_t) n), wi ((size_t) n);
    out.resize ((size_t) n);
    eigRealInPlace (a.data(), n, wr.data(), wi.data(), out.data());
    return out;
}

} // namespace tessel
