#include "oc/engine/HalfBand.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The full symmetric impulse response of a halfband design, index 0..Taps-1.
template <typename Band>
std::vector<double> fullResponse (const typename Band::Design& d, int taps)
{
    std::vector<double> h ((size_t) taps, 0.0);
    const int mid = Band::kDelay;
    h[(size_t) mid] = d.centre;
    for (int j = 0; j < Band::kOdd; ++j)
    {
        h[(size_t) (mid - (2 * j + 1))] = d.odd[j];
        h[(size_t) (mid + (2 * j + 1))] = d.odd[j];
    }
    return h;
}

// An impulse through the interpolator gives twice the full response on the fast
// rate; through the decimator, started on either phase, the response at every
// second instant. Run long enough to wrap the rings several times.
template <int Taps, int B>
void checkImpulseResponses()
{
    using Band = oc::HalfBand<Taps, B>;
    const auto h = fullResponse<Band> (Band::design(), Taps);
    const double tol = 2e-7;

    Band up;
    std::vector<float> fast;
    for (int n = 0; n < 100; ++n)
    {
        float out[2];
        up.interpolate (n == 3 ? 1.0f : 0.0f, out);
        fast.push_back (out[0]);
        fast.push_back (out[1]);
    }
    for (int t = 0; t < (int) fast.size(); ++t)
    {
        // The impulse at slow index 3 is fast index 6; its response starts one
        // fast sample later.
        const int k = t - 7;
        const double expected = k >= 0 && k < Taps ? 2.0 * h[(size_t) k] : 0.0;
        EXPECT_NEAR (fast[(size_t) t], expected, tol) << Taps << " interpolate t " << t;
    }

    for (int t0 : { 10, 11 })
    {
        Band down;
        for (int n = 0; n < 100; ++n)
        {
            const float y = down.decimate (2 * n == t0 ? 1.0f : 0.0f, 2 * n + 1 == t0 ? 1.0f : 0.0f);
            const int k = t0 - (2 * n + 1 - Band::kDelay) + Band::kDelay;
            const double expected = k >= 0 && k < Taps ? h[(size_t) k] : 0.0;
            EXPECT_NEAR (y, expected, tol) << Taps << " decimate t0 " << t0 << " n " << n;
        }
    }
}
}

TEST (HalfBand, InterpolatorAndDecimatorHaveTheDesignedImpulseResponse)
{
    checkImpulseResponses<23, 90>();
    checkImpulseResponses<47, 65>();
}
