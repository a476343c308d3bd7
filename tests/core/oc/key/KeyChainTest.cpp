#include "common/Steps.h"
#include "oc/key/KeyChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr double kFs = 48000.0;
constexpr double kPi = 3.14159265358979323846;

// Runs a stereo key through the chain in blocks of the given size.
std::vector<float> runChain (oc::KeyChain& chain, const std::vector<float>& in, int block,
                             const std::vector<float>* ext = nullptr)
{
    std::vector<float> out (in.size ());
    for (size_t pos = 0; pos < in.size (); pos += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, in.size () - pos);
        const float* key[2] = { in.data () + pos, in.data () + pos };
        const float* ex[2] = { nullptr, nullptr };
        if (ext != nullptr)
            ex[0] = ex[1] = ext->data () + pos;
        float left[4096], right[4096];
        float* o[2] = { left, right };
        chain.process (key, ext != nullptr ? ex : nullptr, o, 2, n);
        for (int i = 0; i < n; ++i)
        {
            out[pos + (size_t) i] = left[i];
            EXPECT_EQ (left[i], right[i]);
        }
    }
    return out;
}

std::vector<float> sine (double hz, int n, double amp = 0.5)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) (amp * std::sin (2.0 * kPi * hz * i / kFs));
    return x;
}

// Gain in dB of a steady sine between samples [from, to) against the input.
double gainDb (const std::vector<float>& in, const std::vector<float>& out, size_t from, size_t to)
{
    double pi = 0.0, po = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        pi += (double) in[i] * in[i];
        po += (double) out[i] * out[i];
    }
    return 10.0 * std::log10 (po / pi);
}

double measuredDb (const oc::KeyParams& p, double hz)
{
    oc::KeyChain chain;
    chain.prepare (kFs);
    chain.set (p, false);
    chain.reset ();
    // Whole periods over the measured second half so the power estimate is exact.
    const auto x = sine (hz, 48000);
    const auto y = runChain (chain, x, 512);
    return gainDb (x, y, 24000, 48000);
}

using kestra_test::maxStep;
} // namespace

TEST (KeyChain, AllOffPassesTheKeyUnchangedWithAFlatResponse)
{
    oc::KeyChain chain;
    chain.prepare (kFs);
    oc::KeyParams p;
    p.emphDb = -3.0;  // counts as 0
    p.lsDb = 12.0;    // band gains without their switches do nothing
    chain.set (p, false);
    chain.reset ();
    EXPECT_FALSE (chain.isActive ());

    std::mt19937 rng (1);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    std::vector<float> x (3000);
    for (auto& v : x)
        v = d (rng);
    EXPECT_EQ (runChain (chain, x, 64), x);
    for (double hz : { 5.0, 20.0, 100.0, 1000.0, 10000.0, 23000.0 })
        EXPECT_EQ (chain.responseDb (hz), 0.0) << hz;
}

