/*
 * Checks fixedSection, which builds a fixed cascade from the element tables for a given kind and
 * model. The tests cover levels at calibration frequencies, the equaliser-out path cancelling the
 * base, pole placement from the stored frequency and Q, and clamping of stored values that lie
 * beyond their range.
 */
#include "tessel/Analog.h"
#include "tessel/model/FixedTables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
double db (std::complex<double> h) { return 20.0 * std::log10 (std::abs (h)); }
constexpr double kTwoPi = 6.283185307179586;
} // namespace

TEST (FixedSection, ResponsesAtCalibrationFrequencies)
{
    struct Case { int model; double f; double wantDb; };
    const Case cases[] {
        { 0, 1.0, -18.5 }, { 0, 5.0, -2.0 }, { 0, 1000.0, 0.8 }, { 0, 5000.0, 0.8 }, { 0, 20000.0, -0.4 }, { 0, 40000.0, -2.3 },
        { 1, 5000.0, -2.0 }, { 2, 5000.0, -0.6 }, { 3, 5000.0, 0.9 }, { 4, 5000.0, 0.4 }, { 5, 5000.0, 0.4 },
        { 1, 10000.0, -12.9 }, { 2, 10000.0, -7.8 }, { 3, 10000.0, -3.8 }, { 4, 10000.0, -0.4 }, { 5, 10000.0, 1.2 },
    };
    for (auto c : cases)
    {
        // Model 0 is built as kind 0, and models 1 to 5 as kind 4. Each level must fall within
        // 0.06 dB of its target.
        const auto a = tessel::fixedSection (c.model == 0 ? 0 : 4, c.model);
        EXPECT_NEAR (db (a.H (c.f)), c.wantDb, 0.06) << "model " << c.model << " at " << c.f << " Hz";
    }
}

TEST (FixedSection, EqualiserOutPathUndoesTheBaseWithinFractionOfDb)
{
    const auto base = tessel::fixedSection (0, 0);
    const auto out = tessel::fixedSection (6, 6);
    // Multiplying the responses cascades the two sections, so their combined level must stay
    // within 0.4 dB of flat. This is checked every 5% from 20 Hz to 40 kHz.
    for (double f = 20.0; f <= 40000.0; f *= 1.05)
        EXPECT_LT (std::abs (db (base.H (f) * out.H (f))), 0.4) << f;
}

TEST (FixedSection, PolesMatchTheElementsAndAreStable)
{
    for (int m = 0; m < 7; ++m)
    {
        const auto a = tessel::fixedSection (m, m);
        EXPECT_EQ (a.kind, m);
        // n is 0 and no zeros are listed; the element types are read from kFixedType, starting at
        // the model's typeStart.
        EXPECT_EQ (a.n, 0);
        ASSERT_NE (a.types, nullptr);
        EXPECT_EQ (a.types, &tessel::model::kFixedType[(size_t) tessel::model::kFixed[(size_t) m].typeStart]);
        EXPECT_EQ (a.count, tessel::model::kFixed[(size_t) m].count);
        EXPECT_TRUE (a.zeros.empty());
        for (auto p : a.poles)
            EXPECT_LT (p.real(), 0.0) << "model " << m;
    }
    // Pole counts: second-order low/high-pass elements give two, first-order one.
    EXPECT_EQ (tessel::fixedSection (0, 0).poles.size(), 8u);
    EXPECT_EQ (tessel::fixedSection (4, 1).poles.size(), 7u);
    EXPECT_EQ (tessel::fixedSection (6, 6).poles.size(), 7u);

    // The base's first element: 2.9 Hz high-pass with Q = e^-0.785554, "+" root first.
    const auto base = tessel::fixedSection (0, 0);
    const double w0 = kTwoPi * std::exp (1.05938), q = std::exp (-0.785554);
    // The poles solve s² + (w0/Q) s + w0² = 0. Q ≈ 0.456 is below 1/2, so the discriminant is
    // positive and both poles are real.
    const double disc = w0 * w0 / (q * q) - 4.0 * w0 * w0;
    ASSERT_GT (disc, 0.0);
    EXPECT_NEAR (base.poles[0].real(), 0.5 * (-w0 / q + std::sqrt (disc)), 1e-9);
    EXPECT_NEAR (base.poles[1].real(), 0.5 * (-w0 / q - std::sqrt (disc)), 1e-9);
    EXPECT_GT (base.poles[0].real(), base.poles[1].real());
}

TEST (FixedSection, ClampsStoredParametersBeyondTheirRange)
{
    // Model 1's first element is stored at ln f = 13, ln Q = -4.00005 and its
    // second at ln f = 15.5772: both take effect as e^13 Hz and Q = e^-4.
    const auto lp = tessel::fixedSection (4, 1);
    const double w0 = kTwoPi * std::exp (13.0), q = std::exp (-4.0);
    const double disc = w0 * w0 / (q * q) - 4.0 * w0 * w0;
    EXPECT_NEAR (lp.poles[0].real() / (0.5 * (-w0 / q + std::sqrt (disc))), 1.0, 1e-12);
    // These ratios reach 1 within 1e-12 only if the stored ln Q of -4.00005 takes effect as -4 and
    // the second element's ln f of 15.5772 as 13.
    EXPECT_NEAR (lp.poles[2].real() / -w0, 1.0, 1e-12);
}
