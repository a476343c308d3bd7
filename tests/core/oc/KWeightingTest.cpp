#include "oc/KWeighting.h"

#include <gtest/gtest.h>

#include <cmath>

// At 48 kHz the loudness weighting has well-known coefficients; designing it
// from its analog corners must reproduce them.
TEST (KWeighting, ReproducesTheReferenceCoefficientsAt48k)
{
    oc::KWeighting k;
    k.prepare (48000.0);
    struct Case { const char* what; double got, want; };
    const Case cases[] = {
        { "shelf b0", k.shelf.b0, 1.53512485958697 },
        { "shelf b1", k.shelf.b1, -2.69169618940638 },
        { "shelf b2", k.shelf.b2, 1.19839281085285 },
        { "shelf a1", k.shelf.a1, -1.69065929318241 },
        { "shelf a2", k.shelf.a2, 0.73248077421585 },
        { "hp a1", k.highPass.a1, -1.99004745483398 },
        { "hp a2", k.highPass.a2, 0.99007225036621 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (c.got, c.want, 1e-8) << c.what;
}

TEST (KWeighting, WeighsTheSpectrumAsExpected)
{
    // Power gain of a steady sine: about +0.7 dB at 1 kHz, +4 dB near the
    // top, strongly cut at 20 Hz.
    auto gainDb = [] (double fs, double hz) {
        oc::KWeighting k;
        k.prepare (fs);
        double pi = 0.0, po = 0.0;
        const int n = (int) fs;
        for (int i = 0; i < n; ++i)
        {
            const double x = std::sin (2.0 * 3.14159265358979 * hz * i / fs);
            const double y = k.run (x);
            if (i >= n / 2)
            {
                pi += x * x;
                po += y * y;
            }
        }
        return 10.0 * std::log10 (po / pi);
    };
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        EXPECT_NEAR (gainDb (fs, 1000.0), 0.69, 0.05) << fs;
        EXPECT_NEAR (gainDb (fs, 10000.0), 4.0, 0.1) << fs;
        EXPECT_LT (gainDb (fs, 20.0), -10.0) << fs;
    }
}
