/*
 * Builds the weighted least-squares problem of one fit and runs its solvers. The constructor
 * samples the structure's columns on the unit circle at each grid frequency into A. kernels::setup
 * then fills the column scales, weights and target phasors. phaseIteration, lm and cost only read
 * these members, so one Fit serves several solves. design starts lm from phaseIteration's result
 * and compares results with cost.
 */
#include "tessel/fit/Fit.h"

#include "dsp/Constants.h"
#include "tessel/rt/FitKernels.h"

#include <algorithm>

namespace tessel
{
namespace kernels = rt::kernels;

Fit::Fit (const Structure& s,
          const std::vector<std::complex<double>>& H,
          const std::vector<std::complex<double>>& T,
          const std::vector<double>& gridHz,
          double fs)
    : K ((int32_t) gridHz.size()), N (s.columnCount())
{
    A.resize ((size_t) K * (size_t) N);
    colScale.resize ((size_t) N);
    wMag.resize ((size_t) K);
    wPh.resize ((size_t) K);
    u.resize ((size_t) K);
    for (int i = 0; i < K; ++i)
        columns (s, std::polar (1.0, dsp::kTwoPi * gridHz[(size_t) i] / fs), A.data() + (size_t) i * (size_t) N);
    invSqrtK = kernels::setup (A.data(), K, N, H.data(), T.data(), gridHz.data(), fs,
                               colScale.data(), wMag.data(), wPh.data(), u.data());
}

std::vector<double> Fit::phaseIteration (int rounds) const
{
    const size_t rows = 2 * (size_t) K + (size_t) N;
    std::vector<double> R (rows * (size_t) N), tau ((size_t) N), diag ((size_t) N), b (rows), x ((size_t) N, 0.0);
    kernels::factorise (A.data(), K, N, wMag.data(), invSqrtK, R.data(), tau.data(), diag.data());
    std::vector<std::complex<double>> phi = u;
    // Runs rounds + 1 solves. phi starts as the target phasors u and carries each solution's
    // phases into the next round.
    for (int r = 0; r <= rounds; ++r)
        kernels::phaseSolve (A.data(), K, N, wMag.data(), invSqrtK, R.data(), tau.data(), diag.data(),
                             phi.data(), x.data(), b.data());
    return x;
}

std::vector<double> Fit::lm (std::vector<double> x, int iterations) const
{
    constexpr double kLambdaLimit = 1e6;
    const size_t n = (size_t) N;
    std::vector<double> M (n * n), g (n), jRow (n), delta (n), work (n * (n + 1)), trial (n);
    double lambda = 0.001;
    // The outer loop also ends once lambda reaches 1e6, which means no damped step could lower the
    // cost from the current x.
    for (int it = 0; it < iterations && lambda < kLambdaLimit; ++it)
    {
        const double c0 = kernels::linearise (A.data(), K, N, wMag.data(), wPh.data(), u.data(), invSqrtK,
                                              x.data(), M.data(), g.data(), jRow.data());
        while (lambda < kLambdaLimit)
        {
            // A failed solve counts as a rejected step. Each rejection multiplies lambda by 4 and
            // retries from the same linearisation, so from 0.001 four rejections give 0.256.
            if (kernels::solveDamped (M.data(), g.data(), lambda, N, delta.data(), work.data()))
            {
                for (size_t j = 0; j < n; ++j)
                    trial[j] = x[j] + delta[j];
                // Only a strict decrease against c0 is accepted. Acceptance divides lambda by 3,
                // floored at 1e-9, and moves on to a fresh linearisation.
                if (cost (trial) < c0)
                {
                    x = trial;
                    lambda = std::max (lambda / 3.0, 1e-9);
                    break;
                }
            }
            lambda *= 4.0;
        }
    }
    return x;
}

double Fit::cost (const std::vector<double>& x) const
{
    return kernels::cost (A.data(), K, N, wMag.data(), wPh.data(), u.data(), invSqrtK, x.data());
}

} // namespace tessel
