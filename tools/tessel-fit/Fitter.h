#pragma once

#include "Rows.h"

#include <complex>
#include <vector>

namespace tesselfit
{

// Evaluation of a row from its coefficients in table layout (the row's
// 2 (n + 1) g doubles), as the DSP core does it.
struct RowEval
{
    const tessel::model::Bary& row;
    const double* theta;

    std::complex<double> H (double x, double y, double f) const;
    // Largest real part of the poles at knob positions x, y (rad/s).
    double largestPoleReal (double x, double y) const;
};

struct FitResult
{
    std::vector<double> theta;    // table layout
    int active = 0;               // support points carrying weight
    int deficit = 0;              // numerator degree below the order
};

// Fits the row's weights to its circuit response.
//
// The support points and basis are those of the row; the weights come from a
// linearised least-squares fit (Sanathanan-Koerner reweighting, relative error)
// over a grid of frequencies and knob positions. The circuit's responses are
// rational in s of low order, with coefficients quadratic in the positions of
// linear pots, so the fit first looks for the fewest support points that
// reproduce the circuit, leaving the others without weight (a pole and zero
// that cancel on the support point itself, safely in the left half plane),
// and keeps the knob polynomials at the degree the circuit needs.
FitResult fitRow (const RowTarget& target);

// Knob positions a row is checked at: `count` even steps over [0, 1] on each
// knob the row uses, a single 0.5 on the others.
std::vector<double> knobAxis (bool used, int count);

} // namespace tesselfit
