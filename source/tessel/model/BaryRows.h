#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessel::model
{

// One row of a barycentric table. The row's weights are polynomials in the knob
// positions x (if useX, degree degX) and y (if useY, degree degY); it owns
// 2 (n + 1) g doubles of kTheta from `offset`: the numerator block, (n + 1)
// rows of g basis coefficients, then the denominator block of the same shape.
// n = 0 means no filter.
struct Bary
{
    int32_t n;
    int32_t degX;
    int32_t degY;
    int32_t useX;
    int32_t useY;
    int32_t offset;
};

constexpr int basisX (const Bary& b) { return b.useX != 0 ? b.degX + 1 : 1; }
constexpr int basisY (const Bary& b) { return b.useY != 0 ? b.degY + 1 : 1; }
constexpr int basisTerms (const Bary& b) { return basisX (b) * basisY (b); }
constexpr int rowDoubles (const Bary& b) { return b.n > 0 ? 2 * (b.n + 1) * basisTerms (b) : 0; }

constexpr int kThetaSize = 14712;

// High-pass alone, indexed by hp (row 0 empty).
extern const std::array<Bary, 5> kHighPass;
// Low-pass given an engaged high-pass, (hp - 1) * 5 + lp.
extern const std::array<Bary, 20> kPair;
// Shelf network, hp * 20 + lf * 4 + hf; x = lfGain, y = hfGain.
extern const std::array<Bary, 100> kNetR;
// Mid bell, hiQ * 6 + mid - 1; x = midGain.
extern const std::array<Bary, 12> kMid;

} // namespace tessel::model
