#include "core/oc/engine/ReferenceEngine.h"

#include "oc/cell/Cell.h"
#include "oc/math/WideArithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double kRate = 192000.0;    // the cell runs at the oversampled rate

oc::Cell preparedCell()
{
    oc::Cell c;
    c.prepare (kRate, oc::Tune());
    return c;
}

double attenuationDb (double charge)
{
    return 20.0 * std::log10 (1.0 + charge);
}

// Time (s) for the gain to come back within `db` of unity after a drive of
// `driveDb` held for `holdSeconds`.
double recoveryTime (double driveDb, double holdSeconds, double db)
{
    auto c = preparedCell();
    for (int i = 0; i < (int) (holdSeconds * kRate); ++i)
        c.step (driveDb);
    const double threshold = std::pow (10.0, -db / 20.0);
    for (int i = 0; i < (int) (20.0 * kRate); ++i)
        if (c.step (0.0) >= threshold)
            return i / kRate;
    return 20.0;
}
}

TEST (Cell, NoDriveLeavesTheChargeAlone)
{
    for (double drive : { 0.0, -0.5, -40.0, -1000.0 })
    {
        auto c = preparedCell();
        c.u = 0.7;
        c.v = 0.2;
        c.charge (drive);
        EXPECT_EQ (c.u, 0.7) << drive;
        // A full step only decays.
        const double g = c.step (drive);
        EXPECT_LT (c.u, 0.7) << drive;
        EXPECT_GT (g, 1.0 / 1.9) << drive;
    }
}

TEST (Cell, GainStaysInTheUnitInterval)
{
    auto c = preparedCell();
    EXPECT_EQ (c.step (0.0), 1.0);    // no charge: exactly unity
    // A violent drive pattern: bursts, silence, huge and negative drives.
    for (int i = 0; i < 400000; ++i)
    {
        const double drive = (i / 5000) % 3 == 0 ? 120.0 * ((i % 97) / 97.0) : ((i / 5000) % 3 == 1 ? -20.0 : 3.0);
        const double g = c.step (drive);
        ASSERT_GT (g, 0.0) << i;
        ASSERT_LE (g, 1.0) << i;
        ASSERT_GE (c.u, 0.0);
        ASSERT_GE (c.v, 0.0);
    }
    // The charge drains away completely.
    for (int i = 0; i < (int) (60.0 * kRate) && c.step (0.0) < 1.0; ++i)
    {
    }
    EXPECT_EQ (c.step (0.0), 1.0);
}

TEST (Cell, ConstantDriveFollowsTheSaturationLaw)
{
    // Charging alone (no decay, no traps): the fast charge rises towards the
    // saturated light level 40 b / (b + 40) within milliseconds, never past it,
    // slowing as it closes in (the attack shape), while the excess that
    // saturation removed charges the memory with its 0.12 s time constant.
    for (double drive : { 12.0, 30.0, 50.0 })
    {
        auto c = preparedCell();
        const double b = std::pow (10.0, drive / 20.0) - 1.0;
        const double r = 40.0 * b / (b + 40.0);
        const double target = attenuationDb (r);
        for (int i = 0; i < (int) (0.005 * kRate); ++i)
            c.charge (drive);
        EXPECT_GT (attenuationDb (c.u), 0.85 * target) << drive;
        for (int i = (int) (0.005 * kRate); i < (int) (0.02 * kRate); ++i)
            c.charge (drive);
        EXPECT_GT (attenuationDb (c.u), 0.97 * target) << drive;
        EXPECT_LE (c.u, r * (1.0 + 1e-9)) << drive;

        for (int i = (int) (0.02 * kRate); i < (int) (0.12 * kRate); ++i)
            c.charge (drive);
        EXPECT_NEAR (c.v, (b - r) * (1.0 - std::exp (-1.0)), 0.01 * (b - r) + 1e-9) << drive;

        for (int i = 0; i < (int) (1.0 * kRate); ++i)
            c.charge (drive);
        EXPECT_NEAR (attenuationDb (c.u), target, 0.05) << drive;
    }
}

