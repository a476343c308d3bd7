#pragma once

#include <complex>

namespace tesselfit
{

// The console's equaliser as circuits, evaluated as the responses that the
// barycentric rows stand for. Every response is a ratio of two states of the
// same circuit, so fixed losses of the line and the stages cancel.

// High-pass option hp (1..4) against the filter switched out, with the
// recovery stage's trim.
std::complex<double> highPassResponse (int hp, double f);

// Low-pass option lp (0..4) inserted after high-pass hp (1..4), against the
// same line with no low-pass.
std::complex<double> pairResponse (int hp, int lp, double f);

// Shelving network at lf (0..4), hf (0..3), knob positions x (low), y (high),
// behind high-pass hp (0..4), against the network with both shelves out.
std::complex<double> shelfResponse (int hp, int lf, int hf, double x, double y, double f);

// Mid bell option mid (1..6), narrow when hiQ, knob x, against the bell out.
std::complex<double> bellResponse (int mid, int hiQ, double x, double f);

} // namespace tesselfit
