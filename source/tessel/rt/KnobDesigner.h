#pragma once

#include "tessel/model/BaryRows.h"
#include "tessel/rt/Capacity.h"
#include "tessel/rt/FitRT.h"
#include "tessel/rt/Modal.h"
#include "tessel/rt/StructRT.h"

#include <complex>
#include <cstdint>

namespace tessel::rt
{

// The digital design of one knob-dependent band (a barycentric row at knob
// positions x, y), the same as tessel::design with default options, on fixed
// storage and cut into steps of bounded work, so that the audio thread can run
// a few of them per hop. A plain value: copy it to resume elsewhere.
//
// States: 0 idle; 1 evaluate the row; 2 grid, target, poles, set up fit 1;
// 3 factorise; 4 phase iteration (four rounds a step); 5 LM of fit 1;
// below 80 kHz 6..12 the second pass (fit 2 without the fixed poles, its
// phase iteration and LM, column matching, LM of fit 1 from there, keep the
// better); 13 write the result; 14 finished.
struct KnobDesigner
{
    const model::Bary* row = nullptr;
    double x = 0.5;
    double y = 0.5;
    double fs = 48000.0;
    int32_t state = 0;
    int32_t stepCount = 0;
    int32_t workHint = 0;    // work units of the last step

    int32_t n = 0;
    double support[kMaxSupport] {};
    double num[kMaxSupport + 1] {};
    double den[kMaxSupport + 1] {};
    std::complex<double> poles[kMaxSupport] {};
    std::complex<double> zeros[kMaxSupport] {};
    int32_t poleCount = 0;
    int32_t zeroCount = 0;

    double grid[kMaxGrid] {};
    int32_t gridCount = 0;
    std::complex<double> H[kMaxGrid] {};
    std::complex<double> T[kMaxGrid] {};
    std::complex<double> dpoles[kMaxDigital] {};
    int32_t dpoleCount = 0;

    StructRT s1;
    StructRT s2;
    FitRT fit1;
    FitRT fit2;
    double best[kMaxColumns] {};
    double start[kMaxColumns] {};
    std::complex<double> cols2[kMaxGrid * kMaxColumns] {};
    std::complex<double> cols1[kMaxGrid * kMaxColumns] {};
    Modal result;

    // Sets the inputs and state 1 (a design from the start).
    void begin (const model::Bary& r, double knobX, double knobY, double rate) noexcept;

    // Does the work of the current state. True once finished (state 14).
    bool step () noexcept;

    // The usable design so far: the finished result in state 14; from state 5
    // on the final poles with the best coefficients yet (fit 1's LM vector in
    // state 5, the first pass's result in 6..13). False before state 5.
    bool provisional (Modal& out) const noexcept;
};

} // namespace tessel::rt
