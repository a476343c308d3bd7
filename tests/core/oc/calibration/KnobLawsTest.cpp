#include "oc/calibration/KnobLaws.h"
#include "oc/engine/RivuradEzer.h"
#include "oc/calibration/tables/GainLaw.h"
#include "oc/calibration/tables/PeakReductionLaw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
double dbToGain (double db)
{
    return std::pow (10.0, db / 20.0);
}
}

TEST (KnobLaws, PeakReductionDriveAtKeyPositions)
{
    const double h2Soft = oc::Tune().h2Soft;
    EXPECT_EQ (oc::peakReductionTargets (0.0, h2Soft).drive, 0.0);
    EXPECT_EQ (oc::peakReductionTargets (-0.3, h2Soft).drive, 0.0);
    EXPECT_EQ (oc::peakReductionTargets (std::numeric_limits<double>::quiet_NaN(), h2Soft).drive, 0.0);
    // Straight line in amplitude up to the first row.
    // (Tables are single precision: compare relative to 1e-6.)
    EXPECT_NEAR (oc::peakReductionTargets (0.0125, h2Soft).drive / dbToGain (-84.9271), 0.5, 1e-6);
    EXPECT_NEAR (oc::peakReductionTargets (0.025, h2Soft).drive / dbToGain (-84.9271), 1.0, 1e-6);
    // Linear in dB between rows: halfway between rows 20 and 21.
    EXPECT_NEAR (oc::peakReductionTargets (0.5125, h2Soft).drive, dbToGain (-(24.08 + 22.68) / 2), 1e-6);
    EXPECT_NEAR (oc::peakReductionTargets (1.0, h2Soft).drive, dbToGain (0.01), 1e-7);
    EXPECT_NEAR (oc::peakReductionTargets (7.0, h2Soft).drive, dbToGain (0.01), 1e-7);
}

TEST (KnobLaws, SecondHarmonicTargetIsLiftedForTheSoftLimit)
{
    // Without the soft limit the amount is the table's; with it the amount is
    // raised so that it survives the limit at the fitted level.
    for (double pr : { 0.0, 0.3, 0.8, 1.0 })
    {
        const int i = std::min ((int) (pr * 40), 39);
        const double f = pr * 40 - i;
        const double h = oc::H2_PR[i] + f * (oc::H2_PR[i + 1] - oc::H2_PR[i]);
        EXPECT_NEAR (oc::peakReductionTargets (pr, 0.0).h2, h, 1e-6) << pr;
        const double w = h * (oc::H2_VFIT[i] + f * (oc::H2_VFIT[i + 1] - oc::H2_VFIT[i])) / 0.12;
        EXPECT_NEAR (oc::peakReductionTargets (pr, 0.12).h2, h / std::sqrt (std::max (1.0 - w * w, 0.05)), 1e-6) << pr;
    }
}

TEST (KnobLaws, EngineTakesTheTargets)
{
    oc::RivuradEzer e;
    e.setPeakReduction (0.6);
    const auto t = oc::peakReductionTargets (0.6, e.tune.h2Soft);
    EXPECT_EQ (e.knobs[0].drive.target, t.drive);
    EXPECT_EQ (e.knobs[0].h2Amount.target, t.h2);
}

TEST (KnobLaws, MakeupGainAtKeyPositions)
{
    EXPECT_EQ (oc::makeupGain (0.0), 0.0);
    EXPECT_EQ (oc::makeupGain (-1.0), 0.0);
    EXPECT_EQ (oc::makeupGain (0.05), 0.0);
    EXPECT_EQ (oc::makeupGain (0.09), 0.0);
    // (Tables are single precision: compare relative to 1e-6.)
    EXPECT_NEAR (oc::makeupGain (0.095) / dbToGain (-21.9481), 0.5, 1e-6);
    EXPECT_NEAR (oc::makeupGain (0.10) / dbToGain (-21.9481), 1.0, 1e-6);
    EXPECT_NEAR (oc::makeupGain (1.0) / dbToGain (37.7061), 1.0, 1e-6);
    EXPECT_NEAR (oc::makeupGain (2.0) / dbToGain (37.7061), 1.0, 1e-6);
    // On every row the law hits the table.
    for (int i = 10; i <= 100; ++i)
        EXPECT_NEAR (20.0 * std::log10 (oc::makeupGain (i / 100.0)), oc_tables::GAIN_LAW[i], 1e-4) << i;
}

TEST (KnobLaws, MakeupGainIsMonotonicAndBendsAtSlopeChanges)
{
    double previous = 0.0;
    for (int i = 0; i <= 10000; ++i)
    {
        const double g = oc::makeupGain (i / 10000.0);
        EXPECT_GE (g, previous) << i;
        previous = g;
    }
    // Segment 14..15 rises by 1.78 dB between neighbours rising by 2.85 and
    // 1.23 dB: it is replaced by the two neighbouring slopes, which meet at
    // t = (1.7757 - 1.231) / (2.8513 - 1.231) = 0.336 of the segment.
    const auto* law = oc_tables::GAIN_LAW;
    const double sL = law[14] - law[13];
    const double sR = law[16] - law[15];
    EXPECT_NEAR (20.0 * std::log10 (oc::makeupGain (0.1425)), law[14] + 0.25 * sL, 1e-6);
    EXPECT_NEAR (20.0 * std::log10 (oc::makeupGain (0.1475)), law[15] - 0.25 * sR, 1e-6);
}
