#include "tessel/fit/Bank.h"
#include "tessel/fit/Design.h"
#include "tessel/fit/Fit.h"
#include "tessel/model/BaryRows.h"
#include "tessel/rt/DesignRules.h"

#include "core/tessel/fit/MagnitudeError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace tessel;

namespace
{
using cd = std::complex<double>;
constexpr double kTwoPi = 6.283185307179586476925286766559;
const double kRates[] { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };

std::vector<double> gridOf (const std::vector<cd>& poles, double fs)
{
    std::vector<double> g ((size_t) rt::gridCapacity ((int) poles.size()));
    g.resize ((size_t) rt::designGrid (poles.data(), (int) poles.size(), fs, g.data()));
    return g;
}

// A first-order barycentric model (one support point at 8 Hz) with its zero
// at zeroHz (negative: left half plane) and its pole at -poleHz.
Analog firstOrder (double zeroHz, double poleHz)
{
    Analog a;
    a.kind = 1;
    a.n = 1;
    const double z1 = supportPoint (0, 1);
    a.support = { z1 };
    a.num = { 1.0, z1 - kTwoPi * zeroHz };
    a.den = { 1.0, z1 + kTwoPi * poleHz };
    a.zeros = { cd (kTwoPi * zeroHz, 0.0) };
    a.poles = { cd (-kTwoPi * poleHz, 0.0) };
    return a;
}
} // namespace

TEST (Design, GridHoldsFixedPointsAndFivePerAudiblePole)
{
    const cd pole100 (-kTwoPi * 100.0, 0.0);
    const cd pair1k = std::polar (kTwoPi * 1000.0, 2.0);
    struct Case
    {
        const char* name;
        double fs;
        std::vector<cd> poles;
        size_t size;
        double top;
    };
    const std::vector<Case> cases {
        { "48 kHz, no poles", 48000.0, {}, 36, 20500.0 },
        { "44.1 kHz, a real pole", 44100.0, { pole100 }, 41, 20500.0 },
        { "48 kHz, a pair adds its points once", 48000.0, { pair1k, std::conj (pair1k) }, 41, 20500.0 },
        { "48 kHz, a pole at 3 Hz adds none", 48000.0, { cd (-kTwoPi * 3.0, 0.0) }, 36, 20500.0 },
        // 2 x 14.1 kHz clamps onto the top point, a duplicate that goes.
        { "48 kHz, points above the top are clamped", 48000.0, { cd (-kTwoPi * 14100.0, 0.0) }, 40, 20500.0 },
        { "96 kHz, no poles", 96000.0, {}, 44, 40000.0 },
        { "88.2 kHz tops out at 0.45 fs", 88200.0, {}, 44, 39690.0 },
        { "192 kHz, a pole at 3 Hz adds none", 192000.0, { cd (-kTwoPi * 3.0, 0.0) }, 44, 40000.0 },
    };
    for (const auto& c : cases)
    {
        const auto g = gridOf (c.poles, c.fs);
        EXPECT_EQ (g.size(), c.size) << c.name;
        EXPECT_DOUBLE_EQ (g.front(), 10.0) << c.name;
        EXPECT_DOUBLE_EQ (g.back(), c.top) << c.name;
        for (size_t i = 1; i < g.size(); ++i)
            EXPECT_LT (g[i - 1], g[i]) << c.name;
    }
}

TEST (Design, PoleMappingReflectsDropsAndAddsFixedPoles)
{
    const double fs = 48000.0;
    const cd low = std::polar (kTwoPi * 2000.0, 2.5);
    const cd mirrored (-low.real(), low.imag());
    const std::vector<cd> analog { low, mirrored, cd (-kTwoPi * 100.0, 0.0), cd (-kTwoPi * 3e6, 0.0),
                                   cd (-kTwoPi * 1000.0, kTwoPi * 25000.0), cd (-kTwoPi * 1000.0, 0.0) };
    std::vector<cd> z (analog.size() + 3);
    ASSERT_EQ (rt::mapPoles (analog.data(), (int) analog.size(), fs, z.data()), (int) analog.size() + 3);
    EXPECT_LT (std::abs (z[0] - std::exp (low / fs)), 1e-15);
    EXPECT_EQ (z[1], z[0]) << "a right-half-plane pole maps as its mirror image";
    EXPECT_LT (std::abs (z[2] - std::exp (-kTwoPi * 100.0 / fs)), 1e-15);
    EXPECT_EQ (z[3], cd (0.0)) << "beyond 2 MHz";
    EXPECT_EQ (z[4], cd (0.0)) << "a resonance above 0.45 fs";
    EXPECT_GT (std::abs (z[5]), 0.5) << "a real pole above 0.45 fs stays";
    EXPECT_EQ (z[6], cd (-0.5));
    EXPECT_EQ (z[7], cd (-0.5));
    EXPECT_EQ (z[8], cd (0.0));
    EXPECT_EQ (rt::mapPoles (analog.data(), (int) analog.size(), 96000.0, z.data()), (int) analog.size());
}

// Below 80 kHz every design carries -0.5 (twice) and 0; poles beyond 2 MHz
// and poles whose resonance lies above 0.45 fs become delayed-input terms.
TEST (Design, FixedPolesBelowEightyKilohertzAndDelayTermsAboveTheBand)
{
    for (double fs : { 44100.0, 96000.0 })
    {
        for (int model : { 0, 1, 3, 5 })
        {
            const Analog a = fixedSection (model == 0 ? 0 : 4, model);
            int dropped = 0;
            for (const auto& p : a.poles)
                if (std::abs (p) >= kTwoPi * 2e6
                    || (std::abs (p.imag()) > 1e-9 * std::abs (p) && std::abs (p.imag()) / kTwoPi > 0.45 * fs))
                    ++dropped;
            const Digital d = design (a, fs, DesignOpts {});
            const std::string where = "model " + std::to_string (model) + " at " + std::to_string (fs);
            const bool low = fs < 80000.0;
            EXPECT_EQ (d.structure.nZero, dropped + (low ? 1 : 0)) << where;
            int minusHalf = 0;
            for (const auto& r : d.structure.reals)
                if (r.value == -0.5)
                    minusHalf = r.multiplicity;
            EXPECT_EQ (minusHalf, low ? 2 : 0) << where;
            EXPECT_EQ (d.coef.size(), (size_t) d.structure.columnCount()) << where;
        }
    }
}

