#include "tessel/Analog.h"
#include "tessel/model/BaryRows.h"
#include "tessel/Setting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using tessel::bary;
using namespace tessel::model;

namespace
{
double db (std::complex<double> h) { return 20.0 * std::log10 (std::abs (h)); }

double dbAt (const Bary& row, double x, double y, double f) { return db (bary (1, row, x, y).H (f)); }

const double kMidHz[6] { 360.0, 700.0, 1600.0, 3200.0, 4800.0, 7200.0 };
} // namespace

TEST (BaryFigures, HighPassOptionsAtFortyFiveHertzAndFlatAbove)
{
    const double want[5] { 0.0, -1.7, -11.4, -32.4, -52.7 };
    for (int hp = 1; hp <= 4; ++hp)
    {
        EXPECT_NEAR (dbAt (kHighPass[(size_t) hp], 0.5, 0.5, 45.0), want[hp], 0.3) << "hp " << hp;
        for (double f = 1000.0; f <= 40000.0; f *= 1.25)
        {
            const double level = dbAt (kHighPass[(size_t) hp], 0.5, 0.5, f);
            EXPECT_GE (level, 0.08) << "hp " << hp << " at " << f;
            EXPECT_LE (level, 0.22) << "hp " << hp << " at " << f;
        }
    }
}

TEST (BaryFigures, MidBellCutFlatAndBoostAtItsCentre)
{
    struct Case { int hiQ; double cutLo, cutHi, boostLo, boostHi; };
    for (auto c : { Case { 0, 9.0, 12.0, 10.0, 13.0 }, Case { 1, 16.4, 17.1, 16.4, 17.1 } })
    {
        for (int mid = 1; mid <= 6; ++mid)
        {
            const Bary& row = kMid[(size_t) (c.hiQ * 6 + mid - 1)];
            const double f = kMidHz[mid - 1];
            const std::string where = "mid " + std::to_string (mid) + " hiQ " + std::to_string (c.hiQ);
            const double cut = -dbAt (row, 0.0, 0.5, f);
            const double boost = dbAt (row, 1.0, 0.5, f);
            EXPECT_GE (cut, c.cutLo) << where;
            EXPECT_LE (cut, c.cutHi) << where;
            EXPECT_GE (boost, c.boostLo) << where;
            EXPECT_LE (boost, c.boostHi) << where;
            EXPECT_LT (std::abs (dbAt (row, 0.5, 0.5, f)), 0.6) << where;
            // The knob for y plays no part in a bell.
            EXPECT_DOUBLE_EQ (dbAt (row, 0.8, 0.0, f), dbAt (row, 0.8, 1.0, f)) << where;
        }
    }
}

TEST (BaryFigures, MidBellIsBroaderAtSmallGainAndNarrowerWithHiQ)
{
    // Width between the points where the boost is half its peak (in dB), in octaves.
    auto width = [] (const Bary& row, double x, double centre)
    {
        const double half = 0.5 * dbAt (row, x, 0.5, centre);
        double lo = centre, hi = centre;
        while (dbAt (row, x, 0.5, lo) > half && lo > 5.0)
            lo /= 1.02;
        while (dbAt (row, x, 0.5, hi) > half && hi < 80000.0)
            hi *= 1.02;
        return std::log2 (hi / lo);
    };
    for (int mid = 1; mid <= 6; ++mid)
    {
        const double f = kMidHz[mid - 1];
        const Bary& normal = kMid[(size_t) (mid - 1)];
        const Bary& narrow = kMid[(size_t) (6 + mid - 1)];
        EXPECT_GT (width (normal, 0.7, f), width (normal, 1.0, f) * 1.1) << mid;
        EXPECT_LT (width (narrow, 1.0, f), width (normal, 1.0, f) * 0.7) << mid;
    }
}

