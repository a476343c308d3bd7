#pragma once

#include <complex>

// The steps of a digital design that surround the fit, on raw storage: shared
// by tessel::design and the knob designer so that both give the same filter.
// None allocates.
namespace tessel::rt
{
using Complex = std::complex<double>;

// Rates from this one up get grid points above 20 kHz, no fixed poles and no
// second pass.
constexpr double kHighRate = 80000.0;

// Capacity needed by designGrid for a model with poleCount poles.
constexpr int gridCapacity (int poleCount) { return 44 + 5 * poleCount; }

// The fit's frequency grid in Hz, ascending without duplicates; returns its
// size. 16 log-spaced points 10 Hz .. 1.1 kHz, 20 linear ones from 1.5 kHz to
// min(0.49 fs, 20.5 kHz), 8 more up to min(0.45 fs, 40 kHz) at 80 kHz and up,
// and 0.5, 0.8, 1, 1.25, 2 times the frequency of each pole between 5 Hz and
// the top of the linear part, all clamped to 10 Hz .. the upper limit.
int designGrid (const Complex* poles, int poleCount, double fs, double* out) noexcept;

// The phase target T of a barycentric model: H with every right-half-plane
// zero and pole (below 2 MHz) mirrored into the left half plane, which leaves
// the magnitude alone, and the sign flipped when that correction is negative
// near 1 kHz.
void minimumPhaseTarget (const Complex* zeros, int zeroCount, const Complex* poles, int poleCount,
                         const double* gridHz, const Complex* H, int K, Complex* T) noexcept;

// The digital poles of the analog ones: left-half-plane images mapped by
// exp(p / fs); poles beyond 2 MHz, and resonances above 0.45 fs, go to z = 0.
// Below kHighRate the fixed poles -0.5, -0.5, 0 follow. Returns the count
// (at most poleCount + 3).
int mapPoles (const Complex* poles, int poleCount, double fs, Complex* out) noexcept;

// Roots of w0 + sum_i w_{i+1} / (s - z_i), i < n <= 10, into out; returns how
// many (fewer than n when the leading weight vanishes). Same arithmetic as
// tessel::bary's poles and zeros.
int baryRoots (const double* z, const double* w, int n, Complex* out) noexcept;

// H(j 2 pi f) of a barycentric form, as tessel::Analog::H.
Complex baryResponse (const double* support, const double* num, const double* den, int n, double f) noexcept;

} // namespace tessel::rt
