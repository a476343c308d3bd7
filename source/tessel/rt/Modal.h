#pragma once

#include <complex>
#include <cstdint>

namespace tessel::rt
{

// A digital filter in modal form: a direct term, delayed-input terms and a sum
// of first-order sections over real poles (with multiplicity) and complex
// pairs. Its transfer function is
//
//   H(z) = coef[0] + sum_i coef[i] z^-i
//        + sum over real poles p, k = 1..m of c (z - p)^-k
//        + sum over pairs q of (a + j b) / (z - q) + (a - j b) / (z - conj q)
//
// with the coefficients in that column order. A plain fixed-size value: it is
// copied freely, also on the audio thread. Entries beyond the counts are zero.
struct Modal
{
    static constexpr int kMaxPoles = 24;
    static constexpr int kMaxCoef = 25;

    int32_t nFir = 0;       // delayed-input terms (poles at z = 0)
    int32_t nReal = 0;      // distinct real poles
    int32_t nPairs = 0;     // complex-conjugate pairs
    int32_t nCoef = 0;      // 1 + nFir + sum realMult + 2 nPairs
    double realPole[kMaxPoles] {};
    int32_t realMult[kMaxPoles] {};
    double pairRe[kMaxPoles] {};
    double pairIm[kMaxPoles] {};   // positive
    double coef[kMaxCoef] {};
};

// H(z) of the modal filter, from its columns; for checks and plots.
std::complex<double> response (const Modal& m, std::complex<double> z) noexcept;

// True when both have exactly the same poles (counts, values, multiplicities),
// so that coefficients of one can be blended into the other.
bool samePoles (const Modal& a, const Modal& b) noexcept;

} // namespace tessel::rt
