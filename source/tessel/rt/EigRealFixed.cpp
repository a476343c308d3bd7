/*
 * Rejects any n outside 1..kMaxDigital, writing nothing; otherwise it calls eigRealInPlace with
 * stack scratch arrays sized for the largest n.
 */
#include "tessel/rt/EigRealFixed.h"

#include "tessel/EigRealKernel.h"
#include "tessel/rt/Capacity.h"

namespace tessel::rt
{

void eigRealFixed (double* a, int n, std::complex<double>* out) noexcept
{
    if (n < 1 || n > kMaxDigital)
        return;
    double wr[kMaxDigital], wi[kMaxDigital];
    eigRealInPlace (a, n, wr, wi, out);
}

} // namespace tessel::rt