TEST (Cell, ReleaseDependsOnHowLongTheCellWasLit)
{
    // The traps fill during a long drive and hand their charge back slowly, so
    // a long drive recovers more slowly than a short one.
    // A 10 dB drive holds about 9 dB of gain reduction.
    for (double db : { 1.0, 3.0 })
    {
        const double afterShort = recoveryTime (10.0, 0.2, db);
        const double afterLong = recoveryTime (10.0, 5.0, db);
        EXPECT_LT (afterShort, 0.7 * afterLong) << db;
        EXPECT_GT (afterShort, 0.05) << db;    // still an optical release, not instant
    }
}

TEST (Cell, EveryOptionOfTheGeneralModelKeepsTheGainSane)
{
    // The product's cell is the shipped tune's; the general model, with the
    // options that tune leaves off, is the tests' plain reference cell. Each
    // option switched on alone, through a violent drive pattern: the gain
    // stays in (0, 1], and the cell recovers once the drive stops.
    struct Option
    {
        const char* name;
        void (*apply) (oc::Tune&);
    };
    const Option options[] = {
        { "defaults", [] (oc::Tune&) {} },
        { "alternative memory", [] (oc::Tune& t) { t.memoryAltModel = 1.0; } },
        { "transfer", [] (oc::Tune& t) { t.transferTime = 0.05; } },
        { "decay relief", [] (oc::Tune& t) { t.decayRelief = 0.5; } },
        { "excess smoothing", [] (oc::Tune& t) { t.excessSmoothTime = 0.01; } },
        { "peak hold", [] (oc::Tune& t) { t.peakHoldTime = 0.005; } },
        { "rate limit", [] (oc::Tune& t) { t.rateLimitDbPerMs = 2.0; t.rateLimitExponent = 2.0; } },
        { "step limit", [] (oc::Tune& t) { t.stepLimitMs = 0.5; t.stepLimitExponent = 2.0; } },
        { "soft attack", [] (oc::Tune& t) { t.attackSoftLevel = 20.0; } },
        { "linear shape", [] (oc::Tune& t) { t.attackShape = 1.0; } },
        { "shape 2.5, knee power 3", [] (oc::Tune& t) { t.attackShape = 2.5; t.kneeDbExponent = 3.0; } },
        { "no light saturation", [] (oc::Tune& t) { t.panelLimit = 0.0; } },
    };
    for (const auto& option : options)
    {
        oc::Tune tune;
        option.apply (tune);
        octest::ReferenceEngine::Cell cell;
        cell.prepare (kRate, tune);
        for (int i = 0; i < 200000; ++i)
        {
            const double drive = (i / 4000) % 3 == 0 ? 60.0 * ((i % 89) / 89.0) : ((i / 4000) % 3 == 1 ? -10.0 : 6.0);
            const double g = cell.step (drive);
            ASSERT_GT (g, 0.0) << option.name << " " << i;
            ASSERT_LE (g, 1.0) << option.name << " " << i;
        }
        EXPECT_LT (cell.step (6.0), 0.9) << option.name;
        double g = 0.0;
        for (int i = 0; i < (int) (3.0 * kRate); ++i)
            g = cell.step (0.0);
        EXPECT_GT (g, 0.95) << option.name;    // within 0.45 dB after 3 s
    }
}

// Drives prepared four at a time in vector registers must be exactly the ones
// prepared one by one (this binary is built without fused multiply-add, so
// every lane rounds as the scalar code does). The values cross the small and
// large branches of e^x - 1, the unlit side and the far end of the curves.
TEST (Cell, DrivesPreparedInVectorsMatchOneByOne)
{
    const auto cell = preparedCell();
    const std::vector<double> drives { -3.0, 0.0, 1e-300, 1e-9, 0.01, 0.5, 3.0102, 3.0103, 3.02, 6.0, 12.5, 20.0,
                                       37.9, 60.0, 94.0, -1e-12 };
    constexpr int kRun = 16;
    ASSERT_EQ (drives.size(), (size_t) kRun);
    oc::Cell::DriveRun<kRun> vector, scalar;
    cell.prepareDrives<true, false> (drives.data(), vector, kRun);
    cell.prepareDrives<false, false> (drives.data(), scalar, kRun);
    for (int i = 0; i < kRun; ++i)
    {
        SCOPED_TRACE (drives[(size_t) i]);
        EXPECT_EQ (vector.b[i], scalar.b[i]);
        EXPECT_EQ (vector.r[i], scalar.r[i]);
        EXPECT_EQ (vector.d[i], scalar.d[i]);
        EXPECT_EQ (vector.D[i], scalar.D[i]);
        EXPECT_EQ (vector.k[i], scalar.k[i]);
    }
}

