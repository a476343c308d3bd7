#include "oc/math/FastMath.h"
#include "oc/math/FastPow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

// The fast functions stand in for the library ones in the per-sample paths;
// they must agree to single precision over the ranges those paths use.
TEST (FastMath, AgreesWithTheLibrary)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<double> logSpan (-40.0, 8.0), expSpan (-30.0, 30.0), unit (-1.0, 1.0);
    double logMiss = 0.0, expMiss = 0.0, expm1Miss = 0.0, powMiss = 0.0, log2Miss = 0.0;
    for (int i = 0; i < 200000; ++i)
    {
        const double x = std::exp (logSpan (rng));
        logMiss = std::max (logMiss, std::abs (oc::fastmath::log1p (x) - std::log1p (x)));
        const double y = expSpan (rng) * (i % 2 == 0 ? 1.0 : 1e-4);
        expMiss = std::max (expMiss, std::abs (oc::fastmath::exp (y) / std::exp (y) - 1.0));
        expm1Miss = std::max (expm1Miss, std::abs (oc::fastmath::expm1 (y) / std::expm1 (y) - 1.0));

        const float base = (float) std::exp (logSpan (rng));
        const float power = (float) (3.0 * unit (rng));
        const double ref = std::pow ((double) base, (double) power);
        if (ref < 1e-30 || ref > 1e30)
            continue;
        powMiss = std::max (powMiss, std::abs (oc::fastPow (base, power) / ref - 1.0));
        log2Miss = std::max (log2Miss, std::abs (oc::fastLog2 (base) - std::log2 ((double) base)));
    }
    EXPECT_LT (logMiss, 1e-9);
    EXPECT_LT (expMiss, 1e-9);
    EXPECT_LT (expm1Miss, 1e-8);
    EXPECT_LT (powMiss, 1e-5);    // exponents up to ~170: single precision of y log2 x
    EXPECT_LT (log2Miss, 4e-6);
    EXPECT_EQ (oc::fastmath::log1p (0.0), 0.0);
    EXPECT_EQ (oc::fastmath::expm1 (0.0), 0.0);
    EXPECT_EQ (oc::fastPow (1.0f, 0.37f), 1.0f);
}

TEST (FastMath, PowerClampsItsExponent)
{
    EXPECT_GT (oc::fastPow (1e-30f, 5.0f), 0.0f);            // 2^-125, not zero or garbage
    EXPECT_TRUE (std::isfinite (oc::fastPow (1e30f, 5.0f)));  // 2^126
    EXPECT_NEAR (oc::fastExp2 (-125.0f), std::ldexp (1.0f, -125), 1e-44f);
    EXPECT_NEAR (oc::fastExp2 (126.0f) / std::ldexp (1.0f, 126), 1.0f, 1e-6f);
}
