#pragma once

#include "oc/math/MulAdd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace oc
{
// x^y = 2^(y log2 x) in single precision for x > 0, good to a few parts in
// 1e7 relative and several times cheaper than std::pow. Branch-free: the
// exponent is moved in and out of the float with integer arithmetic on its
// bits instead of conversions. kFused: the multiply-adds are fused (for the
// loops built for FMA, see MulAdd.h).

// log2 x for x > 0 (not for subnormals, zero or non-finite values): the
// mantissa is normalised to [sqrt(0.5), sqrt(2)) and log2 m comes from the
// series of atanh in z = (m - 1)/(m + 1).
template <bool kFused = false>
KESTRA_INLINE float fastLog2 (float x) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    // Offsetting by the bits of sqrt(0.5) lands the mantissa in
    // [sqrt(0.5), sqrt(2)) with the matching exponent.
    const std::int32_t e = (bits - 0x3f3504f3) >> 23;
    bits -= e * (1 << 23);
    float m;
    std::memcpy (&m, &bits, sizeof m);
    // The exponent as a float without an int-to-float conversion.
    std::int32_t eBits = e + 0x4b400000;
    float ef;
    std::memcpy (&ef, &eBits, sizeof ef);
    ef -= 12582912.0f;
    const float z = (m - 1.0f) / (m + 1.0f);
    const float z2 = z * z;
    const float s = mulAdd<kFused> (z2, 0.3205989f, 0.41219857f);
    const float r = mulAdd<kFused> (z2, s, 0.57707804f);
    const float q = mulAdd<kFused> (z2, r, 0.9617967f);
    return mulAdd<kFused> (z, mulAdd<kFused> (z2, q, 2.88539f), ef);
}

// 2^x, x clamped to [-125, 126]: the integer part goes into the exponent bits,
// the fraction r in [-0.5, 0.5] through a polynomial of 2^r.
// As the product p 2^k, for callers that add to it.
struct Exp2Product
{
    float p, scale;
    float value() const noexcept { return p * scale; }
};
template <bool kFused = false>
KESTRA_INLINE Exp2Product fastExp2Product (float x) noexcept
{
    x = std::min (std::max (x, -125.0f), 126.0f);
    // Adding 1.5 * 2^23 rounds x to an integer held in the low mantissa bits.
    const float shifted = x + 12582912.0f;
    std::int32_t k;
    std::memcpy (&k, &shifted, sizeof k);
    k -= 0x4b400000;
    const float r = x - (shifted - 12582912.0f);
    const float r2 = r * r;
    const float high = mulAdd<kFused> (r2, 0.00015403530f, mulAdd<kFused> (r, 0.0013333558f, 0.0096181291f));
    const float middle = mulAdd<kFused> (r2, high, mulAdd<kFused> (r, 0.055504109f, 0.24022651f));
    const float p = mulAdd<kFused> (r2, middle, mulAdd<kFused> (r, 0.69314718f, 1.0f));
    const std::int32_t scaleBits = (k + 127) << 23;
    float scale;
    std::memcpy (&scale, &scaleBits, sizeof scale);
    return { p, scale };
}

template <bool kFused = false>
KESTRA_INLINE float fastExp2 (float x) noexcept
{
    return fastExp2Product<kFused> (x).value();
}

template <bool kFused = false>
KESTRA_INLINE Exp2Product fastPowProduct (float x, float y) noexcept
{
    return fastExp2Product<kFused> (y * fastLog2<kFused> (x));
}

template <bool kFused = false>
KESTRA_INLINE float fastPow (float x, float y) noexcept
{
    return fastPowProduct<kFused> (x, y).value();
}
} // namespace oc
