#pragma once

#include <cstdint>

namespace tessel
{

// The equaliser's controls as the circuit model needs them: switch positions
// select table rows, knob positions (0..1, 0.5 flat) feed the fitted weights.
// Default-constructed it is the neutral setting: everything off, knobs centred.
struct Setting
{
    int32_t hp = 0;       // high-pass: 0 off, 1..4 = 45, 70, 160, 360 Hz
    int32_t lf = 0;       // low shelf: 0 off, 1..4 = 35, 60, 110, 220 Hz
    int32_t hf = 0;       // high shelf: 0 off, 1..3 = 16, 12, 10 kHz
    int32_t mid = 0;      // mid bell: 0 off, 1..6 = 360 Hz, 700 Hz, 1.6, 3.2, 4.8, 7.2 kHz
    int32_t hiQ = 0;      // narrow mid bell when 1
    int32_t lp = 5;       // low-pass: 0..4 = 6, 8, 10, 14, 18 kHz; 5 off
    double lfGain = 0.5;
    double hfGain = 0.5;
    double midGain = 0.5;
    bool eqIn = true;     // equaliser section in circuit
};

} // namespace tessel
