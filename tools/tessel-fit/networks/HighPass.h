#pragma once

// Component values of the high-pass filters and the line they sit in.
//
// Each option is a third-order passive T section (series C, shunt inductor,
// series C) between the 600 ohm source and the 600 ohm line termination,
// close to a maximally flat alignment. Switching the filter out bypasses the
// section; the termination stays.
namespace tesselfit::net
{

constexpr double kLineOhms = 600.0;           // source impedance and line termination

// The recovery stage after the passive section is trimmed 0.17 dB above the
// line's loss, so the filters read slightly above 0 dB in their pass band.
constexpr double kHighPassTrimDb = 0.17;

struct HighPassParts
{
    double hz;          // nominal corner, for reading only
    double cIn;         // series capacitor from the source side, F
    double lShunt;      // shunt inductor, H
    double lWinding;    // its winding resistance, ohm
    double cOut;        // series capacitor to the line, F
};

constexpr HighPassParts kHighPassParts[4] = {
    {  45.0, 6.86e-6, 1.24,  15.0, 6.86e-6 },
    {  70.0, 3.86e-6, 0.694, 15.0, 3.86e-6 },
    { 160.0, 1.68e-6, 0.303, 15.0, 1.68e-6 },
    { 360.0, 0.76e-6, 0.136, 15.0, 0.76e-6 },
};

} // namespace tesselfit::net