// Each section alone: closed-form anchor values of the designs, and the
// response the chain reports against a sine measured through it.
TEST (KeyChain, SectionResponsesMatchTheirDesigns)
{
    struct Case
    {
        const char* what;
        void (*setup) (oc::KeyParams&);
        double hz;
        double expectedDb;
        double tolDb;
    };
    const Case cases[] = {
        { "hp 6 corner", [] (oc::KeyParams& p) { p.hpHz = 200.0; p.hpSlope = 6; }, 200.0, -3.0103, 0.01 },
        { "hp 12 corner", [] (oc::KeyParams& p) { p.hpHz = 200.0; p.hpSlope = 12; }, 200.0, -3.0103, 0.01 },
        { "hp 24 corner", [] (oc::KeyParams& p) { p.hpHz = 200.0; p.hpSlope = 24; }, 200.0, -3.0103, 0.01 },
        { "hp odd slope is 6", [] (oc::KeyParams& p) { p.hpHz = 200.0; p.hpSlope = 18; }, 50.0, -12.30, 0.05 },
        { "hp 12 two octaves down", [] (oc::KeyParams& p) { p.hpHz = 200.0; p.hpSlope = 12; }, 50.0, -24.10, 0.05 },
        { "hp 24 two octaves down", [] (oc::KeyParams& p) { p.hpHz = 200.0; p.hpSlope = 24; }, 50.0, -48.16, 0.1 },
        { "hp clamped to 2 kHz", [] (oc::KeyParams& p) { p.hpHz = 5000.0; p.hpSlope = 12; }, 2000.0, -3.0103, 0.01 },
        { "lp 6 corner", [] (oc::KeyParams& p) { p.lpOn = true; p.lpHz = 2000.0; p.lpSlope = 6; }, 2000.0, -3.0103, 0.01 },
        { "lp 12 corner", [] (oc::KeyParams& p) { p.lpOn = true; p.lpHz = 2000.0; p.lpSlope = 12; }, 2000.0, -3.0103, 0.01 },
        { "lp 24 corner", [] (oc::KeyParams& p) { p.lpOn = true; p.lpHz = 2000.0; p.lpSlope = 24; }, 2000.0, -3.0103, 0.01 },
        { "lp 24 passband", [] (oc::KeyParams& p) { p.lpOn = true; p.lpHz = 2000.0; p.lpSlope = 24; }, 200.0, 0.0, 0.01 },
        { "low shelf floor", [] (oc::KeyParams& p) { p.lsOn = true; p.lsHz = 300.0; p.lsDb = 9.0; }, 10.0, 9.0, 0.05 },
        { "low shelf middle", [] (oc::KeyParams& p) { p.lsOn = true; p.lsHz = 300.0; p.lsDb = 9.0; }, 300.0, 4.5, 0.05 },
        { "low shelf top", [] (oc::KeyParams& p) { p.lsOn = true; p.lsHz = 300.0; p.lsDb = 9.0; }, 15000.0, 0.0, 0.02 },
        { "high shelf top", [] (oc::KeyParams& p) { p.hsOn = true; p.hsHz = 3000.0; p.hsDb = -12.0; }, 23000.0, -12.0, 0.05 },
        { "high shelf middle", [] (oc::KeyParams& p) { p.hsOn = true; p.hsHz = 3000.0; p.hsDb = -12.0; }, 3000.0, -6.0, 0.05 },
        { "bell centre", [] (oc::KeyParams& p) { p.bellOn = true; p.bellHz = 1000.0; p.bellDb = 10.0; p.bellQ = 2.0; }, 1000.0, 10.0, 0.01 },
        { "bell far away", [] (oc::KeyParams& p) { p.bellOn = true; p.bellHz = 1000.0; p.bellDb = 10.0; p.bellQ = 2.0; }, 40.0, 0.0, 0.05 },
        { "bell Q floor", [] (oc::KeyParams& p) { p.bellOn = true; p.bellHz = 1000.0; p.bellDb = 6.0; p.bellQ = 0.0; }, 1000.0, 6.0, 0.01 },
        { "emphasis middle", [] (oc::KeyParams& p) { p.emphDb = 8.0; }, 1500.0, 4.0, 0.01 },
        { "emphasis clamped to 12", [] (oc::KeyParams& p) { p.emphDb = 30.0; }, 23500.0, 12.0, 0.05 },
    };
    for (const auto& c : cases)
    {
        oc::KeyParams p;
        c.setup (p);
        oc::KeyChain chain;
        chain.prepare (kFs);
        chain.set (p, false);
        chain.reset ();
        EXPECT_NEAR (chain.responseDb (c.hz), c.expectedDb, c.tolDb) << c.what;
        if (c.hz < 20000.0 && c.hz >= 40.0)
            EXPECT_NEAR (measuredDb (p, c.hz), chain.responseDb (c.hz), 0.02) << c.what;
    }
}

TEST (KeyChain, OutOfRangeGainsAreClamped)
{
    // External key gain: 60 dB acts as 40 dB. The key is silent, so the
    // output is the external key times the gain.
    auto extOut = [] (double db) {
        oc::KeyParams p;
        p.extKey = true;
        p.extDb = db;
        oc::KeyChain chain;
        chain.prepare (kFs);
        chain.set (p, false);
        chain.reset ();
        std::vector<float> key (256, 0.0f), ext (256, 0.001f);
        return runChain (chain, key, 256, &ext).back ();
    };
    EXPECT_FLOAT_EQ (extOut (60.0), 0.1f);
    EXPECT_FLOAT_EQ (extOut (40.0), 0.1f);
    EXPECT_FLOAT_EQ (extOut (-60.0), 0.00001f);
    EXPECT_FLOAT_EQ (extOut (0.0), 0.001f);
}

