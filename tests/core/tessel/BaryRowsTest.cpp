/*
 * Checks how the barycentric rows are laid out and shaped. The loop over rowsInTableOrder requires
 * each row's offset to equal the running total of rowDoubles before it, so the blocks abut and end
 * exactly at kThetaSize. Further tests tie each table's indexing to its controls, fix the log
 * spacing of support points, and cover the one-point and empty rows.
 */
#include "tessel/Analog.h"
#include "tessel/model/BaryRows.h"
#include "tessel/model/Theta.h"

#include <gtest/gtest.h>

#include <vector>

using tessel::model::Bary;

namespace
{
// All rows in the order their coefficient blocks are laid out.
std::vector<Bary> rowsInTableOrder()
{
    using namespace tessel::model;
    std::vector<Bary> rows;
    // kHighPass[0] is left out: option 1 starts the table at offset 0, as the shape test checks.
    for (int hp = 1; hp <= 4; ++hp)
        rows.push_back (kHighPass[(size_t) hp]);
    rows.insert (rows.end(), kNetR.begin(), kNetR.end());
    rows.insert (rows.end(), kMid.begin(), kMid.end());
    rows.insert (rows.end(), kPair.begin(), kPair.end());
    return rows;
}
} // namespace

TEST (BaryRows, BlocksAreContiguousAndFillTheCoefficientTable)
{
    int next = 0;
    for (const auto& r : rowsInTableOrder())
    {
        EXPECT_EQ (r.offset, next);
        next += tessel::model::rowDoubles (r);
    }
    EXPECT_EQ (next, tessel::model::kThetaSize);
    // kPair comes last, so a final block of 12 doubles at 14700 makes the loop above require
    // kThetaSize to be 14712.
    EXPECT_EQ (tessel::model::kPair[19].offset, 14700);
    EXPECT_EQ (tessel::model::rowDoubles (tessel::model::kPair[19]), 12);
    EXPECT_EQ (tessel::model::kHighPass[0].n, 0);
}

TEST (BaryRows, ShapesFollowTheControlsTheyServe)
{
    using namespace tessel::model;
    for (int hp = 1; hp <= 4; ++hp)
        EXPECT_EQ (kHighPass[(size_t) hp].offset, (hp - 1) * 8);

    for (int i = 0; i < 100; ++i)
    {
        const Bary& r = kNetR[(size_t) i];
        // The index is hp * 20 + lf * 4 + hf, so i = 99 is hp 4, lf 4, hf 3 and i = 22 is hp 1, lf
        // 0, hf 2.
        const int lf = (i % 20) / 4, hf = i % 4;
        if (lf == 0 && hf == 0)
        {
            EXPECT_EQ (r.n, 0) << i;
            continue;
        }
        EXPECT_EQ (r.useX, lf > 0 ? 1 : 0) << i;
        EXPECT_EQ (r.useY, hf > 0 ? 1 : 0) << i;
        EXPECT_EQ (r.degX, 2) << i;
        EXPECT_TRUE (r.degY == 3 || r.degY == 4) << i;
        EXPECT_GE (r.n, 3) << i;
    }
    // Spot checks against the published shapes, including an x-only row whose degY is inert.
    EXPECT_EQ (kNetR[1].n, 5);
    EXPECT_EQ (kNetR[1].degY, 4);
    EXPECT_EQ (kNetR[22].n, 3);
    EXPECT_EQ (kNetR[4].n, 5);
    // Row 4 uses x only, giving degX + 1 = 3. Row 1 uses y only, giving degY + 1 = 5. Row 99 uses
    // both, giving 3 * 5 = 15.
    EXPECT_EQ (basisTerms (kNetR[4]), 3);
    EXPECT_EQ (basisTerms (kNetR[1]), 5);
    EXPECT_EQ (basisTerms (kNetR[99]), 15);
    EXPECT_EQ (kNetR[99].n, 7);

    const int midN[12] { 4, 4, 5, 5, 5, 5, 3, 5, 5, 5, 4, 4 };
    const int midDeg[12] { 2, 2, 2, 3, 4, 3, 4, 2, 2, 3, 3, 3 };
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (kMid[(size_t) i].n, midN[i]);
        EXPECT_EQ (kMid[(size_t) i].degX, midDeg[i]);
        EXPECT_EQ (basisTerms (kMid[(size_t) i]), midDeg[i] + 1);
    }
    const int pairN[20] { 9, 9, 9, 8, 8, 10, 8, 10, 4, 6, 8, 7, 5, 3, 3, 5, 5, 5, 5, 5 };
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ (kPair[(size_t) i].n, pairN[i]);
        EXPECT_EQ (basisTerms (kPair[(size_t) i]), 1);
    }
}

TEST (BaryRows, SupportPointsAreLogSpacedFromEightHertzToFiftyKilohertz)
{
    const double twoPi = 6.283185307179586;
    // Each point is -2π · 8 · 6250^(i / (n - 1)) rad/s, where 6250 = 50000 / 8.
    EXPECT_DOUBLE_EQ (tessel::supportPoint (0, 1), -twoPi * 8.0);
    for (int n : { 2, 3, 7, 10 })
    {
        EXPECT_DOUBLE_EQ (tessel::supportPoint (0, n), -twoPi * 8.0);
        EXPECT_NEAR (tessel::supportPoint (n - 1, n) / (-twoPi * 50000.0), 1.0, 1e-14);
        for (int i = 1; i < n; ++i)
            EXPECT_NEAR (tessel::supportPoint (i, n) / tessel::supportPoint (i - 1, n),
                         std::pow (6250.0, 1.0 / (n - 1)), 1e-12);
    }
    // With three points, the middle one is the geometric mean, sqrt (8 · 50000) ≈ 632.46 Hz.
    const auto hp = tessel::bary (1, tessel::model::kHighPass[1], 0.5, 0.5);
    ASSERT_EQ (hp.support.size(), 3u);
    EXPECT_NEAR (hp.support[1] / (-twoPi * 632.455532), 1.0, 1e-8);
}

TEST (Bary, SingleSupportPointSitsAtEightHertz)
{
    const Bary row { 1, 0, 0, 0, 0, 0 };
    const auto a = tessel::bary (1, row, 0.5, 0.5);
    ASSERT_EQ (a.support.size(), 1u);
    EXPECT_DOUBLE_EQ (a.support[0], -6.283185307179586 * 8.0);
    // One weight for the constant term plus one per support point.
    EXPECT_EQ (a.num.size(), 2u);
    EXPECT_EQ (a.den.size(), 2u);
}

TEST (Bary, EmptyRowIsUnity)
{
    const auto a = tessel::bary (1, tessel::model::kHighPass[0], 0.5, 0.5);
    EXPECT_EQ (a.n, 0);
    EXPECT_TRUE (a.poles.empty());
    // An empty row gives exactly 1, not merely a value close to unity.
    EXPECT_EQ (a.H (1000.0), std::complex<double> (1.0));
}
