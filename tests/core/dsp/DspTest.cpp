#include "dsp/Constants.h"
#include "dsp/Peaking.h"
#include "dsp/RateCache.h"
#include "dsp/Sanitise.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <limits>
#include <thread>

// What is not signal reads as silence; what is, passes unchanged.
TEST (Dsp, SanitiseKeepsSignalAndDropsTheRest)
{
    struct Case { float x; float out; };
    const Case cases[] = {
        { 0.5f, 0.5f }, { -9999.99f, -9999.99f }, { 1.0e-30f, 1.0e-30f },
        { 10000.0f, 0.0f }, { -10000.0f, 0.0f }, { 3.0e38f, 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f }, { -std::numeric_limits<float>::infinity(), 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (dsp::sanitise (c.x), c.out) << c.x;
        EXPECT_EQ (dsp::sanitise ((double) c.x), (double) c.out) << c.x;
    }
}

// The peaking filter has its gain at the centre, none far from it, and half
// its gain in dB at the band edges that Q sets.
TEST (Dsp, PeakingFilterResponse)
{
    const double fs = 48000.0, hz = 1000.0, q = 2.0;
    auto db = [] (const dsp::Coefficients& c, double w)
    {
        const auto z1 = std::polar (1.0, -w), z2 = z1 * z1;
        return 20.0 * std::log10 (std::abs ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2)));
    };
    for (double gain : { -12.0, 6.0, 18.0 })
    {
        const auto c = dsp::peaking (dsp::kTwoPi * hz / fs, gain, q);
        EXPECT_NEAR (db (c, dsp::kTwoPi * hz / fs), gain, 1e-9) << gain;
        EXPECT_NEAR (db (c, 1e-6), 0.0, 1e-6) << gain;
        EXPECT_NEAR (db (c, dsp::kPi - 1e-6), 0.0, 1e-6) << gain;
        // Bandwidth in octaves from Q, edges symmetric on a log scale (the
        // cookbook's definition holds in the analog prototype; bilinear
        // warping moves the edges a little at 1 kHz).
        const double halfOctaves = std::asinh (1.0 / (2.0 * q)) / std::log (2.0);
        EXPECT_NEAR (db (c, dsp::kTwoPi * hz * std::pow (2.0, halfOctaves) / fs), gain / 2.0, 0.1) << gain;
    }
    EXPECT_EQ (dsp::peaking (0.3, 6.0, 0.0).b0, dsp::peaking (0.3, 6.0, 0.05).b0) << "Q is floored";
}

// Each key is computed once, also when threads ask for it together, and
// different keys are kept apart.
TEST (Dsp, RateCacheComputesEachKeyOnce)
{
    dsp::RateCache<double, int> cache;
    std::atomic<int> made { 0 };
    auto make = [&made] (int v) { return [&made, v] { ++made; return v; }; };

    std::thread other ([&] { EXPECT_EQ (cache.get (48000.0, make (1)), 1); });
    EXPECT_EQ (cache.get (48000.0, make (1)), 1);
    other.join();
    EXPECT_EQ (made.load(), 1);

    EXPECT_EQ (cache.get (96000.0, make (2)), 2);
    EXPECT_EQ (cache.get (48000.0, make (3)), 1) << "cached, not made again";
    EXPECT_EQ (made.load(), 2);
}
