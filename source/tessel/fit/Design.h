#pragma once

#include "tessel/Analog.h"
#include "tessel/fit/Structure.h"
#include "tessel/rt/Modal.h"

#include <complex>
#include <cstdint>
#include <vector>

namespace tessel
{

struct DesignOpts
{
    int32_t phaseRounds = 40;    // phase-iteration rounds after the first solve
    int32_t lmIterations = 40;   // Levenberg-Marquardt outer iterations per pass
    bool secondPass = true;      // below 80 kHz: refit without the fixed poles and restart from it
};

// A fitted digital filter: the poles used, sorted into a Structure, and the
// unscaled column coefficients, H(z) = sum coef_j column_j(z).
struct Digital
{
    std::vector<std::complex<double>> poles;
    Structure structure;
    std::vector<double> coef;
};

// Fits a digital filter at sample rate fs to the analog model a: the analog
// poles mapped to the z-plane (plus fixed poles -0.5, -0.5, 0 below 80 kHz),
// the numerator fitted to the magnitude and, lightly, to a minimum-phase
// version of the phase. Allocates; never for the audio thread.
Digital design (const Analog& a, double fs, const DesignOpts& o);

// The modal form of a design, as the filters run it.
rt::Modal toModal (const Digital& d);

} // namespace tessel
