#pragma once

#include <complex>
#include <vector>

namespace tessel
{

// Eigenvalues of a general real n x n matrix (row-major), by balancing,
// reduction to Hessenberg form and Francis double-shift QR.
//
// The values come in index order of the reduced matrix. A complex pair found
// at k-1, k is stored as (re, -im), (re, +im) with im > 0. The search never
// fails: after 60 iterations on one eigenvalue, every eigenvalue not yet found
// is taken as its diagonal element plus the accumulated shift. n < 1 gives an
// empty result.
std::vector<std::complex<double>> eigReal (std::vector<double> a, int n);

} // namespace tessel