TEST (BaryFigures, ShelfExtremesWithAndWithoutHighPass)
{
    for (int hp = 0; hp <= 4; ++hp)
    {
        for (int hf = 1; hf <= 3; ++hf)
        {
            const Bary& row = kNetR[(size_t) (hp * 20 + hf)];
            const std::string where = "hp " + std::to_string (hp) + " hf " + std::to_string (hf);
            const double cut = dbAt (row, 0.5, 0.0, 20000.0), boost = dbAt (row, 0.5, 1.0, 20000.0);
            EXPECT_GE (cut, -21.0) << where;
            EXPECT_LE (cut, -17.0) << where;
            EXPECT_GE (boost, 16.0) << where;
            EXPECT_LE (boost, 19.0) << where;
            // Only the high knob acts on a high-only row.
            EXPECT_DOUBLE_EQ (dbAt (row, 0.0, 0.8, 5000.0), dbAt (row, 1.0, 0.8, 5000.0)) << where;
        }
        for (int lf = 1; lf <= 4; ++lf)
        {
            const Bary& row = kNetR[(size_t) (hp * 20 + lf * 4)];
            const std::string where = "hp " + std::to_string (hp) + " lf " + std::to_string (lf);
            const double cut = dbAt (row, 0.0, 0.5, 20.0), boost = dbAt (row, 1.0, 0.5, 20.0);
            EXPECT_GE (cut, -21.0) << where;
            EXPECT_LE (cut, -18.0) << where;
            EXPECT_GE (boost, 14.0) << where;
            EXPECT_LE (boost, 16.0) << where;
            EXPECT_DOUBLE_EQ (dbAt (row, 0.8, 0.0, 100.0), dbAt (row, 0.8, 1.0, 100.0)) << where;
        }
    }
}

TEST (BaryFigures, CentredShelvesAreNearlyFlatEverywhere)
{
    // The passive network loads the line a little, so centred knobs sit a
    // fraction of a dB off unity rather than exactly on it; most near a
    // high-pass corner, where the line's source impedance is highest.
    for (int i = 0; i < 100; ++i)
    {
        if (kNetR[(size_t) i].n == 0)
            continue;
        for (double f = 20.0; f <= 20000.0; f *= 1.5)
            EXPECT_LT (std::abs (dbAt (kNetR[(size_t) i], 0.5, 0.5, f)), 0.4) << "row " << i << " at " << f;
    }
}

TEST (BaryFigures, ShelvesInteractWithEachOtherAndWithTheHighPass)
{
    // With both shelves in one network, the low shelf's boost reaches into the
    // high shelf's range differently from the sum of the two alone.
    const int hp = 0, lf = 4, hf = 3;
    const Bary& both = kNetR[(size_t) (hp * 20 + lf * 4 + hf)];
    const Bary& low = kNetR[(size_t) (hp * 20 + lf * 4)];
    const Bary& high = kNetR[(size_t) (hp * 20 + hf)];
    double largest = 0.0;
    for (double f = 20.0; f <= 20000.0; f *= 1.3)
        largest = std::max (largest, std::abs (dbAt (both, 1.0, 0.0, f) - dbAt (low, 1.0, 0.5, f) - dbAt (high, 0.5, 0.0, f)));
    EXPECT_GT (largest, 0.2);

    // The network hangs on the line behind the high-pass, so an engaged
    // high-pass changes the low shelf near its own corner, and the more so the
    // higher the corner.
    double previous = 0.0;
    for (int hpOn = 1; hpOn <= 4; ++hpOn)
    {
        double change = 0.0;
        for (double f = 20.0; f <= 400.0; f *= 1.1)
            change = std::max (change, std::abs (dbAt (kNetR[(size_t) (hpOn * 20 + 8)], 1.0, 0.5, f)
                                                 - dbAt (kNetR[8], 1.0, 0.5, f)));
        EXPECT_GT (change, 0.05) << "hp " << hpOn;
        EXPECT_LT (change, 1.0) << "hp " << hpOn;
        EXPECT_GT (change, previous) << "hp " << hpOn;
        previous = change;
    }
}