TEST (KeyChain, SlopeChangeCrossfadesOver20msAndFrequencyIsImmediate)
{
    oc::KeyParams p;
    p.hpHz = 400.0;
    p.hpSlope = 12;
    oc::KeyChain chain;
    chain.prepare (kFs);
    chain.set (p, false);
    chain.reset ();

    const double hz = 200.0;  // one octave below the corner
    const int n = 9600;
    const auto x = sine (hz, n);
    std::vector<float> y (n);
    const int change = 4800;
    auto part1 = runChain (chain, std::vector<float> (x.begin (), x.begin () + change), 64);
    const double before = chain.responseDb (hz);
    p.hpSlope = 24;
    chain.set (p, true);
    const double after = chain.responseDb (hz);
    EXPECT_LT (after, before - 10.0);
    auto part2 = runChain (chain, std::vector<float> (x.begin () + change, x.end ()), 64);
    std::copy (part1.begin (), part1.end (), y.begin ());
    std::copy (part2.begin (), part2.end (), y.begin () + change);

    // One period is 240 samples; a sine's envelope: half way through the
    // 960-sample crossfade the level is between the two, after it the new one.
    const double mid = gainDb (x, y, change + 360, change + 600);
    const double end = gainDb (x, y, change + 2400, n);
    EXPECT_NEAR (gainDb (x, y, 2400, change), before, 0.05);
    EXPECT_NEAR (end, after, 0.2);
    EXPECT_GT (mid, after + 2.0);
    EXPECT_LT (mid, before - 1.0);
    EXPECT_LT (maxStep (y, change - 10, change + 1200), 1.5 * maxStep (y, 0, change));

    // The high-pass frequency follows at once.
    p.hpHz = 100.0;
    chain.set (p, true);
    EXPECT_NEAR (chain.responseDb (100.0), -3.0103, 0.01);
}

TEST (KeyChain, BandFadesInAlreadyTunedAndOutAtItsOldSettings)
{
    oc::KeyParams p;
    p.bellHz = 300.0;
    p.bellDb = -20.0;
    p.bellQ = 4.0;
    p.emphDb = 0.0;
    p.lsOn = true;  // keeps the chain running with a neutral band
    oc::KeyChain chain;
    chain.prepare (kFs);
    chain.set (p, false);
    chain.reset ();

    const auto x = sine (3000.0, 14400);
    auto a = runChain (chain, std::vector<float> (x.begin (), x.begin () + 4800), 32);
    // Turn the bell on at a new frequency: it must fade in there, never
    // sweep from its old frequency.
    p.bellOn = true;
    p.bellHz = 3000.0;
    chain.set (p, true);
    auto b = runChain (chain, std::vector<float> (x.begin () + 4800, x.begin () + 9600), 32);
    // Half way through the 20 ms fade the sine at the new centre is half cut
    // (linear blend of dry and -20 dB): 20 log10 (0.5 + 0.5 * 0.1).
    const std::vector<float> xb (x.begin () + 4800, x.begin () + 9600);
    EXPECT_NEAR (gainDb (xb, b, 470, 490), 20.0 * std::log10 (0.55), 0.3);
    EXPECT_NEAR (gainDb (xb, b, 1200, 4800), -20.0, 0.05);

    // Turn it off: it fades out over the same 20 ms.
    p.bellOn = false;
    chain.set (p, true);
    auto c = runChain (chain, std::vector<float> (x.begin () + 9600, x.end ()), 32);
    const std::vector<float> xc (x.begin () + 9600, x.end ());
    EXPECT_NEAR (gainDb (xc, c, 470, 490), 20.0 * std::log10 (0.55), 0.3);
    EXPECT_NEAR (gainDb (xc, c, 1200, 4800), 0.0, 0.01);
}

namespace
{
// A dense key and external key, and a schedule of changes at fixed sample
// positions that glides, fades and crossfades every section.
struct Schedule
{
    static constexpr int n = 24000;
    std::vector<float> x = std::vector<float> (n), e = std::vector<float> (n);

