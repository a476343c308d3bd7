#pragma once

#include <cstdint>
#include <cstring>

namespace oc
{
// x^y = 2^(y log2 x) in single precision, for x > 0: good to about 1e-6
// relative, several times cheaper than std::pow. The mantissa is normalised to
// [sqrt(0.5), sqrt(2)) so that the log series converges fast; 2^x is rebuilt
// from its integer part and a polynomial of the fraction.
inline float fastLog2 (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    int e = (int) ((bits >> 23) & 0xff) - 127;
    bits = (bits & 0x007fffffu) | 0x3f800000u;     // mantissa in [1, 2)
    float m;
    std::memcpy (&m, &bits, sizeof m);
    if (m > 1.41421356f)
    {
        m *= 0.5f;
        ++e;
    }
    const float z = (m - 1.0f) / (m + 1.0f);
    const float z2 = z * z;
    return (float) e
         + z * (2.88539f + z2 * (0.9617967f + z2 * (0.57707804f + z2 * (0.41219857f + z2 * 0.3205989f))));
}

inline float fastExp2 (float x) noexcept
{
    x = x < -125.0f ? -125.0f : (x > 126.0f ? 126.0f : x);
    const float fl = (float) (int) x - (x < (float) (int) x ? 1.0f : 0.0f);
    const float r = x - fl;
    const float p = 1.0f + r * (0.6931472f + r * (0.2402265f + r * (0.05550411f + r * (0.009618129f
                  + r * (0.0013333558f + r * (0.0001540353f + r * 1.5252734e-5f))))));
    const std::uint32_t bits = (std::uint32_t) ((int) fl + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof scale);
    return p * scale;
}

inline float fastPow (float x, float y) noexcept
{
    return fastExp2 (y * fastLog2 (x));
}
} // namespace oc
