#pragma once

// Component values of the low/high shelving network.
//
// One inverting amplifier whose input and feedback meet at a virtual earth:
//  - a flat branch, input resistor and feedback resistor, that alone gives
//    unity gain;
//  - the low branch: input arm (rLowIn + the input section of a dual-gang
//    linear pot), feedback arm (rLowOut + the feedback section), meeting at
//    the wiper node, which goes to the virtual earth through rLowStem and to
//    ground through the frequency capacitor. Above the capacitor's corner the
//    wiper is held at ground and the branch drops out;
//  - the high branch: input arm and feedback arm around a single linear pot,
//    the wiper reaching the virtual earth through the frequency capacitor in
//    series with rHighStem, so the branch only acts at high frequencies.
// The two branches share the virtual earth and so interact. The network's
// input loads the line termination directly, so with a high-pass engaged
// the shelves and the high-pass section interact as well. An inverting
// stage restores the polarity.
namespace tesselfit::net
{

constexpr double kFlatOhms = 1.0e6;          // flat branch, input and feedback

// Low shelf: dual-gang linear pot, sections of different value, so that cut
// reaches deeper than boost while the centre stays flat.
constexpr double kLowPotIn = 47.0e3;         // input-side gang, full travel
constexpr double kLowPotOut = 56.0e3;        // feedback-side gang
constexpr double kLowRIn = 9.76e3;
constexpr double kLowROut = 5.26e3;          // kLowRIn + kLowPotIn/2 - kLowPotOut/2: flat at centre
constexpr double kLowStem = 2.2e3;
constexpr double kLowCap[4] = { 27.0e-6, 18.0e-6, 10.0e-6, 4.7e-6 };   // 35, 60, 110, 220 Hz

// High shelf: single linear pot.
constexpr double kHighPot = 47.0e3;
constexpr double kHighR = 5.1e3;             // both arms
constexpr double kHighStem = 1.0e3;
constexpr double kHighCap[3] = { 0.11e-9, 0.165e-9, 0.20e-9 };           // 16, 12, 10 kHz

} // namespace tesselfit::net
