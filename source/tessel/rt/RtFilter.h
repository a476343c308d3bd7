#pragma once

#include "tessel/rt/Modal.h"

#include <cstdint>

namespace tessel::rt
{

// One modal filter with its state: a direct term, delayed-input terms, chains
// of first-order sections for each real pole (one section per multiplicity)
// and one complex first-order section per conjugate pole pair. Loaded from a
// Modal, it realises
//
//     H(z) = d + sum_k fir_k z^-(k+1) + sum_poles sum_k c (z - p)^-k
//              + sum_pairs 2 Re((a + jb) / (z - q)).
//
// Capacities are fixed; nothing here allocates.
struct RtFilter
{
    static constexpr int kCap = 24;

    double d = 0.0;
    int32_t nFir = 0;
    double firCoef[kCap] {};
    double firHist[kCap] {};     // last inputs, newest first
    int32_t nReal = 0;
    double realPole[kCap] {};
    int32_t realMult[kCap] {};
    int32_t realOffset[kCap] {}; // first term of each pole in realCoef/realState
    double realCoef[kCap] {};
    double realState[kCap] {};
    int32_t nPairs = 0;
    double pairRe[kCap] {}, pairIm[kCap] {};
    double coefRe[kCap] {}, coefIm[kCap] {};
    double stateRe[kCap] {}, stateIm[kCap] {};

    // Takes the structure and coefficients of m, with all states zero.
    void load (const Modal& m) noexcept;
    // Zeroes every state, keeping the coefficients.
    void clear() noexcept;
    // The number of real-pole terms (the sum of the multiplicities).
    int32_t realTerms() const noexcept { return nReal > 0 ? realOffset[nReal - 1] + realMult[nReal - 1] : 0; }

    // One sample in, one sample out.
    double process (double x) noexcept;

    // Sets the coefficients to (1 - t) a + t b; poles, structure and states
    // stay. a and b must share this filter's structure.
    void blend (const Modal& a, const Modal& b, double t) noexcept;
};

// Runs n samples of two channels through one filter each, side by side. With
// WriteOut the outputs replace the inputs; without it only the states move
// on (the last filter of a warm-up, whose output nobody reads). Both filters
// must share one structure.
template <bool WriteOut>
void block2 (RtFilter& left, RtFilter& right, double* l, double* r, long n) noexcept;

extern template void block2<true> (RtFilter&, RtFilter&, double*, double*, long) noexcept;
extern template void block2<false> (RtFilter&, RtFilter&, double*, double*, long) noexcept;

// Runs n samples of two channels through `first` and then `second` in series
// (each a left and right filter of one structure): mid receives first's
// outputs, and second's replace the inputs in l and r. The same as block2 over
// first, a copy to mid, and block2 over second.
void series2 (RtFilter (&first)[2], RtFilter (&second)[2], double* l, double* r, double* midL, double* midR,
              long n) noexcept;

} // namespace tessel::rt
