#pragma once

// Steady-state gain reduction (dB) that the compressor must give a steady sine,
// per mode. Entry x belongs to a detector level of -56 + x/2 dB relative to a
// full-scale test sine, so the tables span -56 dB to +14 dB in half-dB steps.
// The engine's drive curves are calibrated against them.
namespace oc_tables
{
constexpr int kReductionTargetSize = 141;
extern const float CURVE_COMP[kReductionTargetSize];
extern const float CURVE_LIMIT[kReductionTargetSize];
} // namespace oc_tables
