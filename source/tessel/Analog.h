#pragma once

#include "tessel/model/BaryRows.h"

#include <complex>
#include <cstdint>
#include <vector>

namespace tessel
{

// One analog transfer function of the console model, in one of two forms:
//
//  - factor form (types != nullptr): a product of first- and second-order
//    elements whose parameters are natural logarithms in the fixed tables;
//  - barycentric form: H(s) = (N0 + sum Ni / (s - zi)) / (D0 + sum Di / (s - zi))
//    with real support points zi and weights evaluated at the knob positions.
struct Analog
{
    int32_t kind = 0;     // 0 base, 1 high-pass, 4 low-pass, 5 high-pass/low-pass pair, 6 equaliser-out path
    int32_t n = 0;        // support points (0 in factor form)
    std::vector<double> support;
    std::vector<double> num;
    std::vector<double> den;
    const int32_t* types = nullptr;
    const double* pars = nullptr;
    int32_t count = 0;
    std::vector<std::complex<double>> poles;
    std::vector<std::complex<double>> zeros;

    // Response at f Hz, H(j 2 pi f).
    std::complex<double> H (double f) const;
};

// The factor-form model `model` of the fixed tables, with its poles.
Analog fixedSection (int kind, int model);

// The barycentric row evaluated at knob positions x, y, with poles and zeros.
Analog bary (int kind, const model::Bary& row, double x, double y);

// Support point i of a row with n points: log-spaced from 8 Hz to 50 kHz, in rad/s.
double supportPoint (int i, int n);

} // namespace tessel
