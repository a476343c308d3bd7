#pragma once

// Component values of the low-pass filters: third-order passive pi sections
// (shunt C, series inductor, shunt C) placed between the high-pass section and
// the line termination, near a maximally flat alignment for 600 ohm.
namespace tesselfit::net
{

struct LowPassParts
{
    double hz;          // nominal corner, for reading only
    double cIn;         // shunt capacitor on the input side, F
    double lSeries;     // series inductor, H
    double lWinding;    // its winding resistance, ohm
    double cOut;        // shunt capacitor on the line side, F
};

constexpr LowPassParts kLowPassParts[5] = {
    {  6000.0, 44.2e-9, 31.8e-3, 4.0, 44.2e-9 },
    {  8000.0, 34.4e-9, 24.8e-3, 3.3, 34.4e-9 },
    { 10000.0, 27.9e-9, 20.1e-3, 2.7, 27.9e-9 },
    { 14000.0, 18.9e-9, 13.6e-3, 2.0, 18.9e-9 },
    { 18000.0, 14.7e-9, 10.6e-3, 1.5, 14.7e-9 },
};

} // namespace tesselfit::net