// A zero in the right half plane has the magnitude of its mirror image: both
// give the same fit, whose phase follows the minimum-phase version, with the
// sign that keeps the correction positive near 1 kHz.
TEST (Design, RightHalfPlaneZeroFitsItsMinimumPhaseMirror)
{
    const double fs = 48000.0;
    for (double zeroHz : { 500.0, 3000.0 })
    {
        const Analog rhp = firstOrder (zeroHz, 2000.0);
        const Analog lhp = firstOrder (-zeroHz, 2000.0);
        const rt::Modal a = toModal (design (rhp, fs, DesignOpts {}));
        const rt::Modal b = toModal (design (lhp, fs, DesignOpts {}));
        // The correction at 1 kHz, (v + j(w)) / (-v + j w), is negative past v = w.
        const double sign = zeroHz > 1000.0 ? -1.0 : 1.0;
        for (double f : { 50.0, 300.0, 1000.0, 4000.0, 9000.0 })
        {
            const cd z = std::polar (1.0, kTwoPi * f / fs);
            const cd ha = rt::response (a, z), hb = rt::response (b, z);
            EXPECT_NEAR (std::abs (ha), std::abs (hb), 1e-6 * std::abs (hb)) << zeroHz << " Hz zero, at " << f;
            EXPECT_NEAR (std::abs (ha), std::abs (rhp.H (f)), 0.003 * std::abs (rhp.H (f))) << zeroHz << " at " << f;
            const double phaseError = std::arg (ha / (sign * lhp.H (f)));
            EXPECT_LT (std::abs (phaseError), 0.02) << zeroHz << " Hz zero, at " << f;
        }
    }
}

// Levenberg-Marquardt only ever accepts a lower cost, and a start it cannot
// improve comes back unchanged after its iterations.
TEST (Design, LevenbergMarquardtLowersTheCostOrStays)
{
    const Analog a = fixedSection (4, 2);
    const double fs = 48000.0;
    std::vector<cd> digital (a.poles.size() + 3);
    digital.resize ((size_t) rt::mapPoles (a.poles.data(), (int) a.poles.size(), fs, digital.data()));
    const Structure s = structure (digital);
    const auto grid = gridOf (a.poles, fs);
    std::vector<cd> H;
    for (double f : grid)
        H.push_back (a.H (f));
    const Fit fit (s, H, H, grid, fs);
    ASSERT_EQ (fit.N, s.columnCount());

    const auto x0 = fit.phaseIteration (40);
    const auto x1 = fit.lm (x0, 40);
    EXPECT_LT (fit.cost (x1), fit.cost (x0));
    EXPECT_LT (fit.cost (x1), 1e-7);

    std::vector<double> stuck = x0;
    stuck[0] = std::nan ("");
    const auto x2 = fit.lm (stuck, 40);
    EXPECT_EQ (std::memcmp (x2.data(), stuck.data(), stuck.size() * sizeof (double)), 0);
}

// The 31 designs without a knob, against their analog models at every rate.
// Measured worst: 0.04 dB (a pair at 88.2 kHz), RMS at most 0.02 dB.
TEST (Design, FixedDesignsMatchTheAnalogMagnitude)
{
    for (double fs : kRates)
    {
        const Bank b = cachedBank (fs);
        struct Entry
        {
            std::string name;
            Analog a;
            const rt::Modal* m;
        };
        std::vector<Entry> all { { "base", fixedSection (0, 0), &b.base }, { "eqOut", fixedSection (6, 6), &b.eqOut } };
        for (int i = 1; i <= 4; ++i)
            all.push_back ({ "hp " + std::to_string (i), bary (1, model::kHighPass[(size_t) i], 0.5, 0.5), &b.hp[i] });
        for (int i = 0; i <= 4; ++i)
            all.push_back ({ "lp " + std::to_string (i), fixedSection (4, i + 1), &b.lp[i] });
        for (int i = 0; i < 20; ++i)
            all.push_back ({ "pair " + std::to_string (i), bary (5, model::kPair[(size_t) i], 0.5, 0.5), &b.pair[i / 5][i % 5] });

        for (const auto& e : all)
        {
            const auto err = tessel_test::magnitudeError (e.a, *e.m, fs);
            EXPECT_LT (err.worst, 0.1) << e.name << " at " << fs << " Hz, worst at " << err.worstHz;
            EXPECT_LT (err.rms, 0.03) << e.name << " at " << fs;
            EXPECT_LT (tessel_test::largestPoleRadius (*e.m), 1.0) << e.name << " at " << fs;
        }
    }
}

// Same inputs, same bits: a fresh design equals the cached one, and a second
// request of a rate returns the same bank.
TEST (Design, DesignsAreBitIdenticalOnEveryRun)
{
    for (double fs : { 48000.0, 96000.0 })
    {
        const Bank fresh = designBank (fs);
        const Bank cached = cachedBank (fs);
        const Bank again = cachedBank (fs);
        EXPECT_EQ (std::memcmp (&fresh, &cached, sizeof (Bank)), 0) << fs;
        EXPECT_EQ (std::memcmp (&cached, &again, sizeof (Bank)), 0) << fs;
    }
}
