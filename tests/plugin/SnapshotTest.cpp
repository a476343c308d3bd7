/*
 * Checks the decoding of raw parameter values into the plain settings of the equaliser, the key
 * filter and the compressor stages. Raw builds an array that holds every parameter's default, and
 * its chained set replaces single entries with raw plain values, NaN and infinity included, before
 * the array goes to equaliser, keyParams or decode.
 */
#include "plugin/Snapshot.h"

#include <gtest/gtest.h>

#include <limits>

// The host's raw values decoded into the stages' plain settings: choices
// rounded and clamped to their lists, knobs kept in their ranges, switches on
// from 0.5, and values that are not finite read as the row's default.
using namespace params;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Raw
{
    // One plain value per parameter, indexed by the params Index.
    Values v;
    Raw()
    {
        for (int i = 0; i < kCount; ++i)
            v[(size_t) i] = at (i).def;
    }
    Raw& set (Index i, float x)
    {
        v[(size_t) i] = x;
        return *this;
    }
};
} // namespace

TEST (Snapshot, EqualiserSetting)
{
    // tsMid 2.6 rounds to 3, tsHf 9 clamps to 3, tsLf -2 clamps to 0, tsLfGain 1.7 clamps to 1.0,
    // and tsHiQ 0.49 stays below the 0.5 switch point, so Hi-Q is off.
    auto s = equaliser (Raw().set (tsHp, 3).set (tsLp, 1).set (tsMid, 2.6f).set (tsHf, 9).set (tsLf, -2)
                            .set (tsLfGain, 1.7f).set (tsHiQ, 0.49f).v);
    EXPECT_EQ (s.hp, 3);
    EXPECT_EQ (s.lp, 1);
    EXPECT_EQ (s.mid, 3) << "rounded";
    EXPECT_EQ (s.hf, 3) << "clamped to the last choice";
    EXPECT_EQ (s.lf, 0);
    EXPECT_EQ (s.lfGain, 1.0);
    EXPECT_EQ (s.hiQ, 0);

    // With tsFiltIn off the high-pass reads choice 0 and the low-pass choice 5, whatever the knobs
    // hold.
    s = equaliser (Raw().set (tsHp, 3).set (tsLp, 1).set (tsFiltIn, 0).v);
    EXPECT_EQ (s.hp, 0) << "the filter switch off takes the filters out";
    EXPECT_EQ (s.lp, 5);

    // Not finite: Hi-Q on, low-pass off, equaliser in, filters left alone.
    s = equaliser (Raw().set (tsHp, 3).set (tsFiltIn, kNaN).set (tsHiQ, kNaN).set (tsLp, kNaN).set (tsEqIn, kNaN)
                       .set (tsMid, kInf).set (tsMidGain, kNaN).v);
    EXPECT_EQ (s.hp, 3);
    EXPECT_EQ (s.hiQ, 1);
    EXPECT_EQ (s.lp, 5);
    EXPECT_TRUE (s.eqIn);
    // An infinite tsMid falls back to its default choice 0, and a NaN midGain to its 0.5 default.
    EXPECT_EQ (s.mid, 0);
    EXPECT_EQ (s.midGain, 0.5);

    s = equaliser (Raw().set (tsEqIn, 0).set (tsMid, 2).v);
    EXPECT_FALSE (s.eqIn);
    EXPECT_EQ (s.mid, 2) << "the section switched out keeps the knobs' positions";
}

TEST (Snapshot, KeySettings)
{
    struct Case
    {
        float scHz, slope;
        double hpHz;
        int hpSlope;
    };
    // Each row gives raw scHz and raw slope, then the expected high-pass frequency and slope in
    // dB: below 20 Hz the frequency reads 0, slope choices 0, 1 and 2 give 6, 12 and 24 dB, 2.6
    // rounds to 24, -1 clamps to 6, and NaN values read as 0 Hz and 6 dB.
    const Case cases[] = {
        { 0.0f, 0, 0.0, 6 },     { 19.9f, 1, 0.0, 12 },  { 20.0f, 2, 20.0, 24 },
        { 1500.0f, 2.6f, 1500.0, 24 }, { kNaN, -1, 0.0, 6 }, { 120.0f, kNaN, 120.0, 6 },
    };
    for (const auto& c : cases)
    {
        const auto k = keyParams (Raw().set (scHz, c.scHz).set (scSlope, c.slope).set (lpSlope, c.slope).v);
        EXPECT_EQ (k.hpHz, c.hpHz) << c.scHz;
        EXPECT_EQ (k.hpSlope, c.hpSlope) << c.slope;
        // The same raw slope feeds lpSlope, whose NaN default gives 12 dB rather than 6.
        EXPECT_EQ (k.lpSlope, std::isfinite (c.slope) ? c.hpSlope : 12) << c.slope;
    }

    // bellOn at exactly 0.5 counts as on, and a NaN hsOn counts as off.
    const auto k = keyParams (Raw().set (bellOn, 0.5f).set (hsOn, kNaN).set (lsHz, kInf).set (bellQ, 3.5f)
                                  .set (extKey, 1).set (extDb, -30).v);
    EXPECT_TRUE (k.bellOn);
    EXPECT_FALSE (k.hsOn);
    EXPECT_EQ (k.lsHz, 100.0) << "the default";
    EXPECT_EQ (k.bellQ, 3.5);
    EXPECT_TRUE (k.extKey);
    EXPECT_EQ (k.extDb, -30.0) << "the chain clamps its own range";
}

TEST (Snapshot, CompressorAndStageSwitches)
{
    // reduction 1.3 clamps to 1.0, a NaN gain reads as its default, stereo 1.6 rounds to 2, and
    // mix -0.2 clamps to 0.
    auto s = decode (Raw().set (reduction, 1.3f).set (gain, kNaN).set (mode2, 1).set (stereo, 1.6f).set (mix, -0.2f)
                         .set (listen, 1).set (match, 1).set (tsPhase, 1).v,
                     true);
    const auto& c = s.compressor;
    EXPECT_EQ (c.reductionA, 1.0);
    EXPECT_EQ (c.gainA, (double) at (gain).def);
    EXPECT_FALSE (c.limitA);
    EXPECT_TRUE (c.limitB);
    EXPECT_EQ (c.requestedMode, 2);
    EXPECT_EQ (c.mixTarget, 0.0);
    EXPECT_EQ (c.listenTarget, 1.0);
    EXPECT_TRUE (c.match);
    EXPECT_TRUE (c.active);
    EXPECT_TRUE (s.equaliser.on);
    EXPECT_TRUE (s.equaliser.inverted);

    // Bypassed, nothing is heard of the stage; a damaged stage switch reads
    // as off, a damaged phase switch as normal.
    EXPECT_FALSE (decode (Raw().v, false).equaliser.on);
    EXPECT_FALSE (decode (Raw().v, false).compressor.active);
    s = decode (Raw().set (tsOn, kNaN).set (tsPhase, kNaN).v, true);
    EXPECT_FALSE (s.equaliser.on);
    EXPECT_FALSE (s.equaliser.inverted);
}
