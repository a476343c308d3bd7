/*
 * FitRT keeps a fit's whole problem in its own arrays and forwards to the shared kernels on them.
 * A fit runs build, then qr, then phaseRound repeatedly, then lmStart and lmUnit repeatedly.
 * lmUnit alternates between linearising at x and trying one damped step. trialPending records
 * which of the two comes next, so each call does one bounded piece of work.
 */
#include "tessel/rt/FitRT.h"

#include "dsp/Constants.h"
#include "tessel/rt/FitKernels.h"

#include <algorithm>

namespace tessel::rt
{

void FitRT::build (const StructRT& s, const std::complex<double>* H, const std::complex<double>* T,
                   const double* grid, int count, double fs) noexcept
{
    // Both counts are clamped to capacity, so grid points beyond kMaxGrid are dropped.
    K = std::min (count, kMaxGrid);
    N = std::min (s.columnCount(), kMaxColumns);
    for (int i = 0; i < K; ++i)
        columnsRT (s, std::polar (1.0, dsp::kTwoPi * grid[i] / fs), A + i * N);
    invSqrtK = kernels::setup (A, K, N, H, T, grid, fs, colScale, wMag, wPh, u);
    roundCount = 0;
    iterCount = 0;
    trialPending = false;
}

void FitRT::qr () noexcept
{
    kernels::factorise (A, K, N, wMag, invSqrtK, R, tau, diag);
    // The phase iteration starts from the target's phases u.
    std::copy (u, u + K, phi);
    roundCount = 0;
}

void FitRT::phaseRound () noexcept
{
    // Holds the 2K + N right-hand side that phaseSolve needs.
    double b[kMaxRows];
    kernels::phaseSolve (A, K, N, wMag, invSqrtK, R, tau, diag, phi, xPhase, b);
    ++roundCount;
}

void FitRT::lmStart (const double* x0) noexcept
{
    std::copy (x0, x0 + N, x);
    lambda = 0.001;
    iterCount = 0;
    trialPending = false;
}

bool FitRT::lmUnit () noexcept
{
    constexpr double kLambdaLimit = 1e6;
    if (! trialPending)
    {
        // Once the damping has run out the iterations make no step: skip the
        // linearisation they would not use.
        if (lambda >= kLambdaLimit)
        {
            ++iterCount;
            return true;
        }
        double jRow[kMaxColumns];
        currentCost = kernels::linearise (A, K, N, wMag, wPh, u, invSqrtK, x, M, g, jRow);
        trialPending = true;
        return false;
    }

    double delta[kMaxColumns];
    double work[kMaxColumns * (kMaxColumns + 1)];
    if (kernels::solveDamped (M, g, lambda, N, delta, work))
    {
        for (int j = 0; j < N; ++j)
            trial[j] = x[j] + delta[j];
        // A trial is accepted only if its cost is strictly lower. Lambda is then divided by 3,
        // down to 1e-9, so 0.001 becomes about 0.00033.
        if (kernels::cost (A, K, N, wMag, wPh, u, invSqrtK, trial) < currentCost)
        {
            std::copy (trial, trial + N, x);
            lambda = std::max (lambda / 3.0, 1e-9);
            trialPending = false;
            ++iterCount;
            return true;
        }
    }
    // After a failed solve or no improvement, trialPending stays true, so the next call retries
    // with the same M and g. Starting from 0.001, fifteen failures in a row reach 1e6 and end the
    // iteration without a step.
    lambda *= 4.0;
    if (lambda >= kLambdaLimit)
    {
        trialPending = false;
        ++iterCount;
        return true;
    }
    return false;
}

double FitRT::cost (const double* coef) const noexcept
{
    return kernels::cost (A, K, N, wMag, wPh, u, invSqrtK, coef);
}

} // namespace tessel::rt
