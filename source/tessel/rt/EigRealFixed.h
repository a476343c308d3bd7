#pragma once

#include <complex>

namespace tessel::rt
{

// tessel::eigReal on fixed storage: the eigenvalues of the real n x n matrix
// a (row-major, n <= kMaxDigital, overwritten) into out, with the same
// arithmetic and order, so both give bit-identical results. No allocation.
void eigRealFixed (double* a, int n, std::complex<double>* out) noexcept;

} // namespace tessel::rt
