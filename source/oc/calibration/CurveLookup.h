#pragma once

#include "oc/calibration/Curves.h"
#include "oc/math/FastPowBatch.h"

namespace oc
{
// Drive (dB) of a calibrated curve at the fractional index x = 2 (level + 56),
// level in dB relative to the calibration crest. Single precision, as the
// curves themselves.
inline float lookupCurve (const float* curve, float x) noexcept
{
    constexpr int last = Curves::kSize - 1;
    if (! (x > 0.0f))
        return 0.0f;
    if (x >= (float) last)
        return curve[last];
    const int i = (int) x;
    const float f = x - (float) i;
    return curve[i] + f * (curve[i + 1] - curve[i]);
}

// lookupCurve at x[j] = scale * log2Level[j] + offset for j < n (a multiple of
// W), W at a time in vector registers where the compiler has them (see
// FastPowBatch.h); each lane does exactly lookupCurve's arithmetic, with its
// multiply-adds fused where kFused.
template <int W = 4, bool kFused = false>
KESTRA_INLINE void lookupCurveBatch (const float* curve, const float* log2Level, float scale, float offset,
                                          float* out, int n) noexcept
{
#if defined(__GNUC__)
    using F = typename simd::Lanes<W>::F;
    using I = typename simd::Lanes<W>::I;
    constexpr int last = Curves::kSize - 1;
    for (int j = 0; j < n; j += W)
    {
        F l;
        __builtin_memcpy (&l, log2Level + j, sizeof l);
        const F x = mulAdd<kFused> (l, scale, offset);
        const I inside = (x > 0.0f) & (x < (float) last);
        // Lanes outside the table read its first entries and are replaced below.
        const F zero {};
        const F within = simd::select<F, I> (inside, x, zero);
        const I i = __builtin_convertvector (within, I);
        const F f = within - __builtin_convertvector (i, F);
        F lo, hi;
        for (int k = 0; k < W; ++k)
        {
            lo[k] = curve[i[k]];
            hi[k] = curve[i[k] + 1];
        }
        F r = mulAdd<kFused> (f, hi - lo, lo);
        r = simd::select<F, I> (x >= (float) last, zero + curve[last], r);
        r = simd::select<F, I> (x > 0.0f, r, zero);
        __builtin_memcpy (out + j, &r, sizeof r);
    }
#else
    for (int j = 0; j < n; ++j)
        out[j] = lookupCurve (curve, scale * log2Level[j] + offset);
#endif
}
} // namespace oc