    Schedule ()
    {
        std::mt19937 rng (7);
        std::normal_distribution<float> d (0.0f, 0.3f);
        for (int i = 0; i < n; ++i)
        {
            x[(size_t) i] = d (rng);
            e[(size_t) i] = d (rng);
        }
    }

    std::vector<float> render (int block, bool wide = true) const
    {
        oc::KeyChain chain;
        chain.allowWideArithmetic = wide;
        chain.prepare (kFs);
        oc::KeyParams p;
        chain.set (p, false);
        chain.reset ();
        std::vector<float> out;
        int pos = 0;
        const int changes[] = { 1000, 3000, 6000, 9000, 12000, 15000, 18000, n };
        for (int k = 0; pos < n; ++k)
        {
            const int end = changes[k];
            std::vector<float> xs (x.begin () + pos, x.begin () + end), es (e.begin () + pos, e.begin () + end);
            auto y = runChain (chain, xs, block, &es);
            out.insert (out.end (), y.begin (), y.end ());
            pos = end;
            switch (k)
            {
                case 0: p.hpHz = 150.0; p.hpSlope = 24; p.emphDb = 6.0; break;
                case 1: p.bellOn = true; p.bellDb = 8.0; p.lpOn = true; p.lpHz = 4000.0; break;
                case 2: p.bellHz = 3000.0; p.bellQ = 0.3; p.lpHz = 1200.0; p.lpSlope = 24; break;
                case 3: p.extKey = true; p.extDb = 6.0; p.hpSlope = 6; p.lsOn = true; p.lsDb = -6.0; break;
                case 4: p.hsOn = true; p.hsDb = 6.0; p.emphDb = 0.0; p.lpSlope = 6; break;
                case 5: p = oc::KeyParams (); break;
                default: break;
            }
            chain.set (p, true);
        }
        return out;
    }
};

double worstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double worst = 0.0;
    for (size_t i = 0; i < a.size (); ++i)
        worst = std::max (worst, (double) std::abs (a[i] - b[i]));
    return worst;
}
} // namespace

TEST (KeyChain, GlidesAreSmoothAndIndependentOfTheBlockSize)
{
    // The schedule rendered with several block sizes: the output must be the
    // same sample for sample.
    const Schedule s;
    const auto ref = s.render (1);
    for (int block : { 7, 16, 64, 512, 4096 })
        EXPECT_EQ (worstDifference (s.render (block), ref), 0.0) << block;
}

TEST (KeyChain, WideAndBaselineLoopsAgree)
{
    // The AVX2 loop (where the processor has it) fuses the sections'
    // multiplies and adds; through every glide and fade of the schedule its
    // key must stay within single-precision agreement of the baseline loop's.
    if (! oc::processorHasWideArithmetic ())
        GTEST_SKIP () << "this processor has no AVX2 with fused multiply-add";
    const Schedule s;
    EXPECT_LT (worstDifference (s.render (64, true), s.render (64, false)), 1e-6);
}

TEST (KeyChain, BadSamplesAreReplacedAndTheChainRecovers)
{
    oc::KeyParams p;
    p.hpHz = 100.0;
    p.hpSlope = 24;
    p.bellOn = true;
    p.bellDb = 12.0;
    p.lpOn = true;
    p.emphDb = 12.0;
    p.extKey = true;
    p.extDb = 40.0;
    oc::KeyChain chain;
    chain.prepare (kFs);
    chain.set (p, false);
    chain.reset ();

    const float bad[] = { std::numeric_limits<float>::quiet_NaN (), std::numeric_limits<float>::infinity (),
                          -std::numeric_limits<float>::infinity (), 1e30f, 10000.0f, -10000.0f };
    std::vector<float> x (4800, 0.0f), e (4800, 0.0f);
    for (size_t i = 0; i < 6; ++i)
    {
        x[100 + i * 10] = bad[i];
        e[105 + i * 10] = bad[i];
    }
    const auto y = runChain (chain, x, 128, &e);
    for (float v : y)
        ASSERT_TRUE (std::isfinite (v));
    // Every bad sample was read as 0, so the chain is still silent.
    for (float v : y)
        EXPECT_EQ (v, 0.0f);
}
