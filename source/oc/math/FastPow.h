#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace oc
{
// x^y = 2^(y log2 x) in single precision for x > 0, good to a few parts in
// 1e7 relative and several times cheaper than std::pow. Branch-free: the
// exponent is moved in and out of the float with integer arithmetic on its
// bits instead of conversions.

// log2 x for x > 0 (not for subnormals, zero or non-finite values): the
// mantissa is normalised to [sqrt(0.5), sqrt(2)) and log2 m comes from the
// series of atanh in z = (m - 1)/(m + 1).
inline float fastLog2 (float x) noexcept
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
    return ef + z * (2.88539f + z2 * (0.9617967f + z2 * (0.57707804f + z2 * (0.41219857f + z2 * 0.3205989f))));
}

// 2^x, x clamped to [-125, 126]: the integer part goes into the exponent bits,
// the fraction r in [-0.5, 0.5] through a polynomial of 2^r.
inline float fastExp2 (float x) noexcept
{
    x = std::min (std::max (x, -125.0f), 126.0f);
    // Adding 1.5 * 2^23 rounds x to an integer held in the low mantissa bits.
    const float shifted = x + 12582912.0f;
    std::int32_t k;
    std::memcpy (&k, &shifted, sizeof k);
    k -= 0x4b400000;
    const float r = x - (shifted - 12582912.0f);
    const float r2 = r * r;
    const float p = (1.0f + r * 0.69314718f) + r2 * ((0.24022651f + r * 0.055504109f)
                  + r2 * (0.0096181291f + r * 0.0013333558f + r2 * 0.00015403530f));
    const std::int32_t scaleBits = (k + 127) << 23;
    float scale;
    std::memcpy (&scale, &scaleBits, sizeof scale);
    return p * scale;
}

inline float fastPow (float x, float y) noexcept
{
    return fastExp2 (y * fastLog2 (x));
}
} // namespace oc