#if KESTRA_WIDE_ARITHMETIC
// A step of the AVX2 loop's form (its four-lane traps and fused
// multiply-adds), compiled as the loop is.
__attribute__ ((target ("avx2,fma"))) double stepWide (oc::Cell& cell, const oc::Cell::Drive& drive,
                                                       oc::Cell::Run& run, bool start)
{
    if (start)
        run = cell.startRun<true>();
    return cell.stepRun<true> (drive, run);
}
#endif

// The engine steps the cell in runs that carry ln(1 + u), 1 / (1 + u),
// u + v and the next charge's polynomial along instead of recomputing them.
// Over a program of sudden attacks (large charge steps), holds, fast and slow
// drive wobble, heavy reduction, a release and silence, and then from an
// empty cell whose traps still hold charge (which they hand back to u), every
// gain and every charge must match the plain step to single-precision
// agreement and far better.
TEST (Cell, RunsMatchThePlainStep)
{
    auto plain = preparedCell();
    auto run = plain, runWide = plain;    // the baseline and the AVX2 loop's arithmetic
    const bool wide = oc::processorHasWideArithmetic();

    std::vector<double> drives;
    auto add = [&] (double seconds, auto&& driveAt) {
        for (int i = 0; i < (int) (seconds * kRate); ++i)
            drives.push_back (driveAt (i / kRate));
    };
    add (0.01, [] (double) { return 0.0; });
    add (0.3, [] (double) { return 30.0; });
    add (0.2, [] (double t) { return 12.0 + 8.0 * std::abs (std::sin (2.0 * M_PI * 110.0 * t)); });
    // Heavy reduction with a ripple, where the memory charges all along.
    add (1.0, [] (double t) {
        return 38.0 + 6.0 * std::sin (2.0 * M_PI * 3.0 * t) + 4.0 * std::abs (std::sin (2.0 * M_PI * 220.0 * t));
    });
    add (1.0, [] (double) { return -10.0; });
    add (0.05, [] (double) { return 45.0; });
    add (0.2, [] (double t) { return 20.0 * std::sin (2.0 * M_PI * 2300.0 * t); });
    add (0.5, [] (double) { return 0.0; });

    double worstGain = 0.0, worstCharge = 0.0;
    auto compare = [&] (const std::vector<double>& program) {
        oc::Cell::Run state {}, stateWide {};
        for (size_t i = 0; i < program.size(); ++i)
        {
            if (i % 64 == 0)
                state = run.startRun();
            const double expected = plain.step (program[i]);
            const auto drive = run.prepareDrive (program[i]);
            double got[] = { run.stepRun<false> (drive, state), 0.0 };
#if KESTRA_WIDE_ARITHMETIC
            if (wide)
                got[1] = stepWide (runWide, drive, stateWide, i % 64 == 0);
#endif
            const oc::Cell* cells[] = { &run, &runWide };
            for (int k = 0; k < (wide ? 2 : 1); ++k)
            {
                worstGain = std::max (worstGain, std::abs (got[k] - expected) / expected);
                // Relative to the charge itself (down to where it snaps to
                // zero), which shows errors that a gain near 1 hides.
                const double charge = plain.u + plain.v;
                const double error = std::abs (cells[k]->u + cells[k]->v - charge);
                worstCharge = std::max (worstCharge, error / std::max (charge, 1e-9));
            }
        }
    };
    compare (drives);

    for (auto* c : { &plain, &run, &runWide })
    {
        c->u = c->v = 0.0;
        c->trap[0] = c->trap[1] = c->trap[2] = 0.5;
    }
    compare (std::vector<double> (19200, 0.0));
    EXPECT_GT (plain.u, 0.0);

    EXPECT_LT (worstGain, 1e-9);
    EXPECT_LT (worstCharge, 1e-9);
}
