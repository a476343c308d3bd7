#pragma once

namespace oc
{
// The two calibrated drive curves of the channel engine. Entry m belongs to the
// detector level -56 + m/2 dB relative to the level of a full-scale test sine
// (calibDb) and holds the cell drive in dB that makes a steady sine of that
// level come out reduced by the amount in the mode's target table.
struct Curves
{
    static constexpr int kSize = 189;

    float comp[kSize] = {};
    float limit[kSize] = {};
    double calibDb = 0.0;       // detector level (dB) of a full-scale test sine
    double fitErrorDb = 0.0;    // largest calibration miss (dB), a diagnostic
};
} // namespace oc
