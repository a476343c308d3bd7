#pragma once

#include "tessel/fit/Structure.h"

#include <complex>
#include <cstdint>
#include <vector>

namespace tessel
{

// One weighted fit of the column coefficients x of a Structure to an analog
// response on a frequency grid. With y_i(x) = sum_j A_ij x_j the fitted
// response relative to |H_i|, the cost is
//
//   sum_i (wMag_i / sqrt K * ln|y_i|)^2 + (wPh_i * arg(y_i conj u_i))^2 + 1e-12 |x|^2
//
// i.e. the log-magnitude error in nepers (weighted down where |H| < -20 dB)
// and a light phase error against the target's phase.
struct Fit
{
    int32_t K = 0;                                // grid points
    int32_t N = 0;                                // columns
    std::vector<std::complex<double>> A;          // K x N, row-major
    std::vector<double> colScale;                 // N
    std::vector<double> wMag;                     // K
    std::vector<double> wPh;                      // K
    std::vector<std::complex<double>> u;          // K, unit phasors of the target
    double invSqrtK = 0.0;

    Fit (const Structure& s,
         const std::vector<std::complex<double>>& H,
         const std::vector<std::complex<double>>& T,
         const std::vector<double>& gridHz,
         double fs);

    // Linear least-squares fit of the magnitude with iterated phase: rounds + 1
    // solves, each against the phases of the previous solution.
    std::vector<double> phaseIteration (int rounds) const;

    // Levenberg-Marquardt on the cost, from x, for the given outer iterations.
    std::vector<double> lm (std::vector<double> x, int iterations) const;

    double cost (const std::vector<double>& x) const;
};

} // namespace tessel
