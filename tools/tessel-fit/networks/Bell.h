#pragma once

// Component values of the mid bell.
//
// An inverting amplifier with a flat branch and a bell branch around a linear
// pot: input arm and feedback arm meet at the wiper, which reaches the virtual
// earth through a series resonant circuit (stem resistor, inductor with its
// winding resistance, capacitor). Only near resonance is the stem's impedance
// low enough for the pot to matter, which gives the broad, gain-dependent
// bandwidth of a passive bell. The Hi-Q switch selects lower arm resistors
// (more range) and a larger inductor tap (higher Q).
namespace tesselfit::net
{

constexpr double kBellFlatOhms = 22.0e3;     // flat branch, input and feedback
constexpr double kBellPot = 10.0e3;

struct BellVoicing
{
    double rArm;        // both arms
    double rStem;
};
constexpr BellVoicing kBellNormal { 2.4e3, 470.0 };
constexpr BellVoicing kBellHiQ { 1.05e3, 100.0 };

struct BellParts
{
    double hz;          // nominal centre, for reading only
    double l;           // H
    double lWinding;    // ohm
    double c;           // F
};

// Normal and Hi-Q parts for each of 360 Hz, 700 Hz, 1.6, 3.2, 4.8, 7.2 kHz.
constexpr BellParts kBellParts[2][6] = {
    { {  360.0, 2.0,   60.0, 97.5e-9 }, {  700.0, 1.36,  45.0, 38e-9 }, { 1600.0, 0.66, 30.0, 15e-9 },
      { 3200.0, 0.30,  18.0, 8.25e-9 }, { 4800.0, 0.20, 15.0, 5.5e-9 }, { 7200.0, 0.136, 12.0, 3.6e-9 } },
    { {  360.0, 3.3,   90.0, 59e-9 }, {  700.0, 2.2,   60.0, 23.5e-9 }, { 1600.0, 1.0,  40.0, 9.9e-9 },
      { 3200.0, 0.47,  25.0, 5.26e-9 }, { 4800.0, 0.33, 20.0, 3.33e-9 }, { 7200.0, 0.22, 15.0, 2.22e-9 } },
};

} // namespace tesselfit::net
