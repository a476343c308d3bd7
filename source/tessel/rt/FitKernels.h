#pragma once

#include <complex>

// The numerical kernels of a fit, on raw storage: shared by tessel::Fit (which
// allocates) and rt::FitRT (fixed storage, in slices), so that both follow the
// same arithmetic and give bit-identical coefficients. None allocates.
//
// A is the K x N matrix (row-major) of the columns at the grid points, each
// column divided by its largest magnitude and each row by |H_i|; the fitted
// response relative to |H_i| is y_i = sum_j A_ij x_j.
namespace tessel::rt::kernels
{
using Complex = std::complex<double>;

// A holds the raw columns on entry; scales it and fills the weights:
// colScale_j = max_i |A_ij| (1 when not above 1e-300), wMag_i = min(|H_i| / 0.1, 1),
// wPh_i = 0.03 wMag_i / sqrt K up to min(fs / 4, 10 kHz) and 0 above,
// u_i = T_i / |T_i|. Returns 1 / sqrt K.
double setup (Complex* A, int K, int N, const Complex* H, const Complex* T, const double* gridHz, double fs,
              double* colScale, double* wMag, double* wPh, Complex* u) noexcept;

// Householder QR of the (2K + N) x N least-squares matrix [Re A; Im A] (rows
// weighted by wMag / sqrt K) over 1e-6 I. R is column-major with 2K + N rows:
// on return it holds the reflection vectors on and below the diagonal and R's
// upper triangle above it; diag holds R's diagonal.
void factorise (const Complex* A, int K, int N, const double* wMag, double invSqrtK,
                double* R, double* tau, double* diag) noexcept;

// One solve of the phase iteration: the least-squares fit of y to the unit
// phasors phi (weighted as the rows of R), then phi_i = y_i / |y_i|.
// b is scratch of 2K + N doubles.
void phaseSolve (const Complex* A, int K, int N, const double* wMag, double invSqrtK,
                 const double* R, const double* tau, const double* diag,
                 Complex* phi, double* x, double* b) noexcept;

// Residuals, J^T J into M (N x N) and J^T r into g at x; returns the cost |r|^2.
double linearise (const Complex* A, int K, int N, const double* wMag, const double* wPh, const Complex* u,
                  double invSqrtK, const double* x, double* M, double* g, double* jRow) noexcept;

// The cost at x, summed in the same order as linearise.
double cost (const Complex* A, int K, int N, const double* wMag, const double* wPh, const Complex* u,
             double invSqrtK, const double* x) noexcept;

// Solves (M + lambda diag M) delta = -g by Gaussian elimination with partial
// pivoting; false on a zero pivot. work holds N (N + 1) doubles.
bool solveDamped (const double* M, const double* g, double lambda, int N, double* delta, double* work) noexcept;

// Start vector for fit 1 from fit 2's unscaled coefficients x2: each column k
// of fit 2 gives its coefficient to the column l of fit 1 nearest to it over
// the grid (smallest largest squared distance; the first on ties, a later k
// overwrites). Columns receiving nothing start at 0.
void matchColumns (const Complex* cols1, int N1, const Complex* cols2, int N2, int K,
                   const double* x2, double* start) noexcept;

} // namespace tessel::rt::kernels
