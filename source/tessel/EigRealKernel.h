#pragma once

#include <complex>

namespace tessel
{

// The eigenvalue search behind eigReal and rt::eigRealFixed, on storage the
// caller provides, so that the allocating and the fixed-size forms run the
// same arithmetic: a is the real n x n matrix (row-major, overwritten), wr and
// wi hold n doubles of scratch, out receives the n eigenvalues. No allocation.
void eigRealInPlace (double* a, int n, double* wr, double* wi, std::complex<double>* out) noexcept;

} // namespace tessel
