#include "oc/cell/CellPair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#if defined(__GNUC__)
namespace
{
constexpr double kRate = 192000.0;    // the cells run at the oversampled rate
constexpr int kRun = 64;              // steps per run, as the engine's chunks

// A program of sudden attacks (the long charge steps the pair hands to the
// cells), holds, drive wobble, heavy reduction with a ripple, a release and
// silence, sampled at the cells' rate.
std::vector<double> program (double level, double delaySeconds)
{
    std::vector<double> drives ((size_t) (delaySeconds * kRate), 0.0);
    auto add = [&] (double seconds, auto&& driveAt) {
        for (int i = 0; i < (int) (seconds * kRate); ++i)
            drives.push_back (level * driveAt (i / kRate));
    };
    add (0.3, [] (double) { return 30.0; });
    add (0.2, [] (double t) { return 12.0 + 8.0 * std::abs (std::sin (2.0 * M_PI * 110.0 * t)); });
    add (0.6, [] (double t) {
        return 38.0 + 6.0 * std::sin (2.0 * M_PI * 3.0 * t) + 4.0 * std::abs (std::sin (2.0 * M_PI * 220.0 * t));
    });
    add (0.8, [] (double) { return -10.0; });
    add (0.05, [] (double) { return 45.0; });
    add (0.2, [] (double t) { return 20.0 * std::sin (2.0 * M_PI * 2300.0 * t); });
    add (0.4, [] (double) { return 0.0; });
    return drives;
}
}

// The pair does each cell's own arithmetic, whichever lane charges, snaps to
// zero or needs a long step while the other does not: two cells on different
// programs, stepped in runs as the engine does, give the same gains and end in
// the same states, bit for bit.
TEST (CellPair, StepsExactlyAsTwoCellsOnTheirOwn)
{
    oc::Cell a;
    a.prepare (kRate, oc::Tune());
    oc::Cell b = a, pairedA = a, pairedB = a;

    auto check = [&] (const std::vector<double>& driveA, const std::vector<double>& driveB) {
        const size_t n = std::min (driveA.size(), driveB.size());
        oc::Cell::DriveRun<kRun> da, db;
        oc::Cell::DriveRun<2 * kRun> pairs;
        for (size_t start = 0; start + kRun <= n; start += kRun)
        {
            a.prepareDrives<false, false> (driveA.data() + start, da, kRun);
            b.prepareDrives<false, false> (driveB.data() + start, db, kRun);
            for (int j = 0; j < kRun; ++j)
            {
                pairs.set (2 * j, da[j]);
                pairs.set (2 * j + 1, db[j]);
            }
            auto runA = a.startRun(), runB = b.startRun();
            oc::CellPair pair;
            pair.start<false> (pairedA, pairedB);
            double gainA[kRun], gainB[kRun];
            pair.run<false> (pairs, kRun, gainA, gainB);
            pair.finish (pairedA, pairedB);
            for (int j = 0; j < kRun; ++j)
            {
                const double expectedA = a.stepRun<false> (da[j], runA);
                const double expectedB = b.stepRun<false> (db[j], runB);
                ASSERT_EQ (gainA[j], expectedA) << "step " << start + (size_t) j;
                ASSERT_EQ (gainB[j], expectedB) << "step " << start + (size_t) j;
            }
            for (auto [got, expected] : { std::pair { &pairedA, &a }, std::pair { &pairedB, &b } })
            {
                ASSERT_EQ (got->u, expected->u);
                ASSERT_EQ (got->v, expected->v);
                for (int i = 0; i < 3; ++i)
                    ASSERT_EQ (got->trap[i], expected->trap[i]);
            }
        }
    };

    check (program (1.0, 0.0), program (0.8, 0.137));

    // From empty cells whose traps still hold charge, which they hand back to
    // u, while the other lane is lit.
    for (auto* c : { &a, &b, &pairedA, &pairedB })
    {
        c->u = c->v = 0.0;
        c->trap[0] = c->trap[1] = c->trap[2] = 0.5;
    }
    check (std::vector<double> (19200, 0.0), program (1.0, 0.0));
    EXPECT_GT (a.u, 0.0);

    // A charged cell whose memory runs out (and snaps to zero) on its own.
    for (auto* c : { &a, &pairedA })
    {
        c->u = 0.5;
        c->v = 2e-10;
    }
    check (std::vector<double> (19200, 0.0), program (1.0, 0.0));
    EXPECT_EQ (a.v, 0.0);
    EXPECT_GT (a.u, 0.01);
}
#endif