TEST (BaryFigures, PolesAndZerosAreRootsOfTheBarycentricExpressions)
{
    // bary returns the roots of D0 + sum Di / (s - zi) and of the numerator
    // expression; check both on every row at a few knob positions, and that
    // the poles lie in the left half plane.
    auto expression = [] (const std::vector<double>& w, const std::vector<double>& z, std::complex<double> s)
    {
        std::complex<double> v = w[0];
        double scale = std::abs (w[0]);
        for (size_t i = 0; i < z.size(); ++i)
        {
            v += w[i + 1] / (s - z[i]);
            scale += std::abs (w[i + 1] / (s - z[i]));
        }
        return std::abs (v) / scale;
    };
    std::vector<const Bary*> rows;
    auto collect = [&rows] (const auto& table)
    {
        for (const auto& r : table)
            if (r.n > 0)
                rows.push_back (&r);
    };
    collect (kHighPass);
    collect (kNetR);
    collect (kMid);
    collect (kPair);
    for (const Bary* row : rows)
    {
        for (double x : { 0.0, 0.3, 1.0 })
        {
            for (double y : { 0.0, 0.7, 1.0 })
            {
                const auto a = bary (1, *row, x, y);
                ASSERT_EQ (a.poles.size(), (size_t) row->n);
                for (auto p : a.poles)
                {
                    EXPECT_LT (p.real(), 0.0) << "offset " << row->offset;
                    // A pole sitting on a support point is a cancelled pair: skip the residual there.
                    bool onSupport = false;
                    for (double z : a.support)
                        onSupport = onSupport || std::abs (p - z) < 1e-6 * std::abs (z);
                    if (! onSupport)
                        EXPECT_LT (expression (a.den, a.support, p), 1e-7) << "offset " << row->offset;
                }
                for (auto z : a.zeros)
                {
                    bool onSupport = false;
                    for (double sp : a.support)
                        onSupport = onSupport || std::abs (z - sp) < 1e-6 * std::abs (sp);
                    if (! onSupport && std::isfinite (z.real()))
                        EXPECT_LT (expression (a.num, a.support, z), 1e-7) << "offset " << row->offset << " zero " << z;
                }
            }
        }
    }
}

TEST (BaryFigures, RowsWithoutKnobsAreMinimumPhase)
{
    // The circuits behind these rows have no zeros in the right half plane.
    // The pair rows' numerators are of lower degree than their order (a
    // low-pass over a high-pass), so their leading weight vanishes: the finite
    // zeros must still come out clean, with none spurious.
    for (int hp = 1; hp <= 4; ++hp)
    {
        // A third-order high-pass: two zeros at the origin and one just left of
        // it, from the shunt inductor's winding resistance; none in the band.
        const auto a = bary (1, kHighPass[(size_t) hp], 0.5, 0.5);
        ASSERT_EQ (a.zeros.size(), 3u);
        for (auto z : a.zeros)
        {
            EXPECT_LT (std::abs (z), 2.0 * 3.14159265 * 20.0) << "hp " << hp << " zero " << z;
            // (the double zero at the origin splits by rounding, harmlessly)
            EXPECT_LE (z.real(), 0.1) << "hp " << hp << " zero " << z;
        }
    }
    for (const auto& row : kPair)
    {
        const auto a = bary (5, row, 0.5, 0.5);
        for (auto z : a.zeros)
        {
            EXPECT_TRUE (std::isfinite (z.real()) && std::isfinite (z.imag())) << row.offset;
            EXPECT_LT (z.real(), 0.0) << row.offset << " zero " << z;
        }
    }
}

TEST (BaryFigures, PairRowsFollowTheLowPassOptions)
{
    // With a high-pass engaged the low-pass options keep their order: the lower
    // the option, the more it takes away at 10 kHz.
    for (int hp = 1; hp <= 4; ++hp)
    {
        double previous = -1e9;
        for (int lp = 0; lp <= 4; ++lp)
        {
            const double level = dbAt (kPair[(size_t) ((hp - 1) * 5 + lp)], 0.5, 0.5, 10000.0);
            EXPECT_GT (level, previous) << "hp " << hp << " lp " << lp;
            EXPECT_LT (std::abs (dbAt (kPair[(size_t) ((hp - 1) * 5 + lp)], 0.5, 0.5, 1000.0)), 0.1);
            previous = level;
        }
    }
}

TEST (Setting, DefaultIsTheNeutralSetting)
{
    const tessel::Setting s;
    EXPECT_EQ (s.hp, 0);
    EXPECT_EQ (s.lf, 0);
    EXPECT_EQ (s.hf, 0);
    EXPECT_EQ (s.mid, 0);
    EXPECT_EQ (s.hiQ, 0);
    EXPECT_EQ (s.lp, 5);
    EXPECT_EQ (s.lfGain, 0.5);
    EXPECT_EQ (s.hfGain, 0.5);
    EXPECT_EQ (s.midGain, 0.5);
    EXPECT_TRUE (s.eqIn);
}
