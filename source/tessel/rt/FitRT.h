#pragma once

#include "tessel/rt/Capacity.h"
#include "tessel/rt/StructRT.h"

#include <complex>
#include <cstdint>

namespace tessel::rt
{

// tessel::Fit on fixed storage, with its solvers cut into bounded pieces:
// build (the weighted problem), qr (factorise the least-squares matrix once),
// phaseRound (one solve of the phase iteration), lmUnit (one linearisation or
// one trial step of Levenberg-Marquardt). Same arithmetic as tessel::Fit, so
// a fit run piece by piece gives bit-identical coefficients. No allocation.
struct FitRT
{
    int32_t K = 0;
    int32_t N = 0;
    double invSqrtK = 0.0;
    std::complex<double> A[kMaxGrid * kMaxColumns] {};
    double colScale[kMaxColumns] {};
    double wMag[kMaxGrid] {};
    double wPh[kMaxGrid] {};
    std::complex<double> u[kMaxGrid] {};

    // Phase iteration: the (2K + N) x N matrix, overwritten by its Householder
    // vectors and R, the reflections' tau, R's diagonal, the last solution and
    // the phases it leaves.
    double R[kMaxRows * kMaxColumns] {};
    double tau[kMaxColumns] {};
    double diag[kMaxColumns] {};
    double xPhase[kMaxColumns] {};
    std::complex<double> phi[kMaxGrid] {};
    int32_t roundCount = 0;

    // Levenberg-Marquardt.
    double x[kMaxColumns] {};
    double lambda = 0.001;
    double M[kMaxColumns * kMaxColumns] {};   // J^T J
    double g[kMaxColumns] {};                 // J^T r
    double trial[kMaxColumns] {};
    int32_t iterCount = 0;
    bool trialPending = false;
    double currentCost = 0.0;

    // The problem over structure s at the count grid points (Hz), raw response
    // H and target T.
    void build (const StructRT& s, const std::complex<double>* H, const std::complex<double>* T,
                const double* grid, int count, double fs) noexcept;
    void qr () noexcept;
    void phaseRound () noexcept;
    // x = x0 (scaled coefficients), lambda = 0.001, no iterations yet.
    void lmStart (const double* x0) noexcept;
    // One linearisation or one trial; true when an outer iteration completed.
    bool lmUnit () noexcept;
    double cost (const double* coef) const noexcept;
};

} // namespace tessel::rt
